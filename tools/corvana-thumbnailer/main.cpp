// Draws a picture of a mesh file for file managers, by the freedesktop thumbnailer convention:
// corvana-thumbnailer -s SIZE INPUT OUTPUT. Needs no display: file managers run thumbnailers
// without one, in a sandbox, with a home they may not write to.

#include "model/FileStl.h"
#include "model/TextEscape.h"
#include "tools/common/OutOfMemory.h"
#include "tools/corvana-thumbnailer/Thumbnail.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

const int exitFailed = 1;
const int exitUsage = 2;

const char usage[] = "Usage: corvana-thumbnailer -s SIZE INPUT OUTPUT\n";

QString help()
{
    return QStringLiteral(
               "Usage: corvana-thumbnailer -s SIZE INPUT OUTPUT\n"
               "Writes a PNG picture of the mesh in INPUT (binary or ASCII STL, 3MF, OBJ, PLY or "
               "OFF)\nto OUTPUT, SIZE pixels on its longer side, as file managers show it.\n"
               "\n"
               "Options:\n"
               "  -s, --size SIZE  pixels on the picture's longer side, 1 to %1\n"
               "  -h, --help       show this help\n"
               "  --version        show the version\n")
        .arg(thumbnailMaximumSize);
}

void printError(const QString &text)
{
    std::fprintf(stderr, "corvana-thumbnailer: %s\n", text.toUtf8().constData());
}

int usageError(const QString &text)
{
    printError(text);
    std::fputs(usage, stderr);
    return exitUsage;
}

// A file manager runs thumbnailers in the background while the user works, on files it knows
// nothing of: a huge or hostile one must fail here rather than push the machine into swap.
// The limit is on the data segment, which counts what the process writes to (heap, stacks,
// anonymous mappings) but not the address space that threads and libraries reserve without
// using, which on a machine with many cores runs to gigabytes. A quarter of the memory, at
// most 2 GiB, and never more than the limit already set; corvana-reader, which reads the
// other kinds, inherits it.
void limitMemory()
{
#ifndef CORVANA_ADDRESS_SANITIZER
    // The sanitizer maps terabytes of shadow memory.
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return;
    const rlim_t cap = rlim_t(2) << 30;
    const rlim_t bytes = std::min(rlim_t(pages) / 4 * rlim_t(pageSize), cap);
    rlimit memory;
    if (getrlimit(RLIMIT_DATA, &memory) != 0 || memory.rlim_max < bytes)
        return;
    memory.rlim_cur = bytes;
    memory.rlim_max = bytes;
    setrlimit(RLIMIT_DATA, &memory);
#endif
}

} // namespace

int main(int argc, char *argv[])
{
    exitOnOutOfMemory("corvana-thumbnailer");
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("corvana-thumbnailer"));

    // The names are kept as the bytes the file system holds, which need not be valid UTF-8.
    QByteArray sizeText;
    std::vector<QByteArray> files;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (!options || argument == "-" || !argument.startsWith('-')) {
            files.push_back(argument);
        } else if (argument == "--") {
            options = false;
        } else if (argument == "-h" || argument == "--help") {
            std::fputs(help().toUtf8().constData(), stdout);
            return std::fflush(stdout) == 0 ? 0 : exitFailed;
        } else if (argument == "--version") {
            std::printf("corvana-thumbnailer %s\n", CORVANA_VERSION);
            return std::fflush(stdout) == 0 ? 0 : exitFailed;
        } else if (argument == "-s" || argument == "--size") {
            if (++i == argc)
                return usageError(QStringLiteral("%1 needs a size").arg(argument.constData()));
            sizeText = argv[i];
        } else if (argument.startsWith("--size=")) {
            sizeText = argument.mid(7);
        } else if (argument.startsWith("-s")) {
            sizeText = argument.mid(2);
        } else {
            return usageError(QStringLiteral("unknown option %1").arg(escapeText(argument)));
        }
    }
    if (sizeText.isNull())
        return usageError(QStringLiteral("the size is missing"));
    bool isNumber = false;
    const int size = sizeText.toInt(&isNumber);
    if (!isNumber || size < 1 || size > thumbnailMaximumSize)
        return usageError(QStringLiteral("the size must be a whole number from 1 to %1, not %2")
                              .arg(thumbnailMaximumSize)
                              .arg(escapeText(sizeText)));
    if (files.size() != 2)
        return usageError(QStringLiteral("name one input and one output file"));

    limitMemory();
    FileStl model;
    QString error;
    if (!model.loadLocal(files[0], &error)) {
        printError(error);
        return exitFailed;
    }
    const QImage image = drawThumbnail(model, size, &error);
    if (image.isNull()) {
        printError(QStringLiteral("Cannot draw \"%1\": %2.").arg(escapeText(files[0]), error));
        return exitFailed;
    }
    if (!saveThumbnail(image, files[1], &error)) {
        printError(QStringLiteral("Cannot write \"%1\": %2.").arg(escapeText(files[1]), error));
        return exitFailed;
    }
    return 0;
}
