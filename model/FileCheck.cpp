/*
 * Judges a name by stat alone, without opening it.
 */
#include "model/FileCheck.h"

#include <QFile>
#include <sys/stat.h>

bool checkRegularFile(const QString &fileName, QString *reason)
{
    return checkRegularFile(QFile::encodeName(fileName), reason);
}

bool checkRegularFile(const QByteArray &localName, QString *reason)
{
    struct stat info;
    // stat follows links, so a link to a pipe is refused; any failure of stat, not only a missing
    // name, passes.
    if (::stat(localName.constData(), &info) != 0 || S_ISREG(info.st_mode))
        return true;
    if (reason)
        *reason = S_ISDIR(info.st_mode) ? QStringLiteral("it is a folder")
                                        : QStringLiteral("it is not a regular file");
    return false;
}
