#include "widgets/QtCheckBoxConnect.h"
#include "widgets/QtMaterialRGBAGL.h"
#include "widgets/QtMaterialShininessGL.h"

#include <QLabel>
#include <QSlider>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// Children come back in creation order: red, green, blue, alpha.
QList<QSlider *> slidersOf(QWidget *editor)
{
    return editor->findChildren<QSlider *>();
}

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
    void linkedSlidersFollow_data();
    void linkedSlidersFollow();
    void colorShownWithoutFeedback_data();
    void colorShownWithoutFeedback();
    void positionsSurviveShowingTheirOwnValue();
    void toggleClicksAndDoubleClicks();
    void shininessSlider();
    void numbersIgnoreTheLocale();
};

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
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    for (int channel : linkedChannels)
        QTest::mouseClick(togglesOf(&editor).at(channel), Qt::LeftButton);
    for (int channel = 0; channel < 4; ++channel)
        QCOMPARE(togglesOf(&editor).at(channel)->isLinked(), linkedChannels.contains(channel));

    QSignalSpy changes(&editor, &QtMaterialRGBAGL::materialChange);
    slidersOf(&editor).at(movedChannel)->setValue(position);

    QCOMPARE(changes.count(), 1);
    QCOMPARE(positions(&editor), expectedPositions);
    const QStringList names{"Red", "Green", "Blue", "Alpha"};
    const QStringList texts = labelTexts(&editor);
    const ColorRGBA value = editor.value();
    for (int channel = 0; channel < 4; ++channel) {
        const int expected = expectedPositions.at(channel);
        QCOMPARE(value[channel], float(expected * 0.01f));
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

    QTest::newRow("brass ambient red") << 0.329412f << "Red 0.33" << 32;
    QTest::newRow("a hundredth below the next") << 0.29f << "Red 0.29" << 29;
    QTest::newRow("one") << 1.0f << "Red 1.00" << 100;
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
    slidersOf(&editor).at(0)->setValue(77);
    QSignalSpy changes(&editor, &QtMaterialRGBAGL::materialChange);
    editor.setValue({component, 0.5f, 0.25f, 1.0f});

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
    for (int p = 0; p <= 100; ++p) {
        slidersOf(&color).at(0)->setValue(p);
        color.setValue(color.value());
        QCOMPARE(slidersOf(&color).at(0)->value(), p);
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
    doubleClick(toggles.at(1));
    QCOMPARE(doubleClicks.count(), 1);
    QCOMPARE(linkedStates(), (QList<bool>{true, true, true, true}));

    doubleClick(toggles.at(3));
    QCOMPARE(linkedStates(), (QList<bool>{false, false, false, false}));

    // The painted state follows the link: linked fills the centre with the channel colour.
    QTest::mouseClick(toggles.at(0), Qt::LeftButton);
    const QImage linked = toggles.at(0)->grab().toImage();
    const QImage unlinked = toggles.at(1)->grab().toImage();
    const QPoint centre(linked.width() / 2, linked.height() / 2);
    QCOMPARE(QColor(linked.pixel(centre)), QColor(Qt::red));
    QCOMPARE(QColor(unlinked.pixel(centre)), toggles.at(1)->palette().color(QPalette::Window));
}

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
    QCOMPARE(slider->value(), 21);
    QVERIFY(labelTexts(&editor).contains("27.8974"));
    editor.setValue(500.0f);
    QCOMPARE(slider->value(), 100);
    editor.setValue(std::numeric_limits<float>::quiet_NaN());
    QCOMPARE(slider->value(), 0);
    QCOMPARE(changes.count(), 2);
}

void TestDialogMaterial::numbersIgnoreTheLocale()
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QtMaterialRGBAGL color;
    QtMaterialShininessGL shininess;
    color.setValue({0.5f, 0.25f, 0.0f, 1.0f});
    shininess.findChild<QSlider *>()->setValue(33);
    QLocale::setDefault(previous);
    QVERIFY(labelTexts(&color).contains("Red 0.50"));
    QVERIFY(labelTexts(&shininess).contains("42.24"));
}

QTEST_MAIN(TestDialogMaterial)
#include "tst_dialogmaterial.moc"
