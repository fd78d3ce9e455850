#pragma once

#include "model/DepthOrder.h"
#include "model/DetailCopy.h"

#include <QVector2D>
#include <QVector3D>
#include <QtGlobal>

#include <memory>
#include <vector>

class FileStl;
class StlBuffers;

// A simplified copy of the model drawn as the model is in every display mode but slices: the
// same attributes, taken from the same corners, the same flat or smooth shading, points, edges
// and blending's farthest-first order. Its arrays are small and stay in our memory, where
// OpenGL reads them at each draw. Every draw needs the view's context current.
class DetailBuffers
{
public:
    // The copy to draw, made of the model at geometryRevision; what was drawn before goes.
    void setCopy(std::unique_ptr<DetailCopy> copy, quint64 geometryRevision);
    void clear();
    // Whether there is a copy of the model as it is.
    bool fits(const FileStl &model) const;
    // What the copy and its arrays take.
    size_t bytes() const;

    // As StlBuffers draws the model; full lends its colour scale.
    void drawTriangles(const FileStl &model, bool smoothing, bool texturing, bool coloring,
                       const QVector3D *eye, StlBuffers &full);
    void drawPoints(const FileStl &model, bool smoothing, bool texturing, const QVector3D *eye);
    void drawEdges(const FileStl &model, bool smoothing, bool texturing, const QVector3D *eye);

private:
    // Fills what the attributes asked for need, each once for what it is made of.
    void update(const FileStl &model, bool smoothing, bool texturing, bool coloring);
    void bind(bool smoothing, bool texturing, bool coloring);
    // The triangles farthest first from eye, each put as perTriangle indices by put.
    template <typename Put> void sortOrder(const QVector3D &eye, size_t perTriangle, Put put);

    // An array and the revision of what it was made of.
    template <typename T> struct Array
    {
        std::vector<T> items;
        quint64 revision = 0;
    };

    std::unique_ptr<DetailCopy> m_copy;
    quint64 m_geometry = 0;
    Array<QVector3D> m_positions, m_facetNormals, m_smoothNormals;
    Array<QVector2D> m_texCoords;
    Array<float> m_scaleCoords;
    std::vector<float> m_distances;
    DepthOrder m_depth;
    std::vector<quint32> m_ordered;
};
