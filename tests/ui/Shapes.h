#pragma once

// Shapes for pictures and pixel probes, as facets of the shared STL fixture.

#include "StlFixture.h"

#include <cmath>

// An axis-aligned box from lo to hi, counter-clockwise seen from outside.
inline QVector<StlFixture::Facet> box(const QVector3D &lo, const QVector3D &hi)
{
    const QVector3D c[8] = {{lo.x(), lo.y(), lo.z()}, {hi.x(), lo.y(), lo.z()},
                            {hi.x(), hi.y(), lo.z()}, {lo.x(), hi.y(), lo.z()},
                            {lo.x(), lo.y(), hi.z()}, {hi.x(), lo.y(), hi.z()},
                            {hi.x(), hi.y(), hi.z()}, {lo.x(), hi.y(), hi.z()}};
    const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                             {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    QVector<StlFixture::Facet> facets;
    for (const auto &q : quads) {
        facets.append({c[q[0]], c[q[1]], c[q[2]], {}, 0});
        facets.append({c[q[0]], c[q[2]], c[q[3]], {}, 0});
    }
    return facets;
}

// A torus about the z axis, for pictures with curved, lit surfaces.
inline QVector<StlFixture::Facet> torus(float major, float minor, int around, int tube)
{
    auto point = [&](int i, int j) {
        const double u = 2.0 * M_PI * i / around;
        const double v = 2.0 * M_PI * j / tube;
        const double r = major + minor * std::cos(v);
        return QVector3D(float(r * std::cos(u)), float(r * std::sin(u)),
                         float(minor * std::sin(v)));
    };
    QVector<StlFixture::Facet> facets;
    for (int i = 0; i < around; ++i) {
        for (int j = 0; j < tube; ++j) {
            const QVector3D a = point(i, j), b = point(i + 1, j), c = point(i + 1, j + 1),
                            d = point(i, j + 1);
            facets.append({a, b, c, {}, 0});
            facets.append({a, c, d, {}, 0});
        }
    }
    return facets;
}

using StlFixture::writeStl;
