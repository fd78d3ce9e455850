#pragma once

#include <QVector3D>
#include <QtEndian>
#include <cstdint>
#include <cstring>

// Mixes three keys into a hash every bit of which depends on every bit of the keys: tables
// take low bits for a slot, high bits for a tag or a bucket.
inline std::uint64_t mixKeys(std::uint64_t a, std::uint64_t b, std::uint64_t c)
{
    std::uint64_t h =
        a * 0x9e3779b97f4a7c15ULL ^ b * 0xc2b2ae3d27d4eb4fULL ^ c * 0x165667b19e3779f9ULL;
    h ^= h >> 30;
    h *= 0xbf58476d1ce4e5b9ULL;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebULL;
    return h ^ (h >> 31);
}

// The one rule for "the same point" wherever a point is taken exactly as stored (the drawn
// points and edges, the mesh check): the same coordinates as numbers, with -0 the same as +0,
// since a seam exported with -0 on one side is still closed. A coordinate that is not a number
// is the same only as one with the same bits, so a repeated corner stays one point. The key is
// the coordinates' bits with -0 made +0, so equal keys are exactly the same points.
struct PointKey
{
    std::uint32_t bits[3];

    static std::uint32_t keyOf(std::uint32_t floatBits)
    {
        return floatBits == 0x80000000u ? 0u : floatBits;
    }

    static PointKey of(const QVector3D &p)
    {
        PointKey key;
        for (int a = 0; a < 3; ++a) {
            const float f = p[a];
            std::memcpy(&key.bits[a], &f, sizeof f);
            key.bits[a] = keyOf(key.bits[a]);
        }
        return key;
    }

    // Three little-endian floats, as a facet record stores a corner.
    static PointKey ofStored(const unsigned char *p)
    {
        return {{keyOf(qFromLittleEndian<std::uint32_t>(p)),
                 keyOf(qFromLittleEndian<std::uint32_t>(p + 4)),
                 keyOf(qFromLittleEndian<std::uint32_t>(p + 8))}};
    }

    bool operator==(const PointKey &o) const
    {
        return bits[0] == o.bits[0] && bits[1] == o.bits[1] && bits[2] == o.bits[2];
    }

    QVector3D point() const
    {
        float f[3];
        std::memcpy(f, bits, sizeof f);
        return QVector3D(f[0], f[1], f[2]);
    }

    std::uint64_t hash() const { return mixKeys(bits[0], bits[1], bits[2]); }
};
