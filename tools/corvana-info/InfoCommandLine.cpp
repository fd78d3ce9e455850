/*
 * Turns the command line into an InfoOptions, or into an error message, with one table of options
 * behind the parser's set-up, the help and the synopsis. The constructor registers the rows with
 * QCommandLineParser. parse() then packs the values of options that take several into one
 * argument, lets the parser split the line, and has read() unpack, check and store them. A new row
 * therefore also needs its lines in read(), or its value is accepted and ignored.
 */
#include "tools/corvana-info/InfoCommandLine.h"

#include "model/FileStl.h"
#include "model/TextEscape.h"

#include <QCoreApplication>
#include <QFile>

namespace {

// The number of values decides the handling: none makes a flag, one goes to the parser as it is,
// and two or more pass through joinMultiValues().
struct OptionRow
{
    const char *name;
    // Values the option takes, each as its name in the help; empty for a flag.
    QStringList values;
    QString description;
};

const QList<OptionRow> &optionRows()
{
    static const QList<OptionRow> rows = {
        {"rotate", {"AXIS", "DEGREES"}, "Rotate about the x, y or z axis through the centre."},
        {"scale", {"SX", "SY", "SZ"}, "Scale by these factors about the centre."},
        {"slices",
         {"N"},
         QStringLiteral("Cut N horizontal slices, 0 to %1 (default 50).")
             .arg(FileStl::maximumSliceCount)},
        {"smooth", {}, "Compute smooth normals and report the unique points."},
        {"check", {}, "Check the mesh: edges, shells, faulty facets, area, closedness."},
        {"header", {"TEXT"}, "Replace the 80-byte header text (for --output)."},
        {"output", {"OUT.stl"}, "Write the result as binary STL (one FILE only)."},
    };
    return rows;
}

// Matches the whole argument only, so "--rotate=z" finds no row and reaches the parser unjoined.
// The pointer stays valid, as the table is static.
const OptionRow *rowFor(const QString &argument)
{
    for (const OptionRow &row : optionRows()) {
        if (argument == QLatin1String("--") + QLatin1String(row.name))
            return &row;
    }
    return nullptr;
}

// QCommandLineParser gives an option one value. The options that take several are joined
// into one value here, separated by a character no argument from a shell holds.
const QChar joiner(0);

// For example, "--rotate z 90 a.stl" becomes three arguments: "--rotate", "z" and "90" around one
// joiner, and "a.stl".
QStringList joinMultiValues(const QStringList &arguments)
{
    QStringList joined;
    int i = 0;
    for (; i < arguments.size(); ++i) {
        joined << arguments[i];
        if (arguments[i] == QLatin1String("--"))
            break;
        const OptionRow *row = rowFor(arguments[i]);
        const int count = row ? row->values.size() : 0;
        // With too few values left, the parser takes what is there and read() refuses it.
        if (count < 2 || i + count >= arguments.size())
            continue;
        joined << arguments.mid(i + 1, count).join(joiner);
        // Skips the values just joined, so that none of them is copied again or taken for an
        // option or for "--".
        i += count;
    }
    // After "--" the rest are file names and are copied untouched. If the loop ran to its end, i
    // equals the size and mid() gives an empty list.
    return joined + arguments.mid(i + 1);
}

bool toFloat(const QString &text, float &value)
{
    bool ok = false;
    value = text.toFloat(&ok);
    return ok;
}

} // namespace

InfoCommandLine::InfoCommandLine()
{
    m_parser.setApplicationDescription(QStringLiteral(
        "Loads STL, 3MF, OBJ, PLY and OFF files with Corvana's model and prints what it "
        "computes as JSON: one object for one FILE, an array of objects for several.\n"
        "Options apply in the order listed, whatever their order on the command line.\n"
        "Exit status: 0 success, 1 a file could not be loaded or written, 2 wrong usage."));
    m_parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    for (const OptionRow &row : optionRows()) {
        QCommandLineOption option(QLatin1String(row.name), row.description);
        // A value name is what makes the parser expect a value. "AXIS DEGREES" counts as one name,
        // matching the single joined value.
        if (!row.values.isEmpty())
            option.setValueName(row.values.join(QLatin1Char(' ')));
        m_parser.addOption(option);
    }
    m_parser.addHelpOption();
    m_parser.addVersionOption();
    m_parser.addPositionalArgument(QStringLiteral("FILE"),
                                   QStringLiteral("Binary or ASCII STL, 3MF, OBJ, PLY or OFF."),
                                   QStringLiteral("FILE..."));
}

// Starts from fresh options and no error, so it can be called again. Help and version come before
// read(), so they work without a FILE.
InfoCommandLine::Outcome InfoCommandLine::parse(const QStringList &arguments)
{
    m_options = InfoOptions();
    m_error.clear();
    if (!m_parser.parse(joinMultiValues(arguments))) {
        m_error = escapeText(m_parser.errorText());
        return Outcome::UsageError;
    }
    if (m_parser.isSet(QStringLiteral("help")))
        return Outcome::Help;
    if (m_parser.isSet(QStringLiteral("version")))
        return Outcome::Version;
    return read() ? Outcome::Run : Outcome::UsageError;
}

bool InfoCommandLine::fail(const QString &error)
{
    m_error = error;
    return false;
}

bool InfoCommandLine::read()
{
    const QStringList names = m_parser.optionNames();
    for (const QString &name : names) {
        // optionNames() lists a repeated option once for each use, whereas value() would quietly
        // give the last one.
        if (names.count(name) > 1)
            return fail(QStringLiteral("--%1 given twice").arg(escapeText(name)));
    }
    // split() gives at least one element, even for an empty value, so v[0] can be read before the
    // size is checked. The other elements may be read only after that check.
    const auto values = [this](const char *name) {
        return m_parser.value(QLatin1String(name)).split(joiner);
    };

    if (m_parser.isSet(QStringLiteral("rotate"))) {
        const QStringList v = values("rotate");
        // Gives 0, 1 or 2 for x, y or z in either case, and -1 for anything else.
        const int axis = QStringList{"x", "y", "z"}.indexOf(v[0].toLower());
        float degrees;
        if (v.size() != 2 || axis < 0 || !toFloat(v[1], degrees))
            return fail(QStringLiteral("--rotate takes x, y or z and an angle in degrees"));
        m_options.rotate = std::make_pair(axis, degrees);
    }
    if (m_parser.isSet(QStringLiteral("scale"))) {
        const QStringList v = values("scale");
        float f[3];
        if (v.size() != 3 || !toFloat(v[0], f[0]) || !toFloat(v[1], f[1]) || !toFloat(v[2], f[2]))
            return fail(QStringLiteral("--scale takes three numbers"));
        m_options.scale = QVector3D(f[0], f[1], f[2]);
    }
    if (m_parser.isSet(QStringLiteral("slices"))) {
        bool ok = false;
        const int n = m_parser.value(QStringLiteral("slices")).toInt(&ok);
        if (!ok || n < 0 || n > FileStl::maximumSliceCount)
            return fail(QStringLiteral("--slices takes a count from 0 to %1")
                            .arg(FileStl::maximumSliceCount));
        // Zero is stored like any other count; only an unset optional means that no slicing was
        // asked for.
        m_options.slices = n;
    }
    m_options.smooth = m_parser.isSet(QStringLiteral("smooth"));
    m_options.check = m_parser.isSet(QStringLiteral("check"));
    // Set even for an empty text, which keeps --header "" apart from no --header at all.
    if (m_parser.isSet(QStringLiteral("header")))
        m_options.header = m_parser.value(QStringLiteral("header"));
    if (m_parser.isSet(QStringLiteral("output")))
        m_options.output = QFile::encodeName(m_parser.value(QStringLiteral("output")));

    m_options.files = m_parser.positionalArguments();
    if (m_options.files.isEmpty())
        return fail(QStringLiteral("no file given"));
    if (m_options.output && m_options.files.size() > 1)
        return fail(QStringLiteral("--output takes one FILE only"));
    return true;
}

QString InfoCommandLine::helpText() const
{
    return m_parser.helpText();
}

// Gives "[--rotate AXIS DEGREES]" for an option with values and "[--smooth]" for a flag, in the
// table's order.
QString InfoCommandLine::usageText() const
{
    QString text = QStringLiteral("usage: corvana-info FILE...");
    for (const OptionRow &row : optionRows()) {
        text += QStringLiteral(" [--%1").arg(QLatin1String(row.name));
        for (const QString &value : row.values)
            text += QLatin1Char(' ') + value;
        text += QLatin1Char(']');
    }
    return text + QStringLiteral("\nTry 'corvana-info --help' for more.\n");
}
