#include "PixelProbe.h"
#include "Shapes.h"
#include "WidgetTestMain.h"
#include "item/QvItemGLStl.h"
#include "model/FileStl.h"
#include "model/MeshCheck.h"
#include "view/QtWidgetGLStl.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Exposes the camera distance, so the picture's scale does not depend on fitting.
class View : public QtWidgetGLStl
{
public:
    using QtWidgetGL::distance;
};

using Facets = QVector<StlFixture::Facet>;

// Every mesh is flat in the plane x = 0, which faces the camera, and has the problem to be
// looked at on the diagonal from (0, 1, -1) to (0, -1, 1); its box is centred on the y-z
// origin, so that diagonal crosses the middle of the picture.
const QVector3D lowLeft(0, -1, -1), lowRight(0, 1, -1), highLeft(0, -1, 1), highRight(0, 1, 1);

Facets meshWith(const QString &problem)
{
    const StlFixture::Facet below{lowLeft, lowRight, highLeft, {}, 0};
    if (problem == "open")
        return {below};
    if (problem == "non-manifold")
        return {below,
                {highRight, highLeft, lowRight, {}, 0},
                {lowRight, highLeft, QVector3D(-1, 0.5f, 0.5f), {}, 0}};
    // The second facet runs along the diagonal the same way as the first, and on a tie the
    // later one counts as flipped.
    return {below, {highRight, lowRight, highLeft, {}, 0}};
}

QColor colorOf(const QString &problem)
{
    if (problem == "open")
        return QvProblemOverlay::openEdgeColor();
    if (problem == "non-manifold")
        return QvProblemOverlay::nonManifoldEdgeColor();
    return QvProblemOverlay::flippedFacetColor();
}

} // namespace

class TestProblemOverlay : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void marksShowOverEveryMode_data()
    {
        QTest::addColumn<QString>("problem");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("material");
        QTest::addColumn<QColor>("background");

        const QStringList modes{"point", "mesh", "solid", "slice", "scientific"};
        const QColor backgrounds[] = {Qt::black, Qt::white};
        for (const QString problem : {"open", "non-manifold", "flipped"}) {
            for (int mode = 0; mode < modes.size(); ++mode) {
                // Materials 1 to 15 and both extremes of background, spread over the rows.
                const int material = 1 + (mode * 3 + problem.size()) % 15;
                const QColor background = backgrounds[mode % 2];
                QTest::newRow(qPrintable(
                    QStringLiteral("%1, %2, material %3").arg(problem, modes[mode]).arg(material)))
                    << problem << mode << material << background;
            }
            // A background of the mark's own colour: the rim still sets it apart.
            QTest::newRow(qPrintable(problem + " on its own colour"))
                << problem << 2 << 8 << colorOf(problem);
        }
    }
    void marksShowOverEveryMode()
    {
        QFETCH(QString, problem);
        QFETCH(int, mode);
        QFETCH(int, material);
        QFETCH(QColor, background);

        const QString path = dir.filePath(problem + ".stl");
        QVERIFY(writeStl(path, meshWith(problem)));
        View view;
        view.resize(300, 300);
        view.setBackgroundTop(background);
        view.setBackgroundBottom(background);
        view.setShowAxis(false);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(view.item()->loadFile(path));
        view.resetView();
        view.distance = 6.0f;
        view.item()->setMode(mode);
        view.item()->setMaterial(material);

        MeshCheck check;
        MeshProblems problems;
        QVERIFY(checkMesh(*view.fileStl(), check, nullptr, &problems));
        view.problemOverlay()->setProblems(problems);

        const QImage without = view.grabFramebuffer();
        view.problemOverlay()->setShown(true);
        const QImage with = view.grabFramebuffer();
        const QPoint middle(with.width() / 2, with.height() / 2);
        const QColor mark = colorOf(problem);
        // The diagonal runs from lower right to upper left, so a few pixels to the side of
        // the middle lie in the rim but not in the line.
        const QPoint beside = middle + QPoint(3, 0);
        const bool markShown = near(with.pixel(middle), mark, Tolerance::markLine);
        const bool rimShown = near(with.pixel(beside), Qt::black, Tolerance::antialiasedEdge);
        if (!markShown || !rimShown)
            keep(with, "marked");
        QVERIFY2(markShown, qPrintable(describe(with.pixel(middle))));
        QVERIFY2(rimShown, qPrintable(describe(with.pixel(beside))));
        // Unless the background has the mark's colour, the mark is what brings it there.
        if (background != mark)
            QVERIFY2(!near(without.pixel(middle), mark, Tolerance::markLine),
                     qPrintable(describe(without.pixel(middle))));

        if (problem == "flipped") {
            // Inside the flipped facet, up and to the right, the picture is tinted towards the
            // mark's colour.
            const QPoint inside = middle + QPoint(40, -40);
            const QRgb before = without.pixel(inside), after = with.pixel(inside);
            const auto distance = [&mark](QRgb c) {
                return std::abs(qRed(c) - mark.red()) + std::abs(qGreen(c) - mark.green()) +
                       std::abs(qBlue(c) - mark.blue());
            };
            QVERIFY2(distance(after) < distance(before) - 30,
                     qPrintable(describe(before) + " -> " + describe(after)));
        }

        // Switched off, the picture is the one without marks again.
        view.problemOverlay()->setShown(false);
        QCOMPARE(view.grabFramebuffer().pixel(middle), without.pixel(middle));
    }
};

CORVANA_WIDGET_TEST_MAIN(TestProblemOverlay)
#include "tst_problemoverlay.moc"
