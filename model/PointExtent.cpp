/*
 * Takes the extent of a binary STL's facets in parts, as their bytes arrive. After start(),
 * arrived() includes the facets that lie wholly in a part's bytes so far; finish() adds those
 * crossing into the next part and joins the parts in order.
 */
#include "model/PointExtent.h"

#include "model/StlLayout.h"
#include "model/TriangleStl.h"

#include <new>

using StlLayout::facetBytes;
using StlLayout::firstFacet;

void PointExtent::includeFacet(const unsigned char *facet)
{
    // Vector 0 of a record is the normal, not a corner.
    for (int k = 1; k <= 3; ++k)
        include(readVector(facet + StlLayout::vectorBytes * k));
}

bool ReadExtent::start(qint64 size, int parts)
{
    m_count = size < firstFacet ? 0 : (size - firstFacet) / facetBytes;
    try {
        m_parts.assign(size_t(parts), Part());
    } catch (const std::bad_alloc &) {
        return false;
    }
    m_started = true;
    return true;
}

void ReadExtent::arrived(const unsigned char *image, int part, qint64 begin, qint64 end)
{
    Part &p = m_parts[size_t(part)];
    if (!p.started) {
        p.started = true;
        // Rounded up, so a facet begun earlier stays with the part before: with firstFacet 84 and
        // facetBytes 50, begin 200 gives facet 3, at byte 234.
        p.first = begin <= firstFacet ? 0 : (begin - firstFacet + facetBytes - 1) / facetBytes;
        p.next = p.first;
    }
    // Gathered apart from the part's own extent, which shares a cache line with no other part's.
    PointExtent here;
    qint64 i = p.next;
    for (; i < m_count && firstFacet + facetBytes * (i + 1) <= end; ++i)
        here.includeFacet(image + firstFacet + facetBytes * i);
    p.next = i;
    p.extent.include(here);
}

bool ReadExtent::finish(const unsigned char *image, PointExtent &extent)
{
    if (!m_started)
        return false;
    for (const Part &p : m_parts) {
        if (!p.started)
            return false;
    }
    extent = PointExtent();
    for (size_t k = 0; k < m_parts.size(); ++k) {
        Part &p = m_parts[k];
        // Ending at the next part's first facet includes each facet once.
        const qint64 last = k + 1 < m_parts.size() ? m_parts[k + 1].first : m_count;
        for (; p.next < last; ++p.next)
            p.extent.includeFacet(image + firstFacet + facetBytes * p.next);
        extent.include(p.extent);
    }
    return true;
}
