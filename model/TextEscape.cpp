/*
 * Rewrites text so that characters with an effect on a display show up as escapes. Both overloads
 * of escapeText cut their input into code points and hand each to appendCode, which picks the form
 * to print. The byte overload must first check each UTF-8 sequence, and sends a byte that fails to
 * appendByte instead.
 */
#include "model/TextEscape.h"

namespace {

bool needsEscape(uint code)
{
    switch (QChar::category(code)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

void appendByte(QString &out, uint byte)
{
    out += QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'));
}

void appendCode(QString &out, uint code)
{
    // C0 controls and DEL are also Other_Control, so they are tested before needsEscape to get the
    // \x form.
    if (code == '\\')
        out += QStringLiteral("\\\\");
    else if (code < 0x20 || code == 0x7f)
        appendByte(out, code);
    else if (needsEscape(code))
        out += QStringLiteral("\\u{%1}").arg(code, 0, 16);
    else
        out += QString::fromUcs4(&code, 1);
}

// Length of the UTF-8 sequence a lead byte starts, 0 for a byte that cannot lead one.
int sequenceLength(uchar lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xc2 && lead <= 0xdf)
        return 2;
    if (lead >= 0xe0 && lead <= 0xef)
        return 3;
    if (lead >= 0xf0 && lead <= 0xf4)
        return 4;
    // Continuation bytes, 0xc0 and 0xc1 (overlong forms only) and leads past U+10FFFF end here.
    return 0;
}

} // namespace

QString escapeText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    // By hand rather than toUcs4, which would turn a lone surrogate into U+FFFD.
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // D83D DE00 becomes the single code 1f600; a half without its partner goes on alone and is
        // escaped as a surrogate.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            appendCode(out, QChar::surrogateToUcs4(c, text[i + 1]));
            ++i;
        } else {
            appendCode(out, c.unicode());
        }
    }
    return out;
}

QString escapeText(const QByteArray &utf8)
{
    QString out;
    out.reserve(utf8.size());
    const int size = utf8.size();
    for (int i = 0; i < size;) {
        const int length = sequenceLength(uchar(utf8[i]));
        // A sequence cut off by the end fails here, before the loop could read past the data.
        bool valid = length > 0 && i + length <= size;
        for (int k = 1; valid && k < length; ++k)
            valid = (uchar(utf8[i + k]) & 0xc0) == 0x80;
        if (valid) {
            // The decoder refuses overlong forms and encoded surrogates; it gives U+FFFD then.
            const QString decoded = QString::fromUtf8(utf8.constData() + i, length);
            uint code = QChar::ReplacementCharacter;
            if (decoded.size() == 1)
                code = decoded[0].unicode();
            else if (decoded.size() == 2 && decoded[0].isHighSurrogate())
                code = QChar::surrogateToUcs4(decoded[0], decoded[1]);
            // A genuine U+FFFD in the input looks like a decoding failure, so its bytes decide.
            valid = code != QChar::ReplacementCharacter || utf8.mid(i, length) == "\xef\xbf\xbd";
            if (valid) {
                appendCode(out, code);
                i += length;
                continue;
            }
        }
        // Only one byte is consumed, so the next may start a sequence: e2 41 gives \xe2A.
        appendByte(out, uchar(utf8[i]));
        ++i;
    }
    return out;
}
