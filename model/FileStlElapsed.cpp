#include "model/FileStl.h"

QString FileStl::formatElapsed(qint64 ms)
{
    const qint64 days = ms / 86400000;
    const qint64 hours = (ms / 3600000) % 24;
    const qint64 minutes = (ms / 60000) % 60;
    // The single-precision factor makes long durations carry a few milliseconds too many;
    // the texts are known that way.
    const double seconds =
        double(ms) * double(0.001f) - double(days * 86400 + hours * 3600 + minutes * 60);
    const QString s = QString::number(seconds, 'f', 3);
    if (days != 0)
        return QStringLiteral("%1d %2:%3:%4")
            .arg(QString::number(days), QString::number(hours), QString::number(minutes), s);
    if (hours != 0)
        return QStringLiteral("%1:%2:%3").arg(QString::number(hours), QString::number(minutes), s);
    if (minutes != 0)
        return QStringLiteral("%1:%2").arg(QString::number(minutes), s);
    return QStringLiteral("%1 s").arg(s);
}
