#pragma once

#include "model/CHash.h"

#include <QVector3D>
#include <cfloat>
#include <vector>

// Per axis the largest and the smallest value of points. Equal values keep the first (0
// before -0 or the reverse), so extents taken in parts and joined in order give what one pass
// in order gives.
struct PointExtent
{
    float max[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    float min[3] = {FLT_MAX, FLT_MAX, FLT_MAX};

    void include(const QVector3D &v)
    {
        for (int c = 0; c < 3; ++c) {
            raise(max[c], v[c]);
            lower(min[c], v[c]);
        }
    }
    // Joins the extent of points that come after these.
    void include(const PointExtent &later)
    {
        for (int c = 0; c < 3; ++c) {
            raise(max[c], later.max[c]);
            lower(min[c], later.min[c]);
        }
    }
    // The corners of the facet record at facet.
    void includeFacet(const unsigned char *facet);

    static void raise(float &to, float v)
    {
        if (v > to)
            to = v;
    }
    static void lower(float &to, float v)
    {
        if (v < to)
            to = v;
    }
};

// The extent of the facets of a binary STL image, taken while CHash::read brings its bytes in
// and they are still in the cache, instead of in a pass over the whole image afterwards.
class ReadExtent final : public CHash::Watcher
{
public:
    bool start(qint64 size, int parts) override;
    void arrived(const unsigned char *image, int part, qint64 begin, qint64 end) override;

    // Once the read is whole: the facets that reached into the next part's bytes, then the
    // extent of all. False when the watching did not start.
    [[nodiscard]] bool finish(const unsigned char *image, PointExtent &extent);

private:
    struct alignas(64) Part
    {
        bool started = false;
        qint64 first = 0; // the first facet that begins in the part's bytes
        qint64 next = 0;  // the first facet not yet included
        PointExtent extent;
    };

    qint64 m_count = 0;
    bool m_started = false;
    std::vector<Part> m_parts;
};
