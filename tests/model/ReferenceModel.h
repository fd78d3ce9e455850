/*
 * Cuts, smooths and measures a fixtures::Mesh by brute force, with free functions that take the
 * facets and return their results by value. Slicing turns facets into segments, gathers those per
 * height as index pairs into a point list, and only then joins them into contours. Slicing and
 * smoothing share one first-match point search, so the order of facets and corners decides which
 * point stands for its matches and which index it gets. No state outlives a call.
 */
#pragma once

#include "MeshFixtures.h"
#include "model/SliceStl.h"
#include "model/TriangleStl.h"

#include <QtGlobal>
#include <algorithm>
#include <array>
#include <cfloat>
#include <vector>

// The model's computations written the plain way (linear searches, full sweeps, every
// plane for every triangle): slow, obviously right, and the yardstick for the fast ones.
namespace reference {

// The lowest matching index wins, which matters when pointsEqual holds for several stored points.
inline int findPoint(const std::vector<QVector3D> &points, const QVector3D &p)
{
    for (size_t i = 0; i < points.size(); ++i) {
        if (pointsEqual(points[i], p))
            return int(i);
    }
    return -1;
}

// A matched point is not stored again, so the first one seen keeps its coordinates for later
// matches.
inline int indexOf(std::vector<QVector3D> &points, const QVector3D &p)
{
    const int found = findPoint(points, p);
    if (found >= 0)
        return found;
    points.push_back(p);
    return int(points.size()) - 1;
}

struct Slice
{
    std::vector<QVector3D> points;
    std::vector<EdgeStl> edges;
    std::vector<ContourStl> contours;
};

// Ends that match the same stored point still give an edge, with both indices equal.
inline void addSegment(Slice &slice, const QVector3D &p, const QVector3D &q)
{
    const int first = indexOf(slice.points, p);
    const int second = indexOf(slice.points, q);
    slice.edges.push_back({first, second});
}

// Uses up slice.edges. An empty contour must accept an edge, or the outer loop would not end.
inline void buildContours(Slice &slice)
{
    slice.contours.clear();
    while (!slice.edges.empty()) {
        ContourStl contour;
        bool noted;
        // Sweeps again after any success, since an edge refused early may fit once later ones have
        // joined.
        do {
            std::vector<EdgeStl> left;
            noted = false;
            for (const EdgeStl &edge : slice.edges) {
                if (contour.tryAppend(edge))
                    noted = true;
                else
                    left.push_back(edge);
            }
            slice.edges.swap(left);
        } while (noted);
        slice.contours.push_back(contour);
    }
}

// Planes lie mid-layer: minimumZ 0, rangeZ 1 and count 4 give 0.125, 0.375, 0.625 and 0.875. A
// count of zero or less returns no slices.
inline std::vector<Slice> slice(const fixtures::Mesh &mesh, float minimumZ, float rangeZ, int count)
{
    std::vector<Slice> slices(size_t(std::max(count, 0)));
    for (const fixtures::Facet &f : mesh) {
        const QVector3D &a = f.a, &b = f.b, &c = f.c;
        const float step = rangeZ / float(count);
        const float maxAB = qMax(a.z(), b.z()), minAB = qMin(a.z(), b.z());
        const float maxAC = qMax(a.z(), c.z()), minAC = qMin(a.z(), c.z());
        const float maxBC = qMax(b.z(), c.z()), minBC = qMin(b.z(), c.z());
        float z = minimumZ + 0.5f * step;
        for (int i = 0; i < count; ++i) {
            QVector3D pAB, pAC, pBC;
            // Both bounds are inclusive, so an end exactly on the plane counts. An edge with a NaN
            // height is not hit, because one bound is then NaN.
            const bool hitAB = z <= maxAB && z >= minAB;
            if (hitAB)
                pointAtHeight(a, b, z, pAB);
            const bool hitAC = z <= maxAC && z >= minAC;
            if (hitAC)
                pointAtHeight(a, c, z, pAC);
            const bool hitBC = z <= maxBC && z >= minBC;
            if (hitBC)
                pointAtHeight(b, c, z, pBC);
            // At most one segment per facet and height; with all three edges hit, AB and AC win.
            if (hitAB && hitAC)
                addSegment(slices[size_t(i)], pAB, pAC);
            else if (hitAB && hitBC)
                addSegment(slices[size_t(i)], pAB, pBC);
            else if (hitAC && hitBC)
                addSegment(slices[size_t(i)], pAC, pBC);
            // Heights are summed step by step, so rounding carries along; minimumZ + (i + 0.5f) *
            // step could differ in the last bits.
            z = z + step;
        }
    }
    for (Slice &s : slices)
        buildContours(s);
    return slices;
}

struct Smoothing
{
    std::vector<QVector3D> points;
    // Runs parallel to points: sums[i] belongs to points[i].
    std::vector<QVector3D> sums;
    std::vector<std::array<QVector3D, 3>> normals;
};

// Sums are neither weighted nor normalized. In fixtures::cube() two facets of each of three sides
// meet at (0, 0, 0), giving (-2, -2, -2).
inline Smoothing smooth(const fixtures::Mesh &mesh)
{
    Smoothing s;
    std::vector<std::array<int, 3>> index(mesh.size());
    for (size_t i = 0; i < mesh.size(); ++i) {
        const QVector3D corners[3] = {mesh[i].a, mesh[i].b, mesh[i].c};
        for (int k = 0; k < 3; ++k) {
            const int j = findPoint(s.points, corners[k]);
            if (j >= 0) {
                s.sums[size_t(j)] += mesh[i].normal;
                index[i][size_t(k)] = j;
            } else {
                s.points.push_back(corners[k]);
                s.sums.push_back(mesh[i].normal);
                index[i][size_t(k)] = int(s.points.size()) - 1;
            }
        }
    }
    // Needs its own pass, as a sum is complete only after the last facet.
    for (const auto &corner : index)
        s.normals.push_back(
            {s.sums[size_t(corner[0])], s.sums[size_t(corner[1])], s.sums[size_t(corner[2])]});
    return s;
}

} // namespace reference

namespace reference {

// Maxima and minima through std::max and std::min, which pass over a NaN coming second.
struct Statistics
{
    QVector3D maximum, minimum, center, range;
    float radiusMax, radiusMin, radiusRange, volume;
};

// An empty mesh leaves maximum at -FLT_MAX, minimum at FLT_MAX and volume at 0.
inline Statistics statistics(const fixtures::Mesh &mesh)
{
    Statistics s;
    float max[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    float min[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
    for (const fixtures::Facet &f : mesh) {
        for (const QVector3D &v : {f.a, f.b, f.c}) {
            for (int c = 0; c < 3; ++c) {
                max[c] = std::max(max[c], v[c]);
                min[c] = std::min(min[c], v[c]);
            }
        }
    }
    s.maximum = QVector3D(max[0], max[1], max[2]);
    s.minimum = QVector3D(min[0], min[1], min[2]);
    s.center =
        QVector3D((max[0] + min[0]) * 0.5f, (max[1] + min[1]) * 0.5f, (max[2] + min[2]) * 0.5f);
    s.range = QVector3D(max[0] - min[0], max[1] - min[1], max[2] - min[2]);
    s.radiusMax = -FLT_MAX;
    s.radiusMin = FLT_MAX;
    // Radii are measured from the centre of the bounding box, so the first sweep must be finished.
    for (const fixtures::Facet &f : mesh) {
        for (const QVector3D &v : {f.a, f.b, f.c}) {
            const float d = s.center.distanceToPoint(v);
            s.radiusMax = std::max(s.radiusMax, d);
            s.radiusMin = std::min(s.radiusMin, d);
        }
    }
    s.radiusRange = s.radiusMax - s.radiusMin;
    s.volume = 0.0f;
    for (const fixtures::Facet &f : mesh) {
        const double ax = f.a.x(), ay = f.a.y(), az = f.a.z();
        const double bx = f.b.x(), by = f.b.y(), bz = f.b.z();
        const double cx = f.c.x(), cy = f.c.y(), cz = f.c.z();
        // Adds the signed volume of the tetrahedron from the origin to the facet, positive for
        // outward counter-clockwise winding. Each term is computed in double, but the total is
        // rounded to float every time, so facet order can change the last bits.
        s.volume +=
            (ax * (by * cz - bz * cy) - ay * (bx * cz - bz * cx) + az * (bx * cy - by * cx)) / 6.0;
    }
    return s;
}

} // namespace reference
