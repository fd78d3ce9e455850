#include "app/FileCommands.h"
#include "app/FileFollower.h"
#include "app/MainWindow.h"
#include "app/ModelRunner.h"
#include "app/SmoothingRun.h"
#include "dialogs/QtDialogMeshCheck.h"
#include "dialogs/QtDialogProgress.h"
#include "dialogs/QtDialogSlice.h"
#include "item/QvItemGLStl.h"
#include "model/FileStl.h"
#include "view/QtWidgetGLStl.h"
#include "widgets/QtLineEditFloat.h"
#include "widgets/QtSpinBox.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QThread>
#include <QWheelEvent>
#include <QtTest>

#include <atomic>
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

// Every point of every slice at a height of the model's extent: no slice of another shape.
bool slicesFit(const FileStl &model)
{
    for (const auto &slice : model.slices())
        for (const QVector3D &p : slice->points())
            if (p.z() < model.minimum().z() || p.z() > model.maximum().z())
                return false;
    return true;
}

template <typename Dialog> Dialog *openTool(const MainWindow &window, const QString &command)
{
    ::command(window, command)->trigger();
    return window.findChild<Dialog *>();
}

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

    // Asks the Rotate dialog for a quarter turn about x.
    static void rotateQuarter(QDialog *rotate)
    {
        rotate->findChild<QtLineEditFloat *>()->setValue(90.0f);
        rotate->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    }

    // The followed file turns into a cube, and the follower says so, as it does once the file
    // has held still; once only, not again when its own watch sees the change.
    void rewriteFollowed(MainWindow &window)
    {
        QVERIFY(StlFixture::writeStl(bigPath, StlFixture::unitCube()));
        auto *follower = window.findChild<FileFollower *>();
        follower->written(bigPath);
        emit follower->changed();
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

    // Slicing and rotating a large model run aside. What would change the model meanwhile
    // waits: it stops the slicing, whose slices it would make stale, and follows a rotation,
    // which as a change of the user's then keeps the followed file's new version out.
    void changeDuringWorkAside_data()
    {
        QTest::addColumn<bool>("slicing");
        QTest::addColumn<bool>("rewrite");
        QTest::newRow("followed rewrite during slicing") << true << true;
        QTest::newRow("rotation during slicing") << true << false;
        QTest::newRow("followed rewrite during rotation") << false << true;
    }
    void changeDuringWorkAside()
    {
        QFETCH(bool, slicing);
        QFETCH(bool, rewrite);
        MainWindow window;
        QVERIFY(openBig(window));
        ModalAnswers answers({});
        const QVector3D before = window.view()->fileStl()->range();
        auto *rotate = openTool<QDialog>(window, QStringLiteral("Rotate..."));
        QVERIFY(rotate && rotate->inherits("QtDialogRotate"));
        const ModelRunner *runner = window.modelRunner();
        // What runs when the new model is taken: a read (modelOpened comes inside it), or
        // nothing.
        QStringList runningAtChange;
        const auto running = [&] {
            return window.findChild<FileCommands *>()->isLoading() ? QStringLiteral("read")
                   : runner->isRunning()                           ? QStringLiteral("other")
                                                                   : QStringLiteral("nothing");
        };
        connect(window.findChild<FileCommands *>(), &FileCommands::modelOpened, this,
                [&] { runningAtChange << running(); });
        connect(rotate, &QDialog::accepted, this, [&] { runningAtChange << running(); });
        QtDialogSlice *slice = nullptr;
        {
            OnProgressShown change([&] {
                if (rewrite)
                    rewriteFollowed(window);
                else
                    rotateQuarter(rotate);
            });
            if (slicing) {
                slice = openTool<QtDialogSlice>(window, QStringLiteral("Slice..."));
                QVERIFY(slice);
                emit slice->findChild<QtSpinBox *>()->valueTimed(60);
            } else {
                rotateQuarter(rotate);
            }
            QVERIFY(QTest::qWaitFor([&] { return !runningAtChange.isEmpty(); }, 30000));
            QVERIFY(waitForLoads());
        }
        QCOMPARE(runningAtChange, QStringList{rewrite && slicing ? QStringLiteral("read")
                                                                 : QStringLiteral("nothing")});
        const FileStl *model = window.view()->fileStl();
        if (slicing) {
            // The cut never reached the model.
            QCOMPARE(model->sliceCount(), FileStl::defaultSliceCount);
            QVERIFY(slice->findChild<QLabel *>(QStringLiteral("sliceTime"))->text().isEmpty());
        }
        if (slicing && rewrite) {
            QCOMPARE(model->triangleCount(), 12);
        } else {
            QVERIFY(qAbs(model->range().y() - before.z()) < 1e-3f);
            QVERIFY(window.isWindowModified());
        }
        if (!slicing)
            QVERIFY2(window.statusBar()->currentMessage().contains(
                         QStringLiteral("your changes are kept")),
                     qPrintable(window.statusBar()->currentMessage()));
        QVERIFY(slicesFit(*model));
        QVERIFY(answers.seen.isEmpty());
    }

    // The view turns and zooms, and goes on drawing, while a model is read and while one is
    // smoothed: neither the runner nor the progress dialog keeps the mouse from it.
    void viewAnswersDuringWork_data()
    {
        QTest::addColumn<bool>("opening");
        QTest::newRow("opening") << true;
        QTest::newRow("smoothing") << false;
    }
    void viewAnswersDuringWork()
    {
        QFETCH(bool, opening);
        MainWindow window;
        const QString textPath = dir.filePath(QStringLiteral("big-text.stl"));
        if (opening) {
            // Text, which takes long to read, beside a view whose frames are quick.
            QVERIFY(StlFixture::writeFile(
                textPath, StlFixture::ascii(StlFixture::heightField(100000).facets)));
            QVERIFY(showWindow(window));
            window.setLoadProgressDelay(0);
        } else {
            QVERIFY(openBig(window));
        }
        QtWidgetGLStl *view = window.view();
        const ModelRunner *runner = window.modelRunner();
        int framesWhileRunning = 0;
        connect(view, &QOpenGLWidget::frameSwapped, this, [&] {
            if (runner->isRunning())
                ++framesWhileRunning;
        });
        QVector3D turned, backward;
        float zoomed = 0.0f, distance = 0.0f;
        {
            OnProgressShown drag([&] {
                backward = view->viewBackward();
                distance = view->eyeDistance();
                const QPoint from = view->rect().center();
                const QPoint to = from + QPoint(60, 20);
                QMouseEvent press(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton,
                                  Qt::NoModifier);
                QApplication::sendEvent(view, &press);
                QMouseEvent move(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton,
                                 Qt::NoModifier);
                QApplication::sendEvent(view, &move);
                QMouseEvent release(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton,
                                    Qt::NoModifier);
                QApplication::sendEvent(view, &release);
                QWheelEvent wheel(QPointF(from), QPointF(view->mapToGlobal(from)), QPoint(),
                                  QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                                  false);
                QApplication::sendEvent(view, &wheel);
                turned = view->viewBackward();
                zoomed = view->eyeDistance();
                framesWhileRunning = 0;
            });
            ModalAnswers answers(opening ? std::vector<ModalAnswers::Answer>{chooseFile(textPath)}
                                         : std::vector<ModalAnswers::Answer>{});
            command(window, QString::fromLatin1(opening ? "Open..." : "Smoothing..."))->trigger();
            QVERIFY(QTest::qWaitFor([&] { return framesWhileRunning > 0 || !runner->isRunning(); },
                                    30000));
            QVERIFY(waitForLoads());
            QVERIFY(answers.done());
            QCOMPARE(answers.seen.size(), opening ? 1 : 0);
        }
        QVERIFY(!backward.isNull());
        QVERIFY(turned != backward);
        QVERIFY(zoomed != distance);
        QVERIFY(framesWhileRunning > 0);
        QCOMPARE(window.view()->fileStl()->triangleCount(),
                 opening ? 200000 : QtDialogMeshCheck::progressFacets);
    }

    // The frame that first shows a new model shows its title and its summary with it, and no
    // longer the empty view's hint; the title never names a file before its model is shown.
    void swapShowsEverythingAtOnce_data()
    {
        QTest::addColumn<bool>("overAnother");
        QTest::newRow("from the empty window") << false;
        QTest::newRow("over another model") << true;
    }
    void swapShowsEverythingAtOnce()
    {
        QFETCH(bool, overAnother);
        const QString cubePath = dir.filePath(QStringLiteral("cube.stl"));
        const QString fieldPath = dir.filePath(QStringLiteral("field.stl"));
        QVERIFY(StlFixture::writeStl(cubePath, StlFixture::unitCube()));
        QVERIFY(StlFixture::writeFile(fieldPath, StlFixture::heightField(10).bytes()));
        MainWindow window;
        QVERIFY(showWindow(window));
        if (overAnother)
            QVERIFY(openThroughFileMenu(window, cubePath));
        QtWidgetGLStl *view = window.view();
        const auto *hint = view->findChild<QLabel *>(QStringLiteral("startHint"));
        const auto *summary = window.findChild<QLabel *>(QStringLiteral("modelSummary"));
        QVERIFY(hint && summary);
        QTRY_COMPARE(hint->isVisible(), !overAnother);
        const auto shown = [view] { return view->fileStl()->triangleCount() == 20; };
        QList<bool> shownAtTitle;
        connect(&window, &QWidget::windowTitleChanged, this, [&] { shownAtTitle << shown(); });
        struct Frame
        {
            QString title;
            QString summary;
            bool hint;
        };
        QList<Frame> firstFrame;
        connect(view, &QOpenGLWidget::frameSwapped, this, [&] {
            if (shown() && firstFrame.isEmpty())
                firstFrame << Frame{window.windowTitle(), summary->text(), hint->isVisible()};
        });
        QVERIFY(openThroughFileMenu(window, fieldPath));
        QTRY_COMPARE(firstFrame.size(), 1);
        QCOMPARE(shownAtTitle, QList<bool>{true});
        QVERIFY2(firstFrame.constFirst().title.contains(fieldPath),
                 qPrintable(firstFrame.constFirst().title));
        QCOMPARE(firstFrame.constFirst().summary, QStringLiteral("20 triangles, 10 × 1 × 4"));
        QVERIFY(!firstFrame.constFirst().hint);
    }

    // The arrays the view draws a new model from are made on the runner's thread with the rest
    // of the open, in every display mode: the window answers while they are made, and Esc then
    // keeps the model that was shown, with its title.
    void escWhileArraysAreMade_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("blending");
        QTest::newRow("solid") << int(QvItemGL::ModeSolid) << false;
        QTest::newRow("mesh") << int(QvItemGL::ModeMesh) << false;
        QTest::newRow("points") << int(QvItemGL::ModePoint) << false;
        QTest::newRow("blended solid") << int(QvItemGL::ModeSolid) << true;
        QTest::newRow("scientific") << int(QvItemGL::ModeScientific) << false;
    }
    void escWhileArraysAreMade()
    {
        QFETCH(int, mode);
        QFETCH(bool, blending);
        const QString cubePath = dir.filePath(QStringLiteral("cube.stl"));
        QVERIFY(StlFixture::writeStl(cubePath, StlFixture::unitCube()));
        QVERIFY(StlFixture::writeFile(bigPath, heightField()));
        MainWindow window;
        QVERIFY(showWindow(window));
        QVERIFY(openThroughFileMenu(window, cubePath));
        window.view()->item()->setMode(mode);
        window.view()->item()->setBlending(blending);
        window.setLoadProgressDelay(0);
        const QString title = window.windowTitle();
        int shownAtEsc = 0;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            const auto *progress = window.findChild<QtDialogProgress *>();
            const auto *label = progress ? progress->findChild<QLabel *>() : nullptr;
            if (!label || !label->text().startsWith(QStringLiteral("Drawing")))
                return;
            watch.stop();
            shownAtEsc = window.view()->fileStl()->triangleCount();
            QTest::keyClick(&window, Qt::Key_Escape);
        });
        watch.start(0);
        {
            ModalAnswers answers({chooseFile(bigPath)});
            command(window, QStringLiteral("Open..."))->trigger();
            QVERIFY(waitForLoads());
            QVERIFY(answers.done());
        }
        QCOMPARE(shownAtEsc, 12);
        QCOMPARE(window.view()->fileStl()->triangleCount(), 12);
        QCOMPARE(window.windowTitle(), title);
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

    // Background work holds up no command at the gate, and is stopped, and has returned,
    // before a run's result changes the model.
    void backgroundWorkHoldsUpNothing()
    {
        MainWindow window;
        ModelRunner *runner = window.modelRunner();
        std::atomic<bool> started{false};
        std::atomic<bool> returned{false};
        QStringList order;
        runner->startBackground(
            [&](Progress &progress) {
                started = true;
                while (!progress.isStopped())
                    QThread::yieldCurrentThread();
                returned = true;
            },
            [&](bool stopped) { order << (stopped ? "background stopped" : "background done"); });
        QTRY_VERIFY(started);
        QVERIFY(!runner->hasWork());
        bool ran = false;
        QVERIFY(!runner->later([&] { ran = true; }));
        ModelRunner::Job job;
        job.work = [](Progress &) {};
        job.done = [&](bool) {
            order << (returned ? "change after return" : "change beside the work");
            runner->finish();
        };
        QVERIFY(runner->start(std::move(job), true));
        QCOMPARE(order, QStringList({"background stopped", "change after return"}));
        QVERIFY(!runner->hasBackground());
    }

    // The window makes the view's copy in the background once a frame is slow; a new version
    // of the file drops it, and the new model gets its own.
    void detailCopyFollowsTheModel()
    {
        MainWindow window;
        QVERIFY(openBig(window));
        QtWidgetGLStl *view = window.view();
        view->setDetailLimits(0.0, 0);
        const auto turnUntilCopied = [&] {
            return QTest::qWaitFor(
                [&] {
                    panWithRightButton(view);
                    return view->item()->hasDetailCopy();
                },
                60000);
        };
        QVERIFY(turnUntilCopied());
        rewriteFollowed(window);
        QVERIFY(waitForLoads());
        QCOMPARE(view->fileStl()->triangleCount(), 12);
        QVERIFY(!view->item()->hasDetailCopy());
        QVERIFY(turnUntilCopied());
    }
};

CORVANA_WIDGET_TEST_MAIN(TestRunner)
#include "tst_runner.moc"
