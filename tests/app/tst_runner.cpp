#include "app/FileCommands.h"
#include "app/FileFollower.h"
#include "app/MainWindow.h"
#include "app/SmoothingRun.h"
#include "dialogs/QtDialogMeshCheck.h"
#include "item/QvItemGLStl.h"
#include "model/FileStl.h"
#include "view/QtWidgetGLStl.h"
#include "widgets/QtLineEditFloat.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <functional>

#include "ModalAnswers.h"
#include "StlFixture.h"
#include "WidgetTestMain.h"
#include "WindowDriver.h"

namespace {

// Large enough for the check to run on the runner's thread.
QByteArray heightField()
{
    return StlFixture::heightField(QtDialogMeshCheck::progressFacets / 2).bytes();
}

// Runs what it is given from the event loop as soon as the progress dialog shows: at the
// moment the old way let the window run inside the computation's first report.
class OnProgressShown : public QObject
{
public:
    explicit OnProgressShown(std::function<void()> action) : action(std::move(action))
    {
        qApp->installEventFilter(this);
    }
    ~OnProgressShown() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->inherits("QtDialogProgress") && action) {
            QTimer::singleShot(0, this, action);
            action = nullptr;
        }
        return false;
    }

private:
    std::function<void()> action;
};

QString verdict(const QMainWindow &window)
{
    auto *dialog = window.findChild<QtDialogMeshCheck *>();
    auto *label = dialog ? dialog->findChild<QLabel *>(QStringLiteral("verdict")) : nullptr;
    return label ? label->text() : QString();
}

} // namespace

// Every long computation runs through the one runner: while one runs, nothing changes or
// replaces the model under it, and what is shown of it afterwards is never stale.
class TestRunner : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString bigPath;

    // Opens a fresh copy of the large model; the followed file is then rewritten as a cube.
    [[nodiscard]] bool openBig(MainWindow &window)
    {
        return StlFixture::writeFile(bigPath, heightField()) && showWindow(window) &&
               openThroughFileMenu(window, bigPath);
    }

    // The followed file turns into a cube, and the follower says so, as it does once the file
    // has held still.
    void rewriteFollowed(MainWindow &window)
    {
        QVERIFY(StlFixture::writeStl(bigPath, StlFixture::unitCube()));
        emit window.findChild<FileFollower *>()->changed();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        bigPath = dir.filePath(QStringLiteral("big.stl"));
    }

    // The old check read the facets through a pointer the reload freed.
    void followedRewriteDuringMeshCheck()
    {
        MainWindow window;
        QVERIFY(openBig(window));
        QStringList verdictsAtSwap;
        connect(window.findChild<FileCommands *>(), &FileCommands::modelOpened, this,
                [&] { verdictsAtSwap << verdict(window); });
        {
            OnProgressShown rewrite([&] { rewriteFollowed(window); });
            command(window, QStringLiteral("Mesh check..."))->trigger();
            QTRY_COMPARE_WITH_TIMEOUT(window.view()->fileStl()->triangleCount(), 12, 30000);
            QVERIFY(waitForLoads());
        }
        // No check was under way when the model was replaced, and the figures are the cube's.
        QCOMPARE(verdictsAtSwap.size(), 1);
        QVERIFY2(verdictsAtSwap.constFirst() != QStringLiteral("Checking..."),
                 qPrintable(verdictsAtSwap.constFirst()));
        QCOMPARE(verdict(window),
                 QStringLiteral("Closed and consistent: the volume is meaningful"));
        auto *facets = window.findChild<QtDialogMeshCheck *>()->findChild<QLabel *>("Facets");
        QCOMPARE(facets->text(), QStringLiteral("12"));
    }

    void followedRewriteDuringSmoothing()
    {
        MainWindow window;
        QVERIFY(openBig(window));
        ModalAnswers answers({});
        QList<bool> runningAtSwap;
        const SmoothingRun *run = window.findChild<SmoothingRun *>();
        connect(window.findChild<FileCommands *>(), &FileCommands::modelOpened, this,
                [&] { runningAtSwap << run->isRunning(); });
        QAction *smoothing = command(window, QStringLiteral("Smoothing..."));
        {
            OnProgressShown rewrite([&] { rewriteFollowed(window); });
            smoothing->trigger();
            QTRY_COMPARE_WITH_TIMEOUT(window.view()->fileStl()->triangleCount(), 12, 30000);
            QVERIFY(waitForLoads());
        }
        QCOMPARE(runningAtSwap, QList<bool>{false});
        // The normals of the height field never reach the cube.
        QVERIFY(!window.view()->fileStl()->isSmoothed());
        QVERIFY(!window.view()->item()->isSmoothing());
        QVERIFY(!smoothing->isChecked());
        QVERIFY(answers.seen.isEmpty());
    }

    // A rotation given while smoothing runs waits for it: smoothing is stopped, the rotation
    // follows, and no normals of the old shape are offered.
    void transformDuringSmoothing()
    {
        MainWindow window;
        QVERIFY(openBig(window));
        ModalAnswers answers({});
        command(window, QStringLiteral("Rotate..."))->trigger();
        QDialog *rotate = nullptr;
        for (QDialog *d : window.findChildren<QDialog *>())
            if (d->inherits("QtDialogRotate"))
                rotate = d;
        QVERIFY(rotate);
        rotate->findChild<QtLineEditFloat *>()->setValue(90.0f);
        const QVector3D before = window.view()->fileStl()->range();
        QAction *smoothing = command(window, QStringLiteral("Smoothing..."));
        const SmoothingRun *run = window.findChild<SmoothingRun *>();
        QList<bool> smoothingAtRotation;
        connect(rotate, &QDialog::accepted, this, [&] { smoothingAtRotation << run->isRunning(); });
        {
            OnProgressShown ok([&] {
                rotate->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
            });
            smoothing->trigger();
            QVERIFY(waitForLoads());
        }
        QCOMPARE(smoothingAtRotation, QList<bool>{false});
        const FileStl *model = window.view()->fileStl();
        QVERIFY(qAbs(model->range().y() - before.z()) < 1e-3f);
        QVERIFY(!model->isSmoothed());
        QVERIFY(!smoothing->isChecked());
        QVERIFY(answers.seen.isEmpty());
    }
};

CORVANA_WIDGET_TEST_MAIN(TestRunner)
#include "tst_runner.moc"
