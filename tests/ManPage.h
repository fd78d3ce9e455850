#pragma once

#include <QFile>
#include <QString>
#include <QStringList>
#include <QVector>

// The tagged paragraphs (.TP) of a manual page's section, read from its roff source as far as
// the tests compare them with the program: the font macros, inline font changes and the few
// character escapes the pages use.
namespace manpage {

struct Entry
{
    QString tag;
    QString body;
    // The bold runs of the tag and of the body, in order.
    QStringList tagBold;
    QStringList bodyBold;
};

namespace detail {

struct Run
{
    char font;
    QString text;
};

inline QString unescaped(const QString &text)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('\\') || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const QChar c = text[++i];
        if (c == QLatin1Char('e'))
            out += QLatin1Char('\\');
        else if (c == QLatin1Char('-') || c == QLatin1Char(' '))
            out += c;
        else if (c == QLatin1Char('(') && text.mid(i + 1, 2) == QLatin1String("aq")) {
            out += QLatin1Char('\'');
            i += 2;
        } else if (c != QLatin1Char('&'))
            out += QLatin1Char('\\') + c;
    }
    return out;
}

// Arguments split at blanks, with double quotes around one that holds blanks.
inline QStringList arguments(const QString &text)
{
    QStringList list;
    QString current;
    bool quoted = false;
    bool any = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            current += c;
            current += text[++i];
            any = true;
        } else if (c == QLatin1Char('"')) {
            if (quoted && i + 1 < text.size() && text[i + 1] == QLatin1Char('"'))
                current += text[++i];
            else
                quoted = !quoted;
            any = true;
        } else if (c == QLatin1Char(' ') && !quoted) {
            if (any)
                list << current;
            current.clear();
            any = false;
        } else {
            current += c;
            any = true;
        }
    }
    if (any)
        list << current;
    return list;
}

// A text line with \fB, \fI, \fR and \fP font changes.
inline QVector<Run> inlineRuns(const QString &line)
{
    QVector<Run> runs{{'R', QString()}};
    char previous = 'R';
    for (int i = 0; i < line.size(); ++i) {
        if (line.mid(i, 2) == QLatin1String("\\f") && i + 2 < line.size()) {
            const char font = line[i + 2].toLatin1();
            const char next = font == 'P' ? previous : font;
            previous = runs.last().font;
            runs.append({next, QString()});
            i += 2;
        } else {
            runs.last().text += line[i];
        }
    }
    return runs;
}

// A line as runs of text in one font each.
inline QVector<Run> runsOf(const QString &line)
{
    if (!line.startsWith(QLatin1Char('.')))
        return inlineRuns(line);
    const int space = line.indexOf(QLatin1Char(' '));
    const QString macro = line.mid(1, space < 0 ? -1 : space - 1);
    const QStringList args = space < 0 ? QStringList() : arguments(line.mid(space + 1));
    QVector<Run> runs;
    if (macro == QLatin1String("B") || macro == QLatin1String("I")) {
        runs.append({macro[0].toLatin1(), args.join(QLatin1Char(' '))});
    } else if (macro.size() == 2 && QStringLiteral("BIR").contains(macro[0]) &&
               QStringLiteral("BIR").contains(macro[1])) {
        for (int i = 0; i < args.size(); ++i)
            runs.append({macro[i % 2].toLatin1(), args[i]});
    }
    return runs;
}

} // namespace detail

// The entries of the section headed name, in order; empty when the page or the section is
// missing.
inline QVector<Entry> taggedParagraphs(const QString &fileName, const QString &name)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    QVector<Entry> entries;
    bool inSection = false;
    enum
    {
        Outside,
        Tag,
        Body
    } state = Outside;
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String(".SH"))) {
            inSection = detail::arguments(line.mid(3)).join(QLatin1Char(' ')) == name;
            state = Outside;
            continue;
        }
        if (!inSection)
            continue;
        if (line == QLatin1String(".TP")) {
            entries.append(Entry());
            state = Tag;
            continue;
        }
        if (line.startsWith(QLatin1String(".PP")) || line.startsWith(QLatin1String(".SS")) ||
            line == QLatin1String(".P") || line == QLatin1String(".LP")) {
            state = Outside;
            continue;
        }
        if (state == Outside)
            continue;
        Entry &entry = entries.last();
        QString &text = state == Tag ? entry.tag : entry.body;
        QStringList &bold = state == Tag ? entry.tagBold : entry.bodyBold;
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        for (const detail::Run &run : detail::runsOf(line)) {
            const QString plain = detail::unescaped(run.text);
            text += plain;
            if (run.font == 'B' && !plain.trimmed().isEmpty())
                bold << plain.trimmed();
        }
        state = Body;
    }
    return entries;
}

} // namespace manpage
