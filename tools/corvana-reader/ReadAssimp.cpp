#include "MeshOutput.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

namespace {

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
    scene = importer.ApplyPostProcessing(aiProcess_Triangulate | aiProcess_SortByPType);
    if (!scene || !scene->mRootNode) {
        error = importer.GetErrorString();
        if (error.empty())
            error = "its polygons cannot be split into triangles";
        return false;
    }
    out.coordinates.reserve(countFaces(*scene, *scene->mRootNode) * 9);
    return addNode(*scene, *scene->mRootNode, aiMatrix4x4(), out, error);
}
