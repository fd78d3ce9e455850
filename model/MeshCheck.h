#pragma once

#include <QVector3D>
#include <QtGlobal>
#include <vector>

class FileStl;
class Progress;
class QString;

// What is wrong with a triangle mesh, by fixed definitions so that figures can be compared
// across tools and files:
// - Two vertices are the same when their three coordinates are equal as numbers (-0 equals
//   +0). A facet with a coordinate that is not finite counts in nonFiniteFacets and nowhere
//   else but facets.
// - A facet with two or three equal vertices is degenerate; it counts in degenerateFacets and
//   takes no part in edges, shells or duplicates. The other finite facets are kept.
// - An edge is an unordered pair of vertices of a kept facet. openEdges are used by one
//   facet, nonManifoldEdges by three or more, inconsistentEdges by two that run along it in
//   the same direction.
// - shells: groups of kept facets joined through shared edges, manifold or not.
// - duplicateFacets: kept facets with the same three vertices as an earlier one, in any order.
// - area: the summed area of all finite facets.
// - closed: some facet is kept and no edge is open or non-manifold.
struct MeshCheck
{
    qint64 facets = 0;
    qint64 shells = 0;
    qint64 edges = 0;
    qint64 openEdges = 0;
    qint64 nonManifoldEdges = 0;
    qint64 inconsistentEdges = 0;
    qint64 degenerateFacets = 0;
    qint64 duplicateFacets = 0;
    qint64 nonFiniteFacets = 0;
    double area = 0.0;
    bool closed = false;
};

// Where the problems lie, for drawing them: edges as pairs of end points, facets as triples of
// corners. A flipped facet is one oriented against most of the facets it is joined to
// through edges of two facets each (on a tie, against the first of them).
struct MeshProblems
{
    std::vector<QVector3D> openEdges;
    std::vector<QVector3D> nonManifoldEdges;
    std::vector<QVector3D> flippedFacets;

    qint64 flippedFacetCount() const { return qint64(flippedFacets.size() / 3); }
};

// Checks count binary STL facet records (50 bytes each: normal, three corners, attribute word)
// and, when problems is given, locates what it found. The records must stay as they are until
// it returns; it may run on another thread than progress's owner. Returns false, leaving check and
// problems alone, when progress asked to stop, the mesh has more corners than 32-bit indices can
// number, or memory ran out; for the last two, error (when given) says which.
[[nodiscard]] bool checkMesh(const unsigned char *records, qint64 count, MeshCheck &check,
                             Progress *progress = nullptr, MeshProblems *problems = nullptr,
                             QString *error = nullptr);
// The same for the facets of the model's file image, in file order.
[[nodiscard]] bool checkMesh(const FileStl &model, MeshCheck &check, Progress *progress = nullptr,
                             MeshProblems *problems = nullptr, QString *error = nullptr);
