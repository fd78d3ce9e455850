#include "tools/corvana-thumbnailer/ThumbnailFrame.h"

#include "item/Scene.h"
#include "model/FileStl.h"
#include "model/Parallel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

bool isFinite(const QVector3D &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z());
}

const double huge = std::numeric_limits<double>::max();

struct Extent
{
    double minX = huge, maxX = -huge, minY = huge, maxY = -huge;
    void include(double x, double y)
    {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    void include(const Extent &o)
    {
        include(o.minX, o.minY);
        include(o.maxX, o.maxY);
    }
    bool isEmpty() const { return minX > maxX; }
};

// The box of the corners with finite coordinates. The model's own box leaves out only
// coordinates that are not numbers, so it serves unless a coordinate is infinite.
bool finiteBox(const FileStl &model, QVector3D *low, QVector3D *high)
{
    if (isFinite(model.minimum()) && isFinite(model.maximum()) &&
        model.minimum().x() <= model.maximum().x()) {
        *low = model.minimum();
        *high = model.maximum();
        return true;
    }
    Extent xy;
    double minZ = huge, maxZ = -huge;
    for (const TriangleStl &t : model.triangles())
        for (int k = 1; k <= 3; ++k) {
            const QVector3D p = t.vertex(k);
            if (!isFinite(p))
                continue;
            xy.include(p.x(), p.y());
            minZ = std::min(minZ, double(p.z()));
            maxZ = std::max(maxZ, double(p.z()));
        }
    if (xy.isEmpty())
        return false;
    *low = QVector3D(float(xy.minX), float(xy.minY), float(minZ));
    *high = QVector3D(float(xy.maxX), float(xy.maxY), float(maxZ));
    return true;
}

} // namespace

bool frameModel(const FileStl &model, int size, ThumbnailFrame *frame)
{
    QVector3D low, high;
    if (model.triangleCount() == 0 || size < 1 || !finiteBox(model, &low, &high))
        return false;
    ThumbnailFrame f;
    f.centre = 0.5f * (low + high);
    f.backward = isometricBackward();
    f.right = isometricRight();
    f.up = QVector3D::crossProduct(f.backward, f.right);

    // The eye stands where the window's fit would put it in a square view, for the corners of
    // the box. Nothing may lie at the eye or behind it.
    const float slope = fitSlope;
    const QVector3D half = 0.5f * (high - low);
    double distance = 0.0;
    double nearest = 0.0;
    for (int corner = 0; corner < 8; ++corner) {
        const QVector3D p((corner & 1) ? half.x() : -half.x(), (corner & 2) ? half.y() : -half.y(),
                          (corner & 4) ? half.z() : -half.z());
        const double towardsEye = QVector3D::dotProduct(p, f.backward);
        const double across = std::max(std::abs(QVector3D::dotProduct(p, f.right)),
                                       std::abs(QVector3D::dotProduct(p, f.up)));
        distance = std::max(distance, towardsEye + across / slope);
        nearest = std::max(nearest, towardsEye);
    }
    distance = std::max(distance, nearest + 0.1 * double(half.length()));
    if (!(distance > 0.0) || !std::isfinite(distance))
        return false;

    // The window that holds every corner as seen from the eye.
    f.distance = float(distance);
    const std::vector<TriangleStl> &triangles = model.triangles();
    const int parts = partCount(triangles.size());
    std::vector<Extent> extents(static_cast<size_t>(parts));
    forEachPartNothrow(triangles.size(), parts, [&](int part, size_t begin, size_t end) noexcept {
        Extent &e = extents[size_t(part)];
        for (size_t i = begin; i < end; ++i)
            for (int k = 1; k <= 3; ++k) {
                const QVector3D v = triangles[i].vertex(k);
                if (!isFinite(v))
                    continue;
                float x, y, inverseDepth;
                f.project(v, x, y, inverseDepth);
                e.include(x, y);
            }
    });
    Extent all;
    for (const Extent &e : extents)
        all.include(e);
    const double width = all.maxX - all.minX;
    const double height = all.maxY - all.minY;
    const double longer = std::max(width, height);
    if (!(longer > 0.0) || !std::isfinite(longer))
        return false;

    // A margin of a thirty-second of the size on every side, so the model does not touch the
    // edge of a file manager's tile; none on the smallest pictures, which need every pixel.
    const int margin = size / 32;
    const double perPixel = longer / double(size - 2 * margin);
    const auto pixelsFor = [&](double extent) {
        return std::min(size, std::max(1, int(std::ceil(extent / perPixel - 1e-6)) + 2 * margin));
    };
    f.pixels = QSize(pixelsFor(width), pixelsFor(height));
    f.width = perPixel * f.pixels.width();
    f.height = perPixel * f.pixels.height();
    f.left = 0.5 * (all.minX + all.maxX) - 0.5 * f.width;
    f.top = 0.5 * (all.minY + all.maxY) + 0.5 * f.height;
    *frame = f;
    return true;
}
