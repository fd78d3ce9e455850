#pragma once

#include "model/MeshCheck.h"

#include <QColor>
#include <utility>

// Marks where a mesh check found problems, over the model: open edges, non-manifold edges and
// flipped facets, each in its own bright colour inside a dark rim, so that they read against
// any material and background. Drawn without depth test, so the surface never hides them.
class QvProblemOverlay
{
public:
    static QColor openEdgeColor() { return QColor(255, 220, 0); }
    static QColor nonManifoldEdgeColor() { return QColor(255, 0, 255); }
    static QColor flippedFacetColor() { return QColor(0, 230, 255); }
    static QColor rimColor() { return QColor(0, 0, 0); }
    // Widths in device pixels at a device pixel ratio of 1.
    static constexpr float lineWidth = 3.0f;
    static constexpr float rimWidth = 7.0f;

    void setProblems(MeshProblems problems)
    {
        m_problems = std::move(problems);
        ++m_revision;
    }
    void clear()
    {
        m_problems = MeshProblems();
        ++m_revision;
    }
    const MeshProblems &problems() const { return m_problems; }
    void setShown(bool shown)
    {
        m_shown = shown;
        ++m_revision;
    }
    bool isShown() const { return m_shown; }
    // Grows with every change above, so that the view knows to draw again.
    quint64 revision() const { return m_revision; }

    // Draws in model coordinates with the current matrices; leaves the OpenGL state as it was.
    void draw(float pixelRatio) const;

private:
    MeshProblems m_problems;
    bool m_shown = false;
    quint64 m_revision = 0;
};
