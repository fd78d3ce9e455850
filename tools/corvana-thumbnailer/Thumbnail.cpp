#include "tools/corvana-thumbnailer/Thumbnail.h"

#include "item/MaterialPreset.h"
#include "item/Scene.h"
#include "model/FileStl.h"
#include "model/LargePages.h"
#include "model/Parallel.h"
#include "model/SaveFile.h"
#include "tools/corvana-thumbnailer/ThumbnailFrame.h"

#include <QBuffer>
#include <QImageWriter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

// The picture is drawn as OpenGL draws the window's lit solid at start, in software: a model of
// a million triangles takes a fraction of the time the surfaceless Mesa driver takes just to
// start, with no driver to install and nothing a sandbox could refuse.

namespace {

// Samples per pixel along each axis.
const int grid = 2;
// Corners snap to a 256th of a sample, and whether a sample lies inside is decided in whole
// numbers, so two triangles that share an edge agree exactly which samples are whose.
const int subBits = 8;
const qint64 one = qint64(1) << subBits;

bool isFinite(const QVector3D &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z());
}

float clamp01(float v)
{
    return std::min(1.0f, std::max(0.0f, v));
}

// What OpenGL's fixed-function lighting gives a face with this normal in the window's start
// state: the start material, lit by the scene's ambient light and the headlight, one-sided
// (a face turned away keeps the ambient part only), opaque since blending is off.
// towardsLight is in model space, and is also the highlight's half-way vector, as the light
// and the viewer both lie along the view axis.
QRgb litColour(const QVector3D &normal, const QVector3D &towardsLight)
{
    const MaterialPreset &m = *materialPreset(startMaterial);
    const float facing =
        (normal.x() * towardsLight.x() + normal.y() * towardsLight.y() +
         normal.z() * towardsLight.z()) /
        std::sqrt(normal.x() * normal.x() + normal.y() * normal.y() + normal.z() * normal.z());
    const float highlight = facing > 0.0f ? std::pow(facing, m.shininess) : 0.0f;
    int channel[3];
    for (int c = 0; c < 3; ++c) {
        float value = sceneAmbient[c] * m.ambient[c];
        if (facing > 0.0f)
            value += facing * m.diffuse[c] * headlight.diffuse[c] +
                     highlight * m.specular[c] * headlight.specular[c];
        channel[c] = int(std::lround(clamp01(value) * 255.0f));
    }
    return qRgb(channel[0], channel[1], channel[2]);
}

// v in 256ths, to the nearest; a cast, as a call to the C library would cost more than the
// rest of a small triangle's setup.
qint64 toFixed(float v)
{
    return v >= 0.0f ? qint64(v + 0.5f) : -qint64(0.5f - v);
}

// A corner on the sample grid: its position in 256ths of a sample from the top left, and one
// over its depth, which runs linearly across the picture.
struct Corner
{
    qint64 x, y;
    float inverseDepth;
};

qint64 edge(const Corner &a, const Corner &b, qint64 x, qint64 y)
{
    return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
}

// Whether samples exactly on the edge from a to b belong to the triangle: those on its top and
// left edges do, those on the others belong to the neighbour.
bool ownsEdge(const Corner &a, const Corner &b)
{
    return b.y < a.y || (b.y == a.y && b.x > a.x);
}

// The first whole sample index whose centre is at or after fixed position p, and the last at
// or before it.
qint64 firstSample(qint64 p)
{
    const qint64 n = p - one / 2;
    return n >= 0 ? (n + one - 1) >> subBits : -((-n) >> subBits);
}

qint64 lastSample(qint64 p)
{
    const qint64 n = p - one / 2;
    return n >= 0 ? n >> subBits : -((-n + one - 1) >> subBits);
}

struct FreeMemory
{
    void operator()(void *block) const { std::free(block); }
};

class Raster
{
public:
    Raster(const FileStl &model, const ThumbnailFrame &frame) : model(model), frame(frame)
    {
        // The headlight's direction, given in eye space, in the model's.
        const float *t = headlight.towards;
        towardsLight = (t[0] * frame.right + t[1] * frame.up + t[2] * frame.backward).normalized();
        width = frame.pixels.width() * grid;
        height = frame.pixels.height() * grid;
        // From the plane one unit in front of the eye to 256ths of a sample.
        scaleX = float(double(width) / frame.width * double(one));
        scaleY = float(double(height) / frame.height * double(one));
        offsetX = float(-frame.left * double(scaleX));
        offsetY = float(frame.top * double(scaleY));
    }

    // False when there is no memory for the samples and the colours. The samples start at
    // zero, which calloc gives without writing them: pages the model does not cover are never
    // touched.
    bool allocate()
    {
        const size_t count = size_t(width) * size_t(height);
        samples.reset(static_cast<quint64 *>(std::calloc(count, sizeof(quint64))));
        if (samples)
            adviseLargePages(samples.get(), count * sizeof(quint64));
        colours.reset(new (std::nothrow) QRgb[size_t(model.triangleCount())]);
        return samples && colours;
    }

    void drawAll()
    {
        const std::vector<TriangleStl> &triangles = model.triangles();
        forEachPartNothrow(triangles.size(), partCount(triangles.size()),
                           [this](int, size_t begin, size_t end) noexcept {
                               for (size_t i = begin; i < end; ++i)
                                   draw(quint32(i));
                           });
    }

    // Each pixel the mean of the samples the model covers, as opaque as the share of them it
    // covers. Not premultiplied: the PNG writer converts a copy of each line of a premultiplied
    // picture and never looks whether that copy could be made.
    QImage resolve() const
    {
        QImage image(frame.pixels, QImage::Format_ARGB32);
        if (image.isNull())
            return image;
        uchar *bits = image.bits();
        const qsizetype bytesPerLine = image.bytesPerLine();
        const size_t rows = size_t(image.height());
        const int parts = partCount(size_t(width) * size_t(height));
        forEachPartNothrow(rows, parts, [&](int, size_t begin, size_t end) noexcept {
            for (size_t y = begin; y < end; ++y)
                resolveRow(reinterpret_cast<QRgb *>(bits + qsizetype(y) * bytesPerLine), int(y),
                           image.width());
        });
        return image;
    }

private:
    void resolveRow(QRgb *line, int y, int pixels) const noexcept
    {
        for (int x = 0; x < pixels; ++x) {
            int sum[4] = {0, 0, 0, 0};
            for (int dy = 0; dy < grid; ++dy)
                for (int dx = 0; dx < grid; ++dx) {
                    const quint64 key =
                        samples[size_t(y * grid + dy) * size_t(width) + size_t(x * grid + dx)];
                    if (key == 0)
                        continue;
                    const QRgb c = colours[0xffffffffu - quint32(key)];
                    sum[0] += qRed(c);
                    sum[1] += qGreen(c);
                    sum[2] += qBlue(c);
                    sum[3] += 255;
                }
            const int n = grid * grid;
            const int covered = sum[3] / 255;
            if (covered == 0) {
                line[x] = 0;
                continue;
            }
            line[x] = qRgba((sum[0] + covered / 2) / covered, (sum[1] + covered / 2) / covered,
                            (sum[2] + covered / 2) / covered, (sum[3] + n / 2) / n);
        }
    }

    bool project(const QVector3D &v, Corner *corner) const
    {
        if (!isFinite(v))
            return false;
        float x, y;
        frame.project(v, x, y, corner->inverseDepth);
        corner->x = toFixed(x * scaleX + offsetX);
        corner->y = toFixed(offsetY - y * scaleY);
        return true;
    }

    // Keeps the nearest triangle at every sample, and of equally near ones the first, as the
    // window's depth test does. The key holds one over the depth above the triangle's number
    // counted down, so the larger key wins.
    void draw(quint32 index) noexcept
    {
        const TriangleStl &t = model.triangles()[index];
        Corner c[3];
        for (int k = 0; k < 3; ++k)
            if (!project(t.vertex(k + 1), &c[k]))
                return;
        qint64 area = edge(c[0], c[1], c[2].x, c[2].y);
        if (area == 0)
            return;
        if (area < 0) {
            std::swap(c[1], c[2]);
            area = -area;
        }
        const qint64 x0 = std::max<qint64>(0, firstSample(std::min({c[0].x, c[1].x, c[2].x})));
        const qint64 x1 =
            std::min<qint64>(width - 1, lastSample(std::max({c[0].x, c[1].x, c[2].x})));
        const qint64 y0 = std::max<qint64>(0, firstSample(std::min({c[0].y, c[1].y, c[2].y})));
        const qint64 y1 =
            std::min<qint64>(height - 1, lastSample(std::max({c[0].y, c[1].y, c[2].y})));
        if (x0 > x1 || y0 > y1)
            return;
        // Edge k runs between the two corners other than corner k; its value at a sample over
        // the area weighs corner k there.
        const Corner *from[3] = {&c[1], &c[2], &c[0]};
        const Corner *to[3] = {&c[2], &c[0], &c[1]};
        qint64 row[3], stepX[3], stepY[3], bias[3];
        const qint64 px = x0 * one + one / 2;
        const qint64 py = y0 * one + one / 2;
        for (int k = 0; k < 3; ++k) {
            row[k] = edge(*from[k], *to[k], px, py);
            stepX[k] = -(to[k]->y - from[k]->y) * one;
            stepY[k] = (to[k]->x - from[k]->x) * one;
            bias[k] = ownsEdge(*from[k], *to[k]) ? 0 : 1;
        }
        const float weight = 1.0f / float(area);
        const quint64 number = 0xffffffffu - index;
        bool coloured = false;
        for (qint64 y = y0; y <= y1; ++y) {
            qint64 e[3] = {row[0], row[1], row[2]};
            quint64 *line = &samples[size_t(y) * size_t(width)];
            for (qint64 x = x0; x <= x1; ++x) {
                if (e[0] >= bias[0] && e[1] >= bias[1] && e[2] >= bias[2]) {
                    if (!coloured) {
                        colours[index] = litColour(t.shadingNormal(), towardsLight);
                        coloured = true;
                    }
                    const float inverseDepth =
                        (float(e[0]) * c[0].inverseDepth + float(e[1]) * c[1].inverseDepth +
                         float(e[2]) * c[2].inverseDepth) *
                        weight;
                    quint32 bits;
                    std::memcpy(&bits, &inverseDepth, sizeof bits);
                    const quint64 key = (quint64(bits) << 32) | number;
                    // The samples are plain words, so that calloc may hand them out zeroed;
                    // the threads meet on them through the compiler's atomic operations.
                    quint64 *sample = &line[x];
                    quint64 seen = __atomic_load_n(sample, __ATOMIC_RELAXED);
                    while (key > seen &&
                           !__atomic_compare_exchange_n(sample, &seen, key, true, __ATOMIC_RELAXED,
                                                        __ATOMIC_RELAXED)) {
                    }
                }
                for (int k = 0; k < 3; ++k)
                    e[k] += stepX[k];
            }
            for (int k = 0; k < 3; ++k)
                row[k] += stepY[k];
        }
    }

    const FileStl &model;
    const ThumbnailFrame &frame;
    QVector3D towardsLight;
    int width = 0;
    int height = 0;
    float scaleX = 0.0f;
    float scaleY = 0.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    std::unique_ptr<quint64[], FreeMemory> samples;
    std::unique_ptr<QRgb[]> colours;
};

} // namespace

QImage drawThumbnail(const FileStl &model, int size, QString *error)
{
    ThumbnailFrame frame;
    if (model.triangleCount() == 0) {
        *error = QStringLiteral("it holds no triangles");
        return QImage();
    }
    if (!frameModel(model, size, &frame)) {
        *error = QStringLiteral("its triangles have no extent to show");
        return QImage();
    }
    Raster raster(model, frame);
    if (!raster.allocate()) {
        *error = QStringLiteral("not enough memory to draw the model");
        return QImage();
    }
    raster.drawAll();
    const QImage image = raster.resolve();
    if (image.isNull())
        *error = QStringLiteral("not enough memory for the picture");
    return image;
}

bool saveThumbnail(const QImage &image, const QByteArray &localName, QString *error)
{
    // Encoded before the save opens its target, so that a failed write is met by the save,
    // which knows its cause, and not inside the encoder.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // zlib's second level: a third of the default's time for a file a tenth larger, which a
    // file manager's cache of small pictures hardly feels.
    writer.setQuality(70);
    // Into memory, a picture of a format it takes fails only where the encoder gets none.
    if (!writer.write(image)) {
        *error = QStringLiteral("not enough memory to encode the picture");
        return false;
    }
    return saveFile(
        localName,
        [&](QIODevice &device, QString *) { return writeAll(device, png.constData(), png.size()); },
        error);
}
