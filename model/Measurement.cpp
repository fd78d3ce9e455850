/*
 * Measures the straight distance between two points picked on a model with rays. Each pick goes
 * through prepare(), which calls follow() to discard what was made for another revision and then
 * builds the index if needed, so a ray is not tested against an outdated index. Distance and text
 * are worked out from the stored points on request.
 */
#include "model/Measurement.h"

#include "model/FileStl.h"

#include <cmath>
#include <new>

namespace {

// QString::number always writes the C locale's digits.
QString number(double value)
{
    return QString::number(value, 'g', 6);
}

} // namespace

bool Measurement::prepare(const FileStl &model)
{
    follow(model);
    if (m_indexBuilt)
        return true;
    try {
        m_index.build(model.triangles());
    } catch (const std::bad_alloc &) {
        // The index grows with the model; without room, picking finds nothing.
        m_index.clear();
        return false;
    }
    m_indexBuilt = true;
    return true;
}

bool Measurement::isPrepared(const FileStl &model) const
{
    return m_indexBuilt && m_revision == model.revision();
}

bool Measurement::pick(const FileStl &model, const Vec3d &origin, const Vec3d &direction)
{
    if (!prepare(model))
        return false;
    const RayHit hit = m_index.nearestHit(origin, direction);
    if (!hit.hit)
        return false;
    // Reached only on a hit, so a miss keeps a finished pair; after a third hit the count goes 2,
    // 0, 1 and the new point takes slot 0.
    if (m_count == 2)
        m_count = 0;
    m_points[m_count++] = hit.point;
    return true;
}

void Measurement::clear()
{
    // The index stays, so the next pick on the same revision needs no rebuild.
    m_count = 0;
}

bool Measurement::follow(const FileStl &model)
{
    if (model.revision() == m_revision)
        return false;
    m_revision = model.revision();
    m_index.clear();
    m_indexBuilt = false;
    const bool had = m_count > 0;
    m_count = 0;
    return had;
}

double Measurement::distance() const
{
    if (m_count < 2)
        return 0.0;
    const double dx = m_points[1].x - m_points[0].x;
    const double dy = m_points[1].y - m_points[0].y;
    const double dz = m_points[1].z - m_points[0].z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

QString Measurement::text() const
{
    if (m_count == 0)
        return QString();
    const Vec3d &a = m_points[0];
    if (m_count == 1)
        return QStringLiteral("First point (%1, %2, %3)")
            .arg(number(a.x), number(a.y), number(a.z));
    const Vec3d &b = m_points[1];
    // Components are second minus first and keep their sign: from (3, 4, 0) to (0, 0, 0) the
    // distance is 5 with dx -3, dy -4, dz 0.
    return QStringLiteral("Distance %1 (dx %2, dy %3, dz %4)")
        .arg(number(distance()), number(b.x - a.x), number(b.y - a.y), number(b.z - a.z));
}
