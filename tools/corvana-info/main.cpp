// Loads STL files with the model library, optionally transforms, slices, smooths, renames and
// saves them, and prints what the model computed as JSON.

#include "tools/common/OutOfMemory.h"
#include "tools/corvana-info/InfoCommandLine.h"
#include "tools/corvana-info/InfoReport.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

void printError(const QString &text)
{
    std::fprintf(stderr, "corvana-info: %s\n", text.toUtf8().constData());
}

// A standard stream the caller closed leaves its number to the next file opened (Qt's event
// descriptor, the STL file), which would then get what is meant for the stream. /dev/null
// holds the number instead. True when the stream was closed.
bool holdIfClosed(int stream)
{
    if (::fcntl(stream, F_GETFD) != -1 || errno != EBADF)
        return false;
    const int null = ::open("/dev/null", stream == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != stream) {
        ::dup2(null, stream);
        ::close(null);
    }
    return true;
}

bool standardOutputClosed = false;

// Standard output can be a full disk or a closed pipe: a script must not take a cut-off
// result for a whole one.
bool writeOut(const QByteArray &bytes)
{
    if (standardOutputClosed) {
        printError(QStringLiteral("cannot write the output: standard output is closed"));
        return false;
    }
    errno = 0;
    const bool written =
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size()) &&
        std::fflush(stdout) == 0;
    if (!written) {
        printError(QStringLiteral("cannot write the output: %1")
                       .arg(QString::fromLocal8Bit(std::strerror(errno ? errno : EIO))));
    }
    return written;
}

// The files' names as the command line gave them. arguments() decodes them, and a name that
// is not valid UTF-8 decodes to a string that names no file; positional arguments keep their
// order, so each file is the next argument that decodes to it.
QList<QByteArray> localNames(const QStringList &files, int argc, char *argv[])
{
    QList<QByteArray> names;
    int next = 1;
    for (const QString &file : files) {
        while (next < argc && QFile::decodeName(argv[next]) != file)
            ++next;
        names << (next < argc ? QByteArray(argv[next++]) : QFile::encodeName(file));
    }
    return names;
}

// The bytes of --output's value as the command line gave them, for the same reason.
QByteArray localOutput(const QString &output, int argc, char *argv[])
{
    const QByteArray option = "--output";
    for (int i = 1; i < argc && QByteArray(argv[i]) != "--"; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == option && i + 1 < argc && QFile::decodeName(argv[i + 1]) == output)
            return argv[i + 1];
        const QByteArray value = argument.mid(option.size() + 1);
        if (argument.startsWith(option + '=') && QFile::decodeName(value) == output)
            return value;
    }
    return QFile::encodeName(output);
}

// Whether the STL written to localName would be mixed with the JSON on standard output;
// /dev/null takes both without harm.
bool isStandardOutput(const QByteArray &localName)
{
    struct stat out, named;
    if (::fstat(STDOUT_FILENO, &out) != 0 || ::stat(localName.constData(), &named) != 0)
        return false;
    const bool discards = S_ISCHR(out.st_mode) && out.st_rdev == makedev(1, 3);
    return out.st_dev == named.st_dev && out.st_ino == named.st_ino && !discards;
}

} // namespace

int main(int argc, char *argv[])
{
    exitOnOutOfMemory("corvana-info");
    holdIfClosed(STDIN_FILENO);
    standardOutputClosed = holdIfClosed(STDOUT_FILENO);
    holdIfClosed(STDERR_FILENO);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("corvana-info"));
    QCoreApplication::setApplicationVersion(QStringLiteral(CORVANA_VERSION));

    InfoCommandLine commandLine;
    switch (commandLine.parse(QCoreApplication::arguments())) {
    case InfoCommandLine::Outcome::Help:
        return writeOut(commandLine.helpText().toUtf8()) ? 0 : 1;
    case InfoCommandLine::Outcome::Version:
        return writeOut(QStringLiteral("corvana-info %1\n").arg(CORVANA_VERSION).toUtf8()) ? 0 : 1;
    case InfoCommandLine::Outcome::UsageError:
        printError(commandLine.error());
        std::fputs(commandLine.usageText().toUtf8().constData(), stderr);
        return 2;
    case InfoCommandLine::Outcome::Run:
        break;
    }

    InfoOptions options = commandLine.options();
    if (options.output) {
        options.output = localOutput(QFile::decodeName(*options.output), argc, argv);
        if (isStandardOutput(*options.output)) {
            printError(QStringLiteral("--output names standard output, where the JSON goes"));
            std::fputs(commandLine.usageText().toUtf8().constData(), stderr);
            return 2;
        }
    }
    QJsonArray reports;
    bool loaded = true;
    for (const QByteArray &file : localNames(options.files, argc, argv)) {
        QJsonObject report;
        QString error;
        QStringList warnings;
        const bool described = describeFile(file, options, &report, &error, &warnings);
        for (const QString &warning : warnings)
            printError(warning);
        if (described)
            reports.append(report);
        else {
            printError(error);
            loaded = false;
        }
    }
    if (!loaded)
        return 1;
    const QJsonDocument json =
        reports.size() == 1 ? QJsonDocument(reports.first().toObject()) : QJsonDocument(reports);
    return writeOut(json.toJson(QJsonDocument::Compact) + '\n') ? 0 : 1;
}
