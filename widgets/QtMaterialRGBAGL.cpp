/*
 * Edits a colour through four sliders, whose positions are the only store of the value: setValue
 * writes them and value reads them, so a colour comes back in steps of 0.01. A slider's
 * valueChanged runs through its slot into change, which updates the label, moves the linked
 * sliders and then emits materialChange. Index 0 to 3 means red, green, blue, alpha in every array
 * here, so their orders must stay the same.
 */
#include "widgets/QtMaterialRGBAGL.h"

#include "widgets/QtCheckBoxConnect.h"

#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace {

const char *const channelFormats[4] = {"Red %1", "Green %1", "Blue %1", "Alpha %1"};

QString channelText(int channel, double component)
{
    return QString::fromLatin1(channelFormats[channel]).arg(component, 0, 'f', 2);
}

// Truncates to whole hundredths. A component written from a position (p * 0.01f) lies a
// hair below p / 100, so a tolerance keeps it at p instead of p - 1. NaN rests at 0, and
// values outside 0..1 rest at the nearest end.
int sliderPosition(float component)
{
    // 0.29f is really about 0.28999999; times 100 that is 28.999999, which would truncate to 28,
    // but with the tolerance it gives 29. A true 0.299 still gives 29.
    const double position = std::trunc(double(component) * 100.0 + 1e-4);
    if (std::isnan(position))
        return 0;
    // The clamp must come before the cast, because infinity or a huge double has no int to convert
    // to.
    return int(std::clamp(position, 0.0, 100.0));
}

} // namespace

QtMaterialRGBAGL::QtMaterialRGBAGL(QWidget *parent) : QWidget(parent)
{
    labelTitle = new QLabel(this);

    const char *const styles[4] = {"background: red", "background: green", "background: blue",
                                   "background: white"};
    const QColor colors[4] = {Qt::red, Qt::green, Qt::blue, Qt::white};
    // valueChanged passes only the position, so each channel has a slot of its own that adds the
    // channel index.
    void (QtMaterialRGBAGL::*const handlers[4])(const int &) = {
        &QtMaterialRGBAGL::slotChange1, &QtMaterialRGBAGL::slotChange2,
        &QtMaterialRGBAGL::slotChange3, &QtMaterialRGBAGL::slotChange4};
    // Addresses of the members, so that one loop can create each channel's widgets and store them;
    // the layout loop reads them only after that.
    QLabel **labelMembers[4] = {&labelRed, &labelGreen, &labelBlue, &labelAlpha};
    QSlider **sliderMembers[4] = {&sliderRed, &sliderGreen, &sliderBlue, &sliderAlpha};
    QtCheckBoxConnect **toggleMembers[4] = {&checkBoxConnectRed, &checkBoxConnectGreen,
                                            &checkBoxConnectBlue, &checkBoxConnectAlpha};
    // The value labels start without text; setValue or a first slider move fills them.
    for (int k = 0; k < 4; ++k) {
        *labelMembers[k] = new QLabel(this);
        auto *slider = new QSlider(Qt::Horizontal, this);
        slider->setRange(0, 100);
        slider->setTickInterval(25);
        slider->setTickPosition(QSlider::TicksBothSides);
        slider->setStyleSheet(QString::fromLatin1(styles[k]));
        connect(slider, &QSlider::valueChanged, this, handlers[k]);
        *sliderMembers[k] = slider;
        auto *toggle = new QtCheckBoxConnect(colors[k], this);
        connect(toggle, &QtCheckBoxConnect::doubleClicked, this,
                &QtMaterialRGBAGL::slotCheckBoxConnect);
        *toggleMembers[k] = toggle;
    }

    auto *layout = new QGridLayout(this);
    layout->addWidget(labelTitle, 1, 0);
    for (int k = 0; k < 4; ++k) {
        layout->addWidget(*labelMembers[k], 0, k + 1, Qt::AlignCenter);
        layout->addWidget(*sliderMembers[k], 1, k + 1);
        layout->addWidget(*toggleMembers[k], 2, k + 1, Qt::AlignCenter);
    }
}

void QtMaterialRGBAGL::setTitle(const QString &title)
{
    labelTitle->setText(title);
}

void QtMaterialRGBAGL::setValue(const QVector4D &rgba)
{
    const auto l = labels();
    const auto s = sliders();
    for (int k = 0; k < 4; ++k) {
        // The label shows the component as given, even where the slider cannot: 1.5 reads "1.50"
        // while the slider rests at 100, and value() then returns 1.
        l[k]->setText(channelText(k, rgba[k]));
        // Unblocked, the move would run change, which emits materialChange and would drag linked
        // channels to this one's position.
        const QSignalBlocker blocker(s[k]);
        s[k]->setValue(sliderPosition(rgba[k]));
    }
}

QVector4D QtMaterialRGBAGL::value() const
{
    QVector4D rgba;
    const auto s = sliders();
    for (int k = 0; k < 4; ++k)
        rgba[k] = float(s[k]->value() * 0.01f);
    return rgba;
}

void QtMaterialRGBAGL::slotChange1(const int &_iValue)
{
    change(0, _iValue);
}

void QtMaterialRGBAGL::slotChange2(const int &_iValue)
{
    change(1, _iValue);
}

void QtMaterialRGBAGL::slotChange3(const int &_iValue)
{
    change(2, _iValue);
}

void QtMaterialRGBAGL::slotChange4(const int &_iValue)
{
    change(3, _iValue);
}

void QtMaterialRGBAGL::change(int channel, int position)
{
    const auto l = labels();
    const auto s = sliders();
    const auto t = toggles();
    l[channel]->setText(channelText(channel, position * 0.01));
    // Linked channels take the same position and do not keep their distance: with red moved from
    // 80 to 81, a linked green at 20 jumps to 81. An unlinked slider moves alone.
    if (t[channel]->isLinked()) {
        for (int j = 0; j < 4; ++j) {
            if (j == channel || !t[j]->isLinked())
                continue;
            // Followers stay silent so that one move gives one materialChange.
            const QSignalBlocker blocker(s[j]);
            s[j]->setValue(position);
            // With its signal blocked, the follower's own slot does not run, so its label is
            // written here.
            l[j]->setText(channelText(j, s[j]->value() * 0.01));
        }
    }
    emit materialChange();
}

void QtMaterialRGBAGL::slotCheckBoxConnect()
{
    // Unlinks all four only when all are linked; with two of four linked, a double click links the
    // rest. The clicked toggle has flipped twice by now, so it counts with the state it had
    // before.
    const auto t = toggles();
    const bool allLinked =
        std::all_of(t.begin(), t.end(), [](QtCheckBoxConnect *c) { return c->isLinked(); });
    for (QtCheckBoxConnect *c : t)
        c->setLinked(!allLinked);
}

std::array<QLabel *, 4> QtMaterialRGBAGL::labels() const
{
    return {labelRed, labelGreen, labelBlue, labelAlpha};
}

std::array<QSlider *, 4> QtMaterialRGBAGL::sliders() const
{
    return {sliderRed, sliderGreen, sliderBlue, sliderAlpha};
}

std::array<QtCheckBoxConnect *, 4> QtMaterialRGBAGL::toggles() const
{
    return {checkBoxConnectRed, checkBoxConnectGreen, checkBoxConnectBlue, checkBoxConnectAlpha};
}
