#pragma once

#include <QPushButton>

// Shows a colour as its background and lets the user pick another with any mouse button.
class QtPushButtonColor : public QPushButton
{
    Q_OBJECT

public:
    explicit QtPushButtonColor(QWidget *parent = nullptr);

    // Opaque: the style sheet carries red, green and blue only.
    QColor color() const;
    void setColor(const QColor &color);

signals:
    void colorChanged();

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
