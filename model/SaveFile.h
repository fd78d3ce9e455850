#pragma once

#include <QString>
#include <functional>

class QIODevice;
class QImage;

// Replaces fileName with what write puts into the device, through a temporary file that is
// renamed over it only once every byte has been flushed without error. A failure at any
// step and at any size leaves the old file as it was and puts the reason into *reason.
// write returns false on failure and may set *reason; otherwise the device's error is given.
[[nodiscard]] bool saveFile(const QString &fileName,
                            const std::function<bool(QIODevice &device, QString *reason)> &write,
                            QString *reason);

// Writes all size bytes, however many calls the device needs.
[[nodiscard]] bool writeAll(QIODevice &device, const char *bytes, qint64 size);

// Saves image in the format its file name's suffix names, as saveFile does.
[[nodiscard]] bool saveImage(const QImage &image, const QString &fileName, QString *reason);
