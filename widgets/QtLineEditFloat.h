#pragma once

#include <QLineEdit>

class QTimer;

// Editor for one real number. valueTimed reports the value once the user pauses typing for
// 100 ms, and at once when focus leaves with a value not yet reported.
class QtLineEditFloat : public QLineEdit
{
    Q_OBJECT

public:
    explicit QtLineEditFloat(QWidget *parent = nullptr);

    void setValue(const float &value);
    // Unfinished or out-of-range text reads as 0.
    float value() const;

signals:
    void valueTimed(const float &value);

private slots:
    void slotTimer();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    float lastValue;
    QTimer *timer;
};
