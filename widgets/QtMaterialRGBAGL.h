#pragma once

#include <QVector4D>
#include <QWidget>

#include <array>

class QLabel;
class QSlider;
class QtCheckBoxConnect;

// Editor of one RGBA material colour: a slider per channel (position 0 to 100 for 0.00 to
// 1.00) with its value above it and a link toggle below. Linked channels move together.
class QtMaterialRGBAGL : public QWidget
{
    Q_OBJECT

public:
    explicit QtMaterialRGBAGL(QWidget *parent = nullptr);

    void setTitle(const QString &title);
    // Shows the colour without emitting materialChange.
    void setValue(const QVector4D &rgba);
    QVector4D value() const;

signals:
    // One per user move of a slider, after linked sliders have followed.
    void materialChange();

private slots:
    void slotChange1(const int &_iValue);
    void slotChange2(const int &_iValue);
    void slotChange3(const int &_iValue);
    void slotChange4(const int &_iValue);
    void slotCheckBoxConnect();

private:
    void change(int channel, int position);
    std::array<QLabel *, 4> labels() const;
    std::array<QSlider *, 4> sliders() const;
    std::array<QtCheckBoxConnect *, 4> toggles() const;

    QLabel *labelTitle;
    QLabel *labelRed;
    QLabel *labelGreen;
    QLabel *labelBlue;
    QLabel *labelAlpha;
    QSlider *sliderRed;
    QSlider *sliderGreen;
    QSlider *sliderBlue;
    QSlider *sliderAlpha;
    QtCheckBoxConnect *checkBoxConnectRed;
    QtCheckBoxConnect *checkBoxConnectGreen;
    QtCheckBoxConnect *checkBoxConnectBlue;
    QtCheckBoxConnect *checkBoxConnectAlpha;
};
