#pragma once

#include <QTableView>
#include <QVector3D>

#include <array>
#include <functional>

class FileStl;
class QtWidgetGLStl;
class TableModelStl;

// The model's triangles, one row each: the facet normal and the three vertices. Nothing but
// the row count is stored; the visible cells are formatted while painting, so a model of
// millions of triangles costs no more than an empty table.
class QtTableStl : public QTableView
{
    Q_OBJECT

public:
    QtTableStl(QtWidgetGLStl *view, QWidget *parent = nullptr);

    // Takes over the model's triangle count and shows its present values; sizes the columns to
    // their texts.
    void refresh();
    // Tab-separated, a title line then one line per triangle; empty with no model loaded.
    QString text() const;
    // The same text handed over in pieces of a few thousand lines, so that a very large table
    // never has to be held whole. Stops as soon as sink returns false, and then returns false.
    bool writeText(const std::function<bool(const QString &piece)> &sink) const;
    // The lines in each piece writeText hands over.
    static constexpr int linesPerPiece = 4096;
    static QString pointText(const QVector3D &point);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    const FileStl *loadedFileStl() const;
    void measureContent();
    void fitColumns();

    QtWidgetGLStl *view;
    TableModelStl *itemModel;
    // Width each column needs for its title and its widest text among a sample of rows.
    std::array<int, 4> contentWidths{};
};
