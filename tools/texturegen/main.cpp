// Writes the built-in texture images. Every image is computed from fixed seeds, so running
// the program again reproduces the committed files. All patterns repeat across the image's
// width and height, because the model wraps textures around itself.

#include "Noise.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Channels are on a 0 to 255 scale and may leave that range during shading; toQRgb clamps them at
// the end.
struct Rgb
{
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
};

Rgb operator*(const Rgb &c, double k)
{
    return {c.r * k, c.g * k, c.b * k};
}

Rgb operator+(const Rgb &a, const Rgb &b)
{
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}

Rgb mix(const Rgb &a, const Rgb &b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

double clamp01(double x)
{
    return std::min(1.0, std::max(0.0, x));
}

// The edges may be given in descending order, which reverses the ramp: smoothstep(0.2, 0.05, x) is
// 1 up to 0.05 and 0 from 0.2 on. They must differ, because their difference is the divisor.
double smoothstep(double edge0, double edge1, double x)
{
    const double t = clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3.0 - 2.0 * t);
}

// Rounding down rather than towards zero keeps the result non-negative: fract(-0.25) is 0.75.
double fract(double x)
{
    return x - std::floor(x);
}

QRgb toQRgb(const Rgb &c)
{
    // Clamping comes before qRgb, which keeps only the low eight bits of each channel; 260 would
    // otherwise turn into 4.
    auto channel = [](double v) {
        return static_cast<int>(std::lround(clamp01(v / 255.0) * 255.0));
    };
    return qRgb(channel(c.r), channel(c.g), channel(c.b));
}

// u and v run over [0, 1) across the image.
using Shader = std::function<Rgb(int x, int y, double u, double v)>;

QImage render(int width, int height, const Shader &shader)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        // Format_RGB32 stores one 32-bit QRgb per pixel, which is what makes this cast of the scan
        // line valid.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = toQRgb(shader(x, y, double(x) / width, double(y) / height));
    }
    return image;
}

// A scalar field over the image, sampled once so that its slope can be taken.
class Field
{
public:
    // Samples f at the same u and v that render passes to its shader, so at(x, y) belongs to the
    // pixel being shaded as long as both use the same size.
    Field(int width, int height, const std::function<double(double u, double v)> &f)
        : m_width(width), m_height(height), m_values(size_t(width) * height)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                m_values[size_t(y) * width + x] = f(double(x) / width, double(y) / height);
    }

    double at(int x, int y) const
    {
        // Indices past the border come back on the opposite side: -1 in a width of 512 becomes
        // 511. The slope in light() relies on this at the image edges.
        x = (x % m_width + m_width) % m_width;
        y = (y % m_height + m_height) % m_height;
        return m_values[size_t(y) * m_width + x];
    }

    // Lambert term of the field seen as a relief lit from the upper left; `depth` scales
    // the heights (in pixels per unit). 1 on flat ground.
    double light(int x, int y, double depth) const
    {
        // Central differences over two pixels, hence the 0.5. Because at() wraps, the shading
        // carries on across the border.
        const double dx = (at(x + 1, y) - at(x - 1, y)) * 0.5 * depth;
        const double dy = (at(x, y + 1) - at(x, y - 1)) * 0.5 * depth;
        const double nx = -dx;
        const double ny = -dy;
        const double nz = 1.0;
        const double norm = std::sqrt(nx * nx + ny * ny + nz * nz);
        const double lx = -0.5;
        const double ly = -0.5;
        const double lz = 0.7071;
        // Dividing by the flat-ground term brings level areas to exactly 1. Slopes facing the
        // light go above that, up to about 1.41, and steep ones facing away can go below zero.
        const double flat = lz;
        return (nx * lx + ny * ly + nz * lz) / norm / flat;
    }

private:
    int m_width;
    int m_height;
    std::vector<double> m_values;
};

// Picks the whole number of cells whose size comes closest to cellSize: 363 pixels at 128 give
// 2.84, so 3 cells. The minimum of 1 keeps the result usable as a noise period.
int cells(double pixels, double cellSize)
{
    return std::max(1, static_cast<int>(std::lround(pixels / cellSize)));
}

QImage bone(int w, int h)
{
    const Noise noise(11);
    const int px = cells(w, 128);
    const int py = cells(h, 128);
    const Field relief(w, h, [&](double u, double v) {
        // The factors on u and v must be repeated in the periods, otherwise the pattern would not
        // close at the border. Six times as many cells in v as in u for a square image stretches
        // the features horizontally.
        const double fibres = noise.fbm(u * px * 2, v * py * 12, px * 2, py * 12, 4, 0.5, 7);
        // Small pores, drawn out along the fibres.
        const Noise::Cell pore = noise.cellular(u * px * 6, v * py * 16, px * 6, py * 16, 3);
        // Only cells whose id is divisible by 4 carry a pore, roughly one in four. The pit is full
        // within 0.05 cells of the feature point and gone at 0.2.
        const double pit = smoothstep(0.2, 0.05, pore.f1) * (pore.id % 4 == 0 ? 1.0 : 0.0);
        return 0.6 * noise.fbm(u * px, v * py, px, py, 5) + 0.25 * fibres - 0.5 * pit;
    });
    const Rgb dark{200, 184, 150};
    const Rgb light{243, 236, 216};
    return render(w, h, [&](int x, int y, double u, double v) {
        const double tone =
            0.5 + 0.5 * noise.fbm(u * px * 2, v * py * 2, px * 2, py * 2, 5, 0.55, 21);
        Rgb c = mix(dark, light, smoothstep(0.15, 0.85, tone));
        // Hollows are stained: the tint starts where the relief drops below 0 and reaches its full
        // 30 percent at -0.4.
        c = mix(c, Rgb{160, 134, 100}, 0.3 * smoothstep(0.0, -0.4, relief.at(x, y)));
        // The two weights add up to 1, so flat ground keeps its colour and only slopes are
        // lightened or darkened.
        return c * (0.86 + 0.14 * relief.light(x, y, 10.0));
    });
}

QImage clay(int w, int h)
{
    const Noise noise(23);
    const int px = cells(w, 170);
    const int py = cells(h, 170);
    const Field relief(w, h, [&](double u, double v) {
        // Soft smears left by the hand, over a fine grain.
        const double smear = noise.fbm(u * px, v * py * 3, px, py * 3, 4, 0.5, 2);
        return 0.6 * smear + 0.25 * noise.fbm(u * px * 8, v * py * 8, px * 8, py * 8, 3, 0.5);
    });
    const Rgb dark{156, 74, 42};
    const Rgb light{204, 112, 70};
    return render(w, h, [&](int x, int y, double u, double v) {
        const double tone = 0.5 + 0.5 * noise.fbm(u * px, v * py, px, py, 5, 0.5, 31);
        // Hashing the pixel position itself gives unsmoothed grain, centred on zero; the 0.08
        // below makes it about 4 percent either way.
        const double grain = noise.unit(x, y, 41) - 0.5;
        Rgb c = mix(dark, light, smoothstep(0.2, 0.8, tone));
        c = c * (1.0 + 0.08 * grain);
        return c * (0.8 + 0.2 * relief.light(x, y, 14.0));
    });
}

QImage lawn(int w, int h)
{
    const Noise noise(37);
    const int px = cells(w, 128);
    const int py = cells(h, 128);
    QImage image = render(w, h, [&](int, int, double u, double v) {
        const double tone = 0.5 + 0.5 * noise.fbm(u * px, v * py, px, py, 4);
        return mix(Rgb{28, 62, 18}, Rgb{52, 96, 30}, tone);
    });
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The fixed seed fixes the whole sequence. Adding, removing or reordering a draw in the loop
    // below changes every value drawn after it.
    Random random(3701);
    // One blade for every 14 pixels of area; 512 by 363 gives 13275.
    const int blades = w * h / 14;
    struct Blade
    {
        double x, y, length, lean, width;
        QColor color;
    };
    std::vector<Blade> all;
    all.reserve(blades);
    for (int i = 0; i < blades; ++i) {
        Blade b;
        b.x = random.uniform(0.0, w);
        // Bases may lie up to 24 pixels below the picture, so that tips of blades rooted out of
        // sight still reach into the bottom rows.
        b.y = random.uniform(0.0, h + 24.0);
        b.length = random.uniform(12.0, 30.0);
        b.lean = random.uniform(-0.45, 0.45);
        b.width = random.uniform(1.2, 2.4);
        const double shade = random.uniform(0.0, 1.0);
        const double yellow = random.uniform(0.0, 1.0);
        // Squaring keeps strong yellowing rare: a draw of 0.5 mixes in only 7.5 percent, and the
        // limit is 30.
        const Rgb c = mix(mix(Rgb{40, 92, 24}, Rgb{110, 170, 52}, shade), Rgb{150, 160, 60},
                          0.3 * yellow * yellow);
        b.color = QColor(toQRgb(c));
        all.push_back(b);
    }
    // Blades further down the picture are nearer and cover the ones behind them.
    std::sort(all.begin(), all.end(), [](const Blade &a, const Blade &b) { return a.y < b.y; });
    for (const Blade &b : all) {
        // The copies one width to either side let a blade that leans over the left or right edge
        // reappear on the other one.
        for (int dx : {-w, 0, w}) {
            // A blade rooted below the picture is also drawn one height up: a base at h + 10
            // appears again at 10.
            for (int dy : {-h, 0}) {
                const QPointF base(b.x + dx, b.y + dy);
                const QPointF tip(base.x() + b.lean * b.length, base.y() - b.length);
                // The control point sits at 60 percent of the height but takes only a fifth of the
                // sideways lean, so the blade rises steeply first and bends over towards its tip.
                const QPointF bend(base.x() + 0.2 * b.lean * b.length, base.y() - 0.6 * b.length);
                // The outline runs from the left foot to the tip and back to the right foot. The
                // width is applied to both sides, so the foot is twice that wide.
                QPainterPath path(base + QPointF(-b.width, 0));
                path.quadTo(bend + QPointF(-b.width * 0.6, 0), tip);
                path.quadTo(bend + QPointF(b.width * 0.6, 0), base + QPointF(b.width, 0));
                path.closeSubpath();
                painter.fillPath(path, b.color);
            }
        }
    }
    return image;
}

QImage marble(int w, int h)
{
    const Noise noise(41);
    const int px = cells(w, 300);
    const int py = cells(h, 300);
    // Veins follow the zero lines of a warped noise: continuous, meandering and branching.
    auto vein = [&](double u, double v, int scale, std::uint32_t salt, double width,
                    double sharpness) {
        const int sx = px * scale;
        const int sy = py * scale;
        // The offsets repeat with the same periods as the noise they distort. Across the image wu
        // therefore grows by exactly sx, and the warped pattern still meets itself at the border.
        const double wu = u * sx + 1.2 * noise.fbm(u * sx, v * sy, sx, sy, 4, 0.5, salt + 1);
        const double wv = v * sy + 1.2 * noise.fbm(u * sx, v * sy, sx, sy, 4, 0.5, salt + 2);
        const double n = noise.fbm(wu, wv, sx, sy, 5, 0.5, salt);
        // The result is 1 on the zero line and 0 from width outwards; the power thins the slope
        // between. For the major vein, a noise value of 0.15 is halfway to 0.3 and gives 0.5^6,
        // about 0.016.
        return std::pow(1.0 - std::min(1.0, std::abs(n) / width), sharpness);
    };
    return render(w, h, [&](int x, int y, double u, double v) {
        const double major = vein(u, v, 1, 100, 0.3, 6.0);
        const double minor = vein(u, v, 3, 200, 0.4, 16.0);
        const double cloud =
            0.5 + 0.5 * noise.fbm(u * px * 2, v * py * 2, px * 2, py * 2, 5, 0.5, 17);
        Rgb c = mix(Rgb{208, 208, 204}, Rgb{247, 246, 242}, cloud);
        c = mix(c, Rgb{104, 108, 118}, 0.85 * major);
        c = mix(c, Rgb{140, 136, 132}, 0.45 * minor);
        return c * (1.0 + 0.02 * (noise.unit(x, y, 3) - 0.5));
    });
}

QImage metallic(int w, int h)
{
    const Noise noise(53);
    const int px = 3;
    // Cells about 3 pixels high against only three across the whole width draw the noise out into
    // long horizontal streaks.
    const int py = cells(h, 3.0);
    return render(w, h, [&](int x, int y, double u, double v) {
        const double streak = noise.fbm(u * px, v * py, px, py, 3, 0.5);
        // With h cells over h rows, the first octave gives each row its own lattice line, so this
        // layer changes from one row to the next.
        const double fine = noise.fbm(u * px * 8, v * h, px * 8, h, 2, 0.5, 5);
        // The sine closes over v and the cosine over u, so the broad highlight meanders and still
        // joins at all four edges.
        const double sheen = 0.5 + 0.5 * std::cos(2.0 * kPi * (u + 0.15 * std::sin(2.0 * kPi * v)));
        // The terms keep level between 114 and 222, which leaves room for the tint and speckle
        // below without clipping.
        const double level = 168.0 + 26.0 * streak + 10.0 * fine + 36.0 * (sheen - 0.5);
        const double speck = noise.unit(x, y, 11) - 0.5;
        return Rgb{level * 0.97, level * 0.99, level * 1.03} * (1.0 + 0.03 * speck);
    });
}

QImage plaster(int w, int h)
{
    const Noise noise(67);
    const int px = cells(w, 180);
    const int py = cells(h, 180);
    const Field relief(w, h, [&](double u, double v) {
        const double n = noise.fbm(u * px * 2, v * py * 2, px * 2, py * 2, 7, 0.6);
        // The trowel flattened the peaks.
        return std::min(n, 0.15 + 0.1 * noise.fbm(u * px, v * py, px, py, 2, 0.5, 9));
    });
    return render(w, h, [&](int x, int y, double u, double v) {
        const double tone = 0.5 + 0.5 * noise.fbm(u * px, v * py, px, py, 4, 0.5, 19);
        const Rgb c = mix(Rgb{218, 212, 198}, Rgb{236, 232, 222}, tone);
        // Relief shading and speckle multiply the colour separately, and both are centred on 1.
        return c * (0.84 + 0.16 * relief.light(x, y, 26.0)) *
               (1.0 + 0.03 * (noise.unit(x, y, 5) - 0.5));
    });
}

QImage sand(int w, int h)
{
    const Noise noise(79);
    const int px = cells(w, 125);
    const int py = cells(h, 125);
    const Field relief(w, h, [&](double u, double v) {
        const double warp = noise.fbm(u * px, v * py, px, py, 3, 0.5, 2);
        // The factors 9 and 1 must stay whole numbers: the phase then changes by full turns across
        // the image and the ripples meet. The single turn over u tilts them slightly, and the
        // periodic warp bends them by up to 3 radians.
        const double ripple = std::sin(2.0 * kPi * (9.0 * v + 1.0 * u) + 3.0 * warp);
        return 0.5 * ripple + 0.2 * noise.fbm(u * px * 4, v * py * 4, px * 4, py * 4, 3);
    });
    return render(w, h, [&](int x, int y, double u, double v) {
        const double tone = 0.5 + 0.5 * noise.fbm(u * px, v * py, px, py, 4, 0.5, 13);
        Rgb c = mix(Rgb{196, 164, 116}, Rgb{226, 198, 150}, tone);
        const double grain = noise.unit(x, y, 7);
        // About 1.5 percent of the pixels become dark grains and 2 percent bright ones. The
        // brightness noise further down uses another salt, so it is not tied to this choice.
        if (grain > 0.985)
            c = mix(c, Rgb{110, 90, 70}, 0.6);
        else if (grain < 0.02)
            c = mix(c, Rgb{250, 240, 225}, 0.7);
        c = c * (1.0 + 0.12 * (noise.unit(x, y, 8) - 0.5));
        return c * (0.85 + 0.15 * relief.light(x, y, 6.0));
    });
}

QImage soil(int w, int h)
{
    const Noise noise(97);
    const int px = cells(w, 125);
    const int py = cells(h, 125);
    // Crumbs of two sizes, each a rounded lump of its own height.
    auto crumbs = [&](double u, double v, int n, std::uint32_t salt) {
        // The same cell count serves both directions, so the lumps are round only in a square
        // image.
        const Noise::Cell c = noise.cellular(u * n, v * n, n, n, salt);
        // The modulo runs on integers before the division, giving steps of 0.001 below 1, and so a
        // height from 0.4 to just under 1.
        const double height = 0.4 + 0.6 * ((c.id >> 8) % 1000 / 1000.0);
        // The square root gives a rounded top with steep sides. The lump ends where f1 reaches
        // 1/1.3, about 0.77 of a cell, and the clamp keeps the root's argument from going negative
        // beyond that.
        return height * std::sqrt(clamp01(1.0 - c.f1 * 1.3));
    };
    const Field relief(w, h, [&](double u, double v) {
        const double big = crumbs(u, v, px * 5, 1);
        const double small = crumbs(u, v, px * 14, 2);
        // Taking the maximum instead of the sum lets small crumbs show only where they stand above
        // the large ones.
        return std::max(big, 0.8 * small) +
               0.3 * noise.fbm(u * px * 8, v * py * 8, px * 8, py * 8, 3, 0.55, 6);
    });
    return render(w, h, [&](int x, int y, double u, double v) {
        const double tone = 0.5 + 0.5 * noise.fbm(u * px, v * py, px, py, 4, 0.5, 23);
        Rgb c = mix(Rgb{62, 42, 27}, Rgb{108, 76, 50}, tone);
        const Noise::Cell grit = noise.cellular(u * px * 24, v * py * 24, px * 24, py * 24, 29);
        // Bits of grit appear in about one cell in 13, as discs of radius 0.16 cells. Dividing by
        // that radius runs the colour from the pale centre to the darker rim.
        if (grit.f1 < 0.16 && grit.id % 13 == 0)
            c = mix(Rgb{150, 130, 108}, Rgb{120, 104, 88}, grit.f1 / 0.16);
        c = c * (1.0 + 0.14 * (noise.unit(x, y, 4) - 0.5));
        // Gaps between crumbs, where the relief is 0 or less, fall to 55 percent brightness; from
        // 0.6 upwards the colour is unchanged.
        c = c * (0.55 + 0.45 * smoothstep(0.0, 0.6, relief.at(x, y)));
        return c * (0.75 + 0.25 * relief.light(x, y, 10.0));
    });
}

QImage stone(int w, int h)
{
    const Noise noise(101);
    const int px = 5;
    const int py = 5;
    const Field relief(w, h, [&](double u, double v) {
        // The warp has its own period of 8, which need not match the 5 cobbles; a whole number of
        // cells is enough for it to repeat.
        const double wu = u * px + 0.15 * noise.fbm(u * 8, v * 8, 8, 8, 3, 0.5, 4);
        const double wv = v * py + 0.15 * noise.fbm(u * 8, v * 8, 8, 8, 3, 0.5, 5);
        const Noise::Cell cobble = noise.cellular(wu, wv, px, py, 1);
        // The difference is zero where two feature points are equally near, which is the joint
        // between cobbles, and grows towards the inside of each one.
        const double edge = cobble.f2 - cobble.f1;
        const double dome = std::sqrt(clamp01(edge / 0.35));
        return dome + 0.12 * noise.fbm(u * 40, v * 40, 40, 40, 4, 0.55, 8);
    });
    return render(w, h, [&](int x, int y, double u, double v) {
        // These coordinates and salts must match those used for the relief above. Otherwise the
        // colours and the mortar would no longer line up with the domes.
        const double wu = u * px + 0.15 * noise.fbm(u * 8, v * 8, 8, 8, 3, 0.5, 4);
        const double wv = v * py + 0.15 * noise.fbm(u * 8, v * 8, 8, 8, 3, 0.5, 5);
        const Noise::Cell cobble = noise.cellular(wu, wv, px, py, 1);
        // Shifting the id by different amounts draws brightness and warmth from different bits, so
        // one hash supplies both. Every pixel of a cobble shares the id and therefore the base
        // colour.
        const double pick = (cobble.id >> 8) % 1000 / 1000.0;
        const double warmth = (cobble.id >> 20) % 1000 / 1000.0;
        Rgb c = mix(Rgb{112, 110, 106}, Rgb{170, 166, 158}, pick);
        c = mix(c, Rgb{160, 140, 120}, 0.35 * warmth);
        const double speck = noise.unit(x, y, 9);
        if (speck > 0.97)
            c = c * 0.75;
        else if (speck < 0.03)
            c = c * 1.2;
        c = c * (1.0 + 0.15 * noise.fbm(u * 32, v * 32, 32, 32, 3, 0.5, 12));
        // Mortar covers the joint fully up to a difference of 0.02 and fades out by 0.07. It is
        // mixed in after the speckle, so the joints stay plain, but before the lighting, so they
        // are still shaded.
        const double mortar = smoothstep(0.07, 0.02, cobble.f2 - cobble.f1);
        c = mix(c, Rgb{70, 66, 60}, mortar);
        return c * (0.7 + 0.3 * relief.light(x, y, 22.0));
    });
}

QImage water(int w, int h)
{
    const Noise noise(113);
    // Four by three cells are nearly square at the 259 by 194 size in the table, about 65 pixels
    // each way.
    const int px = 4;
    const int py = 3;
    return render(w, h, [&](int, int, double u, double v) {
        const double wu = u * px + 0.35 * noise.fbm(u * 4, v * 3, 4, 3, 3, 0.5, 2);
        const double wv = v * py + 0.35 * noise.fbm(u * 4, v * 3, 4, 3, 3, 0.5, 3);
        const Noise::Cell ripple = noise.cellular(wu, wv, px, py, 1);
        // Doubling the warped coordinates together with the periods gives a finer net that still
        // closes at the border.
        const Noise::Cell small = noise.cellular(wu * 2.0, wv * 2.0, px * 2, py * 2, 7);
        // Light gathers on the cell borders, where the two distances are equal; squaring narrows
        // the lines, which vanish at a difference of 0.22.
        const double caustic = std::pow(smoothstep(0.22, 0.0, ripple.f2 - ripple.f1), 2.0);
        const double caustic2 = std::pow(smoothstep(0.2, 0.0, small.f2 - small.f1), 2.0);
        const double depth = 0.5 + 0.5 * noise.fbm(u * px, v * py, px, py, 3, 0.5, 9);
        Rgb c = mix(Rgb{12, 70, 132}, Rgb{30, 120, 170}, depth);
        // The highlights are added, not mixed, so crossings can exceed the range: blue can reach
        // 132 + 1.05 * 200 = 342 and is clamped to 255 in toQRgb.
        c = c + Rgb{150, 190, 200} * (0.7 * caustic + 0.35 * caustic2);
        return c;
    });
}

QImage wood(int w, int h)
{
    const Noise noise(127);
    const int px = 2;
    const int py = cells(h, 126);
    return render(w, h, [&](int x, int y, double u, double v) {
        const double warp = noise.fbm(u * px, v * py, px, py, 4, 0.45);
        // Twenty is a whole number, so the ring phase at the bottom meets the one at the top. The
        // warp and the sine are periodic as well and make the rings wander.
        const double ring = fract(20.0 * v + 0.9 * warp + 0.3 * std::sin(2.0 * kPi * u));
        // Light early wood grows into a darker late wood band, then the next ring starts.
        const double late = smoothstep(0.6, 0.88, ring) * (1.0 - smoothstep(0.9, 1.0, ring));
        // The height should be even: v runs over h * 0.5 cells while the period is truncated to an
        // integer. For 504 both are 252.
        const double fibre = noise.fbm(u * 6, v * h * 0.5, 6, int(h * 0.5), 3, 0.5, 3);
        Rgb c = mix(Rgb{210, 158, 102}, Rgb{146, 88, 46}, 0.8 * late);
        c = c * (1.0 + 0.1 * fibre + 0.03 * (noise.unit(x, y, 5) - 0.5));
        const double tone = noise.fbm(u * 2, v * 2, 2, 2, 2, 0.5, 8);
        return c * (1.0 + 0.08 * tone);
    });
}

// The name is both the file name without its extension and the word that selects the texture on
// the command line.
struct Texture
{
    const char *name;
    int width;
    int height;
    QImage (*make)(int, int);
};

const Texture kTextures[] = {
    {"bone", 512, 512, bone},           {"clay", 512, 512, clay},
    {"lawn", 512, 363, lawn},           {"marble", 885, 629, marble},
    {"metallic", 1750, 1313, metallic}, {"plaster", 2144, 1424, plaster},
    {"sand", 500, 500, sand},           {"soil", 500, 500, soil},
    {"stone", 512, 512, stone},         {"water", 259, 194, water},
    {"wood", 672, 504, wood},
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const QString directory = arguments.size() > 1 ? arguments.at(1) : QStringLiteral(".");
    // mkpath also succeeds when the directory already exists, so repeated runs into the same place
    // work.
    if (!QDir().mkpath(directory)) {
        std::fprintf(stderr, "Cannot create %s\n", qPrintable(directory));
        return 1;
    }
    // An optional second argument limits the run to one texture. The comparison is exact and
    // case-sensitive, and a name that matches no entry writes nothing and still returns 0.
    const QString only = arguments.size() > 2 ? arguments.at(2) : QString();
    for (const Texture &texture : kTextures) {
        if (!only.isEmpty() && only != QLatin1String(texture.name))
            continue;
        const QImage image = texture.make(texture.width, texture.height);
        const QString path = QDir(directory).filePath(QLatin1String(texture.name) + ".jpg");
        // The first failed save ends the run with status 1; images written before it stay on disk.
        if (!image.save(path, "JPEG", 88)) {
            std::fprintf(stderr, "Cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s\n", qPrintable(path));
    }
    return 0;
}
