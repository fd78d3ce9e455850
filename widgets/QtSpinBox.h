#pragma once

#include <QSpinBox>

class QTimer;

// Spin box whose valueTimed reports the value 100 ms after the last key press or wheel step,
// and at once when focus leaves with a value not yet reported.
class QtSpinBox : public QSpinBox
{
    Q_OBJECT

public:
    explicit QtSpinBox(QWidget *parent = nullptr);

signals:
    void valueTimed(const int &value);

private slots:
    void slotTimer();

protected:
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QTimer *timer;
    int lastValue;
};
