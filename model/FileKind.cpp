#include "model/FileKind.h"

FileKind fileKindOf(const QString &fileName)
{
    const QString lower = fileName.toLower();
    for (FileKind kind : fileKinds)
        if (kind != FileKind::Stl && lower.endsWith(QLatin1Char('.') + fileKindName(kind)))
            return kind;
    return FileKind::Stl;
}

QString fileKindName(FileKind kind)
{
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
