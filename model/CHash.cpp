#include "model/CHash.h"

#include "model/FileCheck.h"
#include "model/LargePages.h"
#include "model/Parallel.h"
#include "model/SaveFile.h"
#include "model/TextEscape.h"

#include <QFile>
#include <QThread>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

CHash::Bytes CHash::allocate(qint64 size)
{
    if (size < 0 || quint64(size) > quint64(PTRDIFF_MAX))
        return Bytes();
    Bytes bytes(static_cast<unsigned char *>(std::malloc(size > 0 ? size_t(size) : 1)));
    if (bytes)
        adviseLargePages(bytes.get(), size_t(size));
    return bytes;
}

bool CHash::read(const QByteArray &localName, const QString &shownName, qint64 maxSize,
                 Image &image, QString *error, const Report &report, Watcher *watcher)
{
    // Checked before the open, which would wait for a writer on a named pipe.
    QString reason;
    if (!checkRegularFile(localName, &reason)) {
        setError(error, QStringLiteral("Cannot load \"%1\": %2.").arg(shownName, reason));
        return false;
    }
    // Opened by its bytes: a name that is not valid UTF-8 has no QString that QFile could open.
    QFile file;
    const int handle = ::open(localName.constData(), O_RDONLY | O_CLOEXEC);
    if (handle < 0) {
        const int reason = errno;
        setError(error,
                 QStringLiteral("Cannot open \"%1\": %2.").arg(shownName, qt_error_string(reason)));
        return false;
    }
    if (!file.open(handle, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(handle);
        setError(error,
                 QStringLiteral("Cannot open \"%1\": %2.").arg(shownName, file.errorString()));
        return false;
    }
    const qint64 size = file.size();
    if (size > maxSize) {
        setError(error, QStringLiteral("Cannot load \"%1\": at %2 bytes it is larger than the %3 "
                                       "bytes a model can hold.")
                            .arg(shownName)
                            .arg(size)
                            .arg(maxSize));
        return false;
    }
    Bytes bytes = allocate(size);
    if (!bytes) {
        setError(error,
                 QStringLiteral("Not enough memory to load \"%1\": it needs %2 MB in one piece.")
                     .arg(shownName)
                     .arg((size + 999999) / 1000000));
        return false;
    }

    // A part per processor, but no part smaller than 8 MB: a small file is read at once by
    // the loading thread alone. The readers read at their own offsets into disjoint ranges of
    // one open file, so they need no lock.
    const int parts = int(
        qBound(qint64(1), size / (qint64(1) << 23), qint64(qMax(1, QThread::idealThreadCount()))));
    // Reads small enough for progress and a stop to show and for a watcher to find the bytes
    // still in the cache, large enough to cost nothing.
    const size_t block = size_t(1) << 20;
    if (watcher && !watcher->start(size, parts))
        watcher = nullptr;
    const Qt::HANDLE caller = QThread::currentThreadId();
    std::vector<QString> errors(static_cast<size_t>(parts));
    std::atomic<qint64> done{0};
    std::atomic<bool> stop{false};
    const auto tell = [&] {
        if (report && !report(done, size))
            stop = true;
    };
    const bool whole = forEachPart(
        size_t(size), parts,
        [&](int part, size_t start, size_t end) {
            QString &error = errors[size_t(part)];
            char *p = reinterpret_cast<char *>(bytes.get());
            // Only the loading thread may hear how far the read is.
            const bool telling = QThread::currentThreadId() == caller;
            for (size_t at = start; at < end && !stop;) {
                // pread leaves the shared file offset alone, so the readers share one open file.
                const ssize_t n = ::pread(handle, p + at, std::min(block, end - at), off_t(at));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0) {
                    const int reason = errno;
                    error = QStringLiteral("Cannot read \"%1\": %2.")
                                .arg(shownName, qt_error_string(reason));
                    return;
                }
                if (n == 0) {
                    error = QStringLiteral("Cannot read \"%1\": the file became shorter while it "
                                           "was being read; try again.")
                                .arg(shownName);
                    return;
                }
                if (watcher)
                    watcher->arrived(bytes.get(), part, qint64(at), qint64(at) + n);
                at += size_t(n);
                done += n;
                if (telling)
                    tell();
            }
        },
        tell);
    if (!whole) {
        setError(error, QStringLiteral("Not enough memory to load \"%1\".").arg(shownName));
        return false;
    }
    if (stop) {
        setError(error, QStringLiteral("Loading \"%1\" was cancelled.").arg(shownName));
        return false;
    }
    for (const QString &e : errors) {
        if (!e.isEmpty()) {
            setError(error, e);
            return false;
        }
    }
    // A file that grew while it was read would be cut silently; a shrunk one fails above.
    if (file.size() != size) {
        setError(
            error,
            QStringLiteral("\"%1\" changed while it was being read; try again.").arg(shownName));
        return false;
    }
    image.bytes = std::move(bytes);
    image.size = size;
    return true;
}

void CHash::adopt(Image &image, const QString &fileName)
{
    m_image = std::move(image.bytes);
    m_size = image.size;
    image.size = 0;
    m_fileName = fileName;
    m_loaded = true;
}

bool CHash::write(const QString &fileName, QString *error) const
{
    return writeLocal(QFile::encodeName(fileName), error);
}

bool CHash::writeLocal(const QByteArray &localName, QString *error) const
{
    if (!m_loaded) {
        setError(error, QStringLiteral("Nothing to save: no file is loaded."));
        return false;
    }
    const char *bytes = reinterpret_cast<const char *>(m_image.get());
    QString reason;
    if (!saveFile(
            localName,
            [&](QIODevice &device, QString *) { return writeAll(device, bytes, m_size); },
            &reason)) {
        setError(error, QStringLiteral("Cannot save \"%1\": %2. The file was left as it was.")
                            .arg(escapeText(localName), reason));
        return false;
    }
    return true;
}
