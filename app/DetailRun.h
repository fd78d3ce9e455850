#pragma once

#include <QObject>

class ModelRunner;
class QtWidgetGLStl;

// Makes the simplified copy the view asks for, of the model it shows, in the runner's
// background: never before the model's first picture, since the view asks only once it has
// timed a frame; never holding up a command; stopped when the model changes, and asked for
// again by the next slow frame of the new one.
class DetailRun : public QObject
{
    Q_OBJECT

public:
    DetailRun(ModelRunner *runner, QtWidgetGLStl *view, QObject *parent);

private:
    void build(qint64 triangles);

    ModelRunner *runner;
    QtWidgetGLStl *view;
};
