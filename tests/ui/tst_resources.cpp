/*
 * Compares the pictures compiled into the program with lists of the paths and sizes they should
 * have. Three functions build the lists for textures, icons and application icons, and the data
 * functions turn them into test rows. The tests then load each picture by its resource path and
 * check its format, size and the pixels that matter for transparency. The last test goes the other
 * way and compares the resource directories with the same lists, so a picture that is added or
 * removed needs its list changed too.
 */
#include "item/MaterialPreset.h"
#include "item/TextureTable.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QtTest>

class TestResources : public QObject
{
    Q_OBJECT

private:
    // The name is a bare pointer that the entry does not own, so the text behind it must outlive
    // the entry.
    struct Entry
    {
        const char *name;
        int width;
        int height;
    };

    // The program's texture table with each picture's size, in the table's order.
    static QVector<Entry> textures()
    {
        // Sizes are matched to the texture table by position alone, so reordering the table means
        // reordering these as well.
        const QSize sizes[] = {{512, 512},   {512, 512},   {512, 363}, {885, 629},
                               {1750, 1313}, {2144, 1424}, {500, 500}, {500, 500},
                               {512, 512},   {259, 194},   {672, 504}};
        // A texture added to the table without a size here stops the build instead of reading past
        // the array.
        static_assert(std::size(sizes) == textureCount);
        QVector<Entry> result;
        for (int i = 0; i < textureCount; ++i)
            result.append(
                {textureTable[std::size_t(i)].resource, sizes[i].width(), sizes[i].height()});
        return result;
    }

    static QVector<Entry> icons()
    {
        const char *const names[] = {
            ":/icons/filesave.png",
            ":/icons/filesaveas.png",
            ":/icons/fileprint.png",
            ":/icons/fileprintpreview.png",
            ":/icons/editcopy.png",
            ":/icons/visualizationpoint.png",
            ":/icons/visualizationmesh.png",
            ":/icons/visualizationsolid.png",
            ":/icons/visualizationslice.png",
            ":/icons/visualizationscientific.png",
            ":/icons/visualizationblending.png",
            ":/icons/visualizationlighting.png",
            ":/icons/visualizationsmoothing.png",
            ":/icons/visualizationtexturing.png",
            ":/icons/toolsfiledata.png",
            ":/icons/toolsrotate.png",
            ":/icons/toolsscale.png",
            ":/icons/toolsmeasure.png",
        };
        // The entries keep their names for the whole run.
        static QList<QByteArray> materialIcons;
        // Filled on the first call only. Later calls reuse the list, since appending again would
        // double the names and move the text that earlier entries point to.
        if (materialIcons.isEmpty())
            for (Material material : materialMenuOrder)
                materialIcons << ":/icons/material" +
                                     QByteArray(materialPreset(material)->name).toLower() + ".png";
        QVector<Entry> result;
        for (const char *name : names)
            result.append({name, 256, 256});
        for (const QByteArray &name : materialIcons)
            result.append({name.constData(), 256, 256});
        return result;
    }

    // The application's icon, also installed for the desktop, in every size it is drawn at.
    static QVector<Entry> applicationIcons()
    {
        static const char *const names[] = {
            ":/application/16.png",  ":/application/24.png", ":/application/32.png",
            ":/application/48.png",  ":/application/64.png", ":/application/128.png",
            ":/application/256.png",
        };
        const int sizes[] = {16, 24, 32, 48, 64, 128, 256};
        QVector<Entry> result;
        // The count is written out and has to follow both arrays when a size is added.
        for (int i = 0; i < 7; ++i)
            result.append({names[i], sizes[i], sizes[i]});
        return result;
    }

    static void addRows(const QVector<Entry> &entries, const QByteArray &format)
    {
        for (const Entry &e : entries)
            QTest::newRow(e.name) << QString::fromLatin1(e.name) << QSize(e.width, e.height)
                                  << format;
    }

    // Cuts the prefix off by its length, without checking that the name starts with it, and sorts
    // the rest as text to match QDir::Name. So 128.png comes before 16.png, and 256.png between
    // 24.png and 32.png.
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
        addRows(icons(), "png");
        addRows(applicationIcons(), "png");
    }

    // The images are loaded with the format taken from their content, so a file whose
    // content does not match its extension would still load; the check keeps them honest.
    void loadsWithListedSize()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(QByteArray, format);
        QImageReader reader(name);
        // The format is asked for before reading, as the reader gives an empty one once the image
        // has been read. A missing file also fails here.
        QCOMPARE(reader.format(), format);
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(image.size(), size);
    }

    void iconsStandOnPureBlack_data()
    {
        QTest::addColumn<QString>("name");
        for (const Entry &e : icons())
            QTest::newRow(e.name) << QString::fromLatin1(e.name);
    }

    // The program makes exactly black pixels transparent: the background must be pure black,
    // and a good part of the picture must survive the cut.
    void iconsStandOnPureBlack()
    {
        QFETCH(QString, name);
        const QImage image = QImage(name).convertToFormat(QImage::Format_RGB32);
        QVERIFY(!image.isNull());
        // One index serves for both directions, which relies on the icon being square.
        const int last = image.width() - 1;
        // The mask removes the alpha byte, which is 0xff in this format, so black compares equal
        // to zero.
        for (const QPoint &corner :
             {QPoint(0, 0), QPoint(last, 0), QPoint(0, last), QPoint(last, last)})
            QCOMPARE(image.pixel(corner) & 0xffffffu, 0u);
        int kept = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                kept += (image.pixel(x, y) & 0xffffffu) != 0u;
        // For a 256 by 256 icon the limit is 65536 / 10 = 6553, so at least 6554 pixels must not
        // be black.
        QVERIFY2(kept > image.width() * image.height() / 10, qPrintable(QString::number(kept)));
    }

    void applicationIconIsTransparentAround_data()
    {
        QTest::addColumn<QString>("name");
        for (const Entry &e : applicationIcons())
            QTest::newRow(e.name) << QString::fromLatin1(e.name);
    }

    // Menus and window frames show it as it is: clear corners, an opaque middle.
    void applicationIconIsTransparentAround()
    {
        QFETCH(QString, name);
        const QImage image = QImage(name).convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!image.isNull());
        const int last = image.width() - 1;
        for (const QPoint &corner :
             {QPoint(0, 0), QPoint(last, 0), QPoint(0, last), QPoint(last, last)})
            QCOMPARE(qAlpha(image.pixel(corner)), 0);
        QCOMPARE(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 255);
    }

    void collectionsHoldNothingElse()
    {
        // Comparing whole sorted lists catches a file that is not listed, a listed file that is
        // absent and a name listed twice.
        QCOMPARE(QDir(QStringLiteral(":/application")).entryList(QDir::Files, QDir::Name),
                 names(applicationIcons(), QStringLiteral(":/application/")));
        QCOMPARE(QDir(QStringLiteral(":/icons")).entryList(QDir::Files, QDir::Name),
                 names(icons(), QStringLiteral(":/icons/")));
        QCOMPARE(QDir(QStringLiteral(":/texture")).entryList(QDir::Files, QDir::Name),
                 names(textures(), QStringLiteral(":/texture/")));
    }
};

QTEST_GUILESS_MAIN(TestResources)
#include "tst_resources.moc"
