/*
 * Covers a torus of radii 2 and 0.7 with a grid of quads, two facets each, and returns the path,
 * or an empty string when writing fails.
 */
#pragma once

#include "tests/StlFixture.h"

#include <QString>
#include <QVector3D>

#include <cmath>

// A torus of about the given number of triangles, written as binary STL.
inline QString writeTorus(const QString &dir, int triangles)
{
    // Needs at least 4 triangles, or tube is 0 and the next line divides by it. For 1000, tube is
    // 15, around 33 and count 990.
    const int tube = int(std::sqrt(triangles / 4.0));
    const int around = triangles / (2 * tube);
    const QString path = QStringLiteral("%1/torus-%2.stl").arg(dir).arg(triangles);
    const int count = 2 * around * tube;
    StlFixture::Image image(count);
    auto point = [&](int i, int j) {
        const double u = 2.0 * M_PI * i / around;
        const double v = 2.0 * M_PI * j / tube;
        const double r = 2.0 + 0.7 * std::cos(v);
        return QVector3D(float(r * std::cos(u)), float(r * std::sin(u)), float(0.7 * std::sin(v)));
    };
    for (int i = 0; i < around; ++i) {
        for (int j = 0; j < tube; ++j) {
            const QVector3D a = point(i, j), b = point(i + 1, j), c = point(i + 1, j + 1),
                            d = point(i, j + 1);
            // Both facets run counterclockwise seen from outside, so their normals point outwards.
            image.add(a, b, c);
            image.add(a, c, d);
        }
    }
    return image.write(path) ? path : QString();
}
