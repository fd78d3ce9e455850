/*
 * Drives the material editors and their dialog through real sliders, toggles and buttons, then
 * reads back labels, signals and the item's values. The first tests use the colour and shininess
 * editors alone; the later ones attach a dialog to a view's item and follow a full material record
 * through editing, saving and opening. Helpers find child widgets by type and creation order, so
 * the order in which the editors create their children matters here. File dialogs and message
 * boxes are answered by a ModalAnswers object set up before the click that opens them.
 */
#include "ModalAnswers.h"
#include "dialogs/QtDialogMaterialCustomize.h"
#include "item/QvItemGLStl.h"
#include "view/QtWidgetGLStl.h"
#include "widgets/QtCheckBoxConnect.h"
#include "widgets/QtMaterialRGBAGL.h"
#include "widgets/QtMaterialShininessGL.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include "WidgetTestMain.h"
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Children come back in creation order: red, green, blue, alpha.
QList<QSlider *> slidersOf(QWidget *editor)
{
    return editor->findChildren<QSlider *>();
}

// Index n is the same channel here as in slidersOf, which lets the tests use one channel number
// for both lists.
QList<QtCheckBoxConnect *> togglesOf(QWidget *editor)
{
    return editor->findChildren<QtCheckBoxConnect *>();
}

QList<int> positions(QWidget *editor)
{
    QList<int> result;
    for (QSlider *slider : slidersOf(editor))
        result << slider->value();
    return result;
}

// Returns captions and value labels together. Tests look for a whole entry such as "Red 0.33", so
// a change of spacing or decimals in a label fails them.
QStringList labelTexts(QWidget *editor)
{
    QStringList result;
    for (QLabel *label : editor->findChildren<QLabel *>())
        result << label->text();
    return result;
}

// A real double click arrives as press, release, double-click event; QTest's widget double
// click sends only the last one.
void doubleClick(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton);
    QTest::mouseDClick(widget, Qt::LeftButton);
}

} // namespace

class TestDialogMaterial : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs a slot ending in _data first and then calls the slot without the suffix once
    // for each row of the table.
    void linkedSlidersFollow_data();
    void linkedSlidersFollow();
    void colorShownWithoutFeedback_data();
    void colorShownWithoutFeedback();
    void positionsSurviveShowingTheirOwnValue();
    void toggleClicksAndDoubleClicks();
    void shininessSlider();
    void numbersIgnoreTheLocale();

    void dialogShowsAndWritesTheRecord();
    void materialFileRoundTrip();
    void shortMaterialFileReplacesLeadingBytes();
    void failedSaveIsReported();
};

// Linked sliders move together only when the moved one is linked too: with just green linked,
// moving red to 50 leaves green at 0.
void TestDialogMaterial::linkedSlidersFollow_data()
{
    QTest::addColumn<QList<int>>("linkedChannels");
    QTest::addColumn<int>("movedChannel");
    QTest::addColumn<int>("position");
    QTest::addColumn<QList<int>>("expectedPositions");

    QTest::newRow("red and green linked, red moved")
        << QList<int>{0, 1} << 0 << 30 << QList<int>{30, 30, 0, 0};
    QTest::newRow("red and alpha linked, alpha moved")
        << QList<int>{0, 3} << 3 << 70 << QList<int>{70, 0, 0, 70};
    QTest::newRow("only green linked, red moved")
        << QList<int>{1} << 0 << 50 << QList<int>{50, 0, 0, 0};
    QTest::newRow("nothing linked") << QList<int>{} << 2 << 40 << QList<int>{0, 0, 40, 0};
    QTest::newRow("all linked") << QList<int>{0, 1, 2, 3} << 1 << 100
                                << QList<int>{100, 100, 100, 100};
}

void TestDialogMaterial::linkedSlidersFollow()
{
    QFETCH(QList<int>, linkedChannels);
    QFETCH(int, movedChannel);
    QFETCH(int, position);
    QFETCH(QList<int>, expectedPositions);

    QtMaterialRGBAGL editor;
    // The editor is on screen before the toggles are clicked, so the mouse events reach laid-out
    // widgets.
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    for (int channel : linkedChannels)
        QTest::mouseClick(togglesOf(&editor).at(channel), Qt::LeftButton);
    for (int channel = 0; channel < 4; ++channel)
        QCOMPARE(togglesOf(&editor).at(channel)->isLinked(), linkedChannels.contains(channel));

    // Created after the toggle clicks, so that only the slider move is counted.
    QSignalSpy changes(&editor, &QtMaterialRGBAGL::materialChange);
    slidersOf(&editor).at(movedChannel)->setValue(position);

    // One move gives one signal however many sliders follow; the "all linked" row moves four.
    QCOMPARE(changes.count(), 1);
    QCOMPARE(positions(&editor), expectedPositions);
    const QStringList names{"Red", "Green", "Blue", "Alpha"};
    const QStringList texts = labelTexts(&editor);
    const QVector4D value = editor.value();
    for (int channel = 0; channel < 4; ++channel) {
        const int expected = expectedPositions.at(channel);
        QCOMPARE(value[channel], float(expected * 0.01f));
        // Channels expected at zero are checked by position and value, not by label.
        if (expected != 0)
            QVERIFY2(
                texts.contains(
                    QStringLiteral("%1 %2").arg(names.at(channel)).arg(expected * 0.01, 0, 'f', 2)),
                qPrintable(texts.join('|')));
    }
}

void TestDialogMaterial::colorShownWithoutFeedback_data()
{
    QTest::addColumn<float>("component");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("position");

    // 0.329412 is 32.94 hundredths and is expected at 32, so rounding to the nearest step would
    // fail this row.
    QTest::newRow("brass ambient red") << 0.329412f << "Red 0.33" << 32;
    // As a float, 0.29 lies slightly below 0.29, so plain truncation of the exact product would
    // give 28. Together with the row above, this asks for rounding down that forgives float error.
    QTest::newRow("a hundredth below the next") << 0.29f << "Red 0.29" << 29;
    QTest::newRow("one") << 1.0f << "Red 1.00" << 100;
    // Out-of-range values keep their true number in the label while the slider stops at its end.
    QTest::newRow("above one") << 1.5f << "Red 1.50" << 100;
    QTest::newRow("negative") << -0.25f << "Red -0.25" << 0;
    QTest::newRow("not a number") << std::numeric_limits<float>::quiet_NaN() << "Red nan" << 0;
}

void TestDialogMaterial::colorShownWithoutFeedback()
{
    QFETCH(float, component);
    QFETCH(QString, label);
    QFETCH(int, position);

    QtMaterialRGBAGL editor;
    // Starts red away from every position in the table, so a setValue that left the slider alone
    // could not pass, not even in the rows that expect 0. The spy comes afterwards and does not
    // count this move.
    slidersOf(&editor).at(0)->setValue(77);
    QSignalSpy changes(&editor, &QtMaterialRGBAGL::materialChange);
    editor.setValue(QVector4D(component, 0.5f, 0.25f, 1.0f));

    // Showing a value must stay silent, or displaying a material would write its rounded positions
    // back to the item.
    QCOMPARE(changes.count(), 0);
    QCOMPARE(positions(&editor), (QList<int>{position, 50, 25, 100}));
    const QStringList texts = labelTexts(&editor);
    QVERIFY2(texts.contains(label), qPrintable(texts.join('|')));
    QVERIFY(texts.contains("Green 0.50"));
    QVERIFY(texts.contains("Alpha 1.00"));
}

// Values the editor writes are position * 0.01f; reading them back must not lose a step,
// or a refresh would creep every channel down by one.
void TestDialogMaterial::positionsSurviveShowingTheirOwnValue()
{
    QtMaterialRGBAGL color;
    QtMaterialShininessGL shininess;
    // Covers each slider step, because float error touches only some of them. Position 29, for
    // example, becomes 0.29f and has to come back as 29, not 28.
    for (int p = 0; p <= 100; ++p) {
        slidersOf(&color).at(0)->setValue(p);
        color.setValue(color.value());
        QCOMPARE(slidersOf(&color).at(0)->value(), p);
        // The same round trip with a step of 1.28, where other positions are at risk from
        // rounding.
        shininess.findChild<QSlider *>()->setValue(p);
        shininess.setValue(shininess.value());
        QCOMPARE(shininess.findChild<QSlider *>()->value(), p);
    }
}

void TestDialogMaterial::toggleClicksAndDoubleClicks()
{
    QtMaterialRGBAGL editor;
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    const auto toggles = togglesOf(&editor);
    QCOMPARE(toggles.count(), 4);
    // A fifth of a logical inch on each side with integer division: 19 pixels at 96 dpi.
    QCOMPARE(toggles.at(0)->size(),
             QSize(toggles.at(0)->logicalDpiX() / 5, toggles.at(0)->logicalDpiY() / 5));
    const auto linkedStates = [&] {
        QList<bool> states;
        for (auto *toggle : toggles)
            states << toggle->isLinked();
        return states;
    };

    QTest::mouseClick(toggles.at(2), Qt::LeftButton);
    QCOMPARE(linkedStates(), (QList<bool>{false, false, true, false}));

    QSignalSpy doubleClicks(toggles.at(1), &QtCheckBoxConnect::doubleClicked);
    // The leading click links toggle 1, and after the double click all four share that state,
    // although 0 and 3 were never clicked.
    doubleClick(toggles.at(1));
    QCOMPARE(doubleClicks.count(), 1);
    QCOMPARE(linkedStates(), (QList<bool>{true, true, true, true}));

    // All are linked now, so the leading click unlinks toggle 3 and the others end up unlinked
    // with it.
    doubleClick(toggles.at(3));
    QCOMPARE(linkedStates(), (QList<bool>{false, false, false, false}));

    // The painted state follows the link: linked fills the centre with the channel colour.
    QTest::mouseClick(toggles.at(0), Qt::LeftButton);
    // Every link was cleared above, so the single click leaves toggle 0 linked and toggle 1
    // unlinked for comparison.
    const QImage linked = toggles.at(0)->grab().toImage();
    const QImage unlinked = toggles.at(1)->grab().toImage();
    // Measured on the grabbed image rather than the widget, so the point stays central when the
    // screen uses a device pixel ratio other than 1.
    const QPoint centre(linked.width() / 2, linked.height() / 2);
    QCOMPARE(QColor(linked.pixel(centre)), QColor(Qt::red));
    QCOMPARE(QColor(unlinked.pixel(centre)), toggles.at(1)->palette().color(QPalette::Window));
}

// The slider's 0 to 100 maps to a shininess of 0 to 128, 1.28 per step: position 33 gives 42.24.
void TestDialogMaterial::shininessSlider()
{
    QtMaterialShininessGL editor;
    auto *slider = editor.findChild<QSlider *>();
    QSignalSpy changes(&editor, &QtMaterialShininessGL::materialChanged);

    slider->setValue(33);
    QCOMPARE(changes.count(), 1);
    QVERIFY(labelTexts(&editor).contains("42.24"));
    QCOMPARE(editor.value(), 33 * 1.28f);
    slider->setValue(100);
    QVERIFY(labelTexts(&editor).contains("128"));

    // Showing a loaded value keeps the exact value in the label and writes nothing back.
    editor.setValue(27.8974f);
    // 27.8974 / 1.28 is 21.79, shown at the step below.
    QCOMPARE(slider->value(), 21);
    QVERIFY(labelTexts(&editor).contains("27.8974"));
    editor.setValue(500.0f);
    QCOMPARE(slider->value(), 100);
    editor.setValue(std::numeric_limits<float>::quiet_NaN());
    QCOMPARE(slider->value(), 0);
    // Still the two slider moves made by hand; none of the three setValue calls added a signal.
    QCOMPARE(changes.count(), 2);
}

// A German locale writes a decimal comma, so labels formatted through the default locale would
// read "0,50" and fail.
void TestDialogMaterial::numbersIgnoreTheLocale()
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QtMaterialRGBAGL color;
    QtMaterialShininessGL shininess;
    color.setValue(QVector4D(0.5f, 0.25f, 0.0f, 1.0f));
    shininess.findChild<QSlider *>()->setValue(33);
    // Restored before the checks, because a failing QVERIFY returns at once and would leave the
    // German locale set for the tests that follow.
    QLocale::setDefault(previous);
    QVERIFY(labelTexts(&color).contains("Red 0.50"));
    QVERIFY(labelTexts(&shininess).contains("42.24"));
}

namespace {

// The seventeen floats of a material, in the order in which the saved file holds them.
struct Record
{
    QVector4D ambient, diffuse, specular, emission;
    float shininess;
};

// Fills the record by position, so the order here must match the member order of Record.
Record recordOf(const QvItemGL *item)
{
    return {item->ambient(), item->diffuse(), item->specular(), item->emission(),
            item->shininess()};
}

// Writes the values straight to the item, bypassing the sliders and their rounding to whole steps.
void setRecord(QvItemGL *item, const Record &r)
{
    item->setAmbient(r.ambient.x(), r.ambient.y(), r.ambient.z(), r.ambient.w());
    item->setDiffuse(r.diffuse.x(), r.diffuse.y(), r.diffuse.z(), r.diffuse.w());
    item->setSpecular(r.specular.x(), r.specular.y(), r.specular.z(), r.specular.w());
    item->setEmission(r.emission.x(), r.emission.y(), r.emission.z(), r.emission.w());
    item->setShininess(r.shininess);
}

// Bit-exact comparison, so that a value that only prints the same does not pass.
bool sameBits(float a, float b)
{
    // Here 0.0 and -0.0 differ, while a NaN matches itself if its bits are the same; == would
    // decide both the other way.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool sameRecord(const Record &a, const Record &b)
{
    for (int k = 0; k < 4; ++k)
        if (!sameBits(a.ambient[k], b.ambient[k]) || !sameBits(a.diffuse[k], b.diffuse[k]) ||
            !sameBits(a.specular[k], b.specular[k]) || !sameBits(a.emission[k], b.emission[k]))
            return false;
    return sameBits(a.shininess, b.shininess);
}

// Returns the first match, or null if there is none. Callers click the result directly, so the
// text has to equal the button's label exactly.
QPushButton *buttonNamed(QWidget *dialog, const QString &text)
{
    for (QPushButton *button : dialog->findChildren<QPushButton *>())
        if (button->text() == text)
            return button;
    return nullptr;
}

// The four colour editors in order: ambient, diffuse, specular, emission.
QList<QtMaterialRGBAGL *> colorEditors(QWidget *dialog)
{
    return dialog->findChildren<QtMaterialRGBAGL *>();
}

// Holds values that no slider position can produce, such as 0.123456, 1.5 and -0.25. A save or
// load that went through the sliders would turn them into 0.12, 1.0 and 0 and be noticed.
const Record oddRecord{
    QVector4D(0.123456f, 0.29f, 1.5f, -0.25f), QVector4D(0.987654f, 0.5f, 0.0f, 1.0f),
    QVector4D(0.333333f, 0.666667f, 0.01f, 0.99f), QVector4D(0.2f, 0.4f, 0.6f, 0.8f), 27.8974f};

} // namespace

void TestDialogMaterial::dialogShowsAndWritesTheRecord()
{
    QtWidgetGLStl view;
    QvItemGLStl *item = view.item();
    item->setMaterial(1);
    QtDialogMaterialCustomize dialog(&view);
    QCOMPARE(dialog.windowTitle(), QString("Customize material"));
    // Opening the dialog must not write to the item: going through the slider would have left 21 *
    // 1.28 = 26.88.
    QCOMPARE(item->shininess(), 27.8974f);

    const auto editors = colorEditors(&dialog);
    QCOMPARE(editors.size(), 4);
    QVERIFY(labelTexts(editors.at(0)).contains("Ambient:"));
    QVERIFY(labelTexts(editors.at(0)).contains("Red 0.33"));
    QCOMPARE(slidersOf(editors.at(0)).at(0)->value(), 32);

    // Choosing another preset while the editor is open: the refresh shows it and writes
    // nothing back, not even a rounded shininess.
    item->setMaterial(2);
    dialog.refresh();
    QCOMPARE(item->shininess(), 76.8f);
    QVERIFY(labelTexts(editors.at(0)).contains("Red 0.25"));

    item->setMaterial(0);
    const QVector4D diffuse = item->diffuse();
    // The dialog is not refreshed after the change to material 0; the move of one slider is what
    // updates the item.
    slidersOf(editors.at(1)).at(0)->setValue(50);
    QVERIFY(labelTexts(editors.at(1)).contains("Red 0.50"));
    // Moving red writes the whole colour, so the untouched channels also take their slider
    // position times 0.01. Expected values are read from the sliders because they depend on what
    // the editor was showing.
    QCOMPARE(item->diffuse(), QVector4D(0.5f, slidersOf(editors.at(1)).at(1)->value() * 0.01f,
                                        slidersOf(editors.at(1)).at(2)->value() * 0.01f,
                                        slidersOf(editors.at(1)).at(3)->value() * 0.01f));
    QVERIFY(item->diffuse() != diffuse);
    QCOMPARE(item->material(), 0);

    // Checks that the shininess editor and the last colour editor are wired to the item as well:
    // 10 * 1.28 gives 12.8, and emission alpha at 40 gives 0.4.
    dialog.findChildren<QtMaterialShininessGL *>().first()->findChild<QSlider *>()->setValue(10);
    QCOMPARE(item->shininess(), 10 * 1.28f);
    slidersOf(editors.at(3)).at(3)->setValue(40);
    QCOMPARE(item->emission().w(), 0.4f);
}

void TestDialogMaterial::materialFileRoundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("odd.mat");
    QtWidgetGLStl view;
    QvItemGLStl *item = view.item();
    item->setMaterial(0);
    // Comes after setMaterial, so that selecting the material cannot replace the record.
    setRecord(item, oddRecord);
    QtDialogMaterialCustomize dialog(&view);

    {
        // Has to exist before the click, which does not return until the file dialog has been
        // answered. The block ends its life before the next dialog needs answers of its own.
        ModalAnswers answers({chooseFile(path)});
        buttonNamed(&dialog, "Save material...")->click();
        QVERIFY(answers.done());
        QCOMPARE(answers.seen, QStringList{"QFileDialog"});
    }
    // A busy cursor set during the save must be gone once it ends.
    QVERIFY(!QApplication::overrideCursor());

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Seventeen floats of four bytes each, with no header or padding.
    QCOMPARE(bytes.size(), 68);
    const float expected[17] = {oddRecord.ambient[0],  oddRecord.ambient[1],  oddRecord.ambient[2],
                                oddRecord.ambient[3],  oddRecord.diffuse[0],  oddRecord.diffuse[1],
                                oddRecord.diffuse[2],  oddRecord.diffuse[3],  oddRecord.specular[0],
                                oddRecord.specular[1], oddRecord.specular[2], oddRecord.specular[3],
                                oddRecord.emission[0], oddRecord.emission[1], oddRecord.emission[2],
                                oddRecord.emission[3], oddRecord.shininess};
    // Reads the bytes as little-endian on any host. Float k starts at byte 4 * k, so shininess is
    // at 64.
    for (int k = 0; k < 17; ++k)
        QVERIFY2(sameBits(qFromLittleEndian<float>(bytes.constData() + 4 * k), expected[k]),
                 qPrintable(QString("float %1").arg(k)));

    // Puts other values in the item first; otherwise opening a file could do nothing and the
    // comparison below would still pass.
    item->setMaterial(3);
    QVERIFY(!sameRecord(recordOf(item), oddRecord));
    {
        ModalAnswers answers({chooseFile(path)});
        buttonNamed(&dialog, "Open material...")->click();
        QVERIFY(answers.done());
        QCOMPARE(answers.seen, QStringList{"QFileDialog"});
    }
    // Opening a file also moves the selection from 3 back to 0.
    QCOMPARE(item->material(), 0);
    QVERIFY(sameRecord(recordOf(item), oddRecord));
    const auto editors = colorEditors(&dialog);
    QVERIFY(labelTexts(editors.at(0)).contains("Red 0.12"));
    QVERIFY(labelTexts(editors.at(0)).contains("Blue 1.50"));
    // The sliders show 0.123456 as 12, and 1.5 and -0.25 stop at 100 and 0, while the item keeps
    // the exact values checked above.
    QCOMPARE(positions(editors.at(0)), (QList<int>{12, 29, 100, 0}));
    QVERIFY(labelTexts(dialog.findChild<QtMaterialShininessGL *>()).contains("27.8974"));
    QVERIFY(!QApplication::overrideCursor());
}

void TestDialogMaterial::shortMaterialFileReplacesLeadingBytes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("short.mat");
    // Room for five floats: all of ambient and the red of diffuse.
    QByteArray bytes(20, '\0');
    const float values[5] = {0.1f, 0.2f, 0.3f, 0.4f, 0.9f};
    for (int k = 0; k < 5; ++k)
        qToLittleEndian<float>(values[k], bytes.data() + 4 * k);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(20));
    // Flushes the data to disk before the dialog opens the same path.
    file.close();

    QtWidgetGLStl view;
    QvItemGLStl *item = view.item();
    item->setMaterial(0);
    setRecord(item, oddRecord);
    QtDialogMaterialCustomize dialog(&view);
    {
        ModalAnswers answers({chooseFile(path)});
        buttonNamed(&dialog, "Open material...")->click();
        QVERIFY(answers.done());
        QCOMPARE(answers.seen, QStringList{"QFileDialog"});
    }

    // Only the first five floats change. The other twelve keep what the item held before, so a
    // short file is neither rejected nor padded with zeros.
    Record expected = oddRecord;
    expected.ambient = QVector4D(0.1f, 0.2f, 0.3f, 0.4f);
    expected.diffuse[0] = 0.9f;
    QVERIFY(sameRecord(recordOf(item), expected));
    // The editors follow the partly replaced record: diffuse red 0.9 stands at 90.
    QCOMPARE(positions(colorEditors(&dialog).at(1)).first(), 90);
}

void TestDialogMaterial::failedSaveIsReported()
{
    QTemporaryDir dir;
    // The folder is never created, so the file cannot be opened for writing.
    const QString path = dir.filePath("missing-folder/custom.mat");
    QtWidgetGLStl view;
    QtDialogMaterialCustomize dialog(&view);
    // Declared before the answers that keep a pointer to it, so it outlives them.
    QString message;
    ModalAnswers answers({chooseFile(path), keepText(&message)});
    buttonNamed(&dialog, "Save material...")->click();
    QVERIFY(answers.done());
    QCOMPARE(answers.seen.count("QFileDialog"), 1);
    // The message shows the path with the platform's separators, so the expected text is converted
    // in the same way.
    QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
    QVERIFY(!QFile::exists(path));
    // The cursor has to be restored when the save fails, too.
    QVERIFY(!QApplication::overrideCursor());
}

CORVANA_WIDGET_TEST_MAIN(TestDialogMaterial)
#include "tst_dialogmaterial.moc"
