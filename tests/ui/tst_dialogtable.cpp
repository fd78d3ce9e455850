/*
 * Checks the file data dialog and its triangle table against models loaded from real files. Each
 * test function gets a fresh view from init, fills it through load and then builds the dialog or
 * the table on that view; a later load shows up only after refresh. Text leaves the dialog through
 * the clipboard, a saved file or a named pipe, and header edits go back into the model. Modal
 * dialogs are answered by ModalAnswers objects set up before the click that opens them. The
 * failure tests limit file size or memory and check that old contents survive.
 */
#include "FailingRealloc.h"
#include "FifoProbe.h"
#include "FileSizeLimit.h"
#include "MeshFormatFixture.h"
#include "ModalAnswers.h"
#include "StlFixture.h"
#include "dialogs/QtDialogTable.h"
#include "item/QvItemGLStl.h"
#include "model/FileStl.h"
#include "view/QtWidgetGLStl.h"
#include "widgets/QtTableStl.h"

#include "WidgetTestMain.h"
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

using namespace StlFixture;

// Lets QtTest carry a facet list in a data column, as reportText_data does.
Q_DECLARE_METATYPE(QVector<Facet>)

namespace {

// The dialog's button with that text; nullptr when it has none.
QPushButton *pushButton(const QWidget &dialog, const QString &text)
{
    // The text must match exactly, including the dots of "Save to text file...", and the first
    // match wins.
    for (QPushButton *button : dialog.findChildren<QPushButton *>())
        if (button->text() == text)
            return button;
    return nullptr;
}

} // namespace

class TestDialogTable : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init and cleanup around each test function and again for each data row, so no
    // model carries over from one row to the next.
    void init();
    void cleanup();

    void unitCubeFields();
    void unitOfA3mfFile();
    void reportText_data();
    void reportText();
    void numbersInTheCLocale_data();
    void numbersInTheCLocale();
    void nothingLoaded();
    void headerEditReachesTheModel();
    void unappliedHeaderEditIsDiscarded_data();
    void unappliedHeaderEditIsDiscarded();
    void saveWritesTheClipboardText();
    void failedSaveIsReported();
    void fullDiskKeepsTheOldFile();
    void saveGoesThroughNamedPipe();
    void outOfMemoryIsReported_data();
    void outOfMemoryIsReported();
    void columnsShareTheViewport_data();
    void columnsShareTheViewport();
    void cellsDrawnOnlyWithVisibleCentre();
    void shrunkModelBeforeRefreshDrawsBlank();

private:
    // Loads the facets into the view's model; the header is the fixture's.
    bool load(const QVector<Facet> &facets, const QByteArray &header = "corvana test");
    QStringList labelTexts(QWidget *dialog) const;

    // Lives as long as the test object, so files written by one test are still there for the next
    // ones.
    QTemporaryDir dir;
    QtWidgetGLStl *view = nullptr;
    // Numbers the fixture files, so that a second load in the same test gets a new path instead of
    // overwriting the first file.
    int loads = 0;
};

namespace {

// Dark pixels, as left by text, inside the rectangle of a viewport grab; the rectangle is
// shrunk to stay clear of grid lines.
int inkInside(const QImage &image, const QRect &cell)
{
    // Clipping to the image lets callers pass a cell that is partly or wholly outside the
    // viewport. Nothing left after clipping means an empty loop and a count of 0.
    const QRect inner = cell.adjusted(3, 3, -3, -3).intersected(image.rect());
    int count = 0;
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x)
            if (qGray(image.pixel(x, y)) < 96)
                ++count;
    return count;
}

// Resizes the table so that its viewport has exactly the given size.
void setViewportSize(QtTableStl *table, const QSize &size)
{
    // Adds the missing difference to the outer size: a table 420 wide with a viewport of 400
    // becomes 420 + 402 - 400 = 422 for a target of 402. Resizing can make a scroll bar come or go
    // and so change the difference, hence up to three attempts. Callers that need the exact size
    // must check it, since the loop may give up.
    for (int attempt = 0; attempt < 3 && table->viewport()->size() != size; ++attempt)
        table->resize(table->size() + size - table->viewport()->size());
}

// QTest::keyClicks handles ASCII only; this types any text, one key event per character.
void typeText(QWidget *widget, const QString &text)
{
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

} // namespace

void TestDialogTable::init()
{
    QVERIFY(dir.isValid());
    view = new QtWidgetGLStl;
}

void TestDialogTable::cleanup()
{
    // Dialogs and tables that a test keeps on its stack are already gone here, so none of them
    // outlives the view it was given.
    delete view;
    view = nullptr;
}

// Writes a binary STL file and reads it back through the item's own loader, so tests see what a
// user's file would give. A second call replaces the model in the same view but does not refresh
// dialogs already open on it.
bool TestDialogTable::load(const QVector<Facet> &facets, const QByteArray &header)
{
    Binary file;
    file.headerBytes = paddedHeader(header);
    file.facets = facets;
    const QString path = dir.filePath(QStringLiteral("model%1.stl").arg(++loads));
    QString error;
    // The file is loaded only if it could be written; after a failed write the error text in the
    // warning stays empty.
    if (!writeFile(path, file.bytes()) || !view->item()->loadFile(path, &error)) {
        qWarning() << "cannot load fixture:" << error;
        return false;
    }
    return true;
}

QStringList TestDialogTable::labelTexts(QWidget *dialog) const
{
    // The figures shown; a label naming a field shows none.
    QStringList texts;
    // A label with a buddy, such as the one for the header field, is a caption and is left out, so
    // that nothingLoaded can demand empty text of the rest.
    for (QLabel *label : dialog->findChildren<QLabel *>())
        if (!label->buddy())
            texts << label->text();
    return texts;
}

void TestDialogTable::unitCubeFields()
{
    QVERIFY(load(unitCube()));
    QtDialogTable dialog(view);
    QCOMPARE(dialog.windowTitle(), QString("File data"));
    const QStringList texts = labelTexts(&dialog);
    // The cube runs from 0 to 1 on each axis, so the range is 1 and the centre (0 + 1) / 2 = 0.5.
    for (const char *expected :
         {"Range: 1 x 1 x 1", "Maximum: 1 x 1 x 1", "Center: 0.5 x 0.5 x 0.5", "Minimum: 0 x 0 x 0",
          "Volume: 1", "12 triangles"})
        QVERIFY2(texts.contains(expected), qPrintable(texts.join('|')));
    QCOMPARE(dialog.findChild<QLineEdit *>()->text(), QString("corvana test"));
    auto *table = dialog.findChild<QtTableStl *>();
    QCOMPARE(table->model()->rowCount(), 12);
    QCOMPARE(table->model()->columnCount(), 4);
    // Sections count from 0. Column 0 is the normal, so column 3 is the third vertex, while row 11
    // is labelled with its number counted from 1.
    QCOMPARE(table->model()->headerData(3, Qt::Horizontal).toString(), QString("Vertex 3"));
    QCOMPARE(table->model()->headerData(11, Qt::Vertical).toString(), QString("12"));
}

// A 3MF file names the unit of its coordinates, which the dialog shows; STL has none.
void TestDialogTable::unitOfA3mfFile()
{
    const QString path = dir.filePath(QStringLiteral("inches.3mf"));
    QVERIFY(writeFile(path, MeshFormatFixture::threeMf(MeshFormatFixture::triangleCube(), "inch")));
    QString error;
    QVERIFY2(view->item()->loadFile(path, &error), qPrintable(error));
    QtDialogTable dialog(view);
    // isVisible is false for a child of a hidden window, so the dialog must be shown before the
    // label can be tested.
    dialog.show();
    // The pointer is kept so that the same label can be checked after the refresh, when its text
    // can no longer be relied on to find it.
    QLabel *unit = nullptr;
    for (QLabel *label : dialog.findChildren<QLabel *>())
        if (label->text().startsWith("Unit:"))
            unit = label;
    QVERIFY(unit);
    QCOMPARE(unit->text(), QString("Unit: inch"));
    QVERIFY(unit->isVisible());

    // An STL model replaces the 3MF one; the unit label must go away rather than keep showing
    // inches.
    QVERIFY(load(unitCube()));
    dialog.refresh();
    QVERIFY(!unit->isVisible());
}

void TestDialogTable::reportText_data()
{
    QTest::addColumn<QVector<Facet>>("facets");
    QTest::addColumn<QString>("trianglesLabel");
    QTest::addColumn<QString>("report");

    const QString title = "Normal\tVertex 1\tVertex 2\tVertex 3\n";
    const QVector<Facet> cube = unitCube();
    // These rows are built with pointText itself, so this case checks order and separators. The
    // number format is checked by the literal text of the next row and by numbersInTheCLocale.
    QString cubeRows;
    for (const Facet &f : cube)
        cubeRows += QtTableStl::pointText(f.facetNormal()) + '\t' + QtTableStl::pointText(f.v1) +
                    '\t' + QtTableStl::pointText(f.v2) + '\t' + QtTableStl::pointText(f.v3) + '\n';
    QTest::newRow("unit cube") << cube << "12 triangles"
                               << "Range: 1 x 1 x 1\nCenter: 0.5 x 0.5 x 0.5\n"
                                  "Maximum: 1 x 1 x 1\nMinimum: 0 x 0 x 0\n\n"
                                  "corvana test\n\n" +
                                      title + cubeRows;
    // The vertices are (0.1, -2, 1e6), (1, 0, 0) and (0, 1, 0), and the fourth vector is the
    // normal. On y the values run from -2 to 1, which gives a range of 3 and a centre of -0.5. The
    // normal is reported as stored, not worked out from the vertices. Volume and triangle count
    // appear in the labels but not in the report.
    QTest::newRow("one triangle")
        << QVector<Facet>{{QVector3D(0.1f, -2, 1e6f), QVector3D(1, 0, 0), QVector3D(0, 1, 0),
                           QVector3D(0, 0, 1), 0}}
        << "1 triangles"
        << "Range: 1 x 3 x 1e+06\nCenter: 0.5 x -0.5 x 500000\nMaximum: 1 x 1 x 1e+06\n"
           "Minimum: 0 x -2 x 0\n\ncorvana test\n\n" +
               title + "(0, 0, 1)\t(0.1, -2, 1e+06)\t(1, 0, 0)\t(0, 1, 0)\n";
}

void TestDialogTable::reportText()
{
    QFETCH(QVector<Facet>, facets);
    QFETCH(QString, trianglesLabel);
    QFETCH(QString, report);

    QVERIFY(load(facets));
    QtDialogTable dialog(view);
    QVERIFY(labelTexts(&dialog).contains(trianglesLabel));
    QCOMPARE(dialog.reportText(), report);

    // Emptied first, so that text left by an earlier row cannot pass for a fresh copy.
    QApplication::clipboard()->clear();
    QPushButton *copy = pushButton(dialog, "Copy to clipboard");
    QVERIFY(copy);
    copy->click();
    QCOMPARE(QApplication::clipboard()->text(), report);
    // A busy cursor set for the copy must have been taken back by the time the click returns.
    QVERIFY(!QApplication::overrideCursor());
}

void TestDialogTable::numbersInTheCLocale_data()
{
    QTest::addColumn<QVector3D>("point");
    QTest::addColumn<QString>("text");

    // Numbers have six significant digits and switch to an exponent below 0.0001 and from a
    // million up: 0.0001 and 123456 stay plain, while 1e-5 becomes 1e-05 and 1234567 is rounded to
    // 1.23457e+06.
    QTest::newRow("plain and exponent") << QVector3D(0.1f, -2, 1e6f) << "(0.1, -2, 1e+06)";
    QTest::newRow("small") << QVector3D(1e-5f, 0.0001f, 12.5f) << "(1e-05, 0.0001, 12.5)";
    QTest::newRow("six digits") << QVector3D(1.0f / 3, 123456, 1234567)
                                << "(0.333333, 123456, "
                                   "1.23457e+06)";
}

void TestDialogTable::numbersInTheCLocale()
{
    QFETCH(QVector3D, point);
    QFETCH(QString, text);

    const QLocale previous;
    // German writes a decimal comma, so any formatting that follows the default locale would show
    // up as "0,1".
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString shown = QtTableStl::pointText(point);
    const QString vector = QtDialogTable::vectorText("Range", point);
    // The default locale is global. It is restored before the comparisons because a failing
    // QCOMPARE returns at once and would leave it German for later tests.
    QLocale::setDefault(previous);
    QCOMPARE(shown, text);
    // The same numbers in the other layout: "(0.1, -2, 1e+06)" loses its brackets, its commas
    // become " x ", and the result is "Range: 0.1 x -2 x 1e+06".
    QCOMPARE(vector, "Range: " + text.mid(1, text.size() - 2).replace(", ", " x "));
}

void TestDialogTable::nothingLoaded()
{
    QtDialogTable dialog(view);
    for (const QString &text : labelTexts(&dialog))
        QVERIFY2(text.isEmpty(), qPrintable(text));
    QCOMPARE(dialog.findChild<QtTableStl *>()->text(), QString());
    QCOMPARE(dialog.findChild<QtTableStl *>()->model()->rowCount(), 0);

    QSignalSpy titles(&dialog, &QtDialogTable::fileStlTitle);
    dialog.show();
    dialog.activateWindow();
    // Keyboard focus is given only within an active window, so the typing has to wait for
    // activation.
    QVERIFY(QTest::qWaitForWindowActive(&dialog, 20000));
    auto *header = dialog.findChild<QLineEdit *>();
    header->setFocus();
    QTest::keyClicks(header, "ignored");
    QTest::keyClick(header, Qt::Key_Return);
    // With no model there is no header to change, so even Return must not announce a title.
    QCOMPARE(titles.count(), 0);
}

void TestDialogTable::headerEditReachesTheModel()
{
    QVERIFY(load(singleTriangle()));
    QtDialogTable dialog(view);
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog, 20000));
    QSignalSpy titles(&dialog, &QtDialogTable::fileStlTitle);
    auto *header = dialog.findChild<QLineEdit *>();
    header->setFocus();
    QTRY_VERIFY(header->hasFocus());

    header->selectAll();
    // Characters outside ASCII must come through both the field and the model unchanged.
    typeText(header, QString("Grüße, Welt"));
    // Leaving the field is what commits the edit: one signal, and the model has the new header.
    QTest::keyClick(header, Qt::Key_Tab);
    QCOMPARE(titles.count(), 1);
    QCOMPARE(view->item()->fileStl()->header(), QString("Grüße, Welt"));

    // Passing through the field without editing is no change to report, and neither is a
    // refresh showing the model's header.
    header->setFocus();
    QTRY_VERIFY(header->hasFocus());
    QTest::keyClick(header, Qt::Key_Tab);
    QVERIFY(!header->hasFocus());
    dialog.refresh();
    QCOMPARE(titles.count(), 1);

    // Enter commits the header, and as in any dialog it also presses OK.
    header->setFocus();
    QTRY_VERIFY(header->hasFocus());
    header->selectAll();
    // The 81st character is refused by the field, since the header of a binary STL file holds 80
    // bytes.
    QTest::keyClicks(header, QString(81, QChar('x')));
    QCOMPARE(header->text(), QString(80, QChar('x')));
    QTest::keyClick(header, Qt::Key_Return);
    // At least one more signal than before; the test leaves open whether Return reports the edit
    // more than once.
    QVERIFY(titles.count() >= 2);
    QCOMPARE(view->item()->fileStl()->header(), QString(80, QChar('x')));
    QVERIFY(!dialog.isVisible());
}

void TestDialogTable::unappliedHeaderEditIsDiscarded_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("escape") << true;
    QTest::newRow("close") << false;
}

void TestDialogTable::unappliedHeaderEditIsDiscarded()
{
    QFETCH(bool, escape);
    QVERIFY(load(singleTriangle(), "kept"));
    // Created on the heap because the dialog deletes itself when closed; alive turns null when
    // that has happened.
    auto *dialog = new QtDialogTable(view);
    QPointer<QtDialogTable> alive(dialog);
    QSignalSpy titles(dialog, &QtDialogTable::fileStlTitle);
    dialog->show();
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog, 20000));
    auto *header = dialog->findChild<QLineEdit *>();
    // The header field needs a caption tied to it as buddy, which is also what makes the Alt+H
    // shortcut move the focus there.
    const QList<QLabel *> labels = dialog->findChildren<QLabel *>();
    QVERIFY(std::any_of(labels.begin(), labels.end(), [header](const QLabel *label) {
        return label->buddy() == header && label->text() == "&Header:";
    }));

    // A key typed at once goes to the table, not into the header.
    QTRY_COMPARE(QApplication::focusWidget(), dialog->findChild<QtTableStl *>());
    // The table has the focus after opening, so a stray key cannot change the header by accident.
    QTest::keyClicks(QApplication::focusWidget(), "X");
    QCOMPARE(header->text(), QString("kept"));

    header->setFocus();
    QTRY_VERIFY(header->hasFocus());
    header->selectAll();
    QTest::keyClicks(header, "X");
    QCOMPARE(header->text(), QString("X"));
    // Both ways out take the focus from an edited field, which must not count as committing the
    // edit as Tab does.
    if (escape)
        QTest::keyClick(header, Qt::Key_Escape);
    else
        dialog->close();
    // Waiting for the deletion also lets any late commit happen before the model and the signal
    // count are checked.
    QTRY_VERIFY(alive.isNull());
    QCOMPARE(view->item()->fileStl()->header(), QString("kept"));
    QCOMPARE(titles.count(), 0);
}

void TestDialogTable::saveWritesTheClipboardText()
{
    // The header has characters of two and three bytes in UTF-8, so saving in another encoding
    // would break the comparison below.
    QVERIFY(load(unitCube(), "Würfel ✓"));
    QtDialogTable dialog(view);
    QPushButton *copy = pushButton(dialog, "Copy to clipboard");
    QPushButton *save = pushButton(dialog, "Save to text file...");
    QVERIFY(copy && save);
    // Copying first puts the reference text on the clipboard; the saved file must match it byte
    // for byte as UTF-8.
    copy->click();

    const QString path = dir.filePath("report.txt");
    {
        // The block ends the life of these answers before the next set is made for the second
        // click.
        ModalAnswers answers({chooseFile(path)});
        save->click();
        QVERIFY(answers.done());
        QCOMPARE(answers.seen, QStringList{"QFileDialog"});
    }
    const QByteArray saved = readFile(path);
    QCOMPARE(saved, QApplication::clipboard()->text().toUtf8());
    QVERIFY(saved.contains("\n\nWürfel ✓\n\n"));
    QVERIFY(!saved.contains('\r'));
    QVERIFY(!QApplication::overrideCursor());

    // Cancelling writes nothing.
    QVERIFY(writeFile(path, "old"));
    {
        ModalAnswers answers({rejectDialog()});
        save->click();
        QVERIFY(answers.done());
        QCOMPARE(answers.seen, QStringList{"QFileDialog"});
    }
    QCOMPARE(readFile(path), QByteArray("old"));
}

void TestDialogTable::failedSaveIsReported()
{
    QVERIFY(load(singleTriangle()));
    QtDialogTable dialog(view);
    QPushButton *save = pushButton(dialog, "Save to text file...");
    QVERIFY(save);

    // The parent folder does not exist, so the file cannot be opened; the save must not create the
    // folder or the file.
    const QString path = dir.filePath("missing-folder/report.txt");
    QString message;
    // Answers are used in order: first the file dialog, then the error message, whose text is kept
    // for the check.
    ModalAnswers answers({chooseFile(path), keepText(&message)});
    save->click();
    QVERIFY(answers.done());
    QCOMPARE(answers.seen.count("QFileDialog"), 1);
    QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
    QVERIFY(!QFile::exists(path));
    QVERIFY(!QApplication::overrideCursor());
}

// The text of one triangle fits in the write buffer: a full disk shows only at the flush.
void TestDialogTable::fullDiskKeepsTheOldFile()
{
    QVERIFY(load(singleTriangle()));
    QtDialogTable dialog(view);
    QPushButton *save = pushButton(dialog, "Save to text file...");
    QVERIFY(save);

    const QString path = dir.filePath("old.txt");
    QVERIFY(writeFile(path, "old text"));
    QString message;
    // Yes to replacing the file, then the message about the failure.
    ModalAnswers answers({chooseFile(path), pressButton(QMessageBox::Yes), keepText(&message)});
    {
        // The text passes 100 bytes however short its numbers are: the four size lines and the
        // blank line take at least 74, the header part 14 and the column titles 34, which is 122
        // before the first row. The block lifts the limit again before the results are checked.
        const FileSizeLimit full{100};
        QVERIFY(full.isActive());
        save->click();
    }
    QVERIFY(answers.done());
    QCOMPARE(answers.seen.count("QFileDialog"), 1);
    QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
    // Going over a file size limit fails with EFBIG, and the message has to carry the system's
    // text for that error.
    QVERIFY2(message.contains(QString::fromLocal8Bit(std::strerror(EFBIG))), qPrintable(message));
    // The old file must be replaced only after the new text is written in full; writing straight
    // into it would have destroyed it by now.
    QCOMPARE(readFile(path), QByteArray("old text"));
}

// A named pipe chosen as the text file gets the text and stays a pipe.
void TestDialogTable::saveGoesThroughNamedPipe()
{
    QVERIFY(load(singleTriangle(), "piped"));
    QtDialogTable dialog(view);
    QPushButton *save = pushButton(dialog, "Save to text file...");
    QVERIFY(save);

    const QString path = dir.filePath("report.pipe");
    QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    // The reader has to exist before the save, because opening a pipe for writing blocks or fails
    // while nobody has it open for reading.
    FifoReader reader(QFile::encodeName(path));
    // Yes to writing over the existing name.
    ModalAnswers answers({chooseFile(path), pressButton(QMessageBox::Yes)});
    save->click();
    QVERIFY(answers.done());
    QVERIFY(reader.readAvailable().contains("\n\npiped\n\n"));
    // Replacing the file by renaming a finished one over it would leave a regular file here
    // instead of the pipe.
    QVERIFY(QFileInfo(path).exists() && !QFileInfo(path).isFile());
}

void TestDialogTable::outOfMemoryIsReported_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("message");
    // The patterns demand a size without a leading zero, so a message that rounds the need down to
    // 0 MB fails.
    QTest::newRow("copy")
        << "Copy to clipboard"
        << "^Not enough memory to copy the model data: it needs about [1-9][0-9]* MB\\.$";
    QTest::newRow("save") << "Save to text file..."
                          << "^Cannot save .*old\\.txt:\\nNot enough memory to write the text: "
                             "it needs about [1-9][0-9]* MB\\.$";
}

void TestDialogTable::outOfMemoryIsReported()
{
    QFETCH(QString, button);
    QFETCH(QString, message);
    if (!failingRealloc::isAvailable())
        QSKIP("the sanitizer's allocator cannot be made to fail here");
    // Text of more than a few hundred kilobytes, already in its first piece.
    QVERIFY(load(QVector<Facet>(5000, singleTriangle().first())));
    QtDialogTable dialog(view);
    QPushButton *clicked = pushButton(dialog, button);
    QVERIFY(clicked);
    // Known contents in both targets make it visible if a failed copy or save has emptied or
    // partly overwritten them.
    QApplication::clipboard()->setText("before");
    const QString path = dir.filePath("old.txt");
    QVERIFY(writeFile(path, "old text"));

    QString shown;
    // Memory comes back before the message, which needs some of its own to show.
    const ModalAnswers::Answer report = [&shown](QWidget *box) {
        failingRealloc::never();
        keepText (&shown)(box);
    };
    // Requests from 262144 bytes up fail. Each of the 5000 rows has at least 40 characters, so the
    // whole text is at least 200000 characters, or 400000 bytes as UTF-16, while small requests
    // still succeed.
    const size_t large = 256 * 1024;
    // The file dialog and the question about replacing the file get memory enough; the
    // failures start once the text is being made.
    const bool copy = button == "Copy to clipboard";
    ModalAnswers answers(
        copy ? std::vector<ModalAnswers::Answer>{report}
             : std::vector<ModalAnswers::Answer>{chooseFile(path),
                                                 [large](QWidget *box) {
                                                     // The button is pressed before the failures begin,
                                                     // so only what follows the question runs short of
                                                     // memory.
                                                     pressButton(QMessageBox::Yes)(box);
                                                     failingRealloc::failFrom(large);
                                                 },
                                                 report});
    // Copying opens no dialog before it makes the text, so the failures can start right before the
    // click.
    if (copy)
        failingRealloc::failFrom(large);
    clicked->click();
    // Turned off again here in case the message did not appear, so that the checks themselves have
    // memory.
    failingRealloc::never();
    QVERIFY(answers.done());
    QVERIFY2(QRegularExpression(message).match(shown).hasMatch(), qPrintable(shown));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
    QCOMPARE(readFile(path), QByteArray("old text"));
    // Running out of memory for the text must leave the loaded model whole.
    QCOMPARE(view->item()->fileStl()->triangleCount(), 5000);
}

void TestDialogTable::columnsShareTheViewport_data()
{
    QTest::addColumn<int>("viewportWidth");
    QTest::addColumn<QList<int>>("widths");

    // The widths follow from column edges at quarters of the viewport, rounded down. For 402 the
    // edges are 100, 201, 301 and 402, which gives 100, 101, 100 and 101. The odd pixels are
    // spread this way and the sum equals the viewport, so no gap is left and no horizontal
    // scrolling is needed.
    QTest::newRow("402") << 402 << QList<int>{100, 101, 100, 101};
    QTest::newRow("400") << 400 << QList<int>{100, 100, 100, 100};
    QTest::newRow("403") << 403 << QList<int>{100, 101, 101, 101};
}

void TestDialogTable::columnsShareTheViewport()
{
    QFETCH(int, viewportWidth);
    QFETCH(QList<int>, widths);

    QtTableStl table(view);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    setViewportSize(&table, QSize(viewportWidth, 200));
    // setViewportSize may give up early, so the width is confirmed before the columns are judged
    // by it.
    QCOMPARE(table.viewport()->width(), viewportWidth);
    QList<int> actual;
    for (int c = 0; c < 4; ++c)
        actual << table.columnWidth(c);
    QCOMPARE(actual, widths);
}

void TestDialogTable::cellsDrawnOnlyWithVisibleCentre()
{
    QVERIFY(load(unitCube()));
    QtTableStl table(view);
    table.refresh();
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    const int rowHeight = table.rowHeight(0);
    // Four columns share this width, so each gets logicalDpiX pixels. The height is added per
    // case: with rows of 30 pixels the first viewport is 70 high and the third row's centre at 75
    // lies outside, while the second is 80 high and includes it.
    const QSize size(4 * table.logicalDpiX(), 0);

    // A viewport two and a third rows high: the third row shows less than half of itself,
    // so its centre is outside.
    setViewportSize(&table, size + QSize(0, 2 * rowHeight + rowHeight / 3));
    table.verticalScrollBar()->setValue(0);
    QImage image = table.viewport()->grab().toImage();
    // Positions are read from the table at each call, so the same lambda is right after the second
    // resize too.
    const auto cellRect = [&table](int row, int column) {
        return QRect(table.columnViewportPosition(column), table.rowViewportPosition(row),
                     table.columnWidth(column), table.rowHeight(row));
    };
    for (int c = 0; c < 4; ++c) {
        QVERIFY2(inkInside(image, cellRect(0, c)) > 0, "a whole row is drawn");
        // The visible strip of the third row must be blank, not show the upper part of its text.
        QCOMPARE(inkInside(image, cellRect(2, c)), 0);
    }

    // Half a row more: the third row's centre comes inside, so it is drawn although cut.
    setViewportSize(&table, size + QSize(0, 2 * rowHeight + rowHeight * 2 / 3));
    image = table.viewport()->grab().toImage();
    for (int c = 0; c < 4; ++c)
        QVERIFY(inkInside(image, cellRect(2, c)) > 0);
}

void TestDialogTable::shrunkModelBeforeRefreshDrawsBlank()
{
    QVERIFY(load(unitCube()));
    QtTableStl table(view);
    table.refresh();
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    // Five rows high, so rows beyond the smaller model are within the viewport and are really
    // painted.
    setViewportSize(&table, QSize(4 * table.logicalDpiX(), 5 * table.rowHeight(0)));

    QVERIFY(load(singleTriangle()));
    // Without a refresh the table still counts 12 rows while the view's model has one triangle.
    // Painting in this state must not read facets that are gone.
    QCOMPARE(table.model()->rowCount(), 12);
    const QImage image = table.viewport()->grab().toImage();
    const QRect second(0, table.rowViewportPosition(1), table.viewport()->width(),
                       table.rowHeight(1));
    // Row 0 exists in both models and is still drawn, so the blank second row is not just a table
    // that paints nothing.
    QVERIFY(inkInside(image, QRect(0, 0, image.width(), table.rowHeight(0))) > 0);
    QCOMPARE(inkInside(image, second), 0);

    // Only the refresh brings the row count in line with the new model.
    table.refresh();
    QCOMPARE(table.model()->rowCount(), 1);
}

CORVANA_WIDGET_TEST_MAIN(TestDialogTable)
#include "tst_dialogtable.moc"
