#pragma once

#include <QByteArray>
#include <QString>

// False, with the reason, when fileName names something other than a regular file, such as a
// named pipe or a device, whose open() could wait for ever for a writer or the hardware. A
// missing name passes: opening it says why it fails.
[[nodiscard]] bool checkRegularFile(const QString &fileName, QString *reason);
// The same for a name as the file system holds it, in bytes.
[[nodiscard]] bool checkRegularFile(const QByteArray &localName, QString *reason);
