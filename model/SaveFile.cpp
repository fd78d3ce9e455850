#include "model/SaveFile.h"

#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

bool saveFile(const QString &fileName,
              const std::function<bool(QIODevice &device, QString *reason)> &write, QString *reason)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        if (reason)
            *reason = file.errorString();
        return false;
    }
    QString why;
    // A write that fits in the device's buffer reaches the disk only at the flush, and
    // commit() would rename the file over the old one without noticing that flush failing.
    // A flush cut short gives no reason; the second attempt meets the failure itself and
    // says why (or, if the cause has passed, completes the file).
    if (!write(file, &why) || (!file.flush() && !file.flush())) {
        if (reason)
            *reason = why.isEmpty() ? file.errorString() : why;
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (reason)
            *reason = file.errorString();
        return false;
    }
    return true;
}

bool writeAll(QIODevice &device, const char *bytes, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const qint64 n = device.write(bytes + done, size - done);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

bool saveImage(const QImage &image, const QString &fileName, QString *reason)
{
    const QByteArray format = QFileInfo(fileName).suffix().toLower().toLatin1();
    return saveFile(
        fileName,
        [&](QIODevice &device, QString *why) {
            QImageWriter writer(&device, format);
            if (writer.write(image))
                return true;
            // The writer's own text for a device error is vaguer than the device's.
            if (writer.error() != QImageWriter::DeviceError)
                *why = writer.errorString();
            return false;
        },
        reason);
}
