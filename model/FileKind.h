#pragma once

#include <QString>

// The kinds of file a model is read from. STL is read by the model itself; the others by a
// library in a process of its own (corvana-reader), as the same triangle list.
enum class FileKind
{
    Stl,
    ThreeMf,
    Obj,
    Ply,
    Off
};

// Every kind, STL first, in the order the open dialog lists them.
constexpr FileKind fileKinds[] = {FileKind::Stl, FileKind::ThreeMf, FileKind::Obj, FileKind::Ply,
                                  FileKind::Off};

// The kind a file name's extension says, in any case; STL for every other name.
FileKind fileKindOf(const QString &fileName);
// "stl", "3mf", "obj", "ply" or "off", as corvana-info prints it and corvana-reader takes it.
QString fileKindName(FileKind kind);

// The allocator settings corvana-reader runs with, as GLIBC_TUNABLES. The libraries make and
// free millions of small blocks: memory kept rather than handed back, in pages of 2 MB, spares
// the faults that took more than half their time.
extern const char readerMallocTunables[];
