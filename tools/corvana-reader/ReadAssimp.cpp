#include "MeshOutput.h"
#include "model/ReaderProtocol.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// The library's triangulation cuts one ear at a time and looks at every corner for each, a
// time that grows at least with the square of a polygon's corners: one polygon of 62,832
// corners ran past the reader's CPU limit. A convex polygon is cut here instead, in a time that
// grows with its corners, as a fan from a corner between two that turn, so that no triangle
// lies flat along an edge; any other polygon is left to the library. Convex is up to
// the rounding of the coordinates to floats: round a circle of 10,000 mm in steps of 1 mm,
// the rounding puts dents of a thousandth into an arc that bends by a hundred-thousandth.
long fanCorner(const aiMesh &mesh, const aiFace &face)
{
    const unsigned n = face.mNumIndices;
    auto corner = [&](unsigned i) -> const aiVector3D & {
        return mesh.mVertices[face.mIndices[i % n]];
    };
    // Seen along the axis the polygon's normal is nearest to.
    double normal[3] = {0, 0, 0};
    for (unsigned i = 0; i < n; ++i) {
        const aiVector3D &a = corner(i);
        const aiVector3D &b = corner(i + 1);
        normal[0] += (double(a.y) - b.y) * (double(a.z) + b.z);
        normal[1] += (double(a.z) - b.z) * (double(a.x) + b.x);
        normal[2] += (double(a.x) - b.x) * (double(a.y) + b.y);
    }
    int axis = 0;
    for (int k = 1; k < 3; ++k)
        if (std::fabs(normal[k]) > std::fabs(normal[axis]))
            axis = k;
    const int u = (axis + 1) % 3;
    const int v = (axis + 2) % 3;
    const double sign = normal[axis] < 0 ? -1.0 : 1.0;
    if (normal[axis] == 0)
        return -1;
    double extent = 0;
    for (unsigned i = 0; i < n; ++i)
        extent =
            std::max({extent, std::fabs(double(corner(i)[u])), std::fabs(double(corner(i)[v]))});
    const double rounding = 16 * double(FLT_EPSILON) * extent;
    // Each corner's turn: every one to the same side, and once round in all.
    std::vector<signed char> turns(n);
    double turned = 0;
    for (unsigned i = 0; i < n; ++i) {
        const aiVector3D &a = corner(i + n - 1);
        const aiVector3D &b = corner(i);
        const aiVector3D &c = corner(i + 1);
        const double e1u = double(b[u]) - a[u], e1v = double(b[v]) - a[v];
        const double e2u = double(c[u]) - b[u], e2v = double(c[v]) - b[v];
        if ((e1u == 0 && e1v == 0) || (e2u == 0 && e2v == 0))
            return -1;
        const double cross = sign * (e1u * e2v - e1v * e2u);
        // How far the corner lies inside the line between its neighbours, times that line's length.
        if (cross < -rounding * std::hypot(e1u + e2u, e1v + e2v))
            return -1;
        turns[i] = cross != 0;
        turned += std::atan2(cross, e1u * e2u + e1v * e2v);
    }
    if (std::fabs(turned - 2 * M_PI) > 1.0)
        return -1;
    for (unsigned i = 0; i < n; ++i)
        if (turns[(i + n - 1) % n] && turns[(i + 1) % n])
            return long(i);
    return -1;
}

void fanConvexPolygons(aiMesh &mesh)
{
    std::vector<long> corners(mesh.mNumFaces, -1);
    size_t count = 0;
    bool fanned = false;
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
        const aiFace &face = mesh.mFaces[f];
        if (face.mNumIndices > 4)
            corners[f] = fanCorner(mesh, face);
        fanned = fanned || corners[f] >= 0;
        count += corners[f] >= 0 ? face.mNumIndices - 2 : 1;
    }
    if (!fanned)
        return;
    aiFace *faces = new aiFace[count];
    size_t out = 0;
    unsigned types = 0;
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
        aiFace &face = mesh.mFaces[f];
        const unsigned n = face.mNumIndices;
        if (corners[f] < 0) {
            std::swap(faces[out].mNumIndices, face.mNumIndices);
            std::swap(faces[out].mIndices, face.mIndices);
            ++out;
            types |= n == 1   ? aiPrimitiveType_POINT
                     : n == 2 ? aiPrimitiveType_LINE
                     : n == 3 ? aiPrimitiveType_TRIANGLE
                              : aiPrimitiveType_POLYGON;
            continue;
        }
        const unsigned apex = unsigned(corners[f]);
        for (unsigned k = 1; k + 1 < n; ++k) {
            aiFace &triangle = faces[out++];
            triangle.mNumIndices = 3;
            triangle.mIndices = new unsigned[3]{face.mIndices[apex], face.mIndices[(apex + k) % n],
                                                face.mIndices[(apex + k + 1) % n]};
        }
        types |= aiPrimitiveType_TRIANGLE;
    }
    delete[] mesh.mFaces;
    mesh.mFaces = faces;
    mesh.mNumFaces = unsigned(count);
    mesh.mPrimitiveTypes = types;
}

// The faces the node and its children place, so that the triangles take one allocation.
size_t countFaces(const aiScene &scene, const aiNode &node)
{
    size_t count = 0;
    for (unsigned i = 0; i < node.mNumMeshes; ++i)
        if (node.mMeshes[i] < scene.mNumMeshes)
            count += scene.mMeshes[node.mMeshes[i]]->mNumFaces;
    for (unsigned i = 0; i < node.mNumChildren; ++i)
        count += countFaces(scene, *node.mChildren[i]);
    return count;
}

bool addNode(const aiScene &scene, const aiNode &node, const aiMatrix4x4 &parent, MeshOutput &out,
             std::string &error)
{
    const aiMatrix4x4 transform = parent * node.mTransformation;
    for (unsigned i = 0; i < node.mNumMeshes; ++i) {
        if (node.mMeshes[i] >= scene.mNumMeshes)
            continue;
        const aiMesh &mesh = *scene.mMeshes[node.mMeshes[i]];
        for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
            const aiFace &face = mesh.mFaces[f];
            if (face.mNumIndices != 3)
                continue;
            for (unsigned k = 0; k < 3; ++k) {
                const unsigned index = face.mIndices[k];
                if (index >= mesh.mNumVertices) {
                    error = "a face names vertex " + std::to_string(index) + " of " +
                            std::to_string(mesh.mNumVertices);
                    return false;
                }
                const aiVector3D p = transform * mesh.mVertices[index];
                out.coordinates.push_back(p.x);
                out.coordinates.push_back(p.y);
                out.coordinates.push_back(p.z);
            }
        }
    }
    for (unsigned i = 0; i < node.mNumChildren; ++i)
        if (!addNode(scene, *node.mChildren[i], transform, out, error))
            return false;
    return true;
}

} // namespace

bool readAssimp(const char *fileName, MeshOutput &out, std::string &error)
{
    Assimp::Importer importer;
    // Points and lines are no part of a triangle mesh.
    importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE,
                                aiPrimitiveType_POINT | aiPrimitiveType_LINE);
    const aiScene *scene = importer.ReadFile(fileName, 0);
    if (!scene || !scene->mRootNode) {
        error = importer.GetErrorString();
        if (error.empty())
            error = "it cannot be read";
        return false;
    }
    // Triangulating reads the vertices every face names, without a look at whether they are
    // there, and aborts on a face of none: a damaged file's faces are checked first.
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        const aiMesh &mesh = *scene->mMeshes[m];
        for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
            if (mesh.mFaces[f].mNumIndices == 0) {
                error = "face " + std::to_string(f + 1) + " has no vertices";
                return false;
            }
            for (unsigned k = 0; k < mesh.mFaces[f].mNumIndices; ++k)
                if (mesh.mFaces[f].mIndices[k] >= mesh.mNumVertices) {
                    error = "a face names vertex " + std::to_string(mesh.mFaces[f].mIndices[k]) +
                            " of " + std::to_string(mesh.mNumVertices);
                    return false;
                }
        }
    }
    // The scene is the importer's to change, as its own steps do.
    aiScene &changed = *const_cast<aiScene *>(scene);
    for (unsigned m = 0; m < changed.mNumMeshes; ++m)
        fanConvexPolygons(*changed.mMeshes[m]);
    scene = importer.ApplyPostProcessing(aiProcess_Triangulate | aiProcess_SortByPType);
    if (!scene || !scene->mRootNode) {
        error = importer.GetErrorString();
        if (error.empty())
            error = "its polygons cannot be split into triangles";
        return false;
    }
    out.coordinates.reserve(countFaces(*scene, *scene->mRootNode) *
                            ReaderProtocol::coordinatesPerTriangle);
    return addNode(*scene, *scene->mRootNode, aiMatrix4x4(), out, error);
}
