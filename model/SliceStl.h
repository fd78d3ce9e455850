#pragma once

#include "model/PointHash.h"

#include <QVector3D>
#include <memory>
#include <vector>

// A segment of a cut, as the positions of its two ends in the slice's points.
struct EdgeStl
{
    int first = 0;
    int second = 0;
};

// A polyline through points of one slice; drawn as a loop when closed.
class ContourStl
{
public:
    bool isClosed() const { return m_closed; }
    const std::vector<int> &indices() const { return m_indices; }

    // Attaches the edge at an end it shares with the contour; false when it shares none.
    // Closing does not stop the contour from growing at its ends later.
    bool tryAppend(const EdgeStl &edge);

private:
    friend class SliceStl;

    enum class Join
    {
        Start,
        Close,
        FrontSecond,
        FrontFirst,
        BackSecond,
        BackFirst,
        None
    };
    // How an edge attaches to a contour running from front to back.
    static Join join(bool empty, int front, int back, const EdgeStl &edge);

    bool m_closed = false;
    std::vector<int> m_indices;
};

// The cut of the model by one horizontal plane: distinct points, and the segments between
// them chained into contours.
class SliceStl
{
public:
    // cellSize only tunes the point search (see PointHash).
    explicit SliceStl(float cellSize = 1.0f / 1024.0f);

    const std::vector<QVector3D> &points() const { return m_points; }
    const std::vector<std::shared_ptr<ContourStl>> &contours() const { return m_contours; }
    // Segments not yet chained into contours.
    const std::vector<EdgeStl> &edges() const { return m_edges; }

    // Adds the segment p-q, reusing the first equal point already in the slice for each end.
    void addSegment(const QVector3D &p, const QVector3D &q);
    // Adds the segments ends[0]-ends[1], ends[2]-ends[3] and so on, as addSegment would one
    // by one; an empty slice first fits its point search to them.
    void addSegments(const std::vector<QVector3D> &ends);
    // Chains every edge into contours, each grown from the first edge left, attaching in
    // repeated passes over the remaining edges in order until a pass attaches nothing.
    void buildContours();
    void clear();

private:
    std::vector<QVector3D> m_points;
    std::vector<std::shared_ptr<ContourStl>> m_contours;
    std::vector<EdgeStl> m_edges;
    PointHash m_hash;
};
