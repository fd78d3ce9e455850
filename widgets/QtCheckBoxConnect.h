#pragma once

#include <QColor>
#include <QWidget>

// Small round toggle under a colour slider: filled with the channel's colour while the
// channel is linked to the other linked channels of the same colour.
class QtCheckBoxConnect : public QWidget
{
    Q_OBJECT

public:
    QtCheckBoxConnect(const QColor &color, QWidget *parent = nullptr);

    bool isLinked() const { return linked; }
    void setLinked(bool _bLinked);

signals:
    void doubleClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool linked = false;
    QColor color;
};
