#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

class FileStl;

// The most pixels a thumbnail may have on its longer side: the largest size the freedesktop
// thumbnail directories hold.
constexpr int thumbnailMaximumSize = 1024;

// The model as the window shows it at start, a lit solid in the start material, from the
// isometric direction, filling a picture size pixels on its longer side on a transparent
// background. Drawn on the processor, on every core, with four samples a pixel. A null
// image, with the reason, when the model has nothing to show or memory runs out.
QImage drawThumbnail(const FileStl &model, int size, QString *error);

// Writes the picture as PNG to the file named by localName, as saveFile saves: a file whole or,
// on any failure, not at all, leaving what was there; a pipe or a device written through and
// left what it is. False, with the reason, on failure.
[[nodiscard]] bool saveThumbnail(const QImage &image, const QByteArray &localName, QString *error);
