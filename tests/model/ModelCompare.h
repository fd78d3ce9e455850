#pragma once

#include <QVector3D>
#include <QtTest>
#include <cstring>

// Bit-for-bit float comparison: the fast computations must give the very same floats,
// not nearly the same, and a NaN must come out as the same NaN.
inline bool sameBits(float a, float b)
{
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
