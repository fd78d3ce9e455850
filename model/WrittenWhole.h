#pragma once

#include <QString>

// False, with the reason, when the STL file at fileName reads as not yet written to its end:
// empty, or a binary file shorter than its facet count promises. Only the first bytes are
// read, so a writer caught half-way is told apart before the whole file is loaded. Text, a
// file of another kind, or one that cannot be read, passes: loading it says what is wrong,
// as it does when the file is opened.
[[nodiscard]] bool writtenWhole(const QString &fileName, QString *reason);
