/*
 * Compares the manual page with what the program really does, so that neither can change without
 * the other. One test runs the program with --help and matches its option list against the page's
 * OPTIONS section. The other runs it on a cube and matches the keys of the JSON report, and those
 * of objects nested directly in it, against the OUTPUT section.
 */
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "ManPage.h"
#include "StlFixture.h"

namespace {

const QString manPage = QStringLiteral(CORVANA_MAN_DIR "/corvana-info.1");

// Returns nothing on a timeout or a non-zero exit code, so callers check for an empty result
// before comparing.
QByteArray runInfo(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(CORVANA_INFO_PATH), arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QByteArray();
    return process.readAllStandardOutput();
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// The names the page sets in bold that are neither options nor JSON's own words.
QStringList keysNamed(const manpage::Entry &entry)
{
    QStringList keys;
    for (const QString &name : entry.bodyBold) {
        if (!name.startsWith('-') && name != "true" && name != "false" && name != "null")
            keys << name;
    }
    // Sorted because the page may name keys in a different order from QJsonObject::keys().
    return sorted(keys);
}

} // namespace

// The manual page against the program: its options as --help prints them, its output keys as
// a run with every option prints them.
class TestInfoManual : public QObject
{
    Q_OBJECT

private slots:
    void optionsAreThoseOfHelp()
    {
        const QString help = QString::fromUtf8(runInfo({"--help"}));
        QVERIFY(!help.isEmpty());
        // "  -h, --help    Displays ...", the value in angle brackets.
        const QRegularExpression option("^  (-\\S.*?)(?:  |$)",
                                        QRegularExpression::MultilineOption);
        QStringList expected;
        // The lazy capture stops at the first double space or the line's end, so the sample line
        // above gives "-h, --help".
        for (auto match = option.globalMatch(help); match.hasNext();)
            expected << match.next().captured(1).remove('<').remove('>');
        // Without this, a pattern that matched nothing would agree with a page that lists nothing.
        QVERIFY(expected.size() > 3);
        QStringList listed;
        for (const manpage::Entry &entry : manpage::taggedParagraphs(manPage, "OPTIONS"))
            listed << entry.tag;
        // Neither list is sorted, so the page must also keep the order of --help.
        QCOMPARE(listed, expected);
    }

    void outputKeysAreThoseItPrints()
    {
        QTemporaryDir dir;
        const QString cube = dir.filePath("cube.stl");
        QVERIFY(StlFixture::writeStl(cube, StlFixture::unitCube()));
        const QJsonObject report =
            QJsonDocument::fromJson(runInfo({cube, "--slices", "3", "--smooth", "--check"}))
                .object();
        QVERIFY(!report.isEmpty());
        QStringList listed;
        for (const manpage::Entry &entry : manpage::taggedParagraphs(manPage, "OUTPUT")) {
            listed << entry.tagBold;
            for (const QString &key : entry.tagBold) {
                // A key missing from the report is not an object and is passed over here; the last
                // comparison catches it.
                if (report[key].isObject())
                    QCOMPARE(keysNamed(entry), sorted(report[key].toObject().keys()));
            }
        }
        // Report keys are unique, so a key listed twice on the page fails too.
        QCOMPARE(sorted(listed), sorted(report.keys()));
    }
};

QTEST_GUILESS_MAIN(TestInfoManual)
#include "tst_infomanual.moc"
