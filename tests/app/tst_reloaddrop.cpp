/*
 * Tests ways in which the model in the window is replaced: a drop on the view, Reload, and a load
 * that runs beside the window. Drag events are built by hand and sent to the view; the loads they
 * start finish later, so the tests wait on the title, the model or waitForLoads before comparing.
 * Which file was read shows in the triangle count: the cube has 12, the single triangle 1. Dialogs
 * on the way are answered by ModalAnswers or observed by ProgressWatch, which have to exist before
 * the command that brings the dialogs up.
 */
#include "app/MainWindow.h"
#include "item/QvItemGLStl.h"
#include "model/FileStl.h"
#include "view/QtWidgetGLStl.h"

#include <QDialogButtonBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QtTest>

#include "MeshFormatFixture.h"
#include "ModalAnswers.h"
#include "StlFixture.h"
#include "WidgetTestMain.h"
#include "WindowDriver.h"
#include "dialogs/QtDialogProgress.h"

namespace {

QtWidgetGLStl *view(const QMainWindow &window)
{
    return window.findChild<QtWidgetGLStl *>();
}

// Drags mime over the view and drops it there, as a file manager would; false when the
// window turned the drag down.
bool drop(QMainWindow &window, const QMimeData &mime)
{
    QWidget *target = view(window);
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // A refused drag never turns into a drop, so no drop event is sent.
    if (!enter.isAccepted())
        return false;
    QDropEvent dropped(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
    return dropped.isAccepted();
}

// The files become local URLs in the order given; the order matters because a drop opens the first
// local one.
bool dropFiles(QMainWindow &window, const QStringList &fileNames)
{
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString &name : fileNames)
        urls << QUrl::fromLocalFile(name);
    mime.setUrls(urls);
    return drop(window, mime);
}

// Watches for the progress dialog and, if asked to, presses its Cancel as soon as the dialog
// serves events; turns down any message box, which a cancelled load must not show.
class ProgressWatch : public QObject
{
public:
    // The filter sits on the application, so dialogs are noticed whichever object creates them. It
    // lasts as long as the watch, which must therefore be made before the load starts.
    explicit ProgressWatch(bool cancel) : cancel(cancel) { qApp->installEventFilter(this); }
    ~ProgressWatch() override { qApp->removeEventFilter(this); }

    // How many times a progress dialog was shown; modal and percent describe the latest one.
    int shown = 0;
    bool modal = false;
    bool percent = false;
    QStringList messages;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        // Every path returns false, so the watch never swallows an event.
        if (event->type() != QEvent::Show)
            return false;
        if (auto *box = qobject_cast<QMessageBox *>(object)) {
            messages << box->text();
            // Queued, so the box is rejected once it serves events rather than in the middle of
            // being shown.
            QMetaObject::invokeMethod(box, "reject", Qt::QueuedConnection);
        }
        if (!object->inherits("QtDialogProgress"))
            return false;
        auto *dialog = static_cast<QDialog *>(object);
        ++shown;
        modal = dialog->windowModality() == Qt::ApplicationModal;
        const QProgressBar *bar = dialog->findChild<QProgressBar *>();
        // %p is QProgressBar's placeholder for the percentage, so the format shows as 42% and the
        // like; the text also has to be visible.
        percent = bar && bar->isTextVisible() && bar->format().contains("%p%");
        if (cancel)
            QMetaObject::invokeMethod(
                dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel), "click",
                Qt::QueuedConnection);
        return false;
    }

private:
    bool cancel;
};

} // namespace

class TestReloadDrop : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    QString cubePath;
    QString trianglePath;
    // Kept in memory so that tests can rewrite a file on disk as another program would.
    QByteArray cubeBytes;
    QByteArray triangleBytes;

    // Gives a test its own copy to rewrite or delete, leaving the shared files alone. An empty
    // string means the copy failed.
    QString copyOf(const QString &source, const QString &name)
    {
        const QString target = dir.filePath(name);
        // QFile::copy does not overwrite, so the copy left by an earlier data row has to go first.
        QFile::remove(target);
        return QFile::copy(source, target) ? target : QString();
    }

    // A window showing a copy of the cube, opened by a drop.
    bool openCube(MainWindow &window, const QString &name)
    {
        const QString path = copyOf(cubePath, name);
        // The drop only posts the load, so the new title is awaited first and then the end of
        // loading. The chain stops at the first failure and passes it on as false.
        return !path.isEmpty() && dropFiles(window, {path}) &&
               QTest::qWaitFor([&] { return window.windowTitle() == title(path); }) &&
               waitForLoads();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        StlFixture::Binary cube;
        cube.facets = StlFixture::unitCube();
        cubeBytes = cube.bytes();
        cubePath = dir.filePath("cube.stl");
        QVERIFY(StlFixture::writeFile(cubePath, cubeBytes));
        StlFixture::Binary triangle;
        triangle.facets = StlFixture::singleTriangle();
        triangleBytes = triangle.bytes();
        trianglePath = dir.filePath("triangle.stl");
        QVERIFY(StlFixture::writeFile(trianglePath, triangleBytes));
        // A directory whose name ends like a mesh file: the suffix alone must not be enough.
        QVERIFY(QDir(dir.path()).mkdir("folder.stl"));
        QVERIFY(StlFixture::writeFile(dir.filePath("UPPER.STL"), cubeBytes));
        QVERIFY(StlFixture::writeFile(dir.filePath("picture.png"), "not a picture"));
        QVERIFY(StlFixture::writeFile(dir.filePath("cube.obj"),
                                      MeshFormatFixture::obj(MeshFormatFixture::quadCube())));
        QVERIFY(
            StlFixture::writeFile(dir.filePath("CUBE.3MF"),
                                  MeshFormatFixture::threeMf(MeshFormatFixture::triangleCube())));
    }

    void drops_data()
    {
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QString>("opened");
        QTest::newRow("one file") << QStringList{"cube.stl"} << "cube.stl";
        QTest::newRow("several files") << QStringList{"cube.stl", "triangle.stl"} << "cube.stl";
        QTest::newRow("upper-case suffix") << QStringList{"UPPER.STL"} << "UPPER.STL";
        QTest::newRow("obj file") << QStringList{"cube.obj"} << "cube.obj";
        QTest::newRow("3mf file, upper-case suffix") << QStringList{"CUBE.3MF"} << "CUBE.3MF";
        // The remote URL is skipped and the local file after it opened, while in the next row a
        // local file of the wrong kind ends the search.
        QTest::newRow("remote file first")
            << QStringList{"https://example.org/a.stl", "cube.stl"} << "cube.stl";
        QTest::newRow("first file not STL") << QStringList{"picture.png", "cube.stl"} << QString();
        QTest::newRow("directory") << QStringList{"folder.stl"} << QString();
        QTest::newRow("missing file") << QStringList{"gone.stl"} << QString();
        QTest::newRow("remote file only") << QStringList{"https://example.org/a.stl"} << QString();
        QTest::newRow("no file at all") << QStringList{} << QString();
    }

    // A drop opens the first local file when it is a mesh file; anything else is turned down
    // and leaves the model that was open.
    void drops()
    {
        QFETCH(QStringList, urls);
        QFETCH(QString, opened);
        MainWindow window;
        QVERIFY(showWindow(window));
        // The triangle is opened first, so a refused drop has a model to leave in place: 1
        // triangle against the 12 of the meshes that do open.
        QVERIFY(dropFiles(window, {trianglePath}));
        QTRY_COMPARE(window.windowTitle(), title(trianglePath));
        QVERIFY(waitForLoads());

        QMimeData mime;
        // Entries with a colon are taken as complete URLs, the others as names in the temporary
        // directory.
        QList<QUrl> list;
        for (const QString &url : urls)
            list << (url.contains(':') ? QUrl(url) : QUrl::fromLocalFile(dir.filePath(url)));
        mime.setUrls(list);
        // The text names a mesh file too, so the row without URLs shows that text is not taken for
        // a file.
        mime.setText(QStringLiteral("cube.stl"));
        QCOMPARE(drop(window, mime), !opened.isEmpty());
        if (opened.isEmpty()) {
            // A drop that opens posts the load; nothing is posted once the queue is empty.
            drainEvents();
            QCOMPARE(window.windowTitle(), title(trianglePath));
            QCOMPARE(model(window)->triangleCount(), 1);
            return;
        }
        QTRY_COMPARE(window.windowTitle(), title(dir.filePath(opened)));
        QCOMPARE(model(window)->triangleCount(), 12);
    }

    void dropAsksBeforeReplacingChanges_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("opened");
        QTest::newRow("Cancel") << int(QMessageBox::Cancel) << false;
        QTest::newRow("No") << int(QMessageBox::No) << true;
    }

    void dropAsksBeforeReplacingChanges()
    {
        QFETCH(int, answer);
        QFETCH(bool, opened);
        MainWindow window;
        QVERIFY(showWindow(window));
        QVERIFY(openCube(window, "changed.stl"));
        // Set by hand in place of a real edit, so that the next load has changes to ask about.
        window.setWindowModified(true);

        ModalAnswers answers({pressButton(QMessageBox::StandardButton(answer))});
        QVERIFY(dropFiles(window, {trianglePath}));
        QTRY_VERIFY(answers.done());
        QCOMPARE(answers.seen, QStringList{"QMessageBox"});
        // The new model may arrive after the answer, so the count is polled. With Cancel the
        // cube's 12 stay and the modified mark with them.
        QTRY_COMPARE(model(window)->triangleCount(), opened ? 1 : 12);
        QCOMPARE(window.isWindowModified(), !opened);
    }

    // Another program rewrites the file; Reload shows the new contents and keeps everything
    // the user had set up around it.
    void reloadReadsTheFileAgainAndKeepsTheView()
    {
        MainWindow window;
        QVERIFY(showWindow(window));
        // Shortcuts are matched against the active window, so F5 below needs this.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window, 20000));
        QVERIFY(openCube(window, "rewritten.stl"));
        const QString path = dir.filePath("rewritten.stl");
        QtWidgetGLStl *gl = view(window);
        // These settings are changed before the reload so that one which reset them would be
        // noticed.
        command(window, "Mesh")->trigger();
        command(window, "Gold")->trigger();
        command(window, "Blending")->trigger();
        command(window, "Isometric")->trigger();
        panWithRightButton(gl);
        const QVector3D backward = gl->viewBackward();
        const QPointF pan = gl->pan();
        const float distance = gl->eyeDistance();
        // Confirms that the drag moved the view; with no pan the comparison after the reload would
        // prove nothing.
        QVERIFY(pan != QPointF());

        QVERIFY(StlFixture::writeFile(path, triangleBytes));
        QTest::keyClick(&window, Qt::Key_F5);
        QVERIFY(waitForLoads());
        QCOMPARE(model(window)->triangleCount(), 1);
        QCOMPARE(window.windowTitle(), title(path));
        QVERIFY(!window.isWindowModified());
        QCOMPARE(gl->viewBackward(), backward);
        QCOMPARE(gl->pan(), pan);
        QCOMPARE(gl->eyeDistance(), distance);
        QCOMPARE(gl->item()->mode(), int(QvItemGL::ModeMesh));
        QCOMPARE(gl->item()->material(), 8);
        QVERIFY(gl->item()->isBlending());
        QVERIFY(command(window, "Mesh")->isChecked());
    }

    // A cut binary file says so in the status bar; reading it again once whole clears that.
    void cutFileIsShownInTheStatusBar()
    {
        MainWindow window;
        QVERIFY(showWindow(window));
        const QString path = dir.filePath("cut.stl");
        // A binary STL has 84 bytes before its facets and 50 for each one. Of 84 + 12 * 50 = 684
        // bytes this keeps 684 - 250 - 20 = 414, that is 6 whole facets and 30 bytes of the
        // seventh.
        QVERIFY(StlFixture::writeFile(path, cubeBytes.left(cubeBytes.size() - 5 * 50 - 20)));
        QVERIFY(dropFiles(window, {path}));
        QTRY_COMPARE(window.windowTitle(), title(path));
        QCOMPARE(model(window)->triangleCount(), 6);
        QCOMPARE(window.statusBar()->currentMessage(),
                 QStringLiteral("The file \"%1\" ends after 6 of 12 facets.").arg(path));

        QVERIFY(StlFixture::writeFile(path, cubeBytes));
        command(window, "Reload")->trigger();
        QVERIFY(waitForLoads());
        QCOMPARE(model(window)->triangleCount(), 12);
        QCOMPARE(window.statusBar()->currentMessage(), QString());
    }

    void reloadAsksFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("triangles");
        QTest::addColumn<bool>("modified");
        QTest::newRow("Cancel keeps the changes") << int(QMessageBox::Cancel) << 12 << true;
        QTest::newRow("No drops them") << int(QMessageBox::No) << 1 << false;
        // Saving writes the 12 facets of the cube over the triangle on disk, so the reload that
        // follows reads the cube again and leaves no changes.
        QTest::newRow("Yes saves them first") << int(QMessageBox::Yes) << 12 << false;
    }

    void reloadAsksFirst()
    {
        QFETCH(int, answer);
        QFETCH(int, triangles);
        QFETCH(bool, modified);
        MainWindow window;
        QVERIFY(showWindow(window));
        QVERIFY(openCube(window, "asked.stl"));
        // The file now differs from the model in the window, so the count tells whether the reload
        // took place.
        QVERIFY(StlFixture::writeFile(dir.filePath("asked.stl"), triangleBytes));
        window.setWindowModified(true);

        ModalAnswers answers({pressButton(QMessageBox::StandardButton(answer))});
        command(window, "Reload")->trigger();
        QVERIFY(waitForLoads());
        QVERIFY(answers.done());
        QCOMPARE(answers.seen, QStringList{"QMessageBox"});
        QCOMPARE(model(window)->triangleCount(), triangles);
        QCOMPARE(window.isWindowModified(), modified);
    }

    void reloadOfAVanishedFileKeepsTheModel()
    {
        MainWindow window;
        QVERIFY(showWindow(window));
        QVERIFY(openCube(window, "vanished.stl"));
        const QString path = dir.filePath("vanished.stl");
        QVERIFY(QFile::remove(path));
        QString message;
        // The text is read before the button is pressed, since the box may be gone once the
        // command goes on.
        ModalAnswers answers({[&message](QWidget *modal) {
            message = qobject_cast<QMessageBox *>(modal)->text();
            pressButton(QMessageBox::Ok)(modal);
        }});
        command(window, "Reload")->trigger();
        QVERIFY(waitForLoads());
        QVERIFY(answers.done());
        QVERIFY2(message.contains(path), qPrintable(message));
        // The reason names the file; the box does not name it again.
        QCOMPARE(message.count(path), 1);
        QCOMPARE(model(window)->triangleCount(), 12);
        QCOMPARE(window.windowTitle(), title(path));
    }

    void longLoad_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("runs to its end") << false;
        QTest::newRow("cancelled") << true;
    }

    // A load that runs past the delay shows the progress dialog with a percentage, not modal
    // so that the view turns meanwhile; Cancel keeps the model and the title that were there.
    void longLoad()
    {
        QFETCH(bool, cancel);
        MainWindow window;
        QVERIFY(showWindow(window));
        QVERIFY(openCube(window, "long.stl"));
        const QString path = dir.filePath("long.stl");
        QVERIFY(StlFixture::writeFile(path, triangleBytes));
        // With no delay even this small file brings up the progress dialog, so the test needs no
        // large one.
        window.setLoadProgressDelay(0);

        ProgressWatch watch(cancel);
        command(window, "Reload")->trigger();
        QVERIFY(waitForLoads());
        QCOMPARE(watch.shown, 1);
        QVERIFY(!watch.modal);
        QVERIFY(watch.percent);
        QCOMPARE(watch.messages, QStringList());
        // Cancelled, the cube stays; otherwise the triangle now in the file replaces it.
        QCOMPARE(model(window)->triangleCount(), cancel ? 12 : 1);
        QCOMPARE(window.windowTitle(), title(path));
        // "Close when finished" is checked, so the dialog goes either way.
        QTRY_VERIFY(!window.findChild<QDialog *>());
    }

    void openRunsBesideTheWindow_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("runs to its end") << false;
        QTest::newRow("Esc before the dialog opens") << true;
    }

    // The command returns while the file is read; the old model and its title stay until the
    // new model replaces them, the progress until it is shown, and Esc in the window stops it.
    void openRunsBesideTheWindow()
    {
        QFETCH(bool, escape);
        MainWindow window;
        QVERIFY(showWindow(window));
        QVERIFY(openCube(window, "before.stl"));
        const QString before = dir.filePath("before.stl");
        const QString after = copyOf(trianglePath, "after.stl");
        // A minute is far longer than this load takes, so Esc comes before any dialog; a delay of
        // 0 brings the dialog up for the other row.
        window.setLoadProgressDelay(escape ? 60000 : 0);
        // -1 cannot be a triangle count, so finding it later shows that the title never changed.
        int trianglesAtTitle = -1;
        bool progressAtTitle = false;
        // Connected after the cube is open, so only the second load is recorded. The lambda runs
        // inside the title change and sees what the window holds at that very moment.
        connect(&window, &QWidget::windowTitleChanged, [&] {
            trianglesAtTitle = model(window)->triangleCount();
            progressAtTitle = window.findChild<QtDialogProgress *>() != nullptr;
        });
        ProgressWatch watch(false);

        FileCommands *commands = window.findChild<FileCommands *>();
        commands->openDropped(after);
        QVERIFY(commands->isLoading());
        QCOMPARE(window.windowTitle(), title(before));
        QCOMPARE(model(window)->triangleCount(), 12);
        if (escape)
            QTest::keyClick(view(window), Qt::Key_Escape);
        QVERIFY(waitForLoads());

        QCOMPARE(watch.messages, QStringList());
        QTRY_VERIFY(!window.findChild<QtDialogProgress *>());
        if (escape) {
            QCOMPARE(watch.shown, 0);
            QCOMPARE(trianglesAtTitle, -1);
            QCOMPARE(window.windowTitle(), title(before));
            QCOMPARE(model(window)->triangleCount(), 12);
            return;
        }
        QCOMPARE(watch.shown, 1);
        QCOMPARE(window.windowTitle(), title(after));
        // The new model is in place before the title changes, and the progress dialog is still
        // there then.
        QCOMPARE(trianglesAtTitle, 1);
        QVERIFY(progressAtTitle);
    }

    void quickLoadShowsNoProgress()
    {
        MainWindow window;
        QVERIFY(showWindow(window));
        // Made before the cube is opened, so both the drop and the reload are watched, with the
        // usual delay in force.
        ProgressWatch watch(false);
        QVERIFY(openCube(window, "quick.stl"));
        command(window, "Reload")->trigger();
        QVERIFY(waitForLoads());
        QCOMPARE(watch.shown, 0);
        QCOMPARE(model(window)->triangleCount(), 12);
    }

    void reloadWithoutAFileDoesNothing()
    {
        MainWindow window;
        QVERIFY(showWindow(window));
        // No dialog is expected, so no answers are prepared; seen would name one that opened.
        ModalAnswers answers({});
        command(window, "Reload")->trigger();
        QVERIFY(waitForLoads());
        // Serves what may still be queued, so a late load or message would show up in the checks.
        drainEvents();
        QVERIFY(answers.seen.isEmpty());
        QVERIFY(!model(window)->isLoaded());
        QVERIFY(window.windowTitle().isEmpty());
    }
};

CORVANA_WIDGET_TEST_MAIN(TestReloadDrop)
#include "tst_reloaddrop.moc"
