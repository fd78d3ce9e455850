#include "app/FileCommands.h"
#include "app/FileFollower.h"
#include "app/MainWindow.h"
#include "item/QvItemGLStl.h"
#include "model/FileStl.h"
#include "view/QtWidgetGLStl.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStatusBar>
#include <QtTest>

#include <cstdio>

#include "ModalAnswers.h"
#include "StlFixture.h"
#include "WidgetTestMain.h"
#include "WindowDriver.h"

namespace {

// The unit cube grown by size: each size makes a version of the file of its own, with the same
// number of bytes, so that a writer can rewrite it in place.
QVector<StlFixture::Facet> cube(float size)
{
    QVector<StlFixture::Facet> facets = StlFixture::unitCube();
    for (StlFixture::Facet &facet : facets) {
        facet.v1 *= size;
        facet.v2 *= size;
        facet.v3 *= size;
    }
    return facets;
}

QByteArray binaryCube(float size)
{
    StlFixture::Binary file;
    file.facets = cube(size);
    return file.bytes();
}

QByteArray asciiCube(float size)
{
    return StlFixture::ascii(cube(size));
}

// The ways writers put a new version in a file's place.
enum class Rewrite
{
    InPlace,
    TruncateAndWrite,
    RenameOver,
    DeleteAndCreate
};

bool rewrite(const QString &path, const QByteArray &bytes, Rewrite how)
{
    switch (how) {
    case Rewrite::InPlace: {
        // Without truncating, as a writer that seeks back to the start does.
        QFile file(path);
        return file.open(QIODevice::ReadWrite) && file.write(bytes) == bytes.size();
    }
    case Rewrite::TruncateAndWrite:
        return StlFixture::writeFile(path, bytes);
    case Rewrite::RenameOver: {
        const QString other = path + QStringLiteral(".new");
        return StlFixture::writeFile(other, bytes) &&
               std::rename(QFile::encodeName(other).constData(),
                           QFile::encodeName(path).constData()) == 0;
    }
    case Rewrite::DeleteAndCreate:
        return QFile::remove(path) && StlFixture::writeFile(path, bytes);
    }
    return false;
}

QString couldNotBeRead(const QString &path)
{
    return QStringLiteral("\"%1\" could not be read: ").arg(path);
}

const QString lastGoodModel = QStringLiteral("; showing the last good model");

} // namespace

Q_DECLARE_METATYPE(Rewrite)

class TestFileFollow : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;

    // A window showing path, opened as a user does, with the count of models it has read
    // since and every status bar line it has shown.
    struct Shown
    {
        MainWindow window;
        std::unique_ptr<QSignalSpy> reads;
        QStringList messages;

        FileStl *model() const { return window.view()->item()->fileStl(); }
        float size() const { return model()->maximum().x(); }
    };

    bool open(Shown &shown, const QString &path)
    {
        if (!showWindow(shown.window) || !openThroughFileMenu(shown.window, path))
            return false;
        auto *commands = shown.window.findChild<FileCommands *>();
        if (!commands)
            return false;
        shown.reads = std::make_unique<QSignalSpy>(commands, &FileCommands::modelOpened);
        connect(shown.window.statusBar(), &QStatusBar::messageChanged, &shown.window,
                [&shown](const QString &text) {
                    if (!text.isEmpty())
                        shown.messages << text;
                });
        return true;
    }

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void truncatedVersionsKeepTheLastGoodModel_data()
    {
        QTest::addColumn<bool>("ascii");
        QTest::addColumn<int>("cut");
        QTest::addColumn<QString>("reason");
        const QByteArray binary = binaryCube(3);
        QTest::newRow("binary, empty") << false << 0 << "it is empty";
        QTest::newRow("binary, inside the header") << false << 40 << "it ends inside its header";
        QTest::newRow("binary, one byte short of a header")
            << false << 83 << "it ends inside its header";
        QTest::newRow("binary, the header alone") << false << 84 << "it ends after 0 of 12 facets";
        QTest::newRow("binary, inside the first facet")
            << false << 84 + 25 << "it ends after 0 of 12 facets";
        QTest::newRow("binary, between facets")
            << false << 84 + 6 * 50 << "it ends after 6 of 12 facets";
        QTest::newRow("binary, one byte short")
            << false << binary.size() - 1 << "it ends after 11 of 12 facets";

        // Text is read as the loader reads it when the file is opened; a cut the loader takes
        // (after a facet, say) is read, with the facets before it. Size and times holding
        // still keep a writer's half-written file out.
        const QByteArray text = asciiCube(3);
        QTest::newRow("ascii, inside \"solid\"")
            << true << 3 << "line 1: expected \"solid\", found \"sol\"";
        QTest::newRow("ascii, the first line alone")
            << true << int(text.indexOf('\n') + 1)
            << "line 1: the file ends before any \"facet\" or \"endsolid\"";
        QTest::newRow("ascii, inside a vertex")
            << true << int(text.indexOf("vertex") + 9)
            << "line 4: the file ends inside the facet begun on line 2";
        QTest::newRow("ascii, after a facet") << true << int(text.indexOf("endfacet") + 9) << "";
        QTest::newRow("ascii, half of it") << true << int(text.size() / 2) << "";
        QTest::newRow("ascii, inside \"endsolid\"")
            << true << int(text.lastIndexOf("endsolid") + 5) << "";
    }

    // A writer that stopped half-way leaves the model that was shown, says so in one line, and
    // the next whole version is read; a version the loader takes is read as any other.
    void truncatedVersionsKeepTheLastGoodModel()
    {
        QFETCH(bool, ascii);
        QFETCH(int, cut);
        QFETCH(QString, reason);
        const QString path = dir.filePath(QStringLiteral("cut.stl"));
        const auto version = [ascii](float size) {
            return ascii ? asciiCube(size) : binaryCube(size);
        };
        QVERIFY(StlFixture::writeFile(path, version(1)));
        Shown shown;
        QVERIFY(open(shown, path));
        ModalAnswers answers({});

        QVERIFY(StlFixture::writeFile(path, version(2)));
        QTRY_COMPARE(shown.size(), 2.0f);
        QVERIFY(StlFixture::writeFile(path, version(3).left(cut)));
        const bool read = reason.isEmpty();
        if (read) {
            QTRY_COMPARE(shown.reads->count(), 2);
            QCOMPARE(shown.model()->triangleCount(), int(version(3).left(cut).count("endfacet")));
            QCOMPARE(shown.messages, QStringList());
        } else {
            QTRY_COMPARE(shown.messages.size(), 1);
            QCOMPARE(shown.messages.constFirst(), couldNotBeRead(path) + reason + lastGoodModel);
            QCOMPARE(shown.window.statusBar()->currentMessage(), shown.messages.constFirst());
            QCOMPARE(shown.size(), 2.0f);
            QCOMPARE(shown.model()->triangleCount(), 12);
        }

        QVERIFY(StlFixture::writeFile(path, version(4)));
        QTRY_COMPARE(shown.size(), 4.0f);
        QCOMPARE(shown.reads->count(), read ? 3 : 2);
        QCOMPARE(shown.messages.size(), read ? 0 : 1);
        QCOMPARE(shown.window.statusBar()->currentMessage(), QString());
        QVERIFY(answers.seen.isEmpty());
    }

    // A version that is whole to its end but not STL: the reason is the reader's, and the
    // file is named once.
    void brokenVersionSaysWhy()
    {
        const QString path = dir.filePath(QStringLiteral("broken.stl"));
        QVERIFY(StlFixture::writeFile(path, asciiCube(1)));
        Shown shown;
        QVERIFY(open(shown, path));
        ModalAnswers answers({});
        QByteArray broken = asciiCube(2);
        broken.replace("vertex 2 2 2", "vertex 2 two 2");
        QVERIFY(StlFixture::writeFile(path, broken));
        QTRY_COMPARE(shown.messages.size(), 1);
        const QString line = shown.messages.constFirst();
        QVERIFY2(line.startsWith(couldNotBeRead(path)), qPrintable(line));
        QVERIFY2(line.contains("\"two\" is not a valid number"), qPrintable(line));
        QVERIFY2(line.endsWith(lastGoodModel), qPrintable(line));
        QCOMPARE(line.count(path), 1);
        QCOMPARE(shown.size(), 1.0f);
        QVERIFY(answers.seen.isEmpty());
    }

    void vanishedFileKeepsTheModel()
    {
        const QString path = dir.filePath(QStringLiteral("vanishing.stl"));
        QVERIFY(StlFixture::writeFile(path, binaryCube(1)));
        Shown shown;
        QVERIFY(open(shown, path));
        ModalAnswers answers({});
        QVERIFY(QFile::remove(path));
        QTRY_COMPARE(shown.messages.size(), 1);
        QVERIFY2(shown.messages.constFirst().startsWith(couldNotBeRead(path)),
                 qPrintable(shown.messages.constFirst()));
        QVERIFY(shown.messages.constFirst().endsWith(lastGoodModel));
        QCOMPARE(shown.model()->triangleCount(), 12);

        QVERIFY(StlFixture::writeFile(path, binaryCube(5)));
        QTRY_COMPARE(shown.size(), 5.0f);
        QCOMPARE(shown.window.windowTitle(), QStringLiteral("Corvana v10 - ") + path + "[*]");
        QVERIFY(answers.seen.isEmpty());
    }

    void everyWayOfRewritingIsFollowed_data()
    {
        QTest::addColumn<Rewrite>("how");
        QTest::addColumn<bool>("ascii");
        QTest::newRow("in place") << Rewrite::InPlace << false;
        QTest::newRow("truncated and written again") << Rewrite::TruncateAndWrite << false;
        QTest::newRow("renamed over it") << Rewrite::RenameOver << false;
        QTest::newRow("deleted and created again") << Rewrite::DeleteAndCreate << false;
        QTest::newRow("ascii, renamed over it") << Rewrite::RenameOver << true;
    }

    // Each new version is read once, with the camera and every display setting kept, and the
    // window neither takes the focus nor shows a dialog.
    void everyWayOfRewritingIsFollowed()
    {
        QFETCH(Rewrite, how);
        QFETCH(bool, ascii);
        const QString path = dir.filePath(QStringLiteral("rewritten.stl"));
        QFile::remove(path);
        const auto version = [ascii](float size) {
            return ascii ? asciiCube(size) : binaryCube(size);
        };
        QVERIFY(StlFixture::writeFile(path, version(1)));
        Shown shown;
        QVERIFY(open(shown, path));
        MainWindow &window = shown.window;
        QtWidgetGLStl *gl = window.view();
        command(window, "Slice...")->trigger();
        QvItemGLStl *item = gl->item();
        item->setSliceShown(20);
        item->setSliceColors(false);
        command(window, "Gold")->trigger();
        command(window, "Blending")->trigger();
        command(window, "Isometric")->trigger();
        panWithRightButton(gl);
        const QVector3D backward = gl->viewBackward();
        const QPointF pan = gl->pan();
        const float distance = gl->eyeDistance();
        QVERIFY(pan != QPointF());

        // The user works in another window meanwhile.
        QLineEdit elsewhere;
        elsewhere.show();
        elsewhere.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
        elsewhere.setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(&elsewhere));
        ModalAnswers answers({});

        // Another program keeps the old file open, so that a file put in its place is a new
        // one that the old one's watch does not see; written in place, only a watch on the new
        // one does.
        QFile reader(path);
        QVERIFY(reader.open(QIODevice::ReadOnly));
        QVERIFY(rewrite(path, version(2), how));
        QTRY_COMPARE(shown.size(), 2.0f);
        QVERIFY(rewrite(path, version(3), Rewrite::InPlace));
        QTRY_COMPARE(shown.size(), 3.0f);
        // A second read of one version would have come before the next version's.
        QCOMPARE(shown.reads->count(), 2);
        QCOMPARE(shown.model()->triangleCount(), 12);
        QCOMPARE(gl->viewBackward(), backward);
        QCOMPARE(gl->pan(), pan);
        QCOMPARE(gl->eyeDistance(), distance);
        QCOMPARE(item->mode(), int(QvItemGL::ModeSlice));
        QCOMPARE(item->sliceShown(), 20);
        QVERIFY(!item->sliceColors());
        QCOMPARE(item->material(), 8);
        QVERIFY(item->isBlending());
        QVERIFY(command(window, "Slice...")->isChecked());
        QCOMPARE(window.windowTitle(), QStringLiteral("Corvana v10 - ") + path + "[*]");
        QVERIFY(!window.isWindowModified());
        QCOMPARE(QApplication::activeWindow(), static_cast<QWidget *>(&elsewhere));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(&elsewhere));
        QVERIFY(answers.seen.isEmpty());
        QCOMPARE(shown.messages, QStringList());
    }

    // Changes of the user's are not thrown away for the file on disk; Reload still reads it,
    // after asking.
    void unsavedChangesStay()
    {
        const QString path = dir.filePath(QStringLiteral("edited.stl"));
        QVERIFY(StlFixture::writeFile(path, binaryCube(1)));
        Shown shown;
        QVERIFY(open(shown, path));
        shown.window.setWindowModified(true);
        {
            ModalAnswers answers({});
            QVERIFY(StlFixture::writeFile(path, binaryCube(2)));
            QTRY_COMPARE(shown.messages.size(), 1);
            QCOMPARE(shown.messages.constFirst(),
                     QStringLiteral("\"%1\" changed on disk; your changes are kept until you save "
                                    "them or choose File > Reload.")
                         .arg(path));
            QCOMPARE(shown.size(), 1.0f);
            QVERIFY(shown.window.isWindowModified());
            QVERIFY(answers.seen.isEmpty());
        }
        ModalAnswers answers({pressButton(QMessageBox::No)});
        command(shown.window, "Reload")->trigger();
        QVERIFY(waitForLoads());
        QVERIFY(answers.done());
        QCOMPARE(answers.seen, QStringList{"QMessageBox"});
        QCOMPARE(shown.size(), 2.0f);
        QVERIFY(!shown.window.isWindowModified());
    }

    // What the program writes itself is not read back; what others write after it is.
    void ownSaveIsNotReadAgain()
    {
        const QString path = dir.filePath(QStringLiteral("saved.stl"));
        QVERIFY(StlFixture::writeFile(path, binaryCube(1)));
        Shown shown;
        QVERIFY(open(shown, path));
        shown.window.setWindowModified(true);
        command(shown.window, "Save")->trigger();
        QVERIFY(!shown.window.isWindowModified());
        // The save's own events have come in once the queue is empty.
        drainEvents();
        QVERIFY(!shown.window.findChild<FileFollower *>()->isSettling());
        QVERIFY(StlFixture::writeFile(path, binaryCube(2)));
        QTRY_COMPARE(shown.size(), 2.0f);
        QCOMPARE(shown.reads->count(), 1);
    }

    // Switched off, nothing is followed; switched on again, the version written meanwhile is
    // read.
    void switchedBackOnReadsWhatWasWritten()
    {
        const QString path = dir.filePath(QStringLiteral("switched.stl"));
        QVERIFY(StlFixture::writeFile(path, binaryCube(1)));
        Shown shown;
        QVERIFY(open(shown, path));
        QAction *follow = command(shown.window, "Follow file changes");
        QVERIFY(follow->isChecked());
        follow->trigger();
        QVERIFY(!follow->isChecked());
        QVERIFY(rewrite(path, binaryCube(2), Rewrite::RenameOver));
        follow->trigger();
        QTRY_COMPARE(shown.size(), 2.0f);
        QCOMPARE(shown.reads->count(), 1);
    }

    // A dialog that waits for the user holds the reload back until it has gone.
    void openDialogHoldsTheReloadBack()
    {
        const QString path = dir.filePath(QStringLiteral("held.stl"));
        QVERIFY(StlFixture::writeFile(path, binaryCube(1)));
        Shown shown;
        QVERIFY(open(shown, path));
        auto *follower = shown.window.findChild<FileFollower *>();
        QVERIFY(follower);
        QSignalSpy announced(follower, &FileFollower::changed);
        QMessageBox box(QMessageBox::Question, "Question", "Waiting", QMessageBox::Ok,
                        &shown.window);
        box.setWindowModality(Qt::ApplicationModal);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QVERIFY(StlFixture::writeFile(path, binaryCube(2)));
        QTRY_VERIFY(announced.count() >= 2);
        QCOMPARE(shown.size(), 1.0f);
        box.close();
        QTRY_COMPARE(shown.size(), 2.0f);
        QCOMPARE(shown.reads->count(), 1);
    }
};

CORVANA_WIDGET_TEST_MAIN(TestFileFollow)
#include "tst_filefollow.moc"
