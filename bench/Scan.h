#pragma once

#include "tests/StlFixture.h"

#include <QString>
#include <QVector3D>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace ScanDetail {

struct Point
{
    double x, y, z;
};

// A value in [-1, 1) that depends on the point's exact coordinates only, so a corner two
// faces share moves the same way in both.
inline double noise(const Point &p, std::uint64_t salt)
{
    std::uint64_t h = salt * 0x9e3779b97f4a7c15ull;
    for (double c : {p.x, p.y, p.z}) {
        std::uint64_t bits;
        std::memcpy(&bits, &c, sizeof bits);
        h ^= bits + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        h *= 0xbf58476d1ce4e5b9ull;
        h ^= h >> 31;
    }
    return double(h >> 11) / double(1ull << 52) - 1.0;
}

} // namespace ScanDetail

// A scan-like model of about the given number of triangles, written as binary STL: a
// geodesic sphere of 20 f² facets whose corners are pushed about at random along and across
// the surface, with a lumpy radius, so that its edges are many, short and point every way.
inline QString writeScan(const QString &dir, int triangles)
{
    using ScanDetail::Point;
    const int f = std::max(1, int(std::lround(std::sqrt(triangles / 20.0))));
    const QString path = QStringLiteral("%1/scan-%2.stl").arg(dir).arg(triangles);
    const int count = 20 * f * f;
    StlFixture::Image image(count);

    const double t = (1.0 + std::sqrt(5.0)) / 2.0;
    const std::array<Point, 12> corner = {{{-1, t, 0},
                                           {1, t, 0},
                                           {-1, -t, 0},
                                           {1, -t, 0},
                                           {0, -1, t},
                                           {0, 1, t},
                                           {0, -1, -t},
                                           {0, 1, -t},
                                           {t, 0, -1},
                                           {t, 0, 1},
                                           {-t, 0, -1},
                                           {-t, 0, 1}}};
    const int faces[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                              {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                              {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                              {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    const double edge = 2.4 / f; // about the length of a facet's edge on a sphere of radius 2
    // The point of a face at integer weights of its corners, summed in the order of the
    // corners' numbers so that faces sharing an edge compute its points alike.
    auto point = [&](const int(&face)[3], const int(&weight)[3]) {
        std::array<int, 3> order = {0, 1, 2};
        std::sort(order.begin(), order.end(), [&](int a, int b) { return face[a] < face[b]; });
        Point p{0, 0, 0};
        for (int k : order) {
            const Point &c = corner[size_t(face[k])];
            p.x += weight[k] * c.x;
            p.y += weight[k] * c.y;
            p.z += weight[k] * c.z;
        }
        const double length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        const Point u{p.x / length, p.y / length, p.z / length};
        const double lumps =
            0.15 * std::sin(5 * u.x) * std::cos(4 * u.y) + 0.05 * std::sin(17 * u.z + 3 * u.x);
        const double r = 2.0 * (1.0 + lumps) + 0.15 * edge * ScanDetail::noise(u, 1);
        return QVector3D(float(r * u.x + 0.2 * edge * ScanDetail::noise(u, 2)),
                         float(r * u.y + 0.2 * edge * ScanDetail::noise(u, 3)),
                         float(r * u.z + 0.2 * edge * ScanDetail::noise(u, 4)));
    };
    for (const auto &face : faces) {
        for (int i = 0; i < f; ++i) {
            for (int j = 0; j < f - i; ++j) {
                const int k = f - i - j;
                const QVector3D a = point(face, {k, i, j}), b = point(face, {k - 1, i + 1, j}),
                                c = point(face, {k - 1, i, j + 1});
                image.add(a, b, c);
                if (j + 1 < f - i) {
                    const QVector3D d = point(face, {k - 2, i + 1, j + 1});
                    image.add(b, d, c);
                }
            }
        }
    }
    return image.write(path) ? path : QString();
}
