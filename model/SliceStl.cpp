#include "model/SliceStl.h"

#include <algorithm>
#include <deque>
#include <limits>

ContourStl::Join ContourStl::join(bool empty, int front, int back, const EdgeStl &edge)
{
    const int a = edge.first;
    const int b = edge.second;
    if (empty)
        return Join::Start;
    if ((a == front && b == back) || (b == front && a == back))
        return Join::Close;
    if (a == front)
        return Join::FrontSecond;
    if (b == front)
        return Join::FrontFirst;
    if (a == back)
        return Join::BackSecond;
    if (b == back)
        return Join::BackFirst;
    return Join::None;
}

bool ContourStl::tryAppend(const EdgeStl &edge)
{
    const bool empty = m_indices.empty();
    switch (join(empty, empty ? 0 : m_indices.front(), empty ? 0 : m_indices.back(), edge)) {
    case Join::Start:
        m_indices.push_back(edge.first);
        m_indices.push_back(edge.second);
        return true;
    case Join::Close:
        m_closed = true;
        return true;
    case Join::FrontSecond:
        m_indices.insert(m_indices.begin(), edge.second);
        return true;
    case Join::FrontFirst:
        m_indices.insert(m_indices.begin(), edge.first);
        return true;
    case Join::BackSecond:
        m_indices.push_back(edge.second);
        return true;
    case Join::BackFirst:
        m_indices.push_back(edge.first);
        return true;
    case Join::None:
        break;
    }
    return false;
}

SliceStl::SliceStl(float cellSize) : m_hash(cellSize) {}

void SliceStl::addSegment(const QVector3D &p, const QVector3D &q)
{
    // The search index is dropped once contours are built; catch up if points came since.
    while (m_hash.count() < int(m_points.size()))
        m_hash.insertNext(m_points);
    const int first = m_hash.indexOf(m_points, p);
    const int second = m_hash.indexOf(m_points, q);
    m_edges.push_back({first, second});
}

void SliceStl::addSegments(const std::vector<QVector3D> &ends)
{
    if (m_points.empty())
        m_hash = PointHash(PointHash::cellSizeForSegments(ends));
    while (m_hash.count() < int(m_points.size()))
        m_hash.insertNext(m_points);
    // Copies of a shell cut the same segments again and again: their ends skip the search.
    int bits = 4;
    while (bits < 13 && (size_t(1) << bits) < ends.size())
        ++bits;
    RecentPoints recent(bits);
    const auto indexOf = [&](const QVector3D &p) {
        int index = recent.find(p);
        if (index < 0) {
            index = m_hash.indexOf(m_points, p);
            recent.keep(p, index);
        }
        return index;
    };
    m_edges.reserve(m_edges.size() + ends.size() / 2);
    for (size_t i = 0; i + 1 < ends.size(); i += 2) {
        const int first = indexOf(ends[i]);
        const int second = indexOf(ends[i + 1]);
        m_edges.push_back({first, second});
    }
}

void SliceStl::clear()
{
    m_points.clear();
    m_contours.clear();
    m_edges.clear();
    m_hash.release();
}

namespace {

// For every point, the edges that touch it in ascending order, with removal and the query
// "first edge at this point from index u on that is still there" in near-constant time.
class Incidence
{
public:
    static constexpr int none = std::numeric_limits<int>::max();

    Incidence(const std::vector<EdgeStl> &edges, int pointCount)
        : m_start(size_t(pointCount) + 1, 0), m_slot(edges.size() * 2)
    {
        // Each point's run ends in a sentinel that is never removed.
        for (const EdgeStl &e : edges) {
            ++m_start[size_t(e.first) + 1];
            if (e.second != e.first)
                ++m_start[size_t(e.second) + 1];
        }
        for (int p = 0; p < pointCount; ++p)
            m_start[size_t(p) + 1] += m_start[size_t(p)] + 1;
        m_edge.assign(size_t(m_start.back()), none);
        m_alive.resize(m_edge.size());
        for (size_t i = 0; i < m_alive.size(); ++i)
            m_alive[i] = int(i);
        std::vector<int> fill(m_start.begin(), m_start.end() - 1);
        m_hint = fill;
        for (size_t u = 0; u < edges.size(); ++u) {
            const EdgeStl &e = edges[u];
            m_slot[2 * u] = fill[size_t(e.first)]++;
            m_edge[size_t(m_slot[2 * u])] = int(u);
            m_slot[2 * u + 1] = -1;
            if (e.second != e.first) {
                m_slot[2 * u + 1] = fill[size_t(e.second)]++;
                m_edge[size_t(m_slot[2 * u + 1])] = int(u);
            }
        }
    }

    int next(int point, int from)
    {
        // A pass asks from ever later edges, so the search starts where the point's last one
        // ended, unless that lies beyond; it gallops, then bisects the last stride. A point
        // that copies of a shell share has hundreds of thousands of edges.
        const int begin = m_start[size_t(point)];
        const int end = m_start[size_t(point) + 1] - 1;
        int low = m_hint[size_t(point)];
        if (m_edge[size_t(low)] >= from) {
            if (low == begin || m_edge[size_t(low) - 1] < from)
                return found(point, low);
            low = begin;
            if (m_edge[size_t(low)] >= from)
                return found(point, low);
        }
        // m_edge[low] < from, and the sentinel at end is not.
        int stride = 1;
        int high = std::min(low + stride, end);
        while (m_edge[size_t(high)] < from) {
            low = high;
            stride *= 2;
            high = std::min(low + stride, end);
        }
        const auto first = m_edge.begin() + low + 1;
        return found(point,
                     int(std::lower_bound(first, m_edge.begin() + high, from) - m_edge.begin()));
    }

    void remove(int edge)
    {
        for (int k = 0; k < 2; ++k) {
            const int slot = m_slot[2 * size_t(edge) + size_t(k)];
            if (slot >= 0)
                m_alive[size_t(slot)] = slot + 1;
        }
    }

private:
    int found(int point, int slot)
    {
        m_hint[size_t(point)] = slot;
        return m_edge[size_t(alive(slot))];
    }

    int alive(int slot)
    {
        int root = slot;
        while (m_alive[size_t(root)] != root)
            root = m_alive[size_t(root)];
        while (m_alive[size_t(slot)] != root) {
            const int next = m_alive[size_t(slot)];
            m_alive[size_t(slot)] = root;
            slot = next;
        }
        return root;
    }

    std::vector<int>
        m_start;             // where each point's run in m_edge begins; the last slot is a sentinel
    std::vector<int> m_edge; // edge indices per point, ascending, sentinel `none`
    std::vector<int> m_alive; // union-find: the first slot at or after this one still there
    std::vector<int> m_slot;  // the two slots of each edge (-1 when the edge is a loop)
    std::vector<int> m_hint;  // where each point's last search ended
};

} // namespace

void SliceStl::buildContours()
{
    m_contours.clear();
    m_hash.release();
    const int edgeCount = int(m_edges.size());
    Incidence incidence(m_edges, int(m_points.size()));
    std::vector<bool> used(size_t(edgeCount), false);
    std::deque<int> chain;
    int firstLeft = 0;
    // Emulates the passes over the remaining edges: within a pass only an edge touching
    // one of the two current ends can attach, so the pass jumps from the cursor to the
    // next such edge; a new pass starts from the first edge only after one attached some.
    while (true) {
        while (firstLeft < edgeCount && used[size_t(firstLeft)])
            ++firstLeft;
        if (firstLeft == edgeCount)
            break;
        auto contour = std::make_shared<ContourStl>();
        chain.clear();
        int cursor = firstLeft;
        bool attached = false;
        while (true) {
            const int front = chain.empty() ? 0 : chain.front();
            const int back = chain.empty() ? 0 : chain.back();
            const int u = chain.empty() ? cursor
                                        : std::min(incidence.next(front, cursor),
                                                   incidence.next(back, cursor));
            if (u == Incidence::none) {
                if (!attached)
                    break;
                attached = false;
                cursor = 0;
                continue;
            }
            const EdgeStl &edge = m_edges[size_t(u)];
            switch (ContourStl::join(chain.empty(), front, back, edge)) {
            case ContourStl::Join::Start:
                chain.push_back(edge.first);
                chain.push_back(edge.second);
                break;
            case ContourStl::Join::Close:
                contour->m_closed = true;
                break;
            case ContourStl::Join::FrontSecond:
                chain.push_front(edge.second);
                break;
            case ContourStl::Join::FrontFirst:
                chain.push_front(edge.first);
                break;
            case ContourStl::Join::BackSecond:
                chain.push_back(edge.second);
                break;
            case ContourStl::Join::BackFirst:
                chain.push_back(edge.first);
                break;
            case ContourStl::Join::None:
                break;
            }
            used[size_t(u)] = true;
            incidence.remove(u);
            attached = true;
            cursor = u + 1;
        }
        contour->m_indices.assign(chain.begin(), chain.end());
        m_contours.push_back(std::move(contour));
    }
    std::vector<EdgeStl>().swap(m_edges);
}
