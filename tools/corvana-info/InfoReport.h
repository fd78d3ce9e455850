#pragma once

#include "tools/corvana-info/InfoCommandLine.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

// Loads one file, named by the bytes the command line gave, applies the options and describes
// the result as a JSON object. False, with one line naming the file and the reason in *error,
// when the file cannot be loaded, its work does not fit in memory or the output cannot be
// written. What the user should hear of a file that loaded goes to *warnings, a line each.
[[nodiscard]] bool describeFile(const QByteArray &localName, const InfoOptions &options,
                                QJsonObject *report, QString *error, QStringList *warnings);

// A float as the shortest decimal that reads back as the same float, through a double; JSON
// has no non-finite numbers, so those become null.
QJsonValue jsonNumber(float value);
