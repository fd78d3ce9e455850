#pragma once

#include <QString>

// False, with the reason, when the STL file at fileName reads as not yet written to its end:
// empty, a binary file shorter than its facet count promises, or text without its closing
// "endsolid". Only the first and last bytes are read, so a writer caught half-way is told
// apart before the whole file is loaded. A file of another kind, or one that cannot be read,
// passes: loading it says what is wrong.
[[nodiscard]] bool writtenWhole(const QString &fileName, QString *reason);
