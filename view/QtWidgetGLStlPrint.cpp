#include "view/QtWidgetGLStl.h"

#include <QPrinter>

QRect QtWidgetGLStl::printRect(QPrinter *printer)
{
    return printRect(grabFramebuffer().size(),
                     printer->pageRect(QPrinter::DevicePixel).toRect().size());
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
    const qint64 scaledHeight = height * pageWidth / width;
    if (scaledHeight < pageHeight)
        return QRect(0, int((pageHeight - scaledHeight) / 2), int(pageWidth), int(scaledHeight));
    const qint64 scaledWidth = width * pageHeight / height;
    return QRect(int((pageWidth - scaledWidth) / 2), 0, int(scaledWidth), int(pageHeight));
}
