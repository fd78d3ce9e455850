/*
 * Tests the mesh check dialog at two levels: its verdict sentence as a plain function of the
 * counts, and the whole dialog opened from the window's menu on STL files. The window tests read
 * the figures through labels found by object name and look at the marks held by the view's
 * overlay. They follow a dialog through closing, scaling, loading another file and a cancelled
 * check, because it is not modal and has to stay in step with the model behind it.
 */
#include "app/MainWindow.h"
#include "dialogs/QtDialogMeshCheck.h"
#include "item/QvItemGLStl.h"
#include "model/FileStl.h"
#include "model/MeshCheck.h"
#include "view/QtWidgetGLStl.h"
#include "widgets/QtLineEditFloat.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "ModalAnswers.h"
#include "StlFixture.h"
#include "WidgetTestMain.h"
#include "WindowDriver.h"

namespace {

QtDialogMeshCheck *meshCheckDialog(const QMainWindow &window)
{
    return window.findChild<QtDialogMeshCheck *>();
}

// A missing label yields a text that names it, so a comparison fails with a readable message
// instead of a null pointer.
QString figure(QDialog *dialog, const QString &name)
{
    auto *label = dialog->findChild<QLabel *>(name);
    return label ? label->text() : QStringLiteral("no label %1").arg(name);
}

// Clicks Cancel on the progress dialog as soon as it is shown, so the click lands while the
// check serves events.
class CancelOnShow : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->inherits("QtDialogProgress")) {
            shown = true;
            auto *box = watched->findChild<QDialogButtonBox *>();
            // Queued, so the click is delivered after the show event has been handled, the next
            // time events are served. The filter returns false, so the dialog still gets its own
            // show event.
            QMetaObject::invokeMethod(box->button(QDialogButtonBox::Cancel), "click",
                                      Qt::QueuedConnection);
        }
        return false;
    }
    bool shown = false;
};

// counts follows the order of the fields below and needs six entries. closed is passed separately
// because it does not follow from the counts: the row "nothing kept" has no open edge and is still
// not closed.
MeshCheck figures(const QList<qint64> &counts, bool closed)
{
    MeshCheck c;
    c.facets = counts[0];
    c.openEdges = counts[1];
    c.nonManifoldEdges = counts[2];
    c.inconsistentEdges = counts[3];
    c.degenerateFacets = counts[4];
    c.nonFiniteFacets = counts[5];
    c.closed = closed;
    return c;
}

} // namespace

class TestMeshCheckDialog : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString cubePath;
    QString openPath;

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        cubePath = dir.filePath("cube.stl");
        QVERIFY(StlFixture::writeStl(cubePath, StlFixture::unitCube()));
        // The cube without its last facet and with its first one turned over.
        StlFixture::Binary open;
        open.facets = StlFixture::unitCube();
        open.facets.removeLast();
        // Swapping two corners reverses the winding, so this facet faces against its neighbours
        // and must be counted as flipped.
        std::swap(open.facets[0].v2, open.facets[0].v3);
        openPath = dir.filePath("open.stl");
        QVERIFY(StlFixture::writeFile(openPath, open.bytes()));
    }

    void verdicts_data()
    {
        // facets, open, non-manifold, inconsistent, degenerate, non-finite
        QTest::addColumn<QList<qint64>>("counts");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<qint64>("flipped");
        QTest::addColumn<QString>("verdict");
        // The one degenerate facet does not weaken the verdict.
        QTest::newRow("sound") << QList<qint64>{12, 0, 0, 0, 1, 0} << true << qint64(0)
                               << "Closed and consistent: the volume is meaningful";
        QTest::newRow("open") << QList<qint64>{11, 3, 0, 0, 0, 0} << false << qint64(0)
                              << "Not closed (3 open edges): the volume is not meaningful";
        QTest::newRow("open and non-manifold")
            << QList<qint64>{13, 1, 2, 0, 0, 0} << false << qint64(0)
            << "Not closed (1 open edge, 2 non-manifold edges): the volume is not meaningful";
        // Three inconsistent edges come from a single turned facet, one for each of its sides; the
        // text counts facets, not edges.
        QTest::newRow("flipped") << QList<qint64>{12, 0, 0, 3, 0, 0} << true << qint64(1)
                                 << "Closed but not consistent (1 flipped facet): the volume "
                                    "is not meaningful";
        // Inconsistent edges with no flipped facet stand for a surface that no turning of facets
        // can make consistent.
        QTest::newRow("one-sided") << QList<qint64>{12, 0, 0, 1, 0, 0} << true << qint64(0)
                                   << "Closed but not consistent (no consistent orientation): "
                                      "the volume is not meaningful";
        QTest::newRow("not a number")
            << QList<qint64>{13, 0, 0, 0, 0, 1} << true << qint64(0)
            << "Closed and consistent, but 1 facet has invalid coordinates: the volume is not "
               "meaningful";
        // Of two facets one is degenerate and one not finite, so 2 - 1 - 1 = 0 are left to
        // measure.
        QTest::newRow("nothing kept")
            << QList<qint64>{2, 0, 0, 0, 1, 1} << false << qint64(0)
            << "No facet has three distinct corners: there is no surface to measure.";
        QTest::newRow("empty") << QList<qint64>{0, 0, 0, 0, 0, 0} << false << qint64(0)
                               << "The model has no facets.";
    }
    void verdicts()
    {
        QFETCH(QList<qint64>, counts);
        QFETCH(bool, closed);
        QFETCH(qint64, flipped);
        QFETCH(QString, verdict);
        QCOMPARE(QtDialogMeshCheck::verdict(figures(counts, closed), flipped), verdict);
    }

    void showsFiguresAndMarks()
    {
        MainWindow window;
        QVERIFY(showWindow(window));
        QVERIFY(openThroughFileMenu(window, openPath));
        command(window, "Mesh check...")->trigger();
        QtDialogMeshCheck *dialog = meshCheckDialog(window);
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible() && !dialog->isModal());
        QCOMPARE(figure(dialog, "Facets"), QString("11"));
        QCOMPARE(figure(dialog, "Open edges"), QString("3"));
        QCOMPARE(figure(dialog, "Non-manifold edges"), QString("0"));
        QCOMPARE(figure(dialog, "Flipped facets"), QString("1"));
        // The unit cube has an area of 6; without one facet of 0.5 that leaves 5.5.
        QCOMPARE(figure(dialog, "Surface area"), QString("5.5"));
        QCOMPARE(figure(dialog, "verdict"),
                 QString("Not closed (3 open edges): the volume is not meaningful"));

        QvProblemOverlay *overlay = window.view()->problemOverlay();
        QVERIFY(!overlay->isShown());
        auto *show = dialog->findChild<QCheckBox *>();
        show->click();
        QVERIFY(overlay->isShown());
        // An open edge is stored as two end points: 3 edges give 6 entries.
        QCOMPARE(overlay->problems().openEdges.size(), size_t(6));
        show->click();
        QVERIFY(!overlay->isShown());

        // The marks go with the dialog, so none are left over a later model.
        show->click();
        dialog->close();
        // The dialog goes away through the event loop, hence the wait; dialog and show must not be
        // used after this.
        QTRY_VERIFY(!meshCheckDialog(window));
        QVERIFY(!overlay->isShown());
        QVERIFY(overlay->problems().openEdges.empty());
    }

    void checksAgainAfterChanges()
    {
        MainWindow window;
        QVERIFY(showWindow(window));
        QVERIFY(openThroughFileMenu(window, openPath));
        command(window, "Mesh check...")->trigger();
        QtDialogMeshCheck *dialog = meshCheckDialog(window);
        QVERIFY(dialog);
        dialog->findChild<QCheckBox *>()->click();

        command(window, "Scale...")->trigger();
        QDialog *scale = nullptr;
        for (QDialog *d : window.findChildren<QDialog *>())
            if (d->inherits("QtDialogScale"))
                scale = d;
        QVERIFY(scale);
        // All factors are set to 2, so lengths double and areas grow fourfold: 5.5 becomes 22.
        for (QtLineEditFloat *field : scale->findChildren<QtLineEditFloat *>())
            field->setValue(2.0f);
        scale->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(figure(dialog, "Surface area"), QString("22"));
        // The marks moved with the model: every open edge is twice as long as before.
        const auto &ends = window.view()->problemOverlay()->problems().openEdges;
        QCOMPARE(ends.size(), size_t(6));
        // Entries i and i + 1 are the ends of one edge. The shortest edge of the unit cube is 1,
        // so at least 2 is expected, less a little for rounding.
        for (size_t i = 0; i < ends.size(); i += 2)
            QVERIFY((ends[i + 1] - ends[i]).length() >= 1.99f);

        // The scaled model is not saved.
        ModalAnswers answers({pressButton(QMessageBox::No), chooseFile(cubePath)});
        // The first answer declines to save, the second picks the file; they are listed in the
        // order in which the dialogs appear.
        command(window, "Open...")->trigger();
        QVERIFY(waitForLoads());
        QVERIFY(answers.done());
        // The same dialog survives the load and is filled again.
        QCOMPARE(meshCheckDialog(window), dialog);
        QCOMPARE(figure(dialog, "Open edges"), QString("0"));
        QCOMPARE(figure(dialog, "verdict"),
                 QString("Closed and consistent: the volume is meaningful"));
        QVERIFY(window.view()->problemOverlay()->problems().openEdges.empty());
        QVERIFY(window.view()->problemOverlay()->isShown());
    }

    void largeModelsShowProgressAndCancel()
    {
        // A square of the height field gives two facets, so this many squares just reaches the
        // size at which the check shows its progress.
        const int squares = QtDialogMeshCheck::progressFacets / 2;
        const StlFixture::Binary big = StlFixture::heightField(squares);
        const QString bigPath = dir.filePath("big.stl");
        QVERIFY(StlFixture::writeFile(bigPath, big.bytes()));

        MainWindow window;
        QVERIFY(showWindow(window));
        QVERIFY(openThroughFileMenu(window, bigPath));
        CancelOnShow cancel;
        qApp->installEventFilter(&cancel);
        command(window, "Mesh check...")->trigger();
        QVERIFY(waitForLoads());
        // Removed before the second load, whose check has to run to its end.
        qApp->removeEventFilter(&cancel);
        QVERIFY(cancel.shown);
        QtDialogMeshCheck *dialog = meshCheckDialog(window);
        QVERIFY(dialog);
        QCOMPARE(figure(dialog, "verdict"), QString("The check was cancelled."));
        QCOMPARE(figure(dialog, "Facets"), QString("-"));

        // Opening the file again checks it again, under progress, to the end.
        QVERIFY(openThroughFileMenu(window, bigPath));
        QCOMPARE(figure(dialog, "Facets"), QString::number(2 * squares));
        // The open edges are the outline of a grid 1000 squares wide: 50000 squares would make 50
        // rows and 2 * (1000 + 50) = 2100 edges.
        QCOMPARE(figure(dialog, "Open edges"), QString::number(2 * (1000 + squares / 1000)));
    }
};

CORVANA_WIDGET_TEST_MAIN(TestMeshCheckDialog)
#include "tst_meshcheckdialog.moc"
