#pragma once

#include <QtGlobal>
#include <cstdint>
#include <vector>

// Orders the positions 0..n-1 of distances farthest first; distances that are not numbers go
// last, and equal distances keep their order. A parallel radix sort of the float bits, so
// millions of triangles sort in a few passes over memory. The working memory is kept for the
// next sort of as many distances: a turning view sorts every frame, and fresh pages for a
// model of millions of triangles cost more than the sort.
class DepthOrder
{
public:
    const std::vector<quint32> &sort(const std::vector<float> &distances);
    // As of the last sort.
    const std::vector<quint32> &order() const { return m_order; }

private:
    std::vector<std::uint32_t> m_keys, m_keysOut;
    std::vector<quint32> m_order, m_orderOut;
};

// Makes items hold count values, reusing its memory when it already holds that many and
// giving back a larger block otherwise.
template <typename T> void resizeExactly(std::vector<T> &items, size_t count)
{
    if (items.size() != count)
        std::vector<T>(count).swap(items);
}
