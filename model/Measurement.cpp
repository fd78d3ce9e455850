#include "model/Measurement.h"

#include "model/FileStl.h"

#include <cmath>

namespace {

// QString::number always writes the C locale's digits.
QString number(double value)
{
    return QString::number(value, 'g', 6);
}

} // namespace

void Measurement::prepare(const FileStl &model)
{
    follow(model);
    if (indexBuilt_)
        return;
    index_.build(model.triangles());
    indexBuilt_ = true;
}

bool Measurement::isPrepared(const FileStl &model) const
{
    return indexBuilt_ && revision_ == model.revision();
}

bool Measurement::pick(const FileStl &model, const Vec3d &origin, const Vec3d &direction)
{
    prepare(model);
    const RayHit hit = index_.nearestHit(origin, direction);
    if (!hit.hit)
        return false;
    if (count_ == 2)
        count_ = 0;
    points_[count_++] = hit.point;
    return true;
}

void Measurement::clear()
{
    count_ = 0;
}

bool Measurement::follow(const FileStl &model)
{
    if (model.revision() == revision_)
        return false;
    revision_ = model.revision();
    index_.clear();
    indexBuilt_ = false;
    const bool had = count_ > 0;
    count_ = 0;
    return had;
}

double Measurement::distance() const
{
    if (count_ < 2)
        return 0.0;
    const double dx = points_[1].x - points_[0].x;
    const double dy = points_[1].y - points_[0].y;
    const double dz = points_[1].z - points_[0].z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

QString Measurement::text() const
{
    if (count_ == 0)
        return QString();
    const Vec3d &a = points_[0];
    if (count_ == 1)
        return QStringLiteral("First point (%1, %2, %3)")
            .arg(number(a.x), number(a.y), number(a.z));
    const Vec3d &b = points_[1];
    return QStringLiteral("Distance %1 (dx %2, dy %3, dz %4)")
        .arg(number(distance()), number(b.x - a.x), number(b.y - a.y), number(b.z - a.z));
}
