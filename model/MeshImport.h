#pragma once

#include "model/CHash.h"
#include "model/FileKind.h"
#include "model/Progress.h"

#include <QByteArray>
#include <QString>

// A 3MF, OBJ, PLY or OFF file read by corvana-reader, in a process of its own, as the binary
// STL image of its triangles: a header of 80 spaces and facet normals from the vertex order.
class MeshImport
{
public:
    // localName is the name as the file system holds it, bytes that need not be valid UTF-8.
    MeshImport(const QByteArray &localName, FileKind kind) : m_localName(localName), m_kind(kind) {}

    // Builds the image; on failure *error says why in the words of a load ("Cannot load …",
    // "Not enough memory to load …", "Loading … was cancelled."). progress, if given, hears
    // the first half of the load and can stop it.
    [[nodiscard]] bool read(CHash::Image &image, QString *error, Progress *progress);
    // The unit the file names for its coordinates, once read; empty where the kind has none.
    QString unit() const { return m_unit; }

private:
    QByteArray m_localName;
    FileKind m_kind;
    QString m_unit;
};
