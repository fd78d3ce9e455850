#pragma once

#include <QVector3D>
#include <QtTest>
#include <cmath>
#include <cstring>

// Bit-for-bit float comparison: the fast computations must give the very same floats, not
// nearly the same, down to the sign of zero. NaNs count as one value: which NaN an operation
// yields depends on how the compiler orders its operands.
inline bool sameBits(float a, float b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

inline bool sameBits(const QVector3D &a, const QVector3D &b)
{
    return sameBits(a.x(), b.x()) && sameBits(a.y(), b.y()) && sameBits(a.z(), b.z());
}

inline QByteArray describe(const QVector3D &v)
{
    return QByteArray::number(v.x(), 'g', 9) + ' ' + QByteArray::number(v.y(), 'g', 9) + ' ' +
           QByteArray::number(v.z(), 'g', 9);
}

#define COMPARE_BITS(actual, expected)                                                             \
    QVERIFY2(sameBits(actual, expected), describe(actual) + " != " + describe(expected))

#include "MeshFixtures.h"
#include "model/FileStl.h"

inline bool loadMesh(FileStl &model, const fixtures::Mesh &mesh)
{
    const QByteArray bytes = fixtures::toStl(mesh);
    return model.loadImage(reinterpret_cast<const unsigned char *>(bytes.constData()), bytes.size(),
                           QStringLiteral("generated.stl"));
}

// The model's facets as they stand in its image, in the triangle vector's order.
inline fixtures::Mesh meshOf(const FileStl &model)
{
    fixtures::Mesh mesh;
    for (const TriangleStl &t : model.triangles())
        mesh.push_back({t.normal(), t.vertex(1), t.vertex(2), t.vertex(3)});
    return mesh;
}
