#pragma once

#include "model/PointKey.h"

#include <QVector3D>
#include <cmath>
#include <cstdint>
#include <vector>

struct TriangleStl;

// The points met lately, by their PointKey, each with the position a PointHash gave it. A
// point always finds the same first equal point, as points filed later come after it, so a
// point whose key was met before can skip the search. Neighbouring facets share most of
// their corners, and copies of a shell all of them, so most points hit.
class RecentPoints
{
public:
    // 2^bits slots; a few more than the points that come again close together.
    explicit RecentPoints(int bits = 13) : m_bits(bits), m_slots(size_t(1) << bits) {}

    // The position kept for a point with p's key, or -1.
    int find(const QVector3D &p)
    {
        const PointKey key = PointKey::of(p);
        const Slot &slot = slotFor(key);
        return slot.key == key ? slot.index : -1;
    }

    // Points that are not finite each make a point of their own and are never kept.
    void keep(const QVector3D &p, int index)
    {
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || !std::isfinite(p.z()))
            return;
        const PointKey key = PointKey::of(p);
        Slot &slot = slotFor(key);
        slot.key = key;
        slot.index = index;
    }

private:
    struct Slot
    {
        PointKey key = {{0, 0, 0}};
        int index = -1;
    };

    Slot &slotFor(const PointKey &key) { return m_slots[size_t(key.hash() >> (64 - m_bits))]; }

    int m_bits;
    std::vector<Slot> m_slots;
};

// Finds, among the points of a list, the first one that pointsEqual a query, without
// searching the whole list: points are filed by the grid cell they lie in, and a query
// looks only in its own cell and in the neighbouring cells it comes within 1e-5 of.
// The hash does not own the points; every call is given the same list, of which it has
// filed the first count() entries.
class PointHash
{
public:
    // Cells are at least 1e-5 wide, so a match is never more than one cell away.
    explicit PointHash(float cellSize);

    // A cell size that puts a few points of typical triangles in each cell.
    static float cellSizeFor(const std::vector<TriangleStl> &triangles);
    // The same for the points of segments, given end after end.
    static float cellSizeForSegments(const std::vector<QVector3D> &ends);

    // Position of the first point in points[0, count()) equal to p, or -1.
    int find(const std::vector<QVector3D> &points, const QVector3D &p) const;
    // Starts fetching the memory a search for p will read first; a hint, nothing more.
    void prefetch(const QVector3D &p) const;
    // Files points[count()], which must exist.
    void insertNext(const std::vector<QVector3D> &points);
    // The position of p in points, appending p when no point is equal to it.
    int indexOf(std::vector<QVector3D> &points, const QVector3D &p);

    int count() const { return int(m_next.size()); }
    // Makes room for about expected points, so that filing them needs no regrowing.
    void reserve(size_t expected);
    // Forgets every point and frees the memory.
    void release();

private:
    struct Cell
    {
        double x, y, z;
    };

    Cell cellOf(const QVector3D &p) const;
    std::uint64_t bucketOf(double x, double y, double z) const;
    void file(const std::vector<QVector3D> &points, int index);
    // Doubles the buckets and refiles points[0, end).
    void grow(const std::vector<QVector3D> &points, int end);

    double m_scale; // cells per unit length, a power of two
    double m_reach; // 1e-5 in cell units
    std::vector<int> m_heads;
    int m_shift; // 64 - log2 of the bucket count
    std::vector<int> m_next;
    int m_filed = 0;
};
