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
    // A binary file's count field nearly always holds a byte that text never does. Text
    // gives no sign of its end that the loader asks for: a file still being written is told
    // by its size and times, which the follower waits on to hold still.
    if (std::all_of(head.begin(), head.end(), isTextByte))
        return true;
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
