#pragma once

#include <QByteArray>
#include <QString>

// Text from a file or a file name, made safe to print on a terminal or to put in a message:
// every character that would move the cursor, ring, start a terminal sequence or reorder the
// line is replaced by a visible escape, so the reader sees what the bytes were.
//
//   backslash                                  \\  (so an escape can be told from file text)
//   C0 controls U+0000..U+001F, DEL U+007F     \xNN        e.g. ESC -> \x1b, TAB -> \x09
//   every other control or format character    \u{N}       e.g. U+009B -> \u{9b},
//   (C1, bidirectional overrides and isolates,             U+202E -> \u{202e}
//   marks, zero widths), line and paragraph
//   separators, lone surrogates
//
// The byte form reads UTF-8 and shows each byte that is not part of a valid sequence as \xNN.
QString escapeText(const QString &text);
QString escapeText(const QByteArray &utf8);
