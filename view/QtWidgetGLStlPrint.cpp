/*
 * Sets a printer up and puts the view's picture on its page. preparePrinter sets colour mode,
 * document name and margins; print takes the picture, copies it into a 16-bit image and draws that
 * into the rectangle printRect works out from the picture's size and the page area inside the
 * margins.
 */
#include "view/QtWidgetGLStl.h"

#include <QPainter>
#include <QPrinter>

void QtWidgetGLStl::preparePrinter(QPrinter *printer, const QString &documentName,
                                   int marginsPerInch)
{
    printer->setColorMode(QPrinter::Color);
    printer->setDocName(documentName);
    const int dotsX = printer->physicalDpiX() / marginsPerInch;
    const int dotsY = printer->physicalDpiY() / marginsPerInch;
    // Converts device dots to points, 72 to the inch: at 600 dpi throughout and marginsPerInch 2,
    // 300 dots become 36 points. marginsPerInch is a divisor and must not be 0.
    const qreal toPoints = 72.0 / printer->resolution();
    printer->setPageMargins(
        QMarginsF(dotsX * toPoints, dotsY * toPoints, dotsX * toPoints, dotsY * toPoints),
        QPageLayout::Point);
}

void QtWidgetGLStl::print(QPrinter *printer)
{
    const QImage picture = pictureAtRest();
    QImage reduced(picture.size(), QImage::Format_RGB16);
    {
        QPainter painter(&reduced);
        painter.drawImage(0, 0, picture);
    }
    QPainter painter(printer);
    painter.drawImage(
        printRect(picture.size(), printer->pageRect(QPrinter::DevicePixel).toRect().size()),
        reduced, reduced.rect());
    painter.end();
}

QRect QtWidgetGLStl::printRect(const QSize &picture, const QSize &page)
{
    // A view without pixels (hidden, or squeezed to nothing) has no shape to keep.
    if (picture.isEmpty() || page.isEmpty())
        return QRect();
    const qint64 width = picture.width();
    const qint64 height = picture.height();
    const qint64 pageWidth = page.width();
    const qint64 pageHeight = page.height();
    // Full page width is tried first: 400 x 200 on a 1000 x 800 page gets height 500 and starts at
    // y = 150.
    const qint64 scaledHeight = height * pageWidth / width;
    if (scaledHeight < pageHeight)
        return QRect(0, int((pageHeight - scaledHeight) / 2), int(pageWidth), int(scaledHeight));
    // Too tall for that, so the height fills the page: 200 x 400 on 1000 x 800 gets width 400 and
    // starts at x = 300.
    const qint64 scaledWidth = width * pageHeight / height;
    return QRect(int((pageWidth - scaledWidth) / 2), 0, int(scaledWidth), int(pageHeight));
}
