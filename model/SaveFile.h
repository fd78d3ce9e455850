#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class QIODevice;
class QImage;

// Puts into the device what a save writes; returns false on failure and may set *reason.
using SaveWriter = std::function<bool(QIODevice &device, QString *reason)>;

// Saves what write puts into the device under fileName, and puts the reason for a failure
// into *reason: the device's own error (the cause) when it had one, else write's.
//
// A regular file, or a new name, is replaced through a new file beside it that is renamed
// over it only once every byte is on the disk, so a failure at any step and at any size
// leaves the old file as it was. The new file takes the old one's mode, and its owner where
// the process may; other hard links to the old file keep the old contents. Should the
// process die before the rename, the new file stays as "<name>.saving-XXXXXX" until the
// next save of that name removes it. A symbolic link is followed and stays; links that lead
// round in a circle (or too far to follow) are refused and left as they are.
//
// A named pipe or a character device (a terminal, /dev/null) is written through and never
// replaced; a pipe that no program reads fails at once instead of waiting. A folder or any
// other kind of file is refused.
[[nodiscard]] bool saveFile(const QString &fileName, const SaveWriter &write, QString *reason);
// The same for a name as the file system holds it, whose bytes need not be valid UTF-8.
[[nodiscard]] bool saveFile(const QByteArray &localName, const SaveWriter &write, QString *reason);

// Writes all size bytes, however many calls the device needs.
[[nodiscard]] bool writeAll(QIODevice &device, const char *bytes, qint64 size);

// Saves image, as saveFile does, in format or else the one its file name's suffix names.
[[nodiscard]] bool saveImage(const QImage &image, const QString &fileName, QString *reason,
                             const QByteArray &format = QByteArray());
