/*
 * Tests how the view reaches paper and the clipboard. The placing of a picture on a page is
 * checked as pure arithmetic, and the drawing of a page by printing to a PDF file and counting its
 * pages. The print and preview commands open modal dialogs, so their printer settings are read by
 * callbacks that run while the dialog is up and then reject it.
 */
#include "app/MainWindow.h"
#include "view/QtWidgetGLStl.h"

#include <QAction>
#include <QClipboard>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QtTest>

#include "ModalAnswers.h"
#include "WidgetTestMain.h"
#include "WindowDriver.h"

namespace {

// The size in device pixels, which is the resolution the copied picture must have: a view of 800 x
// 600 at a ratio of 2 gives 1600 x 1200.
QSize viewPixels(const MainWindow &window)
{
    const QWidget *view = window.findChild<QtWidgetGLStl *>();
    return view->size() * view->devicePixelRatioF();
}

} // namespace

class TestPrint : public QObject
{
    Q_OBJECT

private slots:
    void printRect_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("page");
        QTest::addColumn<QRect>("expected");
        // The width limits the scale: 4000 / 800 = 5, so the height is 600 * 5 = 3000 and (6000 -
        // 3000) / 2 = 1500 stays free above.
        QTest::newRow("wide picture, centred vertically")
            << QSize(800, 600) << QSize(4000, 6000) << QRect(0, 1500, 4000, 3000);
        QTest::newRow("tall picture, centred horizontally")
            << QSize(600, 800) << QSize(4000, 3000) << QRect(875, 0, 2250, 3000);
        QTest::newRow("same shape fills the page")
            << QSize(800, 600) << QSize(800, 600) << QRect(0, 0, 800, 600);
        // 100 * 1000 / 333 = 300.3 is cut to 300, and (1001 - 300) / 2 = 350.5 to 350.
        QTest::newRow("height truncated, top rounded down")
            << QSize(333, 100) << QSize(1000, 1001) << QRect(0, 350, 1000, 300);
        QTest::newRow("width truncated, left rounded down")
            << QSize(100, 333) << QSize(1001, 1000) << QRect(350, 0, 300, 1000);
    }

    void printRect()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, page);
        QFETCH(QRect, expected);
        QCOMPARE(QtWidgetGLStl::printRect(picture, page), expected);
    }

    void printsOnePage()
    {
        MainWindow window;
        QVERIFY(showWindow(window));
        QTemporaryDir dir;
        const QString fileName = dir.filePath("view.pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(fileName);
        window.slotMenuFilePrintPreviewPrint(&printer);

        QFile file(fileName);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray pdf = file.readAll();
        QVERIFY(pdf.startsWith("%PDF"));
        // The character after /Page is part of each pattern so that the page tree, /Type /Pages,
        // is not counted.
        QCOMPARE(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") +
                     pdf.count("/Type /Page/") + pdf.count("/Type /Page "),
                 1);
    }

    // The print dialog gets a printer with fifth-of-an-inch margins and the title as name.
    void printSettings()
    {
        MainWindow window;
        QVERIFY(showWindow(window));
        window.setWindowTitle("Corvana v10 - model.stl[*]");
        QMarginsF margins;
        QString docName;
        int dpiX = 0;
        int dpiY = 0;
        // The values are copied out inside the callback, while the dialog and its printer are sure
        // to exist; reject then closes the dialog.
        ModalAnswers answers({[&](QWidget *modal) {
            auto *dialog = qobject_cast<QPrintDialog *>(modal);
            QPrinter *printer = dialog->printer();
            margins = printer->pageLayout().margins(QPageLayout::Point);
            docName = printer->docName();
            dpiX = printer->physicalDpiX();
            dpiY = printer->physicalDpiY();
            dialog->reject();
        }});
        command(window, "Print...")->trigger();
        QVERIFY(answers.done());
        QCOMPARE(answers.seen, QStringList{"QPrintDialog"});
        QCOMPARE(docName, QString("Corvana v10 - model.stl[*]"));
        QVERIFY(dpiX > 0);
        // Points are 1/72 inch: at 1200 dpi a margin of 14.4 points is 14.4 * 1200 / 72 = 240
        // dots, which is 1200 / 5.
        QCOMPARE(qRound(margins.left() * dpiX / 72), dpiX / 5);
        QCOMPARE(qRound(margins.right() * dpiX / 72), dpiX / 5);
        QCOMPARE(qRound(margins.top() * dpiY / 72), dpiY / 5);
        QCOMPARE(qRound(margins.bottom() * dpiY / 72), dpiY / 5);
    }

    // The preview asks for its page itself and gets exactly one, with half-inch margins.
    void previewShowsOnePage()
    {
        MainWindow window;
        QVERIFY(showWindow(window));
        int pages = 0;
        QMarginsF margins;
        int dpiX = 0;
        ModalAnswers answers({[&](QWidget *modal) {
            auto *dialog = qobject_cast<QPrintPreviewDialog *>(modal);
            pages = dialog->findChild<QPrintPreviewWidget *>()->pageCount();
            margins = dialog->printer()->pageLayout().margins(QPageLayout::Point);
            dpiX = dialog->printer()->physicalDpiX();
            dialog->reject();
        }});
        command(window, "Print preview...")->trigger();
        QVERIFY(answers.done());
        QCOMPARE(pages, 1);
        // Half an inch is 36 points; at 600 dpi that makes 36 * 600 / 72 = 300 dots.
        QCOMPARE(qRound(margins.left() * dpiX / 72), dpiX / 2);
    }

    void copyPutsTheViewOnTheClipboard()
    {
        MainWindow window;
        QVERIFY(showWindow(window));
        // Emptied first, so an older picture cannot pass for the copy.
        QApplication::clipboard()->clear();
        command(window, "Copy")->trigger();
        const QImage image = QApplication::clipboard()->image();
        QCOMPARE(image.size(), viewPixels(window));
    }
};

CORVANA_WIDGET_TEST_MAIN(TestPrint)
#include "tst_print.moc"
