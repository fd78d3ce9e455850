#include "model/WrittenWhole.h"

#include "model/FileCheck.h"
#include "model/FileKind.h"
#include "model/StlLayout.h"

#include <QFile>
#include <QLocale>
#include <QtEndian>

#include <algorithm>

namespace {

bool isTextByte(char c)
{
    const auto u = uchar(c);
    return (u >= 0x20 && u != 0x7f) || c == '\t' || c == '\n' || c == '\r' || c == '\f' ||
           c == '\v';
}

bool isBlankByte(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == '\0';
}

// Whether the last line of text, past trailing blanks, begins with "endsolid".
bool endsWithEndsolid(const QByteArray &tail)
{
    int end = tail.size();
    while (end > 0 && isBlankByte(tail.at(end - 1)))
        --end;
    int begin = end;
    while (begin > 0 && tail.at(begin - 1) != '\n' && tail.at(begin - 1) != '\r')
        --begin;
    while (begin < end && isBlankByte(tail.at(begin)))
        ++begin;
    return tail.mid(begin, 8).toLower() == "endsolid";
}

} // namespace

bool writtenWhole(const QString &fileName, QString *reason)
{
    if (fileKindOf(fileName) != FileKind::Stl || !checkRegularFile(fileName, nullptr))
        return true;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return true;
    const qint64 size = file.size();
    if (size == 0) {
        *reason = QStringLiteral("it is empty");
        return false;
    }
    const QByteArray head = file.read(StlLayout::firstFacet);
    // A binary file's count field nearly always holds a byte that text never does.
    if (std::all_of(head.begin(), head.end(), isTextByte)) {
        // Lines end far sooner than this; the rest only makes room for trailing blanks.
        const qint64 tailBytes = 4096;
        if (!file.seek(qMax<qint64>(0, size - tailBytes)) || endsWithEndsolid(file.read(tailBytes)))
            return true;
        *reason = QStringLiteral("it ends before \"endsolid\"");
        return false;
    }
    if (head.size() < StlLayout::firstFacet) {
        *reason = QStringLiteral("it ends inside its header");
        return false;
    }
    const quint32 declared = qFromLittleEndian<quint32>(head.constData() + StlLayout::countOffset);
    if (size >= StlLayout::fileSize(declared))
        return true;
    QLocale grouped = QLocale::c();
    grouped.setNumberOptions(QLocale::DefaultNumberOptions);
    *reason = QStringLiteral("it ends after %1 of %2 facets")
                  .arg(grouped.toString((size - StlLayout::firstFacet) / StlLayout::facetBytes),
                       grouped.toString(qint64(declared)));
    return false;
}
