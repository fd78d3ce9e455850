// Loads STL files with the model library, optionally transforms, slices, smooths, renames and
// saves them, and prints what the model computed as JSON.

#include "tools/corvana-info/InfoCommandLine.h"
#include "tools/corvana-info/InfoReport.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

void printError(const QString &text)
{
    std::fprintf(stderr, "corvana-info: %s\n", text.toUtf8().constData());
}

// Standard output can be a full disk or a closed pipe: a script must not take a cut-off
// result for a whole one.
bool writeOut(const QByteArray &bytes)
{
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

} // namespace

int main(int argc, char *argv[])
{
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

    const InfoOptions &options = commandLine.options();
    QJsonArray reports;
    bool loaded = true;
    for (const QByteArray &file : localNames(options.files, argc, argv)) {
        QJsonObject report;
        QString error;
        if (describeFile(file, options, &report, &error))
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
