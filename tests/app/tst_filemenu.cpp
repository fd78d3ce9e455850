/*
 * Drives the main window's file commands (Open, Save, Save as, Exit) from end to end and checks
 * the file bytes, window title, modified mark and messages that result. Each test shows its own
 * MainWindow, triggers menu actions by their text, and feeds a prepared list of answers to the
 * modal dialogs those actions raise. The dialogs seen must match an expected list, so a missing or
 * extra question fails as surely as a wrong file. The tests share one temporary folder and two
 * reference models that initTestCase writes before the others run.
 */
#include "app/MainWindow.h"
#include "item/QvItemGLStl.h"
#include "model/FileStl.h"
#include "view/QtWidgetGLStl.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QtTest>
#include <cerrno>
#include <cstring>

#include "FileSizeLimit.h"
#include "MeshFormatFixture.h"
#include "ModalAnswers.h"
#include "StlFixture.h"
#include "WidgetTestMain.h"
#include "WindowDriver.h"

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// fills the table of rows for the slot of the same name without that ending, which then runs once
// per row. The static helpers above the slots return bool, because QVERIFY inside a helper would
// leave only the helper and let the test go on.
class TestFileMenu : public QObject
{
    Q_OBJECT

private:
    // Shared by the whole run and deleted with the object. Files left by one test are still there
    // for the next, so tests use distinct names or remove a name before they reuse it.
    QTemporaryDir dir;
    // The reference cube is the yardstick for later byte comparisons and must stay as initTestCase
    // wrote it. A test that saves over its opened file therefore works on a copy from copyOf().
    QString cubePath;
    QString trianglePath;
    QByteArray cubeBytes;
    QByteArray triangleBytes;

    // Runs a command that opens modal dialogs and checks that every answer was used.
    static bool run(QAction *action, const std::vector<ModalAnswers::Answer> &list,
                    const QStringList &expected)
    {
        // The answers must be in place before the trigger, since a modal dialog holds trigger()
        // until it is closed.
        ModalAnswers answers(list);
        action->trigger();
        // Waiting comes first in the condition: a load may outlast trigger() and can still raise a
        // dialog, so the answers are judged only after it has finished. The class names seen must
        // equal the expected ones in number and order.
        if (!waitForLoads() || !answers.done() || answers.seen != expected) {
            qWarning() << "dialogs seen:" << answers.seen << "expected:" << expected;
            return false;
        }
        return true;
    }

    // True means only that the file dialog was the one dialog shown and was answered. Whether the
    // model was accepted is for the caller to check. It doesn't fit a modified window, where a
    // question comes before the file dialog.
    static bool open(MainWindow &window, const QString &fileName)
    {
        return run(command(window, "Open..."), {chooseFile(fileName)}, {"QFileDialog"});
    }

    // Turns the model through the rotate dialog, as a user would.
    static bool rotate(MainWindow &window)
    {
        // This dialog doesn't block: trigger() returns with it open, so it is found among the
        // window's children and worked directly instead of through ModalAnswers.
        command(window, "Rotate...")->trigger();
        QDialog *dialog = nullptr;
        // The class is matched by name, which needs no header for it. If several match, the last
        // one found is used.
        for (QDialog *candidate : window.findChildren<QDialog *>())
            if (candidate->inherits("QtDialogRotate"))
                dialog = candidate;
        if (!dialog)
            return false;
        auto *angle = dialog->findChild<QLineEdit *>();
        // Selecting the old text makes the typed digits replace it; otherwise 90 would be added to
        // whatever the field already held.
        angle->selectAll();
        QTest::keyClicks(angle, "90");
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        return true;
    }

    // Gives a test its own file to overwrite. The old target is removed first because QFile::copy
    // refuses to replace an existing file, and data-driven tests ask for the same name on each
    // row. A failed copy returns a null string, which shows up when the test tries to open it.
    QString copyOf(const QString &source, const QString &name)
    {
        const QString target = dir.filePath(name);
        QFile::remove(target);
        return QFile::copy(source, target) ? target : QString();
    }

private slots:
    // Runs once before the tests. The bytes are kept in memory as well as on disk, so later
    // comparisons don't depend on reading a reference file again. If a check fails here, Qt Test
    // skips the test functions.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        StlFixture::Binary cube;
        cube.headerBytes = StlFixture::paddedHeader("a cube, binary");
        cube.facets = StlFixture::unitCube();
        cubeBytes = cube.bytes();
        cubePath = dir.filePath("cube.stl");
        QVERIFY(StlFixture::writeFile(cubePath, cubeBytes));
        StlFixture::Binary triangle;
        triangle.facets = StlFixture::singleTriangle();
        triangleBytes = triangle.bytes();
        trianglePath = dir.filePath("triangle.stl");
        QVERIFY(StlFixture::writeFile(trianglePath, triangleBytes));
    }

    void openSetsTitleAndSaveWritesSameBytes()
    {
        MainWindow window;
        QVERIFY(showWindow(window));
        const QString path = copyOf(cubePath, "open.stl");
        // Smoothing is switched on beforehand so that the check after the open proves that loading
        // a model switches it off.
        command(window, "Smoothing...")->setChecked(true);
        QVERIFY(open(window, path));
        QVERIFY(model(window)->isLoaded());
        QCOMPARE(model(window)->triangleCount(), 12);
        QCOMPARE(window.windowTitle(), title(path));
        QVERIFY(!window.isWindowModified());
        QVERIFY(!command(window, "Smoothing...")->isChecked());

        // Save must write the image back, not merely leave the old file in place.
        QVERIFY(QFile::remove(path));
        command(window, "Save")->trigger();
        QCOMPARE(StlFixture::readFile(path), cubeBytes);
    }

    void openAcceptsAscii()
    {
        MainWindow window;
        QVERIFY(showWindow(window));
        // The same twelve facets as the binary cube, written as text, must give the same triangle
        // count.
        const QString path = dir.filePath("ascii.stl");
        QVERIFY(StlFixture::writeFile(path, StlFixture::ascii(StlFixture::unitCube())));
        QVERIFY(open(window, path));
        QCOMPARE(model(window)->triangleCount(), 12);
        QCOMPARE(window.windowTitle(), title(path));
    }

    void cancelledOpenChangesNothing()
    {
        MainWindow window;
        QVERIFY(showWindow(window));
        // A model is loaded first so that there is a title and file name for the cancelled dialog
        // to disturb.
        QVERIFY(open(window, cubePath));
        QVERIFY(run(command(window, "Open..."), {rejectDialog()}, {"QFileDialog"}));
        QCOMPARE(window.windowTitle(), title(cubePath));
        QCOMPARE(model(window)->fileName(), cubePath);
    }

    void failedOpenKeepsModelAndTitle()
    {
        MainWindow window;
        QVERIFY(showWindow(window));
        const QString path = copyOf(cubePath, "kept.stl");
        QVERIFY(open(window, path));
        // The rotation makes the window modified, so the failed open has both a model and unsaved
        // edits to lose.
        QVERIFY(rotate(window));
        QVERIFY(window.isWindowModified());

        // A facet with two vertices: a structural error the import must refuse.
        const QString broken = dir.filePath("broken.stl");
        QVERIFY(StlFixture::writeFile(broken, "solid broken\n facet normal 0 0 1\n  outer loop\n"
                                              "   vertex 0 0 0\n   vertex 1 0 0\n  endloop\n"
                                              " endfacet\nendsolid broken\n"));
        QString message;
        // Stands in for a plain button press where the text matters: the message is copied while
        // the box still exists, then OK closes it.
        const auto keepText = [&message](QWidget *modal) {
            message = qobject_cast<QMessageBox *>(modal)->text();
            pressButton(QMessageBox::Ok)(modal);
        };
        // Three dialogs in order: the question about unsaved changes, the file choice, the error.
        // Answering No allows the open to proceed but must not drop the edits yet, because the new
        // file may still be refused, as it is here.
        QVERIFY(run(command(window, "Open..."),
                    {pressButton(QMessageBox::No), chooseFile(broken), keepText},
                    {"QMessageBox", "QFileDialog", "QMessageBox"}));
        QVERIFY2(message.contains(broken), qPrintable(message));
        QCOMPARE(window.windowTitle(), title(path));
        QVERIFY(window.isWindowModified());
        QCOMPARE(model(window)->fileName(), path);
        QCOMPARE(model(window)->triangleCount(), 12);
    }

    void rotationMarksModified()
    {
        MainWindow window;
        QVERIFY(showWindow(window));
        const QString path = copyOf(cubePath, "rotated.stl");
        QVERIFY(open(window, path));
        // Merely opening the rotate dialog must not mark the model; only the confirmed turn below
        // does.
        command(window, "Rotate...")->trigger();
        QVERIFY(!window.isWindowModified());
        QVERIFY(rotate(window));
        QVERIFY(window.isWindowModified());

        command(window, "Save")->trigger();
        QVERIFY(!window.isWindowModified());
        const QByteArray saved = StlFixture::readFile(path);
        // Rotation changes coordinates, not the count, so the size stays 84 + 12 × 50 = 684 bytes
        // while the contents differ. The first 84 bytes, an 80-byte header and a 4-byte triangle
        // count, must come through untouched.
        QCOMPARE(saved.size(), cubeBytes.size());
        QVERIFY(saved != cubeBytes);
        QCOMPARE(saved.left(84), cubeBytes.left(84));
    }

    void closeAnswers_data()
    {
        // The button travels as an int and is cast back in the test. "closed" is whether the
        // window goes away, "written" whether the edits reach the file.
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("written");
        QTest::newRow("Cancel") << int(QMessageBox::Cancel) << false << false;
        QTest::newRow("No") << int(QMessageBox::No) << true << false;
        QTest::newRow("Yes") << int(QMessageBox::Yes) << true << true;
    }

    void closeAnswers()
    {
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(bool, written);
        MainWindow window;
        QVERIFY(showWindow(window));
        const QString path = copyOf(cubePath, "close.stl");
        QVERIFY(open(window, path));
        QVERIFY(rotate(window));
        // Exit on a modified window must ask exactly one question. A Yes saves to the known path,
        // so no file dialog is expected.
        QVERIFY(run(command(window, "Exit"), {pressButton(QMessageBox::StandardButton(answer))},
                    {"QMessageBox"}));
        QCOMPARE(!window.isVisible(), closed);
        // The mark goes only with a save. On the No row the window closes, yet it is still marked
        // and the file still holds the original bytes.
        QCOMPARE(window.isWindowModified(), !written);
        QCOMPARE(StlFixture::readFile(path) != cubeBytes, written);
    }

    void openWhileModified_data()
    {
        // "opened" says whether the command gets as far as the file dialog, "written" whether the
        // first model was saved on the way.
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<bool>("written");
        QTest::newRow("Cancel") << int(QMessageBox::Cancel) << false << false;
        QTest::newRow("No") << int(QMessageBox::No) << true << false;
        QTest::newRow("Yes") << int(QMessageBox::Yes) << true << true;
    }

    void openWhileModified()
    {
        QFETCH(int, answer);
        QFETCH(bool, opened);
        QFETCH(bool, written);
        MainWindow window;
        QVERIFY(showWindow(window));
        const QString path = copyOf(cubePath, "first.stl");
        QVERIFY(open(window, path));
        QVERIFY(rotate(window));

        std::vector<ModalAnswers::Answer> answers = {
            pressButton(QMessageBox::StandardButton(answer))};
        QStringList seen = {"QMessageBox"};
        // The file dialog joins both lists only if the answer lets the open continue. On Cancel
        // the lists hold one message box, so a file dialog appearing anyway fails the run.
        if (opened) {
            answers.push_back(chooseFile(trianglePath));
            seen << "QFileDialog";
        }
        QVERIFY(run(command(window, "Open..."), answers, seen));

        // On the Yes row, first.stl now differs from the cube, the window shows the one-triangle
        // model and the mark is gone. On the Cancel row the file is unchanged, 12 triangles remain
        // and the mark stays.
        QCOMPARE(StlFixture::readFile(path) != cubeBytes, written);
        QCOMPARE(model(window)->triangleCount(), opened ? 1 : 12);
        QCOMPARE(window.windowTitle(), title(opened ? trianglePath : path));
        QCOMPARE(window.isWindowModified(), !opened);
    }

    void failedSaveKeepsMarkAndWindow()
    {
        MainWindow window;
        QVERIFY(showWindow(window));
        // A folder of its own, because it is deleted below to make the save fail; removing the
        // shared one would take the reference models with it.
        QTemporaryDir folder;
        const QString path = folder.filePath("vanishing.stl");
        QVERIFY(QFile::copy(cubePath, path));
        QVERIFY(open(window, path));
        QVERIFY(rotate(window));
        // The model is already in memory, so only writing is affected: the path's parent folder no
        // longer exists.
        QVERIFY(folder.remove());

        QString message;
        const auto keepText = [&message](QWidget *modal) {
            message = qobject_cast<QMessageBox *>(modal)->text();
            pressButton(QMessageBox::Ok)(modal);
        };
        // The path is known and is an STL, so Save asks for no name and the only dialog is the
        // error, which must name the file.
        QVERIFY(run(command(window, "Save"), {keepText}, {"QMessageBox"}));
        QVERIFY2(message.contains(path), qPrintable(message));
        QVERIFY(window.isWindowModified());

        // Yes to the question, then the save fails again: the window must stay.
        QVERIFY(run(command(window, "Exit"),
                    {pressButton(QMessageBox::Yes), pressButton(QMessageBox::Ok)},
                    {"QMessageBox", "QMessageBox"}));
        QVERIFY(window.isVisible());
        QVERIFY(window.isWindowModified());
        QCOMPARE(window.windowTitle(), title(path));

        // An Open that asked to save first does not go on either.
        QVERIFY(run(command(window, "Open..."),
                    {pressButton(QMessageBox::Yes), pressButton(QMessageBox::Ok)},
                    {"QMessageBox", "QMessageBox"}));
        QCOMPARE(model(window)->fileName(), path);
        QVERIFY(window.isWindowModified());
    }

    // A 684-byte model stays in the write buffer until the end; a disk found full only then
    // must still keep the old file, the edits and the mark, and say why.
    void saveOntoFullDiskKeepsFileAndMark()
    {
        MainWindow window;
        QVERIFY(showWindow(window));
        const QString path = copyOf(cubePath, "full-disk.stl");
        QVERIFY(open(window, path));
        QVERIFY(rotate(window));
        // A deep copy of the rotated model, taken before the failing save. Comparing it with the
        // file after the second save shows that the failure left the edits intact.
        const QByteArray edited = QByteArray(reinterpret_cast<const char *>(model(window)->data()),
                                             int(model(window)->size()));

        QString message;
        const auto keepText = [&message](QWidget *modal) {
            message = qobject_cast<QMessageBox *>(modal)->text();
            pressButton(QMessageBox::Ok)(modal);
        };
        {
            // The limit lasts only for this block, so the reads and the second save below run
            // without it. With 100 against a 684-byte model the write can't complete. isActive()
            // is checked first, since without a limit the save would succeed and prove nothing
            // about failure.
            const FileSizeLimit full{100};
            QVERIFY(full.isActive());
            QVERIFY(run(command(window, "Save"), {keepText}, {"QMessageBox"}));
        }
        QVERIFY2(message.contains(path), qPrintable(message));
        // EFBIG is the system's error for a file grown past its limit. Its text has to reach the
        // user, so the cause must survive until the message is built.
        QVERIFY2(message.contains(QString::fromLocal8Bit(std::strerror(EFBIG))),
                 qPrintable(message));
        QCOMPARE(StlFixture::readFile(path), cubeBytes);
        QVERIFY(window.isWindowModified());
        QCOMPARE(window.windowTitle(), title(path));

        // With the limit lifted, a plain Save must succeed without reopening or editing anything.
        command(window, "Save")->trigger();
        QCOMPARE(StlFixture::readFile(path), edited);
        QVERIFY(!window.isWindowModified());
    }

    void saveAsModelMovesTheCurrentFile()
    {
        MainWindow window;
        QVERIFY(showWindow(window));
        QVERIFY(open(window, cubePath));
        const QString target = dir.filePath("saved-as.stl");
        QFile::remove(target);
        QVERIFY(run(command(window, "Save as..."),
                    {chooseFile(target, "Stl binary 3D file (*.stl)")}, {"QFileDialog"}));
        QCOMPARE(StlFixture::readFile(target), cubeBytes);
        QCOMPARE(window.windowTitle(), title(target));

        // A second edit shows where Save now goes: the new file changes and the one first opened
        // keeps its bytes.
        QVERIFY(rotate(window));
        QVERIFY(window.isWindowModified());
        command(window, "Save")->trigger();
        QVERIFY(StlFixture::readFile(target) != cubeBytes);
        QCOMPARE(StlFixture::readFile(cubePath), cubeBytes);
    }

    // The open dialog offers every kind, one filter for all meshes after STL's own, and all
    // files last.
    void openOffersEveryKind()
    {
        MainWindow window;
        QVERIFY(showWindow(window));
        QStringList filters;
        QString startFilter;
        // The lists are read while the dialog is up, then it is rejected so that nothing is
        // loaded.
        QVERIFY(run(command(window, "Open..."), {answerAs<QFileDialog>([&](QFileDialog *dialog) {
                        filters = dialog->nameFilters();
                        startFilter = dialog->selectedNameFilter();
                        dialog->reject();
                    })},
                    {"QFileDialog"}));
        // STL, all meshes, four other mesh kinds and all files: 1 + 1 + 4 + 1 = 7.
        QCOMPARE(filters.size(), 7);
        // A user who came to open a 3MF, OBJ, PLY or OFF file sees it at once.
        QCOMPARE(startFilter, filters[1]);
        QCOMPARE(filters.first(), QString("Stl binary 3D file (*.stl)"));
        QVERIFY2(filters[1].startsWith("All meshes ("), qPrintable(filters[1]));
        // The space after the suffix makes the match end at a whole pattern, so "*.stl " counts
        // but a longer suffix beginning with stl doesn't. It also requires another pattern to
        // follow each of these.
        for (const char *kind : {"stl", "3mf", "obj", "ply", "off"})
            QVERIFY2(filters[1].contains(QString("*.%1 ").arg(kind)), qPrintable(filters[1]));
        QCOMPARE(filters.mid(2, 4),
                 (QStringList{"3MF 3D file (*.3mf *.3MF)", "OBJ 3D file (*.obj *.OBJ)",
                              "PLY 3D file (*.ply *.PLY)", "OFF 3D file (*.off *.OFF)"}));
        QCOMPARE(filters.last(), QString("All files (*)"));
    }

    // Save never writes STL over a file of another kind: it asks for a name, proposing the
    // same one with .stl, and a cancel keeps the changes unsaved.
    void saveOfAnotherKindAsksForAnStlName()
    {
        MainWindow window;
        QVERIFY(showWindow(window));
        const QString obj = dir.filePath("quads.obj");
        const QByteArray objBytes = MeshFormatFixture::obj(MeshFormatFixture::quadCube());
        QVERIFY(StlFixture::writeFile(obj, objBytes));
        QVERIFY(open(window, obj));
        // Six square faces, each split in two, make 12 triangles.
        QCOMPARE(model(window)->triangleCount(), 12);
        QCOMPARE(window.windowTitle(), title(obj));
        QVERIFY(rotate(window));

        const QString target = dir.filePath("quads.stl");
        // The target must be absent both for the check after the cancel and so that no question
        // about replacing it appears.
        QFile::remove(target);
        QVERIFY(run(command(window, "Save"), {rejectDialog()}, {"QFileDialog"}));
        QVERIFY(window.isWindowModified());
        QVERIFY(!QFile::exists(target));

        QString proposed;
        QVERIFY(run(command(window, "Save"), {answerAs<QFileDialog>([&](QFileDialog *dialog) {
                        // The proposal is read before pickFile changes the selection. It must be
                        // quads.stl beside the OBJ, which is the target itself.
                        proposed = dialog->selectedFiles().value(0);
                        pickFile(dialog, target);
                    })},
                    {"QFileDialog"}));
        QCOMPARE(proposed, target);
        QCOMPARE(StlFixture::readFile(obj), objBytes);
        QCOMPARE(window.windowTitle(), title(target));
        QVERIFY(!window.isWindowModified());
        // Loading the result through FileStl proves that real STL was written under the new name.
        // The expected header is 80 spaces.
        FileStl saved;
        QVERIFY(saved.load(target));
        QCOMPARE(saved.triangleCount(), 12);
        QCOMPARE(saved.headerText(), QByteArray(80, ' '));
    }

    void saveAsImage_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("name");
        // The row name is also the format name expected in the status bar message, so it can't be
        // reworded freely.
        QTest::newRow("PNG") << "PNG file (*.png)"
                             << "view.png";
        QTest::newRow("JPEG") << "JPEG file (*.jpg)"
                              << "view.jpg";
        QTest::newRow("BMP") << "BMP file (*.bmp)"
                             << "view.bmp";
    }

    void saveAsImage()
    {
        QFETCH(QString, filter);
        QFETCH(QString, name);
        MainWindow window;
        QVERIFY(showWindow(window));
        const QString path = copyOf(cubePath, "exported.stl");
        QVERIFY(open(window, path));
        // The unsaved rotation lets the checks at the end show that exporting a picture neither
        // counts as saving the model nor touches its file.
        QVERIFY(rotate(window));
        const QString target = dir.filePath(name);
        QFile::remove(target);
        QVERIFY(run(command(window, "Save as..."), {chooseFile(target, filter)}, {"QFileDialog"}));

        const QImage image(target);
        const QWidget *view = window.findChild<QtWidgetGLStl *>();
        // The picture is measured in device pixels: a 400 × 300 view at a ratio of 2 gives 800 ×
        // 600.
        QCOMPARE(image.size(), view->size() * view->devicePixelRatioF());
        QCOMPARE(window.statusBar()->currentMessage(),
                 QString("Saved a %1 × %2 %3 picture of the view to \"%4\".")
                     .arg(image.width())
                     .arg(image.height())
                     .arg(QString(QTest::currentDataTag()), QDir::toNativeSeparators(target)));
        QVERIFY(window.isWindowModified());
        QCOMPARE(window.windowTitle(), title(path));
        QCOMPARE(StlFixture::readFile(path), cubeBytes);
    }

    // The status bar's size follows a rotation, as the file data's extent does.
    void rotationUpdatesTheSummary()
    {
        QVector<StlFixture::Facet> box = StlFixture::unitCube();
        for (StlFixture::Facet &facet : box)
            for (QVector3D *corner : {&facet.v1, &facet.v2, &facet.v3})
                *corner *= QVector3D(2.0f, 3.0f, 0.5f);
        const QString path = dir.filePath("box.stl");
        QVERIFY(StlFixture::writeStl(path, box));
        MainWindow window;
        QVERIFY(showWindow(window));
        QVERIFY(open(window, path));
        const auto *summary = window.findChild<QLabel *>(QStringLiteral("modelSummary"));
        QVERIFY(summary);
        QCOMPARE(summary->text(), QStringLiteral("12 triangles, 2 × 3 × 0.5"));
        QVERIFY(rotate(window));
        // The expected text comes from the model's own bounds. With 'g' and six significant digits
        // trailing zeros are dropped, so 2.0 reads as 2.
        const QVector3D size = model(window)->maximum() - model(window)->minimum();
        QCOMPARE(summary->text(), QStringLiteral("12 triangles, %1 × %2 × %3")
                                      .arg(double(size.x()), 0, 'g', 6)
                                      .arg(double(size.y()), 0, 'g', 6)
                                      .arg(double(size.z()), 0, 'g', 6));
        // Without this check, a rotation that changed neither the model nor the label would pass
        // the comparison above.
        QVERIFY2(summary->text() != QStringLiteral("12 triangles, 2 × 3 × 0.5"),
                 qPrintable(summary->text()));
    }

    void saveAsImageThatCannotBeWritten()
    {
        MainWindow window;
        QVERIFY(showWindow(window));
        QVERIFY(open(window, cubePath));
        // The folder is never created, so the file dialog's answer is accepted and the failure
        // comes at writing.
        const QString target = dir.filePath("missing-folder/view.png");
        QString boxTitle;
        const auto keepTitle = [&boxTitle](QWidget *modal) {
            boxTitle = modal->windowTitle();
            pressButton(QMessageBox::Ok)(modal);
        };
        QVERIFY(run(command(window, "Save as..."),
                    {chooseFile(target, "PNG file (*.png)"), keepTitle},
                    {"QFileDialog", "QMessageBox"}));
        QVERIFY(!QFile::exists(target));
        // The box names what failed.
        QCOMPARE(boxTitle, QStringLiteral("Save PNG file"));
        QCOMPARE(window.windowTitle(), title(cubePath));
    }

    // The name's suffix decides what is written when it is one of the offered kinds, whatever
    // kind is chosen; a name without one gets the chosen kind's.
    void saveAsFollowsTheName_data()
    {
        // "typed" is the name entered and "written" the file that must appear. An empty "format"
        // marks the rows where the model is expected instead of a picture.
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("picture typed, model chosen") << "Stl binary 3D file (*.stl)"
                                                     << "view1.png"
                                                     << "view1.png" << QByteArray("png");
        QTest::newRow("no suffix, picture chosen") << "PNG file (*.png)"
                                                   << "view2"
                                                   << "view2.png" << QByteArray("png");
        QTest::newRow("long suffix, BMP chosen") << "BMP file (*.bmp)"
                                                 << "view3.JPEG"
                                                 << "view3.JPEG" << QByteArray("jpeg");
        QTest::newRow("model typed, picture chosen") << "JPEG file (*.jpg)"
                                                     << "model.stl"
                                                     << "model.stl" << QByteArray();
        QTest::newRow("no suffix, model chosen") << "Stl binary 3D file (*.stl)"
                                                 << "model2"
                                                 << "model2.stl" << QByteArray();
    }

    void saveAsFollowsTheName()
    {
        QFETCH(QString, filter);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QFETCH(QByteArray, format);
        MainWindow window;
        QVERIFY(showWindow(window));
        QVERIFY(open(window, cubePath));
        const QString target = dir.filePath(written);
        QFile::remove(target);
        // Both names are cleared because an existing file could bring up a question about
        // replacing it, which the expected list doesn't allow.
        QFile::remove(dir.filePath(typed));
        QVERIFY(run(command(window, "Save as..."), {chooseFile(dir.filePath(typed), filter)},
                    {"QFileDialog"}));
        QVERIFY(QFile::exists(target));
        if (format.isEmpty()) {
            // For a model the bytes must match the cube and the title moves to the new file, as
            // with any Save as of the model.
            QCOMPARE(StlFixture::readFile(target), cubeBytes);
            QCOMPARE(window.windowTitle(), title(target));
            return;
        }
        QImageReader reader(target);
        QCOMPARE(reader.format(), format);
        // Decoding the picture in full catches a file that has the right name but damaged
        // contents.
        QVERIFY(!reader.read().isNull());
        // A picture leaves the model's file as it was.
        QCOMPARE(window.windowTitle(), title(cubePath));
    }

    void saveAsAsksBeforeReplacingWithTheAddedSuffix()
    {
        MainWindow window;
        QVERIFY(showWindow(window));
        QVERIFY(open(window, cubePath));
        // The dialog is given "kept", while the existing file is "kept.png". The clash arises only
        // once the suffix is added, so the question must come after the file dialog.
        const QString target = dir.filePath("kept.png");
        QVERIFY(StlFixture::writeFile(target, "old"));
        QVERIFY(run(
            command(window, "Save as..."),
            {chooseFile(dir.filePath("kept"), "PNG file (*.png)"), pressButton(QMessageBox::No)},
            {"QFileDialog", "QMessageBox"}));
        QCOMPARE(StlFixture::readFile(target), QByteArray("old"));
    }

    void saveAsImageOntoFullDisk()
    {
        MainWindow window;
        QVERIFY(showWindow(window));
        QVERIFY(open(window, cubePath));
        const QString target = dir.filePath("full-disk.png");
        QFile::remove(target);
        QString message;
        const auto keepText = [&message](QWidget *modal) {
            message = qobject_cast<QMessageBox *>(modal)->text();
            pressButton(QMessageBox::Ok)(modal);
        };
        {
            // As with the model, the limit covers only the failing save. The error must give the
            // system's reason, and no partial picture may stay behind.
            const FileSizeLimit full{100};
            QVERIFY(full.isActive());
            QVERIFY(run(command(window, "Save as..."),
                        {chooseFile(target, "PNG file (*.png)"), keepText},
                        {"QFileDialog", "QMessageBox"}));
        }
        QVERIFY2(message.contains(QString::fromLocal8Bit(std::strerror(EFBIG))),
                 qPrintable(message));
        QVERIFY(!QFile::exists(target));
        QCOMPARE(window.windowTitle(), title(cubePath));
    }

    void nothingToSaveBeforeOpen()
    {
        MainWindow window;
        QVERIFY(showWindow(window));
        // No dialog may open; a stray one would be rejected and counted here.
        QVERIFY(run(command(window, "Save as..."), {}, {}));
        QVERIFY(run(command(window, "Save"), {}, {}));
        QVERIFY(window.windowTitle().isEmpty());
    }
};

// The Q_OBJECT class is declared in this .cpp, so moc's output for it has to be included here,
// after the class is complete.
CORVANA_WIDGET_TEST_MAIN(TestFileMenu)
#include "tst_filemenu.moc"
