// The display modes, lights, materials and textures, read from the pixels.

#include "ViewTesting.h"
#include "WidgetTestMain.h"
#include "item/StlBuffers.h"

// A display mode with the settings that change what it draws.
struct Shot
{
    // Goes into the file name mode-%2.png and into the failure message, so two shots with one name
    // would overwrite each other's picture.
    const char *name;
    int mode;
    bool texturing;
    bool blending;
    // Asks for smoothed normals to be used; it doesn't compute them. Both tests that walk the
    // table call smooth() on the model before their loops.
    bool smoothing;
};

// Each row states every setting, so no shot inherits one from the shot before.
// picturesOfEveryMode() compares each picture with all earlier ones, so a row added here has to
// draw something that none of the others draws.
const Shot everyMode[] = {{"points", QvItemGL::ModePoint, false, false, false},
                          {"blended points", QvItemGL::ModePoint, false, true, false},
                          {"mesh", QvItemGL::ModeMesh, false, false, false},
                          {"blended mesh", QvItemGL::ModeMesh, false, true, false},
                          {"solid", QvItemGL::ModeSolid, false, false, false},
                          {"smoothed", QvItemGL::ModeSolid, false, false, true},
                          {"textured", QvItemGL::ModeSolid, true, false, false},
                          {"blended", QvItemGL::ModeSolid, false, true, false},
                          {"slice", QvItemGL::ModeSlice, false, false, false},
                          {"scientific", QvItemGL::ModeScientific, false, false, false},
                          {"scientific-smoothed", QvItemGL::ModeScientific, false, false, true}};

class TestViewModes : public ViewTest
{
    Q_OBJECT

private slots:
    // Judges a mode by how many pixels differ from the flat background: a handful for points,
    // outlines for mesh, a filled square for solid. The bounds rest on the box at the default
    // distance of open() and on a view as wide as it is high, since areas are taken as w * w.
    void displayModesCoverDifferently()
    {
        View view;
        const QString path = fixture("cube.stl", box(QVector3D(-1, -1, -1), QVector3D(1, 1, 1)));
        QVERIFY(open(view, path));
        // Indexed by the mode itself, so ModePoint, ModeMesh and ModeSolid have to be 0, 1 and 2;
        // another numbering would write outside the array.
        int covered[3];
        for (int mode = QvItemGL::ModePoint; mode <= QvItemGL::ModeSolid; ++mode) {
            view.item()->setMode(mode);
            const QImage image = view.grabFramebuffer();
            covered[mode] = countDifferent(image, flat);
        }
        // With a width of 600, for example, the mesh must cover more than 1200 and fewer than
        // 22500 pixels, and the solid 90000 give or take 3600.
        const int w = view.width();
        QVERIFY2(covered[0] > 0 && covered[0] < 30, qPrintable(QString::number(covered[0])));
        // The lower bound is the outline of the front face: four sides, each half the picture
        // wide.
        QVERIFY2(covered[1] > 4 * w / 2 && covered[1] < w * w / 16,
                 qPrintable(QString::number(covered[1])));
        // The front face fills the middle half of the picture in both directions.
        QVERIFY2(std::abs(covered[2] - w * w / 4) < w * w / 100,
                 qPrintable(QString::number(covered[2])));
        // A mode outside the five draws like solid.
        const QImage solid = view.grabFramebuffer();
        // The loop above ended on ModeSolid, which is why the picture to compare with could be
        // taken without setting a mode.
        view.item()->setMode(7);
        QCOMPARE(view.grabFramebuffer(), solid);
    }

    // The start light is a headlight: the three faces of a box seen from a corner take one
    // colour, and a face seen square-on burns to white with the start material. The studio
    // light tells the three faces apart and burns no face seen square-on.
    void lightsShapeABox_data()
    {
        // The flag picks the light and also turns the expectations round: what must hold under one
        // light must not hold under the other.
        QTest::addColumn<bool>("studio");
        QTest::newRow("start light") << false;
        QTest::newRow("studio light") << true;
    }

    // Works in two parts on one view: first the three faces seen from a corner are compared in
    // pairs, then the middle pixel is read from each of the six square-on views. The box is
    // centred on the origin, and the projection below depends on that.
    void lightsShapeABox()
    {
        QFETCH(bool, studio);
        View view;
        QVERIFY(
            open(view, fixture("cube.stl", box(QVector3D(-1, -1, -1), QVector3D(1, 1, 1))), 8.0f));
        // The diffuse colour of this material is (1, 0.829, 0.829), the one used in the sum for
        // the start light below.
        view.item()->setMaterial(11);
        view.setStudioLight(studio);
        view.setStandardView(QtWidgetGL::ViewIsometric);
        QImage image = view.grabFramebuffer();
        image.save(QStringLiteral("%1/lights-%2.png").arg(outputDir(), QTest::currentDataTag()));
        // Where a point of the model is drawn: the frustum is half as wide as it is deep.
        const auto pictureOf = [&view](const QVector3D &p) {
            // The order of the factors matters: Z cross X gives the upward axis, X cross Z would
            // give the downward one and mirror the points read.
            const QVector3D up = QVector3D::crossProduct(view.viewZ, view.viewX);
            // Half the width seen at the depth of p. The eye is view.distance along viewZ from the
            // origin, so a point leaning towards it is nearer: for (1, 0, 0) from the corner, 8 -
            // 0.577 leaves a depth of 7.42 and a half width of 3.71.
            const float half = 0.5f * (view.distance - QVector3D::dotProduct(p, view.viewZ));
            const float x = QVector3D::dotProduct(p, view.viewX) / half;
            // The frustum's half width is scaled by width over height, because y is measured
            // against the half height.
            const float y = QVector3D::dotProduct(p, up) / half * view.width() / view.height();
            // Maps -1..1 to pixels. The sign of y is turned because image rows run downwards.
            return QPoint(int((1 + x) * view.width() / 2), int((1 - y) * view.height() / 2));
        };
        // One pixel from the centre of each face turned to the viewer: top, front and right, in
        // that order.
        QVector<QRgb> faces;
        for (const QVector3D &centre :
             {QVector3D(0, 0, 1), QVector3D(0, -1, 0), QVector3D(1, 0, 0)})
            faces << image.pixel(pictureOf(centre));
        // The sum of the channels, not their mean, so the limit of 3 * 20 below stands for a mean
        // difference of 20 levels per channel.
        const auto gray = [](QRgb c) { return qRed(c) + qGreen(c) + qBlue(c); };
        // The remainder closes the circle, giving the pairs 0-1, 1-2 and 2-0. Under the studio
        // light every pair must be at least 60 apart, under the start light every pair must be
        // closer than that.
        for (int i = 0; i < 3; ++i) {
            const QRgb a = faces[i];
            const QRgb b = faces[(i + 1) % 3];
            const bool apart = std::abs(gray(a) - gray(b)) >= 3 * 20;
            if (apart != studio) {
                keep(image, "failed");
                QFAIL(qPrintable(QStringLiteral("faces %1 and %2").arg(describe(a), describe(b))));
            }
        }
        // Only the start light can be worked out so simply: it shines along the line of sight,
        // which meets all three faces at the same cosine, 1/√3 = 0.577.
        if (!studio) {
            // The diffuse colour by the cosine of the light's slant, and the ambient part.
            const double c = 1.0 / std::sqrt(3.0);
            // Red comes to 0.05 + 0.577 = 0.627, about 160 of 255; green and blue to 0.041 + 0.479
            // = 0.520, about 133.
            PROBE(image, pictureOf(QVector3D(1, 0, 0)).x(), pictureOf(QVector3D(1, 0, 0)).y(),
                  QColor::fromRgbF(0.05 + c, 0.2 * 0.20725 + 0.829 * c, 0.2 * 0.20725 + 0.829 * c));
        }
        const QtWidgetGL::StandardView squareOn[] = {QtWidgetGL::ViewFront, QtWidgetGL::ViewBack,
                                                     QtWidgetGL::ViewLeft,  QtWidgetGL::ViewRight,
                                                     QtWidgetGL::ViewTop,   QtWidgetGL::ViewBottom};
        // The same image variable is filled again for each view, so a failure keeps the picture of
        // the view that failed.
        for (const QtWidgetGL::StandardView standard : squareOn) {
            view.setStandardView(standard);
            image = view.grabFramebuffer();
            const QRgb face = image.pixel(view.width() / 2, view.height() / 2);
            const bool white = qRed(face) == 255 && qGreen(face) == 255 && qBlue(face) == 255;
            const bool lit = qRed(face) > 100;
            // The start light must give pure white, the studio light anything else with red above
            // 100. Under the studio light (255, 230, 230) passes, while (90, 75, 75) fails as too
            // dark.
            if (white == studio || !lit) {
                keep(image, "failed");
                QFAIL(qPrintable(
                    QStringLiteral("view %1 shows %2").arg(int(standard)).arg(describe(face))));
            }
        }
    }

    void unlitSolidShowsTheDiffuseColour_data()
    {
        // The expected colours are the diffuse components in 8 bits: 0.4 * 255 = 102 for material
        // 3, whose diffuse() the next test reads back as 0.4.
        QTest::addColumn<int>("material");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("Perl") << 11 << QColor(255, 211, 211);
        QTest::newRow("Chrome") << 3 << QColor(102, 102, 102);
        QTest::newRow("Emerald") << 7 << QColor(19, 157, 19);
    }

    // Without lighting the colour doesn't depend on the slant of a face or on the light, so a
    // single pixel is enough to identify the material.
    void unlitSolidShowsTheDiffuseColour()
    {
        QFETCH(int, material);
        QFETCH(QColor, expected);
        View view;
        QVERIFY(open(view, fixture("cube.stl", box(QVector3D(-1, -1, -1), QVector3D(1, 1, 1)))));
        view.item()->setLighting(false);
        view.item()->setMaterial(material);
        const QImage image = view.grabFramebuffer();
        // The front face spans a quarter to three quarters of the picture each way, so 5/8 and 3/8
        // lie well inside it and away from the centre.
        PROBE(image, view.width() * 5 / 8, view.height() * 3 / 8, expected);
    }

    // Material 0 keeps the colours set by hand; the numbered presets bring back their own. Both
    // halves check the drawn pixel as well as the value the item reports.
    void customMaterialPersistsWhilePresetsReturn()
    {
        View view;
        QVERIFY(open(view, fixture("cube.stl", box(QVector3D(-1, -1, -1), QVector3D(1, 1, 1)))));
        QvItemGLStl *item = view.item();
        item->setLighting(false);
        const int x = view.width() * 5 / 8;
        const int y = view.height() * 3 / 8;

        // Green is set while a preset is chosen, and the next frame must still show the preset's
        // gray. The getter is read after that frame, so it too must report the preset again.
        item->setMaterial(3);
        item->setDiffuse(0, 1, 0, 1);
        QImage image = view.grabFramebuffer();
        PROBE(image, x, y, QColor(102, 102, 102));
        QCOMPARE(item->diffuse(), QVector4D(0.4f, 0.4f, 0.4f, 1));

        // Passes through another preset on the way to material 0, so the custom colours are taken
        // up after a change of material and not straight from the first half.
        item->setMaterial(8);
        item->setMaterial(0);
        item->setDiffuse(0, 1, 0, 1);
        // Drawn twice on purpose: the first frame must not put a preset's colour back over the
        // custom one, which the second would show.
        view.grabFramebuffer();
        image = view.grabFramebuffer();
        PROBE(image, x, y, QColor(0, 255, 0));
        QCOMPARE(item->diffuse(), QVector4D(0, 1, 0, 1));
        // This test sets no specular colour, so setDiffuse() has to leave the item's other colours
        // alone.
        QCOMPARE(item->specular().x(), 0.797357f);
    }

    // Follows one pixel through four states: the built-in texture, a replacement, a refused
    // replacement and no texture at all.
    void textureImageReplacesTheTexture()
    {
        View view;
        QVERIFY(open(view, fixture("cube.stl", box(QVector3D(-1, -1, -1), QVector3D(1, 1, 1)))));
        QvItemGLStl *item = view.item();
        item->setLighting(false);
        // White, unlit material leaves the texture's colour unchanged, and gives plain white once
        // texturing is off. A coloured material would tint the pixels probed below.
        item->setMaterial(0);
        item->setDiffuse(1, 1, 1, 1);
        item->setTexturing(true);
        view.grabFramebuffer();
        // The view starts with the built-in bone texture.
        QVERIFY(item->texture());
        QCOMPARE(item->texture()->width(), 512);
        // One colour throughout, so the probe doesn't depend on which part of the image lands on
        // the pixel or on how it is filtered.
        QImage red(8, 8, QImage::Format_RGB32);
        red.fill(Qt::red);
        QVERIFY(item->setTexture(red));
        QImage image = view.grabFramebuffer();
        PROBE(image, view.width() * 5 / 8, view.height() * 3 / 8, QColor(Qt::red));
        // A null image is refused, and the refusal must not cost the texture already set: the next
        // frame is still red.
        QVERIFY(!item->setTexture(QImage()));
        image = view.grabFramebuffer();
        PROBE(image, view.width() * 5 / 8, view.height() * 3 / 8, QColor(Qt::red));
        item->setTexturing(false);
        image = view.grabFramebuffer();
        PROBE(image, view.width() * 5 / 8, view.height() * 3 / 8, QColor(Qt::white));
    }

    // Pictures a user would see, kept for looking at; each mode must draw something different.
    void picturesOfEveryMode()
    {
        // Unlike the measuring tests, this one shows the gradient and the axis, as the pictures
        // are also meant for the eye. Nothing but the shot's settings and its material changes
        // between pictures.
        View view;
        QVERIFY(open(view, fixture("torus.stl", torus(2.0f, 0.7f, 48, 24)), 9.0f));
        view.setBackgroundTop(Qt::blue);
        view.setBackgroundBottom(Qt::darkGray);
        view.setShowAxis(true);
        drag(view, Qt::LeftButton, QPoint(300, 300), QPoint(300, 240));
        QvItemGLStl *item = view.item();
        item->setMaterial(11);
        // Computed once ahead of the loop; the shots then switch the smoothed normals on and off
        // through setSmoothing().
        item->fileStl()->smooth(nullptr);
        QVector<QImage> images;
        for (const Shot &shot : everyMode) {
            item->setMode(shot.mode);
            item->setTexturing(shot.texturing);
            item->setBlending(shot.blending);
            item->setSmoothing(shot.smoothing);
            item->setMaterial(shot.blending ? 7 : 11);
            const QImage image = view.grabFramebuffer();
            image.save(QStringLiteral("%1/mode-%2.png").arg(outputDir(), shot.name));
            // The new picture is compared with every earlier one, not just the last: the eleventh
            // shot is checked against ten.
            for (const QImage &earlier : images)
                QVERIFY2(earlier != image, shot.name);
            images.append(image);
        }
    }

    // A software renderer draws from our memory and a GPU from buffer objects: every mode must
    // give the same picture either way.
    void buffersAndMemoryDrawAlike()
    {
        // The storage is a setting shared by all views, so it is changed around the construction
        // of each. The test relies on a view taking the setting in force when it is constructed,
        // well before a model is opened.
        const QString path = fixture("torus.stl", torus(2.0f, 0.7f, 48, 24));
        StlBuffers::setStorage(StlBuffers::Storage::Buffers);
        View fromBuffers;
        StlBuffers::setStorage(StlBuffers::Storage::Memory);
        View fromMemory;
        // Comes before the first QVERIFY, which returns from the test on failure; set any later,
        // Memory could stay in force for the tests that follow.
        StlBuffers::setStorage(StlBuffers::Storage::Automatic);
        QVERIFY(open(fromBuffers, path, 9.0f));
        QVERIFY(open(fromMemory, path, 9.0f));
        // Both views get the same drag and the same smoothing, so the storage is all that tells
        // them apart.
        for (View *view : {&fromBuffers, &fromMemory}) {
            drag(*view, Qt::LeftButton, QPoint(300, 300), QPoint(300, 240));
            view->item()->fileStl()->smooth(nullptr);
        }
        for (const Shot &shot : everyMode) {
            QImage images[2];
            int i = 0;
            for (View *view : {&fromBuffers, &fromMemory}) {
                QvItemGLStl *item = view->item();
                item->setMode(shot.mode);
                item->setTexturing(shot.texturing);
                item->setBlending(shot.blending);
                item->setSmoothing(shot.smoothing);
                item->setMaterial(shot.blending ? 7 : 11);
                images[i++] = view->grabFramebuffer();
            }
            // Exact equality, with no tolerance for rounding. The count after it rules out two
            // empty pictures, which would be equal too.
            QVERIFY2(images[0] == images[1], shot.name);
            QVERIFY2(countDifferent(images[0], flat) > 1000, shot.name);
        }
    }

    // Many exporters write zero normals; the picture must not depend on it.
    void brokenNormalsDrawLikeTrueOnes_data()
    {
        QTest::addColumn<QVector3D>("normal");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("smoothing");
        QTest::addColumn<bool>("texturing");
        QTest::addColumn<bool>("blending");
        const QVector3D zero(0, 0, 0);
        // One component is enough: a length computed from it is not a number either, so the normal
        // can't be scaled to unit length.
        const QVector3D nan(std::numeric_limits<float>::quiet_NaN(), 0, 0);
        // Held as an int because QTest checks the type of each value against its column; the
        // enumerator itself would not match. The scientific row casts for the same reason.
        const int solid = QvItemGL::ModeSolid;
        QTest::newRow("solid, zero") << zero << solid << false << false << false;
        QTest::newRow("smoothed, zero") << zero << solid << true << false << false;
        QTest::newRow("textured, zero") << zero << solid << false << true << false;
        QTest::newRow("blended, zero") << zero << solid << false << false << true;
        QTest::newRow("smoothed, not a number") << nan << solid << true << false << false;
        QTest::newRow("scientific, zero")
            << zero << int(QvItemGL::ModeScientific) << false << false << false;
    }

    // Draws the same torus twice, from a file with true normals and from one where every normal is
    // replaced, and compares the two pixel by pixel. Only the normals differ, so a difference in
    // the pictures comes from them.
    void brokenNormalsDrawLikeTrueOnes()
    {
        QFETCH(QVector3D, normal);
        QFETCH(int, mode);
        QFETCH(bool, smoothing);
        QFETCH(bool, texturing);
        QFETCH(bool, blending);
        QVector<StlFixture::Facet> broken = torus(2.0f, 0.7f, 48, 24);
        for (StlFixture::Facet &f : broken)
            f.normal = normal;
        // One view opens both files in turn, with the drag and the settings repeated after each
        // opening so that both pictures are taken under the same conditions.
        View view;
        QImage images[2];
        const QString paths[2] = {fixture("true.stl", torus(2.0f, 0.7f, 48, 24)),
                                  fixture("broken.stl", broken)};
        for (int i = 0; i < 2; ++i) {
            QVERIFY(open(view, paths[i], 9.0f));
            drag(view, Qt::LeftButton, QPoint(300, 300), QPoint(300, 240));
            QvItemGLStl *item = view.item();
            item->setMode(mode);
            item->setSmoothing(smoothing);
            item->setTexturing(texturing);
            item->setBlending(blending);
            // Smoothing belongs to the model, so it has to be computed again for the second file.
            if (smoothing)
                view.fileStl()->smooth(nullptr);
            images[i] = view.grabFramebuffer();
        }
        const int w = images[0].width();
        const int h = images[0].height();
        // Without this, two pictures of the bare background would count as a match.
        QVERIFY2(countDifferent(images[0], flat) > w * h / 8, "the model is not in view");
        int differing = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (!near(images[1].pixel(x, y), images[0].pixel(x, y), Tolerance::redrawn))
                    ++differing;
        // The tolerance is for the colour of a pixel, not for the number of pixels: a single one
        // beyond it fails the test.
        if (differing > 0) {
            keep(images[0], "true");
            keep(images[1], "broken");
            QFAIL(qPrintable(QStringLiteral("%1 pixels differ").arg(differing)));
        }
    }

    void largeModelsDrawLikeSmallOnes_data()
    {
        // The column is a float, so the rows need the f suffix to match its type.
        QTest::addColumn<float>("scale");
        QTest::newRow("x 1000") << 1e3f;
        QTest::newRow("x 100000") << 1e5f;
        QTest::newRow("x 10000000") << 1e7f;
    }

    // Model and viewing distance grow by the same factor, which leaves the perspective picture
    // unchanged. At the largest scale the ring reaches out to 27 million units and is seen from 90
    // million, so anything tied to an absolute size, such as a fixed depth range, would show.
    void largeModelsDrawLikeSmallOnes()
    {
        // Tilted, so that the far side of the ring lies behind the near side in depth.
        QFETCH(float, scale);
        const QVector<StlFixture::Facet> unit = torus(2.0f, 0.7f, 48, 24);
        QVector<StlFixture::Facet> large = unit;
        // The normals stay as they are, since scaling evenly in all directions doesn't turn a
        // face.
        for (StlFixture::Facet &f : large) {
            f.v1 *= scale;
            f.v2 *= scale;
            f.v3 *= scale;
        }
        View view;
        QImage images[2];
        const QString paths[2] = {fixture("unit.stl", unit), fixture("large.stl", large)};
        const float distances[2] = {9.0f, 9.0f * scale};
        for (int i = 0; i < 2; ++i) {
            QVERIFY(open(view, paths[i], distances[i]));
            drag(view, Qt::LeftButton, QPoint(300, 300), QPoint(300, 200));
            images[i] = view.grabFramebuffer();
        }
        const int w = images[0].width();
        const int h = images[0].height();
        // Counted on the unit model and used twice: to prove that the model is in view, and as the
        // measure for the pixels allowed to differ, one in 200. With 60000 pixels shown, 300 may
        // differ.
        const int shown = countDifferent(images[0], flat);
        QVERIFY2(shown > w * h / 8, "the model is not in view");
        int differing = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (!near(images[1].pixel(x, y), images[0].pixel(x, y), Tolerance::redrawn))
                    ++differing;
        // Rounding may move a pixel along an edge, not a surface's worth of them.
        if (differing > shown / 200) {
            keep(images[0], "unit");
            keep(images[1], "large");
            QFAIL(qPrintable(QStringLiteral("%1 of %2 pixels differ").arg(differing).arg(shown)));
        }
    }

    // Reads back the order in which the triangles were blended and checks two things: that it
    // names each triangle once, and that the distance from the eye to the centroids doesn't grow
    // along it.
    void blendingSortsFarthestFirst()
    {
        View view;
        QVERIFY(open(view, fixture("torus.stl", torus(2.0f, 0.7f, 24, 12)), 13.5f));
        view.item()->setBlending(true);
        drag(view, Qt::LeftButton, QPoint(100, 100), QPoint(160, 130));
        // A rotated model is sorted where its triangles are now.
        for (const bool rotated : {false, true}) {
            // The second pass turns the model itself and leaves the view alone, so an order kept
            // from the first pass would be out of date.
            if (rotated)
                view.fileStl()->rotate(90.0f, 0);
            // The picture is thrown away; the frame is drawn so that depthOrder() reflects the
            // model and the eye as they are now.
            view.grabFramebuffer();
            const QVector3D eye = view.eyePosition();
            const auto &triangles = view.fileStl()->triangles();
            const std::vector<quint32> &order = view.item()->depthOrder();
            QCOMPARE(int(triangles.size()), 24 * 12 * 2);
            QCOMPARE(int(order.size()), 24 * 12 * 2);
            // Marks the triangles met so far. Each index must be in range, which is tested before
            // it is used here, and must be new; with as many entries as triangles, that leaves
            // none out.
            QVector<bool> drawn(int(order.size()), false);
            for (size_t i = 0; i < order.size(); ++i) {
                QVERIFY(order[i] < order.size() && !drawn[int(order[i])]);
                drawn[int(order[i])] = true;
                if (i > 0)
                    QVERIFY2(triangles[order[i - 1]].centroid().distanceToPoint(eye) >=
                                 triangles[order[i]].centroid().distanceToPoint(eye),
                             rotated ? "rotated" : "as loaded");
            }
        }
    }

    // A parallel view blends by depth along its axis, also with the eye inside the model,
    // where distances from the eye would order the triangles otherwise.
    void orthographicBlendingSortsByDepth()
    {
        // From an eye this close, a triangle 3 units behind it is farther away than one 1 unit
        // ahead, yet lies nearer along the viewing axis. Sorting by distance would therefore fail
        // here.
        View view;
        QVERIFY(open(view, fixture("torus.stl", torus(2.0f, 0.7f, 24, 12)), 0.5f));
        view.setOrthographic(true);
        view.item()->setBlending(true);
        drag(view, Qt::LeftButton, QPoint(100, 100), QPoint(160, 130));
        view.grabFramebuffer();
        const QVector3D centre = view.fileStl()->center();
        const auto &triangles = view.fileStl()->triangles();
        const std::vector<quint32> &order = view.item()->depthOrder();
        QCOMPARE(order.size(), triangles.size());
        // Grows towards the viewer. Subtracting the centre shifts all values alike, so it doesn't
        // affect their order.
        const auto towardsEye = [&](quint32 i) {
            return QVector3D::dotProduct(triangles[i].centroid() - centre, view.viewZ);
        };
        // Depth may fall by up to 0.005 from one triangle to the next: 1.000 followed by 0.996
        // passes, followed by 0.994 it fails.
        for (size_t i = 1; i < order.size(); ++i)
            QVERIFY2(towardsEye(order[i - 1]) <= towardsEye(order[i]) + 0.005f,
                     qPrintable(QString::number(i)));
    }

    // The intact box comes first so that there are ordinary triangles to sort among the broken
    // ones. Drawing only has to yield a picture; the order of the triangles is then checked in
    // detail.
    void nonFiniteModelDrawsInEveryMode()
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        QVector<StlFixture::Facet> facets = box(QVector3D(0, 0, 0), QVector3D(1, 1, 1));
        // Each coordinate is not a number in one of the corners, so all three coordinates of the
        // centroid are lost and its distance can't be ordered.
        facets.append({QVector3D(nan, 0, 0), QVector3D(0, nan, 1), QVector3D(1, 1, nan), {}, 0});
        // Here the corners add up to infinities of a single sign in x and y, not to NaN. From a
        // finite eye the distance is infinite, which still compares and counts as farthest.
        facets.append({QVector3D(inf, 0, 0), QVector3D(0, -inf, 1), QVector3D(1, 1, 2), {}, 0});
        View view;
        QVERIFY(open(view, fixture("broken.stl", facets)));
        view.item()->setBlending(true);
        view.item()->setTexturing(true);
        for (bool smoothing : {false, true}) {
            view.item()->setSmoothing(smoothing);
            // Six values for the five modes in everyMode, so at least one of them is no mode of
            // the table and has to draw as well.
            for (int mode = 0; mode <= 5; ++mode) {
                view.item()->setMode(mode);
                QVERIFY(!view.grabFramebuffer().isNull());
            }
        }
        // Distances that are not numbers go last, the others farthest first.
        const QVector3D eye = view.eyePosition();
        const auto &triangles = view.fileStl()->triangles();
        const std::vector<quint32> &order = view.item()->depthOrder();
        QCOMPARE(order.size(), triangles.size());
        // Takes a place in the drawing order, not the number of a triangle.
        const auto distance = [&](size_t i) {
            return triangles[order[i]].centroid().distanceToPoint(eye);
        };
        QVERIFY(std::isnan(distance(order.size() - 1)));
        // Also catches a NaN in the wrong place: if a number follows one, the comparison with NaN
        // is false and the check fails. A NaN at i itself is skipped, as it may follow anything.
        for (size_t i = 1; i < order.size(); ++i) {
            if (!std::isnan(distance(i)))
                QVERIFY(distance(i - 1) >= distance(i));
        }
    }

    // The view repaints after any change, and not at all while nothing changes.
    void pointsAndMeshLookAsOutlinedTriangles_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("smoothing");
        QTest::addColumn<bool>("texturing");
        QTest::addColumn<bool>("blending");
        // Differing pixels allowed, per thousand lit.
        QTest::addColumn<int>("allowed");
        // Both modes go through the same four settings; they differ in the pixels allowed, as
        // points have no sides to be drawn once or twice.
        for (const int mode : {int(QvItemGL::ModePoint), int(QvItemGL::ModeMesh)}) {
            const bool points = mode == QvItemGL::ModePoint;
            const QByteArray name = points ? "points " : "mesh ";
            // A side drawn once rather than from both its triangles may differ at its ends,
            // and where the two triangles' lines, run in opposite directions, reach a pixel
            // at depths the depth buffer tells apart.
            const int once = points ? 0 : 8;
            QTest::newRow(name + "lit") << mode << false << false << false << once;
            QTest::newRow(name + "smoothed") << mode << true << false << false << once;
            QTest::newRow(name + "textured") << mode << false << true << false << once;
            // Blended rows allow no difference, for the mesh as well as for the points.
            QTest::newRow(name + "blended") << mode << false << false << true << 0;
        }
    }

    // Every point and side of a curved model seen at a slant, where sides in front hide
    // sides behind: the pixels of outlining each triangle with its own normals, so each side
    // has the colour of the first triangle that has it.
    void pointsAndMeshLookAsOutlinedTriangles()
    {
        QFETCH(int, mode);
        QFETCH(bool, smoothing);
        QFETCH(bool, texturing);
        QFETCH(bool, blending);
        QFETCH(int, allowed);
        // Can draw the same scene in two ways, chosen by its outlined flag.
        OutlineView view;
        QVERIFY(open(view, fixture("torus.stl", torus(2.0f, 0.7f, 48, 24)), 7.0f));
        view.setStandardView(QtWidgetGL::ViewIsometric);
        QvItemGLStl *item = view.item();
        if (smoothing)
            item->fileStl()->smooth(nullptr);
        item->setMode(mode);
        item->setSmoothing(smoothing);
        item->setTexturing(texturing);
        item->setBlending(blending);
        item->setMaterial(blending ? 7 : 11);
        const QImage drawn = view.grabFramebuffer();
        // Changed between two frames of the same view, so camera, model and material are the same
        // in both.
        view.outlined = true;
        const QImage outlined = view.grabFramebuffer();
        // Counted on the outlined picture, the reference. A pixel is lit when its gray value is
        // above 0, which requires a black background.
        int lit = 0;
        int differing = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                lit += qGray(outlined.pixel(x, y)) > 0;
                // Within the probes' tolerance: a line takes its last vertex's colour as it
                // is, where an outline interpolates it between equal corners and may round a
                // textured pixel a step apart.
                differing += !near(drawn.pixel(x, y), QColor(outlined.pixel(x, y)));
            }
        }
        // Most points and sides are seen.
        QVERIFY2(lit > (mode == QvItemGL::ModePoint ? 800 : 20000),
                 qPrintable(QString::number(lit)));
        // Multiplied out to stay in whole numbers: at 8 per thousand and 25000 lit pixels, 200 may
        // differ and 201 fail. The pictures are kept first because QVERIFY2 leaves the test when
        // it fails.
        if (differing * 1000 > allowed * lit) {
            keep(drawn, "drawn");
            keep(outlined, "outlined");
        }
        QVERIFY2(differing * 1000 <= allowed * lit,
                 qPrintable(QStringLiteral("%1 of %2").arg(differing).arg(lit)));
    }
};

CORVANA_WIDGET_TEST_MAIN(TestViewModes)
#include "tst_viewmodes.moc"
