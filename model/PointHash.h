#pragma once

#include <QVector3D>
#include <cstdint>
#include <vector>

// Mixes three 64-bit keys into a hash whose top `bits` bits spread well over buckets: the
// high bits of a multiplication depend on all bits of the key.
inline std::uint64_t mixKeys(std::uint64_t a, std::uint64_t b, std::uint64_t c, int bits)
{
    const std::uint64_t h =
        a * 0x9e3779b97f4a7c15ULL ^ b * 0xc2b2ae3d27d4eb4fULL ^ c * 0x165667b19e3779f9ULL;
    return (h * 0x9e3779b97f4a7c15ULL) >> (64 - bits);
}

struct TriangleStl;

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
