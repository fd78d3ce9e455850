#include "widgets/QtMaterialShininessGL.h"

#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace {
const float shininessStep = 1.28f;
}

QtMaterialShininessGL::QtMaterialShininessGL(QWidget *parent) : QWidget(parent)
{
    auto *labelTitle = new QLabel(tr("Shininess:"), this);
    labelValue = new QLabel(this);
    slider = new QSlider(Qt::Horizontal, this);
    slider->setRange(0, 100);
    slider->setTickInterval(10);
    slider->setTickPosition(QSlider::TicksBothSides);
    connect(slider, &QSlider::valueChanged, this, &QtMaterialShininessGL::slotSlider);

    auto *layout = new QGridLayout(this);
    layout->addWidget(labelTitle, 0, 0);
    layout->addWidget(slider, 0, 1);
    layout->addWidget(labelValue, 1, 1, Qt::AlignCenter);
}

void QtMaterialShininessGL::setValue(float shininess)
{
    // Showing a value must not write it back: the record keeps exactly what was loaded
    // until the user moves the slider. The tolerance keeps a value written from position p
    // at p.
    const double position = std::trunc(double(shininess) / double(shininessStep) + 1e-4);
    const QSignalBlocker blocker(slider);
    slider->setValue(std::isnan(position) ? 0 : int(std::clamp(position, 0.0, 100.0)));
    labelValue->setText(QString::number(double(shininess)));
}

float QtMaterialShininessGL::value() const
{
    return slider->value() * shininessStep;
}

void QtMaterialShininessGL::slotSlider(const int &_iValue)
{
    labelValue->setText(QString::number(double(_iValue * shininessStep)));
    emit materialChanged();
}
