#pragma once

#include "model/TriangleBvh.h"

#include <QString>

class FileStl;

// Two points picked on the model's surface and the distance between them, in model
// coordinates. The index the picks run against is built at the first pick after a change of
// the geometry; such a change also drops the points, which no longer lie on the surface.
class Measurement
{
public:
    // Adds the nearest surface point along the ray, which is in model coordinates; a third
    // point starts a new measurement. Returns false, with nothing changed, when the ray misses
    // or there is no room for the index.
    bool pick(const FileStl &model, const Vec3d &origin, const Vec3d &direction);
    // Builds the index now unless it is up to date, so that the next pick answers at once.
    // False when memory ran out; the next call tries again.
    bool prepare(const FileStl &model);
    bool isPrepared(const FileStl &model) const;
    void clear();
    // Drops the points and the index when the geometry has changed since they were made;
    // true when points were dropped.
    bool follow(const FileStl &model);

    int pointCount() const { return m_count; }
    Vec3d point(int i) const { return m_points[i]; }
    double distance() const;

    // What to show: the first point alone, or the distance and its three components, each
    // with six significant digits in the C locale; empty without points.
    QString text() const;

private:
    TriangleBvh m_index;
    bool m_indexBuilt = false;
    quint64 m_revision = 0;
    Vec3d m_points[2];
    int m_count = 0;
};
