#include "model/TextEscape.h"

#include <QtTest>

class TestTextEscape : public QObject
{
    Q_OBJECT

private slots:
    void text_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain ASCII") << "solid cube 1.5"
                                     << "solid cube 1.5";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("letters beyond ASCII stay")
            << QString::fromUtf8("W\xc3\xbcrfel \xe2\x82\xac \xf0\x9f\x98\x80")
            << QString::fromUtf8("W\xc3\xbcrfel \xe2\x82\xac \xf0\x9f\x98\x80");
        // The input is the five characters a\x1b, which already look like an escape; the doubled
        // backslash tells them from a real ESC, which comes out as \x1b.
        QTest::newRow("backslash doubled") << "a\\x1b"
                                           << "a\\\\x1b";
        QTest::newRow("NUL") << QString(QChar(0)) + "x"
                             << "\\x00x";
        QTest::newRow("terminal sequence") << "\x1b]0;title\x07\x1b[2J"
                                           << "\\x1b]0;title\\x07\\x1b[2J";
        // The \x form has two digits, zero-padded, so the b after \x09 still reads as text.
        QTest::newRow("tab and line ends") << "a\tb\r\nc"
                                           << "a\\x09b\\x0d\\x0ac";
        QTest::newRow("0x10 and 0x1f") << "\x10\x1f"
                                       << "\\x10\\x1f";
        QTest::newRow("DEL") << "a\x7f"
                             << "a\\x7f";
        QTest::newRow("C1 CSI") << QString(QChar(0x9b)) + "31m"
                                << "\\u{9b}31m";
        QTest::newRow("C1 range ends") << QString(QChar(0x80)) + QChar(0x9f) << "\\u{80}\\u{9f}";
        QTest::newRow("no-break space is printable")
            << QString(QChar(0xa0)) << QString(QChar(0xa0));
        // U+202E shows what follows it right to left, so unescaped this name would look like
        // abcexe.txt.
        QTest::newRow("right-to-left override") << QString("abc") + QChar(0x202e) + "txt.exe"
                                                << "abc\\u{202e}txt.exe";
        QTest::newRow("embeddings and overrides")
            << QString(QChar(0x202a)) + QChar(0x202b) + QChar(0x202c) + QChar(0x202d)
            << "\\u{202a}\\u{202b}\\u{202c}\\u{202d}";
        QTest::newRow("isolates") << QString(QChar(0x2066)) + QChar(0x2067) + QChar(0x2068) +
                                         QChar(0x2069)
                                  << "\\u{2066}\\u{2067}\\u{2068}\\u{2069}";
        QTest::newRow("line separator") << QString(QChar(0x2028)) << "\\u{2028}";
        QTest::newRow("lone surrogate") << QString(QChar(0xd800)) + "a"
                                        << "\\u{d800}a";
    }

    // U+D800 alone has no UTF-8 form and toUtf8() would replace it, so that row is checked as a
    // QString only.
    void text()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(escapeText(text), expected);
        // Bytes that are valid UTF-8 read the same as the text they encode.
        if (!text.contains(QChar(0xd800)))
            QCOMPARE(escapeText(text.toUtf8()), expected);
    }

    void bytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        // The length is given because a QByteArray made from a plain char pointer ends at the
        // first NUL.
        QTest::newRow("NUL first") << QByteArray("\0abc", 4) << "\\x00abc";
        QTest::newRow("Latin-1 byte") << QByteArray("caf\xe9") << "caf\\xe9";
        QTest::newRow("lone continuation") << QByteArray("\x80x") << "\\x80x";
        QTest::newRow("cut sequence at the end") << QByteArray("a\xe2\x82") << "a\\xe2\\x82";
        QTest::newRow("cut sequence before ASCII") << QByteArray("\xe2\x82z") << "\\xe2\\x82z";
        // These two bytes carry the bits of 0x2f, a slash; UTF-8 accepts only the shortest form,
        // so both are escaped as invalid.
        QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << "\\xc0\\xaf";
        QTest::newRow("overlong three bytes") << QByteArray("\xe0\x80\xaf") << "\\xe0\\x80\\xaf";
        QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80") << "\\xed\\xa0\\x80";
        // The bits give (4 << 18) | (0x10 << 12) = 0x110000, one past the last code point.
        QTest::newRow("beyond U+10FFFF")
            << QByteArray("\xf4\x90\x80\x80") << "\\xf4\\x90\\x80\\x80";
        QTest::newRow("encoded C1 CSI") << QByteArray("\xc2\x9b") << "\\u{9b}";
        QTest::newRow("encoded U+202E") << QByteArray("\xe2\x80\xae") << "\\u{202e}";
        // Decoders also put U+FFFD in place of bad input, so finding it in decoded text does not
        // prove that the bytes were invalid.
        QTest::newRow("a real replacement character stays")
            << QByteArray("\xef\xbf\xbd") << QString(QChar(0xfffd));
        QTest::newRow("UTF-16 text") << QByteArray("\xff\xfes\0", 4) << "\\xff\\xfes\\x00";
    }

    void bytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QCOMPARE(escapeText(bytes), expected);
    }
};

QTEST_APPLESS_MAIN(TestTextEscape)
#include "tst_textescape.moc"
