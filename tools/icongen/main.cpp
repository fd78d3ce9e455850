// Writes the built-in icons, or with --application the application's icon in the sizes a
// desktop asks for. The program shows icons with every pure black pixel made
// transparent, so each icon is drawn on pure black and its artwork never uses pure black.
// Edges against the background are left hard (no blend towards black, which would leave a
// dark fringe once the black is cut away); the toolkit smooths them when it scales the icon
// down. A dark outline keeps every shape readable on light and dark tool bars alike.

#include "item/MaterialPreset.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QVector3D>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The drawings below write their coordinates for a 256 by 256 picture, many centred on 128.
// Changing this alone would resize the canvas, not the artwork.
constexpr int kSize = 256;
constexpr double kOutlineWidth = 10.0;
// Very dark but not pure black, so outlines survive when the program makes pure black transparent.
const QColor kOutline(22, 22, 26);
const QColor kPaper(248, 248, 242);
const QColor kPaperShade(214, 216, 212);
const QColor kInk(120, 134, 156);

// QImage leaves its memory uninitialised, so the fill is needed. Whatever a drawing leaves
// transparent is what onBlack later turns into the black background.
QImage canvas()
{
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Puts the artwork on pure black with hard edges.
QImage onBlack(const QImage &artwork)
{
    // Premultiplied colours are darkened by their alpha. Straight ones give an edge pixel its full
    // colour back: a channel of 200 at half coverage is held as 100 and read here as 200 again.
    const QImage straight = artwork.convertToFormat(QImage::Format_ARGB32);
    QImage result(straight.size(), QImage::Format_RGB32);
    for (int y = 0; y < straight.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(straight.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < straight.width(); ++x) {
            const QRgb p = in[x];
            // An edge pixel is decided one way or the other: below half coverage it becomes
            // background, from 128 up it is kept fully opaque. Artwork that comes out pure black,
            // such as the unlit side of a dark material, is lifted to 16 so that it is not cut
            // away with the background.
            if (qAlpha(p) < 128)
                out[x] = qRgb(0, 0, 0);
            else if (qRed(p) == 0 && qGreen(p) == 0 && qBlue(p) == 0)
                out[x] = qRgb(16, 16, 16);
            else
                out[x] = qRgb(qRed(p), qGreen(p), qBlue(p));
        }
    }
    return result;
}

// Round joins keep the outline from running out into spikes at sharp corners such as the arrow
// heads and the pencil's tip.
QPen outlinePen(double width = kOutlineWidth)
{
    QPen pen(kOutline, width);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

// The pen straddles the path, so the outline reaches half its width beyond the shape: 5 units at
// the default width. The painter keeps this pen and brush afterwards, so whoever draws next sets
// its own.
void shape(QPainter &p, const QPainterPath &path, const QBrush &fill, double width = kOutlineWidth)
{
    p.setPen(outlinePen(width));
    p.setBrush(fill);
    p.drawPath(path);
}

// The ends are in the painter's coordinates, not relative to the shape, so callers pass the
// shape's own top and bottom. Beyond them the end colours go on unchanged.
QLinearGradient vertical(double top, double bottom, const QColor &a, const QColor &b)
{
    QLinearGradient g(0, top, 0, bottom);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    return g;
}

// A stroke with a dark rim: the rim is drawn first, wider, then the colour on top.
void stroke(QPainter &p, const QPainterPath &path, const QColor &color, double width)
{
    // drawPath would also fill the path with whatever brush the last shape left behind.
    p.setBrush(Qt::NoBrush);
    // Half of the extra width shows on each side: a stroke 12 wide gets a rim 22 wide, of which 5
    // units stay visible either side. The whole path gets its rim before its colour, so no rim
    // cuts through the colour where parts of one path cross.
    QPen rim = outlinePen(width + kOutlineWidth);
    p.setPen(rim);
    p.drawPath(path);
    QPen pen(color, width);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.drawPath(path);
}

QPainterPath line(const QPointF &a, const QPointF &b)
{
    QPainterPath path(a);
    path.lineTo(b);
    return path;
}

// A sheet of paper with a folded corner and lines of text.
void page(QPainter &p, const QRectF &r, int lines)
{
    const double fold = r.width() * 0.28;
    QPainterPath sheet(r.topLeft());
    sheet.lineTo(r.right() - fold, r.top());
    sheet.lineTo(r.right(), r.top() + fold);
    sheet.lineTo(r.bottomRight());
    sheet.lineTo(r.bottomLeft());
    sheet.closeSubpath();
    shape(p, sheet, vertical(r.top(), r.bottom(), kPaper, kPaperShade));
    QPainterPath corner(QPointF(r.right() - fold, r.top()));
    corner.lineTo(r.right() - fold, r.top() + fold);
    corner.lineTo(r.right(), r.top() + fold);
    corner.closeSubpath();
    shape(p, corner, QColor(196, 200, 204), kOutlineWidth * 0.8);
    const double left = r.left() + r.width() * 0.18;
    // The text area is the height less the fold and a bottom margin. For the 136 by 170 page with
    // 4 lines that is 170 - 38.08 - 20.4 = 111.52, divided by 4.5 to give a gap of about 24.8. The
    // added half also keeps the divisor from being zero for a page without lines.
    const double gap = (r.height() - fold - r.width() * 0.15) / (lines + 0.5);
    for (int i = 0; i < lines; ++i) {
        const double y = r.top() + fold + gap * (i + 0.6);
        // Every second line ends earlier, which makes the strokes read as ragged text.
        const double right = r.right() - r.width() * (i % 2 == 0 ? 0.18 : 0.32);
        p.setPen(QPen(kInk, std::max(8.0, r.width() * 0.07), Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(left, y), QPointF(right, y));
    }
}

// Isometric view of the unit cube: x to the lower right, y to the lower left, z up.
struct Iso
{
    // Where the middle of the cube, (0.5, 0.5, 0.5), lands in the picture.
    QPointF center;
    // The drawn length of an edge, the same along x, y and z. The whole cube is twice this high
    // and about 1.73 times this wide.
    double size;

    QPointF map(double x, double y, double z) const
    {
        // For size 110, c is about 95.3 and s is 55. Corner (0, 0, 1) then lies 110 above the
        // centre and (1, 1, 0) 110 below it, while (1, 1, 1) falls on the centre itself. Picture y
        // grows downwards, so z is subtracted.
        const double c = std::cos(M_PI / 6.0) * size;
        const double s = std::sin(M_PI / 6.0) * size;
        return center + QPointF((x - 0.5) * c - (y - 0.5) * c,
                                (x - 0.5) * s + (y - 0.5) * s - (z - 0.5) * size);
    }

    // The three faces facing the viewer, as maps of the unit square (a, b) with b along z
    // for the side faces.
    QTransform face(int which) const
    {
        // o is the image of the square's origin, ea and eb the images of its two sides. Since the
        // projection is linear, these three fix the whole face.
        QPointF o, ea, eb;
        if (which == 0) { // top, z = 1
            o = map(0, 0, 1);
            ea = map(1, 0, 1) - o;
            eb = map(0, 1, 1) - o;
        } else if (which == 1) { // left, y = 1
            o = map(0, 1, 0);
            ea = map(1, 1, 0) - o;
            eb = map(0, 1, 1) - o;
        } else { // right, x = 1
            o = map(1, 1, 0);
            ea = map(1, 0, 0) - o;
            eb = map(1, 1, 1) - o;
        }
        // Qt takes the matrix row by row, so a point (a, b) goes to o + a * ea + b * eb.
        return QTransform(ea.x(), ea.y(), eb.x(), eb.y(), o.x(), o.y());
    }

    // The hexagon round the cube, walked from neighbour to neighbour. Of the two corners left out,
    // (1, 1, 1) lies inside it and (0, 0, 0) is hidden behind.
    QPainterPath outline() const
    {
        QPainterPath path(map(0, 0, 1));
        path.lineTo(map(1, 0, 1));
        path.lineTo(map(1, 0, 0));
        path.lineTo(map(1, 1, 0));
        path.lineTo(map(0, 1, 0));
        path.lineTo(map(0, 1, 1));
        path.closeSubpath();
        return path;
    }

    // The three edges that meet at the near corner (1, 1, 1), each shared by two visible faces.
    // With the outline they make up the nine visible edges, none drawn twice.
    QPainterPath innerEdges() const
    {
        QPainterPath path(map(0, 1, 1));
        path.lineTo(map(1, 1, 1));
        path.lineTo(map(1, 0, 1));
        path.moveTo(map(1, 1, 1));
        path.lineTo(map(1, 1, 0));
        return path;
    }
};

// Top, left and right go from light to dark, as if the light came from the upper left.
const QColor kModelTop(168, 208, 250);
const QColor kModelLeft(84, 142, 220);
const QColor kModelRight(46, 96, 178);
const QColor kModelBright(150, 214, 255);

void fillFace(QPainter &p, const Iso &cube, int which, const QBrush &brush)
{
    p.save();
    // The face's map is combined with the transform already set, not put in its place. A pen would
    // be stretched and skewed with the unit square, its width counted in cube edges, so faces are
    // filled without one and their edges are drawn separately in picture units.
    p.setTransform(cube.face(which), true);
    p.setPen(Qt::NoPen);
    p.setBrush(brush);
    p.drawRect(QRectF(0, 0, 1, 1));
    p.restore();
}

void solidCube(QPainter &p, const Iso &cube)
{
    fillFace(p, cube, 0, kModelTop);
    fillFace(p, cube, 1, kModelLeft);
    fillFace(p, cube, 2, kModelRight);
    // The edges come after all three fills, to cover the seams between them. The heavier outline
    // comes last, over the ends of the thinner inner edges.
    p.setBrush(Qt::NoBrush);
    p.setPen(outlinePen(kOutlineWidth * 0.6));
    p.drawPath(cube.innerEdges());
    p.setPen(outlinePen());
    p.drawPath(cube.outline());
}

// Spans 18 to 238 from top to bottom, which leaves room for the outline's 5 units.
const Iso kCube{QPointF(128, 128), 110};

// The corners of the visible faces and the middle of each: one triangle fan per face.
std::vector<QVector3D> meshPoints()
{
    // The order matters, as drawMesh picks these points by index: 0 to 3 are the top's corners, 4
    // to 6 the visible bottom corners, 7 to 9 the middles of the top, left and right faces. The
    // hidden corner (0, 0, 0) is left out.
    return {QVector3D(0, 0, 1),      QVector3D(1, 0, 1),       QVector3D(1, 1, 1),
            QVector3D(0, 1, 1),      QVector3D(1, 0, 0),       QVector3D(1, 1, 0),
            QVector3D(0, 1, 0),      QVector3D(0.5f, 0.5f, 1), QVector3D(0.5f, 1, 0.5f),
            QVector3D(1, 0.5f, 0.5f)};
}

QPointF project(const QVector3D &q)
{
    return kCube.map(q.x(), q.y(), q.z());
}

void drawPoint(QPainter &p)
{
    for (const QVector3D &q : meshPoints()) {
        p.setPen(outlinePen(9));
        p.setBrush(kModelBright);
        p.drawEllipse(project(q), 19, 19);
    }
}

void drawMesh(QPainter &p)
{
    const std::vector<QVector3D> v = meshPoints();
    QPainterPath path = kCube.outline();
    path.addPath(kCube.innerEdges());
    // Each face is split into four triangles about its middle point.
    const int fans[3][5] = {{7, 0, 1, 2, 3}, {8, 2, 3, 6, 5}, {9, 1, 2, 5, 4}};
    for (const auto &fan : fans) {
        // The first index of a fan is the face's middle and the other four are its corners. Only
        // the spokes are added, since the triangles' outer sides are already in the path from the
        // outline and the inner edges.
        for (int k = 1; k < 5; ++k) {
            path.moveTo(project(v[fan[0]]));
            path.lineTo(project(v[fan[k]]));
        }
    }
    // One stroke for the whole path, so that the lines join in one colour instead of each rim
    // cutting across the lines before it.
    stroke(p, path, kModelBright, 9);
}

void drawSolid(QPainter &p)
{
    solidCube(p, kCube);
}

void drawSlice(QPainter &p)
{
    QPainterPath edges = kCube.outline();
    edges.addPath(kCube.innerEdges());
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(150, 156, 170), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // A see-through cube in thin grey without a rim stays in the background, which is why the
    // rings can run round all four sides, the hidden ones included.
    p.drawPath(edges);
    const QColor colors[] = {QColor(60, 120, 255), QColor(60, 210, 90), QColor(250, 220, 50),
                             QColor(250, 70, 60)};
    const double heights[] = {0.1, 0.37, 0.63, 0.9};
    // From the bottom up, so that a higher ring lies over the lower one where they cross. They do
    // cross: a ring is 110 units high in the picture, but the next is only about 30 above it.
    for (int i = 0; i < 4; ++i) {
        const double z = heights[i];
        QPainterPath ring(kCube.map(0, 0, z));
        ring.lineTo(kCube.map(1, 0, z));
        ring.lineTo(kCube.map(1, 1, z));
        ring.lineTo(kCube.map(0, 1, z));
        ring.closeSubpath();
        stroke(p, ring, colors[i], 12);
    }
}

// Blue at from, red at to. The points are in the coordinates the painter has when the brush is
// used: the unit square inside fillFace, the picture for the legend.
QLinearGradient rainbow(const QPointF &from, const QPointF &to)
{
    QLinearGradient g(from, to);
    g.setColorAt(0.0, QColor(40, 60, 230));
    g.setColorAt(0.3, QColor(40, 200, 230));
    g.setColorAt(0.5, QColor(60, 210, 80));
    g.setColorAt(0.7, QColor(250, 220, 40));
    g.setColorAt(1.0, QColor(235, 50, 40));
    return g;
}

void drawScientific(QPainter &p)
{
    // Smaller and further left than kCube to make room for the legend: the cube ends near x = 193,
    // its outline near 198, and the legend's outline begins at 201.
    const Iso cube{QPointF(106, 132), 100};
    fillFace(p, cube, 0, QColor(250, 80, 64));
    fillFace(p, cube, 1, rainbow(QPointF(0, 1), QPointF(0, 0)));
    // The right face is the same field a shade darker, as if lit from the left.
    fillFace(p, cube, 2, rainbow(QPointF(0, 1), QPointF(0, 0)));
    p.save();
    p.setTransform(cube.face(2), true);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 20, 40, 70));
    p.drawRect(QRectF(0, 0, 1, 1));
    p.restore();
    p.setBrush(Qt::NoBrush);
    p.setPen(outlinePen(kOutlineWidth * 0.6));
    p.drawPath(cube.innerEdges());
    p.setPen(outlinePen());
    p.drawPath(cube.outline());
    const QRectF legend(206, 30, 34, 196);
    p.setPen(outlinePen());
    p.setBrush(rainbow(legend.bottomLeft(), legend.topLeft()));
    p.drawRect(legend);
}

void drawBlending(QPainter &p)
{
    const QPointF back(96, 100);
    const QPointF front(160, 156);
    const double r = 80;
    p.setPen(outlinePen());
    p.setBrush(QColor(235, 70, 60));
    p.drawEllipse(back, r, r);
    // The alpha of 150 lets the disc behind show through. It must stay at 128 or more: where this
    // disc lies over the empty canvas that alpha reaches onBlack, which would cut a fainter one
    // away.
    p.setBrush(QColor(60, 130, 250, 150));
    p.drawEllipse(front, r, r);
    // The edge of the disc behind shows through the one in front.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(70, 50, 110), 6));
    p.drawEllipse(back, r, r);
}

void drawLighting(QPainter &p)
{
    const QPointF c(128, 100);
    const double r = 66;
    for (int i = 0; i < 7; ++i) {
        // Seven rays from 180 to 360 degrees in steps of 30. With y downwards these angles cover
        // the upper half: the fourth, at 270 degrees, points straight up.
        const double a = M_PI + i * M_PI / 6.0;
        const QPointF dir(std::cos(a), std::sin(a));
        stroke(p, line(c + dir * (r + 18), c + dir * (r + 40)), QColor(255, 214, 60), 12);
    }
    QPainterPath bulb;
    bulb.addEllipse(c, r, r);
    // The neck's top corners lie inside the bulb: 50 below its centre the circle is still about 43
    // wide to each side, against the neck's 40. So the two join without a notch.
    QPainterPath neck(QPointF(c.x() - 40, c.y() + 50));
    neck.lineTo(c.x() + 40, c.y() + 50);
    neck.lineTo(c.x() + 28, c.y() + 96);
    neck.lineTo(c.x() - 28, c.y() + 96);
    neck.closeSubpath();
    // Merged into one path, so that a single outline runs round both and none crosses the glass.
    bulb = bulb.united(neck);
    QRadialGradient glow(c + QPointF(-20, -22), r * 1.4);
    glow.setColorAt(0, QColor(255, 255, 228));
    glow.setColorAt(0.5, QColor(255, 236, 120));
    glow.setColorAt(1, QColor(240, 176, 30));
    shape(p, bulb, glow);
    QPainterPath base;
    base.addRoundedRect(QRectF(c.x() - 34, c.y() + 96, 68, 50), 10, 10);
    shape(p, base, vertical(c.y() + 96, c.y() + 146, QColor(200, 204, 212), QColor(120, 126, 138)));
    p.setPen(outlinePen(7));
    p.drawLine(QPointF(c.x() - 32, c.y() + 113), QPointF(c.x() + 32, c.y() + 113));
    p.drawLine(QPointF(c.x() - 32, c.y() + 129), QPointF(c.x() + 32, c.y() + 129));
}

// Lambert shading of a sphere whose normals are either exact or taken at the centre of
// their latitude/longitude cell, which gives the flat facets of an unsmoothed mesh.
QColor sphereShade(const QVector3D &normal, bool faceted)
{
    QVector3D n = normal;
    if (faceted) {
        const double step = M_PI / 7.0;
        // Rounding can leave a component slightly beyond 1, for which asin gives no number.
        double lat = std::asin(std::max(-1.0, std::min(1.0, double(n.y()))));
        double lon = std::atan2(double(n.x()), double(n.z()));
        // Each angle moves to the middle of its cell, so all the points of a cell share one normal
        // and one shade. With a step of about 0.449, a latitude of 0.5 lies in cell 1 and becomes
        // 1.5 * 0.449, about 0.673.
        lat = (std::floor(lat / step) + 0.5) * step;
        lon = (std::floor(lon / step) + 0.5) * step;
        n = QVector3D(std::cos(lat) * std::sin(lon), std::sin(lat), std::cos(lat) * std::cos(lon));
    }
    const QVector3D light = QVector3D(-0.5f, 0.6f, 0.62f).normalized();
    const double diffuse = std::max(0.0f, QVector3D::dotProduct(n, light));
    // The direction halfway between the light and a viewer straight in front. The highlight is
    // brightest where the normal points along it.
    const QVector3D half = (light + QVector3D(0, 0, 1)).normalized();
    const double specular = std::pow(std::max(0.0f, QVector3D::dotProduct(n, half)), 40.0);
    auto channel = [&](double base) {
        // A quarter of the base colour stays in the shade. The highlight adds up to 153, so a
        // bright channel would pass 255, which QColor does not accept, without the limit.
        return std::min(255, int(base * (0.25 + 0.75 * diffuse) + 255 * 0.6 * specular));
    };
    return QColor(channel(kModelLeft.red() * 1.3), channel(kModelLeft.green() * 1.3),
                  channel(kModelLeft.blue() * 1.15));
}

void drawSmoothing(QPainter &p)
{
    const QPointF c(128, 128);
    const double r = 108;
    QImage ball = canvas();
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const double dx = (x + 0.5 - c.x()) / r;
            // Measured at the pixel's centre and turned over, since rows count downwards while the
            // normal's y points up.
            const double dy = (c.y() - (y + 0.5)) / r;
            const double rr = dx * dx + dy * dy;
            // Outside the ball there is no surface, and the square root below would be of a
            // negative number.
            if (rr >= 1.0)
                continue;
            const QVector3D n(dx, dy, std::sqrt(1.0 - rr));
            // The left half is faceted, the right half smooth. The vertical line drawn afterwards
            // covers the seam, and the circle covers the ball's jagged edge.
            ball.setPixelColor(x, y, sphereShade(n, dx < 0));
        }
    }
    p.drawImage(0, 0, ball);
    p.setBrush(Qt::NoBrush);
    p.setPen(outlinePen(6));
    p.drawLine(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() + r));
    p.setPen(outlinePen());
    p.drawEllipse(c, r, r);
}

void drawTexturing(QPainter &p)
{
    const QColor light(250, 226, 160);
    const QColor dark(214, 110, 40);
    // In the order of the face numbers: top, left, right.
    const double shade[] = {1.0, 0.82, 0.64};
    for (int face = 0; face < 3; ++face) {
        p.save();
        p.setTransform(kCube.face(face), true);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                const QColor c = (i + j) % 2 == 0 ? light : dark;
                p.setBrush(QColor(int(c.red() * shade[face]), int(c.green() * shade[face]),
                                  int(c.blue() * shade[face])));
                p.drawRect(QRectF(i / 4.0, j / 4.0, 0.25, 0.25));
            }
        }
        p.restore();
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(outlinePen(kOutlineWidth * 0.6));
    p.drawPath(kCube.innerEdges());
    p.setPen(outlinePen());
    p.drawPath(kCube.outline());
}

void floppy(QPainter &p, const QRectF &r)
{
    // The disk is laid out on a grid of 200 by 200 and scaled by the width alone, so r must be
    // square. For a side of 180, k is 0.9 and the grid's far corner lands exactly on the
    // rectangle's. The outlines keep their width at every size.
    const double k = r.width() / 200.0;
    auto at = [&](double x, double y) { return r.topLeft() + QPointF(x * k, y * k); };
    QPainterPath body(at(0, 12));
    body.quadTo(at(0, 0), at(12, 0));
    body.lineTo(at(170, 0));
    body.lineTo(at(200, 30));
    body.lineTo(at(200, 188));
    body.quadTo(at(200, 200), at(188, 200));
    body.lineTo(at(12, 200));
    body.quadTo(at(0, 200), at(0, 188));
    body.closeSubpath();
    shape(p, body, vertical(r.top(), r.bottom(), QColor(80, 140, 230), QColor(36, 84, 170)));
    QPainterPath shutter;
    shutter.addRect(QRectF(at(44, 0), at(156, 70)));
    shape(p, shutter,
          vertical(r.top(), r.top() + 70 * k, QColor(220, 224, 232), QColor(160, 166, 178)));
    QPainterPath slot;
    slot.addRect(QRectF(at(116, 14), at(140, 56)));
    shape(p, slot, QColor(60, 70, 90), kOutlineWidth * 0.5);
    QPainterPath label;
    label.addRect(QRectF(at(28, 104), at(172, 200)));
    shape(p, label, vertical(r.top() + 104 * k, r.bottom(), kPaper, kPaperShade));
    p.setPen(QPen(kInk, 9 * k, Qt::SolidLine, Qt::FlatCap));
    for (int i = 0; i < 3; ++i)
        p.drawLine(at(48, 130 + 24 * i), at(152, 130 + 24 * i));
}

void drawFileSave(QPainter &p)
{
    floppy(p, QRectF(24, 24, 208, 208));
}

void drawFileSaveAs(QPainter &p)
{
    floppy(p, QRectF(10, 10, 180, 180));
    // A pencil lying from the lower right towards the disk.
    p.save();
    // From here x runs along the pencil, from its blunt end towards the upper left of the picture,
    // and y across it. The point at x = 196 comes to about (87, 87), on top of the disk.
    p.translate(226, 226);
    p.rotate(-135);
    const double w = 22;
    QPainterPath body;
    body.addRect(QRectF(0, -w, 140, 2 * w));
    QLinearGradient wood(0, -w, 0, w);
    wood.setColorAt(0, QColor(255, 214, 80));
    wood.setColorAt(1, QColor(230, 150, 20));
    shape(p, body, wood);
    QPainterPath eraser;
    eraser.addRect(QRectF(-26, -w, 26, 2 * w));
    shape(p, eraser, QColor(240, 140, 150));
    QPainterPath tip(QPointF(140, -w));
    tip.lineTo(196, 0);
    tip.lineTo(140, w);
    tip.closeSubpath();
    shape(p, tip, QColor(244, 214, 170));
    // The lead's base corners sit on the sides of the wooden tip, which at x = 178 is 22 * 18 /
    // 56, about 7, wide to each side.
    QPainterPath lead(QPointF(178, -7));
    lead.lineTo(196, 0);
    lead.lineTo(178, 7);
    lead.closeSubpath();
    shape(p, lead, QColor(70, 70, 80), kOutlineWidth * 0.5);
    p.restore();
}

void drawFilePrint(QPainter &p)
{
    // Drawn from back to front: the body covers the foot of this blank sheet, and the printed
    // sheet comes last, its top edge inside the slot so that it seems to come out of it.
    page(p, QRectF(64, 14, 128, 100), 0);
    QPainterPath body;
    body.addRoundedRect(QRectF(16, 92, 224, 104), 18, 18);
    shape(p, body, vertical(92, 196, QColor(214, 218, 226), QColor(130, 136, 150)));
    QPainterPath slotPath;
    slotPath.addRoundedRect(QRectF(48, 150, 160, 16), 6, 6);
    shape(p, slotPath, QColor(70, 74, 86), kOutlineWidth * 0.6);
    p.setPen(outlinePen(6));
    p.setBrush(QColor(80, 230, 100));
    p.drawEllipse(QPointF(208, 118), 10, 10);
    page(p, QRectF(64, 158, 128, 86), 2);
}

void drawFilePrintPreview(QPainter &p)
{
    page(p, QRectF(24, 14, 150, 214), 6);
    const QPointF c(150, 142);
    const double r = 58;
    // The handle goes first, and starts just inside the lens, so that the opaque glass hides its
    // inner end.
    stroke(p, line(c + QPointF(r * 0.7, r * 0.7), QPointF(234, 234)), QColor(110, 72, 40), 26);
    p.setPen(outlinePen());
    QRadialGradient glass(c + QPointF(-18, -18), r * 1.3);
    glass.setColorAt(0, QColor(235, 248, 255));
    glass.setColorAt(1, QColor(150, 200, 235));
    p.setBrush(glass);
    p.drawEllipse(c, r, r);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(90, 100, 120), 12));
    // The grey band covers radii 48 to 60 and the dark ring drawn next covers 57 to 67, which
    // leaves a grey frame with a dark edge outside it.
    p.drawEllipse(c, r - 4, r - 4);
    p.setPen(outlinePen());
    p.drawEllipse(c, r + 4, r + 4);
}

void drawEditCopy(QPainter &p)
{
    page(p, QRectF(20, 14, 136, 170), 4);
    page(p, QRectF(100, 72, 136, 170), 4);
}

void drawFileData(QPainter &p)
{
    const QRectF r(16, 30, 224, 196);
    QPainterPath sheet;
    sheet.addRoundedRect(r, 12, 12);
    shape(p, sheet, vertical(r.top(), r.bottom(), kPaper, kPaperShade));
    p.save();
    // Keeps the square corners of the header and of the first column inside the sheet's rounded
    // ones. The restore below lifts the clip again for the lines.
    p.setClipPath(sheet);
    p.setPen(Qt::NoPen);
    p.setBrush(vertical(r.top(), r.top() + 50, QColor(90, 150, 235), QColor(50, 100, 200)));
    p.drawRect(QRectF(r.left(), r.top(), r.width(), 50));
    p.setBrush(QColor(206, 214, 228));
    p.drawRect(QRectF(r.left(), r.top() + 50, 60, r.height() - 50));
    p.restore();
    p.setPen(QPen(QColor(110, 120, 140), 6));
    for (int i = 1; i < 4; ++i) {
        // Three lines divide the space under the header into four rows, each 146 / 4 = 36.5 high.
        const double y = r.top() + 50 + i * (r.height() - 50) / 4.0;
        p.drawLine(QPointF(r.left() + 4, y), QPointF(r.right() - 4, y));
    }
    for (const double x : {r.left() + 60, r.left() + 142}) {
        p.drawLine(QPointF(x, r.top() + 50), QPointF(x, r.bottom() - 4));
    }
    p.setPen(outlinePen(7));
    p.drawLine(QPointF(r.left(), r.top() + 50), QPointF(r.right(), r.top() + 50));
    p.setBrush(Qt::NoBrush);
    p.setPen(outlinePen());
    // Drawn a second time, because the header and the column were painted over the inner half of
    // the sheet's outline.
    p.drawPath(sheet);
}

// An arrow head pointing along `dir` with its tip at `tip`.
QPainterPath arrowHead(const QPointF &tip, const QPointF &dir, double length, double width)
{
    // Brings the direction to length one, so callers may pass one of any length but zero. The
    // width counts to each side of the axis, so the base is twice as wide.
    const QPointF d = dir / std::hypot(dir.x(), dir.y());
    const QPointF n(-d.y(), d.x());
    QPainterPath head(tip);
    head.lineTo(tip - d * length + n * width);
    head.lineTo(tip - d * length - n * width);
    head.closeSubpath();
    return head;
}

void drawRotate(QPainter &p)
{
    solidCube(p, Iso{QPointF(128, 130), 76});
    const QPointF c(128, 128);
    const double r = 96;
    const double start = 110.0;
    const double span = 280.0;
    QPainterPath arc;
    // Puts the path's start on the arc. Without it arcTo would first draw a line from the origin
    // to the arc.
    arc.arcMoveTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), start);
    arc.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), start, span - 18);
    const QColor green(70, 200, 90);
    stroke(p, arc, green, 20);
    const double end = (start + span) * M_PI / 180.0;
    const QPointF tip = c + QPointF(std::cos(end), -std::sin(end)) * r;
    const QPointF tangent(std::sin(end), std::cos(end));
    shape(p, arrowHead(tip, tangent, 58, 38), green);
}

void drawScale(QPainter &p)
{
    p.setBrush(Qt::NoBrush);
    QPen dashed(QColor(190, 196, 210), 8, Qt::DashLine, Qt::FlatCap, Qt::MiterJoin);
    // Dashes are counted in pen widths: at a width of 8 they are 16 long with gaps of 9.6. The
    // solid dark frame beneath is twice as wide, so it rims the dashes and shows through the gaps.
    dashed.setDashPattern({2.0, 1.2});
    p.setPen(outlinePen(16));
    p.drawRect(QRectF(24, 24, 208, 208));
    p.setPen(dashed);
    p.drawRect(QRectF(24, 24, 208, 208));
    QPainterPath small;
    small.addRect(QRectF(24, 140, 92, 92));
    shape(p, small, vertical(140, 232, kModelTop, kModelRight));
    const QColor orange(250, 160, 40);
    // The shaft stops about 40 short of the arrow's tip, within the head's length of 62, so that
    // the head covers its round end.
    stroke(p, line(QPointF(104, 152), QPointF(186, 70)), orange, 18);
    shape(p, arrowHead(QPointF(214, 42), QPointF(1, -1), 62, 36), orange);
}

// The distance between two picked corners of the model: a bright line with a dot at each end.
void drawMeasure(QPainter &p)
{
    const Iso cube{QPointF(128, 136), 100};
    solidCube(p, cube);
    const QColor yellow(255, 214, 0);
    // Two opposite corners of the cube that both lie on its outline, so the line crosses the whole
    // cube and passes through its middle. The dots come after the line and cover its ends.
    const QPointF a = cube.map(0, 1, 0);
    const QPointF b = cube.map(1, 0, 1);
    stroke(p, line(a, b), yellow, 14);
    for (const QPointF &end : {a, b}) {
        QPainterPath dot;
        dot.addEllipse(end, 20, 20);
        shape(p, dot, yellow);
    }
}

// Fixed-function lighting of a sphere: one white directional light from the upper left and a
// weaker fill light from the lower right, global ambient 0.2, infinite viewer.
struct Light
{
    // From the surface towards the light, with x right, y up and z to the viewer. It must have
    // length one, as its product with the normal is used directly as a cosine.
    QVector3D direction;
    float ambient;
    float diffuse;
    float specular;
};

QVector3D litColor(const MaterialPreset &m, const QVector3D &n)
{
    const float globalAmbient = 0.2f;
    const Light lights[] = {
        {QVector3D(-0.45f, 0.55f, 0.7f).normalized(), 0.3f, 1.0f, 1.0f},
        {QVector3D(0.6f, -0.5f, 0.3f).normalized(), 0.0f, 0.25f, 0.0f},
    };
    QVector3D color;
    // The global ambient light counts once, outside the loop over the lights.
    for (int k = 0; k < 3; ++k)
        color[k] = globalAmbient * m.ambient[k];
    const QVector3D eye(0, 0, 1);
    for (const Light &l : lights) {
        const float nl = std::max(0.0f, QVector3D::dotProduct(n, l.direction));
        float spec = 0.0f;
        // A surface turned away from a light gets no highlight from it, even where the halfway
        // vector still faces the normal.
        if (nl > 0.0f) {
            const QVector3D h = (l.direction + eye).normalized();
            spec = std::pow(std::max(0.0f, QVector3D::dotProduct(n, h)), m.shininess);
        }
        for (int k = 0; k < 3; ++k)
            color[k] += l.ambient * m.ambient[k] + l.diffuse * nl * m.diffuse[k] +
                        l.specular * spec * m.specular[k];
    }
    // Not limited to 1, as a strong highlight may go beyond it. materialSphere limits the value
    // after averaging its samples.
    return color;
}

QImage materialSphere(const MaterialPreset &m)
{
    const QPointF c(128, 128);
    const double r = 110;
    const int samples = 4;
    QImage image = canvas();
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const double cx = (x + 0.5 - c.x()) / r;
            const double cy = (c.y() - (y + 0.5)) / r;
            // Decided by the pixel's centre alone, which leaves a jagged edge. The outline drawn
            // at the end covers it, reaching 5 units to either side.
            if (cx * cx + cy * cy >= 1.0)
                continue;
            QVector3D sum;
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    double dx = (x + (sx + 0.5) / samples - c.x()) / r;
                    double dy = (c.y() - (y + (sy + 0.5) / samples)) / r;
                    // A pixel on the rim can have samples outside the sphere. They are treated as
                    // lying on its edge, where the normal points sideways, instead of giving the
                    // square root of a negative number.
                    const double rr = std::min(1.0, dx * dx + dy * dy);
                    sum += litColor(m, QVector3D(dx, dy, std::sqrt(1.0 - rr)));
                }
            }
            sum /= float(samples * samples);
            auto channel = [](float v) {
                return std::max(0, std::min(255, int(std::lround(v * 255.0f))));
            };
            // qRgb sets full alpha, for which premultiplied and straight colours are the same, so
            // the value may go into this image as it is.
            image.setPixel(x, y, qRgb(channel(sum[0]), channel(sum[1]), channel(sum[2])));
        }
    }
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.setPen(outlinePen());
    p.drawEllipse(c, r, r);
    return image;
}

struct Drawing
{
    const char *name;
    // Called with a painter on an empty canvas, with antialiasing already on.
    void (*draw)(QPainter &);
};

// The name becomes the file's name without its ending. An entry here is all main needs to draw and
// save an icon.
const Drawing kDrawings[] = {
    {"filesave", drawFileSave},
    {"filesaveas", drawFileSaveAs},
    {"fileprint", drawFilePrint},
    {"fileprintpreview", drawFilePrintPreview},
    {"editcopy", drawEditCopy},
    {"visualizationpoint", drawPoint},
    {"visualizationmesh", drawMesh},
    {"visualizationsolid", drawSolid},
    {"visualizationslice", drawSlice},
    {"visualizationscientific", drawScientific},
    {"visualizationblending", drawBlending},
    {"visualizationlighting", drawLighting},
    {"visualizationsmoothing", drawSmoothing},
    {"visualizationtexturing", drawTexturing},
    {"toolsfiledata", drawFileData},
    {"toolsrotate", drawRotate},
    {"toolsscale", drawScale},
    {"toolsmeasure", drawMeasure},
};

// The application's icon: a solid cut by coloured contours on a rounded tile. Unlike the
// tool bar icons it keeps its transparency, for menus and window frames.
QImage applicationIcon()
{
    QImage image = canvas();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath tile;
    tile.addRoundedRect(QRectF(12, 12, 232, 232), 48, 48);
    shape(p, tile, vertical(12, 244, QColor(58, 78, 112), QColor(26, 34, 54)), 8);
    const Iso cube{QPointF(128, 134), 100};
    solidCube(p, cube);
    const QColor colors[] = {QColor(60, 210, 90), QColor(250, 220, 50), QColor(250, 70, 60)};
    const double heights[] = {0.22, 0.5, 0.78};
    for (int i = 0; i < 3; ++i) {
        // Each contour runs from the right corner round the near edge to the left one, over the
        // two visible side faces only, since this cube is solid.
        QPainterPath contour(cube.map(1, 0, heights[i]));
        contour.lineTo(cube.map(1, 1, heights[i]));
        contour.lineTo(cube.map(0, 1, heights[i]));
        stroke(p, contour, colors[i], 10);
    }
    return image;
}

// One file per size, named by its size; scaled down from the full picture, which keeps the
// edges smooth at every size.
bool saveApplicationIcons(const QString &directory)
{
    const QImage icon = applicationIcon();
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString path = QDir(directory).filePath(QString::number(size) + ".png");
        const QImage scaled =
            icon.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // The first failure ends the run, and the sizes already written stay in place.
        if (!scaled.convertToFormat(QImage::Format_ARGB32).save(path, "PNG")) {
            std::fprintf(stderr, "Cannot write %s\n", qPrintable(path));
            return false;
        }
        std::printf("%s\n", qPrintable(path));
    }
    return true;
}

// Every tool bar and material icon passes through here and so gets its black background. The paths
// written go to standard output, failures to standard error.
bool save(const QImage &artwork, const QString &directory, const QString &name)
{
    const QString path = QDir(directory).filePath(name + ".png");
    if (!onBlack(artwork).save(path, "PNG")) {
        std::fprintf(stderr, "Cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // Enough without a display, as the pictures are painted into images in memory and contain no
    // text, which would need the fonts of a GUI application.
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    // The option is taken out wherever it stands, so the first argument left is the folder, or the
    // current one if none is left.
    const bool applicationOnly = arguments.removeAll(QStringLiteral("--application")) > 0;
    const QString directory = arguments.isEmpty() ? QStringLiteral(".") : arguments.first();
    if (!QDir().mkpath(directory)) {
        std::fprintf(stderr, "Cannot create %s\n", qPrintable(directory));
        return 1;
    }
    if (applicationOnly)
        return saveApplicationIcons(directory) ? 0 : 1;
    for (const Drawing &d : kDrawings) {
        QImage image = canvas();
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        d.draw(painter);
        // Ends the painting before the image is read and saved.
        painter.end();
        if (!save(image, directory, QLatin1String(d.name)))
            return 1;
    }
    // Presets are numbered from 1, so the count itself is the last valid index.
    for (int index = 1; index <= materialPresetCount; ++index) {
        const MaterialPreset &m = *materialPreset(index);
        if (!save(materialSphere(m), directory,
                  QLatin1String("material") + QString(m.name).toLower()))
            return 1;
    }
    return 0;
}
