/*
 * Runs a separate reader program on a mesh file and assembles what it writes to a pipe into a
 * binary STL image. The read method starts the child with its own pipes and environment, then
 * polls both pipes in one loop: standard output carries a head, then raw corner coordinates copied
 * straight into their final places, while standard error is kept for the failure message. Only
 * after the child is reaped and the byte total matches are the header, the count and the normals
 * filled in. After a failed read the image may hold a part-filled buffer, so its contents mean
 * nothing.
 */
#include "model/MeshImport.h"
#include "model/FileCheck.h"
#include "model/FileStl.h"
#include "model/ReaderProtocol.h"
#include "model/StlLayout.h"
#include "model/TextEscape.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtEndian>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

using StlLayout::facetBytes;
using StlLayout::firstFacet;

using ReaderProtocol::triangleBytes;

QString shown(const QString &fileName)
{
    return escapeText(QDir::toNativeSeparators(fileName));
}

QString kindLabel(FileKind kind)
{
    return fileKindName(kind).toUpper();
}

// The installed reader beside the program's prefix; a program in the build tree runs the one
// built there.
QString readerProgram()
{
    // The link resolves to the running executable itself, so the search does not depend on the
    // working directory or on how the program was started.
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QString dir = QFileInfo(program).absolutePath();
    const QString installed = QDir::cleanPath(dir + QStringLiteral("/" CORVANA_READER_INSTALLED));
    if (QFileInfo(installed).isExecutable())
        return installed;
    const QString build = QDir::cleanPath(QStringLiteral(CORVANA_BUILD_DIR));
    // The added slash makes this a match on whole directory names: with a build directory
    // /a/build, a program in /a/build2 does not count as inside it.
    if (dir.startsWith(build + QLatin1Char('/')))
        return QStringLiteral(CORVANA_READER_BUILT);
    // Returned although it is not executable, so that the failed start names the path where the
    // reader was expected.
    return installed;
}

// Owns one file descriptor, with -1 for none, and closes it on every way out of read. It cannot be
// copied, since two owners would close the same number twice.
class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : fd(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    void reset()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    int fd;
};

// What comes down the reader's standard output, taken apart as it arrives.
struct Stream
{
    // Gathers bytes only until the head is complete, and is emptied once the triangle bytes behind
    // it are copied.
    QByteArray head;
    QString unit;
    // Stays -1 until the head has been parsed, which is how the loop tells head bytes from
    // triangle bytes.
    qint64 count = -1;
    // Counts triangle bytes, not triangles, because a read may end in the middle of one.
    qint64 received = 0;
};

QString cannotLoad(const QString &fileName, const QString &reason)
{
    return QStringLiteral("Cannot load \"%1\": %2.").arg(shown(fileName), reason);
}

// What a load that ran out of memory was doing, for notEnoughMemory.
QString loading(const QString &fileName)
{
    return QStringLiteral("load \"%1\"").arg(shown(fileName));
}

// The message for a reader that ended without a whole model, from its status and the first
// line it wrote on standard error.
QString failure(FileKind kind, const QString &fileName, int status, const QByteArray &messages)
{
    const QByteArray line = messages.left(messages.indexOf('\n'));
    if (WIFEXITED(status) && WEXITSTATUS(status) == ReaderProtocol::exitOutOfMemory)
        return FileStl::notEnoughMemory(loading(fileName),
                                        ReaderProtocol::memoryOf(line.trimmed().toStdString()));
    QString reason;
    if (WIFSIGNALED(status)) {
        reason = QStringLiteral("the %1 reader stopped on it: %2")
                     .arg(kindLabel(kind), QString::fromLocal8Bit(strsignal(WTERMSIG(status))));
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == ReaderProtocol::exitRefused) {
        // Trailing full stops and spaces go because cannotLoad ends the sentence itself: "bad
        // face. " becomes "bad face".
        reason = escapeText(QString::fromUtf8(line).trimmed())
                     .remove(QRegularExpression(QStringLiteral("[.\\s]+$")));
        if (reason.isEmpty())
            reason = QStringLiteral("it is not a %1 file").arg(kindLabel(kind));
    } else {
        // Also reached when the reader exits as if it had succeeded but sent fewer bytes than its
        // head announced.
        reason = QStringLiteral("the %1 reader gave no model").arg(kindLabel(kind));
    }
    return cannotLoad(fileName, reason);
}

} // namespace

bool MeshImport::read(CHash::Image &image, QString *error, Progress *progress)
{
    const QByteArray &localName = m_localName;
    const FileKind kind = m_kind;
    // The decoded name is for messages only; the reader gets the undecoded bytes, so a name that
    // is not valid UTF-8 still reaches it unchanged.
    const QString fileName = QFile::decodeName(localName);
    auto fail = [&](const QString &reason) {
        if (error)
            *error = cannotLoad(fileName, reason);
        return false;
    };
    QString reason;
    if (!checkRegularFile(localName, &reason))
        return fail(reason);
    // Opened here as a load of STL opens it, so that both say alike why it cannot be.
    const int probe = ::open(localName.constData(), O_RDONLY | O_CLOEXEC);
    if (probe < 0) {
        if (error)
            *error = QStringLiteral("Cannot open \"%1\": %2.")
                         .arg(shown(fileName), qt_error_string(errno));
        return false;
    }
    ::close(probe);

    int out[2];
    int err[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return fail(qt_error_string(errno));
    // Wrapped at once, so that a failure of the second pipe still closes the first.
    Descriptor outRead(out[0]), outWrite(out[1]);
    if (::pipe2(err, O_CLOEXEC) != 0)
        return fail(qt_error_string(errno));
    Descriptor errRead(err[0]), errWrite(err[1]);

    const QByteArray program = QFile::encodeName(readerProgram());
    const QByteArray kindArgument = fileKindName(kind).toLatin1();
    // These pointers borrow from program, kindArgument and localName, which must stay alive and
    // unchanged until the spawn returns.
    char *argv[] = {const_cast<char *>(program.constData()),
                    const_cast<char *>(kindArgument.constData()),
                    const_cast<char *>(localName.constData()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The copies made by dup2 stay open in the reader, while the original pipe ends close there
    // through O_CLOEXEC.
    posix_spawn_file_actions_adddup2(&actions, outWrite.fd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errWrite.fd, STDERR_FILENO);
    // Settings of the user's own come after, and so win.
    QByteArray tunables = QByteArray("GLIBC_TUNABLES=") + readerMallocTunables;
    // The reader ends with this process. Its parent-death signal comes when the thread that
    // starts it ends, which is never before this function has waited for it.
    const QByteArray parentName(ReaderProtocol::parentVariable);
    const QByteArray parent = parentName + '=' + QByteArray::number(qint64(::getpid()));
    std::vector<char *> environment;
    for (char **variable = environ; *variable; ++variable) {
        // 15 is the length of the prefix with its equals sign. An inherited value a=1 is joined on
        // as ":a=1", leaving one variable in the list instead of two.
        if (std::strncmp(*variable, "GLIBC_TUNABLES=", 15) == 0)
            tunables += ':' + QByteArray(*variable + 15);
        else if (!QByteArray(*variable).startsWith(parentName + '='))
            environment.push_back(*variable);
    }
    // Its address is taken only after the loop, because appending to tunables can move its buffer.
    environment.push_back(const_cast<char *>(tunables.constData()));
    environment.push_back(const_cast<char *>(parent.constData()));
    environment.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn returns the error number instead of setting errno, hence the message below is
    // made from spawned.
    const int spawned =
        posix_spawn(&pid, program.constData(), &actions, nullptr, argv, environment.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return fail(
            QStringLiteral("the %1 reader \"%2\" cannot be started: %3")
                .arg(kindLabel(kind), shown(QFile::decodeName(program)), qt_error_string(spawned)));
    // This process must give up its write ends: while it held them, the pipes would never report
    // their end and the loop below would not finish.
    outWrite.reset();
    errWrite.reset();

    Stream stream;
    QByteArray messages;
    bool stopped = false;
    bool outOfMemory = false;
    qint64 needed = 0;
    unsigned char *vertices = nullptr;
    std::vector<char> block(size_t(1) << 16);
    // Both pipes are drained together, since a reader blocked on a full standard error would never
    // finish its standard output.
    while (outRead.fd >= 0 || errRead.fd >= 0) {
        if (progress && progress->isStopped()) {
            stopped = true;
            break;
        }
        // poll skips a negative descriptor and clears its revents, so a pipe already reset needs
        // no special case. The 100 ms limit keeps a stop request from waiting on a silent reader.
        pollfd fds[2] = {{outRead.fd, POLLIN, 0}, {errRead.fd, POLLIN, 0}};
        if (::poll(fds, 2, 100) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (errRead.fd >= 0 && fds[1].revents) {
            const ssize_t n = ::read(errRead.fd, block.data(), block.size());
            // Past this limit the text is still read but dropped, so the reader does not block on
            // it.
            if (n > 0 && messages.size() < (1 << 16))
                messages.append(block.data(), int(n));
            else if (n <= 0 && !(n < 0 && errno == EINTR))
                errRead.reset();
        }
        if (outRead.fd < 0 || !fds[0].revents)
            continue;
        const ssize_t n = ::read(outRead.fd, block.data(), block.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            outRead.reset();
            continue;
        }
        const char *p = block.data();
        const char *end = p + n;
        // The head is the magic, a four-byte unit length, the unit and an eight-byte count,
        // little-endian. With a ten-byte unit the count starts at magicBytes + 14. It may arrive
        // over several reads, so nothing is parsed until enough of it is there.
        if (stream.count < 0) {
            const int used = int(qMin<qint64>(end - p, 1 << 20));
            stream.head.append(p, used);
            p += used;
            const QByteArray &h = stream.head;
            const int unitAt = ReaderProtocol::magicBytes + 4;
            if (h.size() < unitAt)
                continue;
            const quint32 unitBytes =
                qFromLittleEndian<quint32>(h.constData() + ReaderProtocol::magicBytes);
            // Checked before the unit length is used, so that a wrong length does not make the
            // loop gather a huge head. Setting stopped has the reader killed below.
            if (!h.startsWith(ReaderProtocol::magic) ||
                unitBytes > ReaderProtocol::maximumUnitBytes) {
                stopped = true;
                break;
            }
            const qint64 headBytes = ReaderProtocol::headBytes(unitBytes);
            if (h.size() < headBytes)
                continue;
            stream.unit = QString::fromUtf8(h.constData() + unitAt, int(unitBytes));
            stream.count = qint64(qFromLittleEndian<quint64>(h.constData() + unitAt + unitBytes));
            // This return bypasses the common kill and wait further down, so it ends and reaps the
            // reader itself.
            if (stream.count > INT_MAX) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
                return fail(QStringLiteral("it holds %1 triangles, more than the %2 a model "
                                           "can hold")
                                .arg(stream.count)
                                .arg(INT_MAX));
            }
            needed = StlLayout::fileSize(stream.count) * 2;
            image.bytes = CHash::allocate(StlLayout::fileSize(stream.count));
            if (!image.bytes) {
                outOfMemory = true;
                break;
            }
            image.size = StlLayout::fileSize(stream.count);
            vertices = image.bytes.get();
            // The last read may have brought triangle bytes along with the head. Copying goes on
            // from them inside the head buffer, which must therefore not be cleared before the
            // loop below is done.
            p = h.constData() + headBytes;
            end = h.constData() + h.size();
        }
        // Nine floats a triangle go where the binary layout keeps its three vertices.
        const qint64 total = stream.count * triangleBytes;
        // With 100 bytes received, triangle is 2 and within is 28, so at most 8 bytes are taken,
        // to offset 140 past firstFacet. Copying ends at total, which is what the buffer was sized
        // for.
        while (p < end && stream.received < total) {
            const qint64 triangle = stream.received / triangleBytes;
            const qint64 within = stream.received % triangleBytes;
            const qint64 take = qMin<qint64>(end - p, triangleBytes - within);
            std::memcpy(vertices + firstFacet + triangle * facetBytes + 12 + within, p,
                        size_t(take));
            p += take;
            stream.received += take;
        }
        if (stream.head.size() > 0 && stream.count >= 0)
            stream.head.clear();
        // An empty mesh has a total of zero and must not reach this division. Otherwise 900 of
        // 3600 bytes give 12, and a full stream gives 50.
        if (progress && stream.count > 0)
            progress->setValue(int(50 * stream.received / total));
    }
    if (stopped || outOfMemory)
        ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (outOfMemory) {
        if (error)
            *error = FileStl::notEnoughMemory(loading(fileName), needed);
        return false;
    }
    // A malformed head also sets stopped, so progress is asked again to tell a cancelled load from
    // a bad one.
    if (stopped && progress && progress->isStopped()) {
        if (error)
            *error = QStringLiteral("Loading \"%1\" was cancelled.")
                         .arg(QDir::toNativeSeparators(fileName));
        return false;
    }
    // A good exit status is not enough: the byte count must match exactly, or some facets would
    // keep corners that were never written.
    if (stopped || !WIFEXITED(status) || WEXITSTATUS(status) != ReaderProtocol::exitRead ||
        stream.count < 0 || stream.received != stream.count * triangleBytes) {
        if (error)
            *error = failure(kind, fileName, status, messages);
        return false;
    }

    unsigned char *bytes = image.bytes.get();
    std::memset(bytes, ' ', StlLayout::headerBytes);
    qToLittleEndian<quint32>(quint32(stream.count), bytes + StlLayout::countOffset);
    // The stream carries corners only, so the first 12 bytes and the last two of each record are
    // still unset here.
    for (qint64 i = 0; i < stream.count; ++i) {
        unsigned char *facet = bytes + firstFacet + i * facetBytes;
        writeVector(facet,
                    TriangleStl::shadingNormalOf(QVector3D(), readVector(facet + 12),
                                                 readVector(facet + 24), readVector(facet + 36)));
        facet[StlLayout::attributeOffset] = 0;
        facet[StlLayout::attributeOffset + 1] = 0;
    }
    // Set only on success, so a failed read leaves the earlier unit in place.
    m_unit = stream.unit;
    return true;
}
