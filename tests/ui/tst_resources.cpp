#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QtTest>

class TestResources : public QObject
{
    Q_OBJECT

private:
    struct Entry
    {
        const char *name;
        int width;
        int height;
    };

    static QVector<Entry> textures()
    {
        return {
            {":/texture/bone.jpg", 512, 512},       {":/texture/clay.jpg", 512, 512},
            {":/texture/lawn.jpg", 512, 363},       {":/texture/marble.jpg", 885, 629},
            {":/texture/metallic.jpg", 1750, 1313}, {":/texture/plaster.jpg", 2144, 1424},
            {":/texture/sand.jpg", 500, 500},       {":/texture/soil.jpg", 500, 500},
            {":/texture/stone.jpg", 512, 512},      {":/texture/water.jpg", 259, 194},
            {":/texture/wood.jpg", 672, 504},
        };
    }

    static void addRows(const QVector<Entry> &entries, const QByteArray &format)
    {
        for (const Entry &e : entries)
            QTest::newRow(e.name) << QString::fromLatin1(e.name) << QSize(e.width, e.height)
                                  << format;
    }

    static QStringList names(const QVector<Entry> &entries, const QString &prefix)
    {
        QStringList result;
        for (const Entry &e : entries)
            result << QString::fromLatin1(e.name).mid(prefix.size());
        result.sort();
        return result;
    }

private slots:
    void loadsWithListedSize_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QByteArray>("format");
        addRows(textures(), "jpeg");
    }

    // The images are loaded with the format taken from their content, so a file whose
    // content does not match its extension would still load; the check keeps them honest.
    void loadsWithListedSize()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(QByteArray, format);
        QImageReader reader(name);
        QCOMPARE(reader.format(), format);
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(image.size(), size);
    }

    void collectionsHoldNothingElse()
    {
        QCOMPARE(QDir(QStringLiteral(":/texture")).entryList(QDir::Files, QDir::Name),
                 names(textures(), QStringLiteral(":/texture/")));
    }
};

QTEST_GUILESS_MAIN(TestResources)
#include "tst_resources.moc"
