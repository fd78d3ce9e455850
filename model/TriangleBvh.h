#pragma once

#include "model/TriangleStl.h"

#include <QtGlobal>
#include <vector>

// A point or direction in double precision: a ray from an eye far from the model still
// resolves a pixel.
struct Vec3d
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

struct RayHit
{
    bool hit = false;
    // The hit lies at origin + t * direction.
    double t = 0.0;
    Vec3d point;
};

// A bounding volume hierarchy over a model's triangles for the nearest hit of a ray on its
// surface. It refers to the facet records in the model's file image, which stay in place when
// the model reorders its triangles (as sorting for blending does); after any load or transform
// it must be rebuilt before it is asked again. Facets with a non-finite coordinate or without
// area are left out.
class TriangleBvh
{
public:
    void build(const std::vector<TriangleStl> &triangles);
    void clear();

    // The nearest hit in front of the origin, from either side of a facet; no hit for a ray
    // with a non-finite or zero direction.
    RayHit nearestHit(const Vec3d &origin, const Vec3d &direction) const;

    // How many facets the index holds.
    size_t size() const { return m_facets.size(); }

private:
    // An inner node's children are nodes first and first + 1; a leaf holds count triangles
    // from first on.
    struct Node
    {
        float lo[3];
        float hi[3];
        quint32 first;
        quint32 count;
    };

    std::vector<Node> m_nodes;
    // The facet records, in the order the leaves refer to them.
    std::vector<const unsigned char *> m_facets;
};
