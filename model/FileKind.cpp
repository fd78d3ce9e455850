/*
 * Matches extensions against the names fileKindName gives, so both directions share one spelling.
 */
#include "model/FileKind.h"

const char readerMallocTunables[] =
    "glibc.malloc.hugetlb=1:glibc.malloc.top_pad=67108864:glibc.malloc.trim_threshold="
    "4294967295:glibc.malloc.mmap_threshold=33554432";

FileKind fileKindOf(const QString &fileName)
{
    const QString lower = fileName.toLower();
    // The dot is part of the match: "a.OBJ" gives Obj, a bare "obj" gives Stl.
    for (FileKind kind : fileKinds)
        if (kind != FileKind::Stl && lower.endsWith(QLatin1Char('.') + fileKindName(kind)))
            return kind;
    return FileKind::Stl;
}

QString fileKindName(FileKind kind)
{
    // No default, so compilers can warn of a kind without a case.
    switch (kind) {
    case FileKind::ThreeMf:
        return QStringLiteral("3mf");
    case FileKind::Obj:
        return QStringLiteral("obj");
    case FileKind::Ply:
        return QStringLiteral("ply");
    case FileKind::Off:
        return QStringLiteral("off");
    case FileKind::Stl:
        break;
    }
    return QStringLiteral("stl");
}
