#include "model/SaveFile.h"

#include "model/TextEscape.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What the name of an unfinished save adds to the name it replaces, before six random letters.
const QByteArray leftoverMark = ".saving-";
const int randomLetters = 6;

// Writes straight to a descriptor, so that a failure is met, with its cause, by the write
// that caused it rather than by a later flush.
class DescriptorDevice : public QIODevice
{
public:
    explicit DescriptorDevice(int handle) : m_handle(handle)
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }
    // The errno of the write that failed; 0 while none did.
    int failure() const { return m_failure; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        qint64 done = 0;
        while (done < size) {
            const ssize_t n =
                ::write(m_handle, data + done, size_t(qMin<qint64>(size - done, 1 << 30)));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                m_failure = n < 0 ? errno : EIO;
                setErrorString(qt_error_string(m_failure));
                return -1;
            }
            done += n;
        }
        return done;
    }

private:
    int m_handle;
    int m_failure = 0;
};

QString quoted(const QByteArray &localName)
{
    return QLatin1Char('"') + escapeText(localName) + QLatin1Char('"');
}

QString describe(int error)
{
    return qt_error_string(error);
}

// The name a symbolic link leads to, through every link on the way; the name itself when it
// is no link. A link to nothing yet leads to the name the save creates.
QByteArray followLinks(QByteArray name)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info;
        if (::lstat(name.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
            break;
        QByteArray target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(name.constData(), target.data(), size_t(target.size()));
        if (n < 0)
            break;
        target.resize(int(n));
        const int slash = name.lastIndexOf('/');
        name = target.startsWith('/') || slash < 0 ? target : name.left(slash + 1) + target;
    }
    return name;
}

// Removes from folder the new files, named prefix and six letters, of saves whose process
// died before the rename: those no live save holds locked.
void removeLeftovers(const QByteArray &folder, const QByteArray &prefix)
{
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return;
    const int dirHandle = ::dirfd(dir);
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!name.startsWith(prefix) || name.size() != prefix.size() + randomLetters)
            continue;
        const int handle =
            ::openat(dirHandle, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (handle < 0)
            continue;
        struct stat info;
        if (::fstat(handle, &info) == 0 && S_ISREG(info.st_mode) &&
            ::flock(handle, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(dirHandle, entry->d_name, 0);
        ::close(handle);
    }
    ::closedir(dir);
}

QByteArray randomName(const QByteArray &prefix)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray name = prefix;
    for (int i = 0; i < randomLetters; ++i)
        name += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
    return name;
}

// The new file of a save, beside the one it replaces. It has no name until commit() when the
// file system allows, so a failure or a kill during the write leaves nothing behind. A live
// save holds it locked, which tells removeLeftovers to leave it alone.
class NewFile
{
public:
    explicit NewFile(const QByteArray &target) : m_target(target)
    {
        const int slash = target.lastIndexOf('/');
        m_folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
        QByteArray base = target.mid(slash + 1);
        // The leftover's name must fit where the target's did.
        base.truncate(NAME_MAX - leftoverMark.size() - randomLetters);
        m_prefix = (slash < 0 ? QByteArray() : target.left(slash + 1)) + base + leftoverMark;
    }
    ~NewFile()
    {
        if (!m_name.isEmpty())
            ::unlink(m_name.constData());
        if (m_handle >= 0)
            ::close(m_handle);
    }
    NewFile(const NewFile &) = delete;
    NewFile &operator=(const NewFile &) = delete;

    int handle() const { return m_handle; }
    QByteArray folder() const { return m_folder; }
    QByteArray leftoverPrefix() const { return m_prefix.mid(m_prefix.lastIndexOf('/') + 1); }

    // False with errno set.
    bool create()
    {
        if (::access("/proc/self/fd", X_OK) == 0)
            m_handle = ::open(m_folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        for (int tries = 0; m_handle < 0 && tries < 100; ++tries) {
            const QByteArray name = randomName(m_prefix);
            m_handle = ::open(name.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
            if (m_handle >= 0)
                m_name = name;
            else if (errno != EEXIST)
                return false;
        }
        if (m_handle < 0)
            return false;
        // Where the file system has no locks, no leftover is ever taken for stale.
        ::flock(m_handle, LOCK_EX | LOCK_NB);
        return true;
    }

    // Gives the new file the old one's mode, and its owner where the process may: giving a
    // file away is for root, keeping its group is for its members. False with errno set.
    bool keep(const struct stat &old)
    {
        if (::fchown(m_handle, old.st_uid, old.st_gid) != 0 &&
            ::fchown(m_handle, uid_t(-1), old.st_gid) != 0 && errno != EPERM)
            return false;
        // After the owner, whose change clears the set-user and set-group bits.
        return ::fchmod(m_handle, old.st_mode & 07777) == 0;
    }

    // Gives the new file its name in place of the target's. False with errno set.
    bool commit()
    {
        for (int tries = 0; m_name.isEmpty(); ++tries) {
            const QByteArray name = randomName(m_prefix);
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_handle);
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(),
                         AT_SYMLINK_FOLLOW) == 0)
                m_name = name;
            else if (errno != EEXIST || tries == 100)
                return false;
        }
        if (::rename(m_name.constData(), m_target.constData()) != 0)
            return false;
        m_name.clear();
        return true;
    }

private:
    QByteArray m_target;
    QByteArray m_folder;
    QByteArray m_prefix;
    QByteArray m_name;
    int m_handle = -1;
};

// Why a new file could not be made in folder.
QString folderFailure(int error, const QByteArray &folder)
{
    if (error != EACCES && error != EPERM && error != EROFS)
        return describe(error);
    return QStringLiteral("the folder %1 does not allow new files in it (%2), and a save writes "
                          "the new file beside the old one before it replaces it")
        .arg(quoted(folder), describe(error));
}

// The reason for a failed write: the device's own error first, as the cause.
QString writeFailure(const DescriptorDevice &device, const QString &why, bool replacing)
{
    const int error = device.failure();
    if (error == 0)
        return why.isEmpty() ? QStringLiteral("the data could not be written") : why;
    if (replacing && (error == ENOSPC || error == EDQUOT))
        return QStringLiteral("%1: a save needs room for a second copy of the file, which "
                              "replaces the old one only once it is complete")
            .arg(describe(error));
    return describe(error);
}

bool fail(QString *reason, const QString &text)
{
    if (reason)
        *reason = text;
    return false;
}

bool writeThrough(const QByteArray &localName, const struct stat &info, const SaveWriter &write,
                  QString *reason)
{
    if (S_ISDIR(info.st_mode))
        return fail(reason, QStringLiteral("it is a folder"));
    if (!S_ISFIFO(info.st_mode) && !S_ISCHR(info.st_mode))
        return fail(reason,
                    QStringLiteral("it is neither a file nor a pipe or a character device"));
    // Not waiting for a reader of a pipe or for hardware; the writes themselves do wait.
    const int handle = ::open(localName.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (handle < 0) {
        const int error = errno;
        return fail(reason, error == ENXIO && S_ISFIFO(info.st_mode)
                                ? QStringLiteral("it is a named pipe that no program reads")
                                : describe(error));
    }
    struct stat opened;
    bool written = false;
    QString why;
    if (::fstat(handle, &opened) != 0 || opened.st_ino != info.st_ino ||
        opened.st_dev != info.st_dev) {
        why = QStringLiteral("it was replaced while it was being saved");
    } else {
        ::fcntl(handle, F_SETFL, ::fcntl(handle, F_GETFL) & ~O_NONBLOCK);
        DescriptorDevice device(handle);
        written = write(device, &why);
        if (!written)
            why = writeFailure(device, why, false);
    }
    ::close(handle);
    return written || fail(reason, why);
}

bool replace(const QByteArray &localName, const SaveWriter &write, QString *reason)
{
    const QByteArray target = followLinks(localName);
    struct stat old;
    const bool exists = ::stat(target.constData(), &old) == 0;
    if (exists && ::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0)
        return fail(reason, describe(errno));

    NewFile file(target);
    removeLeftovers(file.folder(), file.leftoverPrefix());
    if (!file.create())
        return fail(reason, folderFailure(errno, file.folder()));
    if (exists && !file.keep(old))
        return fail(reason, QStringLiteral("the new file cannot take the old one's owner and "
                                           "permissions (%1)")
                                .arg(describe(errno)));
    DescriptorDevice device(file.handle());
    QString why;
    if (!write(device, &why))
        return fail(reason, writeFailure(device, why, exists));
    // Renamed before its blocks are on the disk, a crash could leave an empty file in place of
    // the old one. A file system that cannot sync says so with EINVAL.
    if (::fsync(file.handle()) != 0 && errno != EINVAL)
        return fail(reason, describe(errno));
    if (!file.commit())
        return fail(reason, folderFailure(errno, file.folder()));
    return true;
}

} // namespace

bool saveFile(const QString &fileName, const SaveWriter &write, QString *reason)
{
    return saveFile(QFile::encodeName(fileName), write, reason);
}

bool saveFile(const QByteArray &localName, const SaveWriter &write, QString *reason)
{
    struct stat info;
    if (::stat(localName.constData(), &info) == 0) {
        if (!S_ISREG(info.st_mode))
            return writeThrough(localName, info, write, reason);
    } else if (errno == ELOOP) {
        // Links that lead round in a circle name no file; the save would put one in place of
        // a link and break the circle.
        return fail(reason, describe(ELOOP));
    }
    return replace(localName, write, reason);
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

bool saveImage(const QImage &image, const QString &fileName, QString *reason,
               const QByteArray &chosenFormat)
{
    const QByteArray format =
        chosenFormat.isEmpty() ? QFileInfo(fileName).suffix().toLower().toLatin1() : chosenFormat;
    return saveFile(
        fileName,
        [&](QIODevice &device, QString *why) {
            QImageWriter writer(&device, format);
            if (writer.write(image))
                return true;
            *why = writer.errorString();
            return false;
        },
        reason);
}
