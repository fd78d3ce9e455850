#include "model/FileCheck.h"

#include <QFileInfo>

bool checkRegularFile(const QString &fileName, QString *reason)
{
    const QFileInfo info(fileName);
    if (!info.exists() || info.isFile())
        return true;
    if (reason)
        *reason = info.isDir() ? QStringLiteral("it is a folder")
                               : QStringLiteral("it is not a regular file");
    return false;
}
