#pragma once

#include <QWidget>

class QLabel;
class QSlider;

// Editor of the material shininess: slider positions 0 to 100 stand for 0 to 128.
class QtMaterialShininessGL : public QWidget
{
    Q_OBJECT

public:
    explicit QtMaterialShininessGL(QWidget *parent = nullptr);

    // Shows the shininess without emitting materialChanged.
    void setValue(float shininess);
    float value() const;

signals:
    void materialChanged();

private slots:
    void slotSlider(const int &_iValue);

private:
    QLabel *labelValue;
    QSlider *slider;
};
