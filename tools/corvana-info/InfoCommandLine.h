#pragma once

#include <QCommandLineParser>
#include <QStringList>
#include <QVector3D>
#include <optional>
#include <utility>

// What corvana-info was asked to do. The transformations apply in the order of the members,
// whatever their order on the command line.
struct InfoOptions
{
    QStringList files;
    std::optional<std::pair<int, float>> rotate; // axis 0..2, degrees
    std::optional<QVector3D> scale;
    std::optional<int> slices;
    bool smooth = false;
    bool check = false;
    std::optional<QString> header;
    // The name as the file system holds it, whose bytes need not be valid UTF-8.
    std::optional<QByteArray> output;
};

// Reads corvana-info's arguments. An option is one row of the table in the .cpp file plus the
// lines in read() that check and store its values.
class InfoCommandLine
{
public:
    enum class Outcome
    {
        Run,
        Help,
        Version,
        UsageError
    };

    InfoCommandLine();

    Outcome parse(const QStringList &arguments);
    const InfoOptions &options() const { return m_options; }
    // Why parse() gave UsageError, one line without a trailing newline.
    QString error() const { return m_error; }
    // The full help (for --help) and the short synopsis shown after a usage error.
    QString helpText() const;
    QString usageText() const;

private:
    bool read();
    bool fail(const QString &error);

    QCommandLineParser m_parser;
    InfoOptions m_options;
    QString m_error;
};
