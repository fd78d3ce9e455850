#pragma once

#include "model/StlLayout.h"

#include <QFile>
#include <QString>
#include <QVector3D>
#include <QtEndian>

#include <cmath>
#include <vector>

// A torus of about the given number of triangles, written as binary STL.
inline QString writeTorus(const QString &dir, int triangles)
{
    const int tube = int(std::sqrt(triangles / 4.0));
    const int around = triangles / (2 * tube);
    const QString path = QStringLiteral("%1/torus-%2.stl").arg(dir).arg(triangles);
    const int count = 2 * around * tube;
    std::vector<unsigned char> bytes(size_t(StlLayout::fileSize(count)), 0);
    qToLittleEndian<quint32>(quint32(count), bytes.data() + StlLayout::countOffset);
    size_t at = StlLayout::firstFacet;
    auto point = [&](int i, int j) {
        const double u = 2.0 * M_PI * i / around;
        const double v = 2.0 * M_PI * j / tube;
        const double r = 2.0 + 0.7 * std::cos(v);
        return QVector3D(float(r * std::cos(u)), float(r * std::sin(u)), float(0.7 * std::sin(v)));
    };
    auto facet = [&](const QVector3D &a, const QVector3D &b, const QVector3D &c) {
        for (const QVector3D &v : {QVector3D::normal(a, b, c), a, b, c}) {
            for (int k = 0; k < 3; ++k) {
                const float f = v[k];
                qToLittleEndian<float>(f, bytes.data() + at);
                at += 4;
            }
        }
        at += 2;
    };
    for (int i = 0; i < around; ++i) {
        for (int j = 0; j < tube; ++j) {
            const QVector3D a = point(i, j), b = point(i + 1, j), c = point(i + 1, j + 1),
                            d = point(i, j + 1);
            facet(a, b, c);
            facet(a, c, d);
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size())) !=
            qint64(bytes.size()))
        return QString();
    return path;
}
