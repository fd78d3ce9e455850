#pragma once

#include "dialogs/QtDialog.h"

#include <QVector3D>

#include <functional>

class FileStl;
class QLabel;
class QLineEdit;
class QtTableStl;
class QtWidgetGLStl;

// "File data": the model's extent, its editable header, every triangle, its volume and
// triangle count, with an export of the same as text. Stays resizable.
class QtDialogTable : public QtDialog
{
    Q_OBJECT

public:
    QtDialogTable(QtWidgetGLStl *view, QWidget *parent = nullptr);
    ~QtDialogTable() override;

    // Re-reads every field from the model; nothing changes while no model is loaded.
    void refresh();

    static QString vectorText(const QString &name, const QVector3D &vector);
    // The export: extent lines, the header, then the triangle table.
    QString reportText() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The table: a key typed at once must not replace the header.
    QWidget *firstFocus() const override;

signals:
    // The header text has been written into the model.
    void fileStlTitle();

private slots:
    void slotLineEditHeader();
    void slotPushButtonCopy();
    void slotPushButtonSave();

private:
    FileStl *loadedFileStl() const;
    // The size the table asks for, so that its columns are read whole, within the screen.
    void openWideEnough();
    // reportText in pieces; stops and returns false as soon as sink does.
    bool writeReport(const std::function<bool(const QString &piece)> &sink) const;
    // About how much memory the text of so many table lines takes.
    static qint64 textBytes(qint64 lines);

    QtWidgetGLStl *view;
    QLabel *labelRange;
    QLabel *labelMaximum;
    QLabel *labelCenter;
    QLabel *labelMinimum;
    // The unit a 3MF file gives its coordinates in; hidden for the other kinds.
    QLabel *labelUnit;
    QLineEdit *lineEditHeader;
    QLabel *labelVolume;
    QLabel *labelTriangles;
    QtTableStl *tableStl;
};
