#pragma once

#include "dialogs/QtDialog.h"

#include <QString>
#include <QVector>

// Help > "Controls": what the mouse and each key do, one row per input.
class QtDialogControls : public QtDialog
{
    Q_OBJECT

public:
    struct Row
    {
        QString input;
        QString effect;
    };

    explicit QtDialogControls(QWidget *parent = nullptr);

    // The rows in the order shown; the README lists the same.
    static QVector<Row> rows();
    // Shown below the rows: which way the views look.
    static QString upAxisNote();
};
