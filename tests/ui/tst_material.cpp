/*
 * Checks how a QvItemGLStl takes its colours, shininess and texture from the preset table,
 * setters, material files and image files, and what it keeps when a load or save fails. The tests
 * share no state: each that needs an item builds its own, and those that write to disk do so in a
 * temporary folder of their own, so they can run in any order. Values that must be copied
 * unchanged are compared by their bits through two small helpers. The file tests rest on one
 * layout, a record of 17 floats, and look at it from both sides: raw bytes on disk and values read
 * back into an item. Named pipes and a file size limit stand in for files that cannot be read or
 * written in the ordinary way.
 */
#include "FifoProbe.h"
#include "FileSizeLimit.h"
#include "item/MaterialPreset.h"
#include "item/QvItemGLStl.h"
#include "model/FileStl.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <sys/stat.h>

Q_DECLARE_METATYPE(QVector4D)

static quint32 bits(float f)
{
    // Copying the bytes with memcpy is the defined way to see a float's representation; reading it
    // through a cast pointer would break the aliasing rules.
    quint32 b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// Stricter than ==: 0.0f and -0.0f are equal as floats but differ in the sign bit, so they count
// as different here. A NaN matches itself if its bits are the same.
static bool sameBits(const QVector4D &a, const QVector4D &b)
{
    for (int i = 0; i < 4; ++i) {
        if (bits(a[i]) != bits(b[i]))
            return false;
    }
    return true;
}

class TestMaterial : public QObject
{
    Q_OBJECT

private slots:
    void presetCopiesItsRow_data()
    {
        // QFETCH finds a column by its name and type, so a change to a column here must be made in
        // the test function too.
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVector4D>("ambient");
        QTest::addColumn<QVector4D>("diffuse");
        QTest::addColumn<QVector4D>("specular");
        QTest::addColumn<float>("shininess");
        QTest::newRow("Brass") << 1 << "Brass" << QVector4D(0.329412f, 0.223529f, 0.027451f, 1)
                               << QVector4D(0.780392f, 0.568627f, 0.113725f, 1)
                               << QVector4D(0.992157f, 0.941176f, 0.807843f, 1) << 27.8974f;
        QTest::newRow("Tin") << 5 << "Tin" << QVector4D(0.105882f, 0.058824f, 0.113725f, 1)
                             << QVector4D(0.427451f, 0.470588f, 0.541176f, 1)
                             << QVector4D(0.333333f, 0.333333f, 0.521569f, 1) << 9.84615f;
        QTest::newRow("Perl") << 11 << "Perl" << QVector4D(0.25f, 0.20725f, 0.20725f, 0.922f)
                              << QVector4D(1, 0.829f, 0.829f, 0.922f)
                              << QVector4D(0.296648f, 0.296648f, 0.296648f, 0.922f) << 11.264f;
        // Alpha belongs to the row as well: 0.8 for ambient but 0.88 for diffuse and specular. A
        // preset that forced alpha to 1, or used one alpha for all three colours, would fail on
        // this row.
        QTest::newRow("Turquoise") << 13 << "Turquoise" << QVector4D(0.1f, 0.18725f, 0.1745f, 0.8f)
                                   << QVector4D(0.396f, 0.74151f, 0.69102f, 0.88f)
                                   << QVector4D(0.297254f, 0.30829f, 0.306678f, 0.88f) << 12.8f;
        QTest::newRow("Plastic") << 15 << "Plastic" << QVector4D(0, 0, 0, 1)
                                 << QVector4D(0.01f, 0.01f, 0.01f, 1)
                                 << QVector4D(0.5f, 0.5f, 0.5f, 1) << 32.0f;
    }

    void presetCopiesItsRow()
    {
        QFETCH(int, index);
        QFETCH(QString, name);
        QFETCH(QVector4D, ambient);
        QFETCH(QVector4D, diffuse);
        QFETCH(QVector4D, specular);
        QFETCH(float, shininess);
        QCOMPARE(QString::fromLatin1(materialPreset(index)->name), name);
        QvItemGLStl item;
        // Set before the preset is applied, so that a preset writing to the emission would be
        // noticed at the end.
        item.setEmission(0.1f, 0.2f, 0.3f, 0.4f);
        item.setMaterial(index);
        QCOMPARE(item.material(), index);
        QVERIFY(sameBits(item.ambient(), ambient));
        QVERIFY(sameBits(item.diffuse(), diffuse));
        QVERIFY(sameBits(item.specular(), specular));
        // QCOMPARE on two floats allows a small relative difference; comparing the bits as
        // integers does not.
        QCOMPARE(bits(item.shininess()), bits(shininess));
        // Presets never touch the emission.
        QVERIFY(sameBits(item.emission(), QVector4D(0.1f, 0.2f, 0.3f, 0.4f)));
    }

    // Valid indexes run from 1 to 15, and the lookup gives null on either side, at 0 and 16. The
    // names go into a set, so two rows with the same name would leave it at 14.
    void tableHasFifteenNamedPresets()
    {
        QVERIFY(!materialPreset(0));
        QVERIFY(!materialPreset(16));
        QSet<QString> names;
        for (int i = 1; i <= materialPresetCount; ++i)
            names.insert(QString::fromLatin1(materialPreset(i)->name));
        QCOMPARE(names.size(), 15);
    }

    // The menu lists every preset once, by name.
    void menuOrderIsByName()
    {
        QStringList names;
        for (Material material : materialMenuOrder)
            names << QString::fromLatin1(materialPreset(material)->name);
        QStringList sorted = names;
        sorted.sort();
        QCOMPARE(names, sorted);
        // The order alone would not show a gap, since a list with a preset missing is still
        // sorted. The set of names has to reach the full count.
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), materialPresetCount);
        QCOMPARE(QString::fromLatin1(materialPreset(Material::Perl)->name), QString("Perl"));
    }

    void customKeepsTheLastPreset()
    {
        QvItemGLStl item;
        QCOMPARE(item.material(), 1);
        // A new item reports preset 1 although that row's colours are not in place: diffuse stays
        // all zero until setMaterial is called.
        QCOMPARE(item.diffuse(), QVector4D(0, 0, 0, 0));
        item.setMaterial(8);
        // Index 0 has no row to copy, so the item takes the index and keeps the colours of preset
        // 8.
        item.setMaterial(0);
        QCOMPARE(item.material(), 0);
        QVERIFY(sameBits(item.diffuse(), QVector4D(0.34615f, 0.3143f, 0.0903f, 1)));
        item.setDiffuse(0.5f, 0.6f, 0.7f, 0.8f);
        item.setMaterial(0);
        QCOMPARE(item.diffuse(), QVector4D(0.5f, 0.6f, 0.7f, 0.8f));
        // An index beyond the table leaves the colours alone too.
        item.setMaterial(42);
        QCOMPARE(item.diffuse(), QVector4D(0.5f, 0.6f, 0.7f, 0.8f));
    }

    void materialFileRoundTripsEveryBit()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("custom.mat");
        QvItemGLStl item;
        item.setMaterial(0);
        item.setAmbient(0.1f, 0.2f, 0.3f, 0.4f);
        // Values that a less exact format would change: 1e-38 is below the smallest normal float,
        // -0.0 differs from 0 in its sign bit alone, 7.5 would show clamping to 1, and a third has
        // no short decimal form.
        item.setDiffuse(1e-38f, -0.0f, 7.5f, 1.0f / 3.0f);
        item.setSpecular(0.9f, 0.8f, 0.7f, 0.6f);
        item.setEmission(0.01f, 0.02f, 0.03f, 0.04f);
        item.setShininess(127.99f);
        QString error;
        QVERIFY2(item.saveMaterial(path, &error), qPrintable(error));

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Four colours of four floats and the shininess make 17 floats of 4 bytes, 68 in all; the
        // shininess therefore starts at byte 64.
        QCOMPARE(bytes.size(), 68);
        // Little-endian floats in record order: ambient red first, shininess last.
        QCOMPARE(qFromLittleEndian<quint32>(bytes.constData()), bits(0.1f));
        QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 64), bits(127.99f));

        QvItemGLStl other;
        QVERIFY2(other.loadMaterial(path, &error), qPrintable(error));
        // Loading replaces the colours but not the index, which is still the 1 of a new item.
        QCOMPARE(other.material(), 1);
        QVERIFY(sameBits(other.ambient(), item.ambient()));
        QVERIFY(sameBits(other.diffuse(), item.diffuse()));
        QVERIFY(sameBits(other.specular(), item.specular()));
        QVERIFY(sameBits(other.emission(), item.emission()));
        QCOMPARE(bits(other.shininess()), bits(127.99f));
    }

    void shortFileReplacesOnlyWhatItHolds()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("short.mat");
        QByteArray bytes(20, '\0');
        // Writes 0.25, 0.5, 0.75, 1.0 and 1.25: the four parts of ambient, then the red of
        // diffuse.
        for (int i = 0; i < 5; ++i)
            qToLittleEndian<float>(0.25f * (i + 1), bytes.data() + 4 * i);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), qint64(20));
        file.close();

        QvItemGLStl item;
        item.setMaterial(3);
        // A file that ends early still counts as loaded, and the error argument may be left out.
        QVERIFY(item.loadMaterial(path));
        QCOMPARE(item.ambient(), QVector4D(0.25f, 0.5f, 0.75f, 1.0f));
        // Red is the fifth float of the file; the other three parts are still those of preset 3,
        // as is the specular colour.
        QCOMPARE(item.diffuse(), QVector4D(1.25f, 0.4f, 0.4f, 1.0f));
        QCOMPARE(item.specular().x(), 0.774597f);
    }

    void unreadableOrUnwritableFileIsReported()
    {
        QTemporaryDir dir;
        QvItemGLStl item;
        item.setMaterial(4);
        const QVector4D before = item.ambient();
        QString error;
        QVERIFY(!item.loadMaterial(dir.filePath("missing.mat"), &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(item.ambient(), before);

        // Emptied before each call, so that the message checked next comes from that call and not
        // from an earlier one.
        error.clear();
        QVERIFY(!item.saveMaterial(dir.filePath("no/such/folder/x.mat"), &error));
        QVERIFY(!error.isEmpty());
        error.clear();
        // The path exists but is a folder, which cannot be written as a file.
        QVERIFY(!item.saveMaterial(dir.path(), &error));
        QVERIFY(!error.isEmpty());
    }

    // A material file is far smaller than the write buffer, so a full disk shows only when
    // the buffer is flushed; the old file must survive that.
    void fullDiskKeepsTheOldFile_data()
    {
        QTest::addColumn<int>("limit");
        QTest::newRow("nothing fits") << 0;
        // 20 of the record's 68 bytes fit, so the write fails after it has begun.
        QTest::newRow("part fits") << 20;
    }
    void fullDiskKeepsTheOldFile()
    {
        QFETCH(int, limit);
        QTemporaryDir dir;
        const QString path = dir.filePath("old.mat");
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        QCOMPARE(old.write("old material"), qint64(12));
        // Closing puts the 12 bytes on disk before the limit applies.
        old.close();
        QvItemGLStl item;
        item.setMaterial(0);
        QString error;
        bool saved;
        {
            // The limit is held in a block of its own so that it covers the save and nothing after
            // it.
            const FileSizeLimit full{rlim_t(limit)};
            QVERIFY(full.isActive());
            saved = item.saveMaterial(path, &error);
        }
        QVERIFY(!saved);
        // EFBIG is what a write past the process's file size limit reports; the user gets the
        // system's own text for it.
        QCOMPARE(error, QString::fromLocal8Bit(std::strerror(EFBIG)));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old material"));
        // The old file must be the sole one left: a partly written temporary file beside it would
        // show up in this list.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList("old.mat"));
    }

    // A named pipe is refused before it is opened: the open would wait for a writer.
    void namedPipeIsNotOpened()
    {
        QTemporaryDir dir;
        const QByteArray fifo = QFile::encodeName(dir.filePath("pipe.mat"));
        QCOMPARE(mkfifo(fifo.constData(), 0600), 0);
        QvItemGLStl item;
        item.setMaterial(4);
        const QVector4D before = item.ambient();
        QString error;
        // Starts as true, so the check below passes only if the load really ran and returned
        // false.
        bool loaded = true;
        QVERIFY(!actionOpensFifo(
            fifo, [&] { loaded = item.loadMaterial(dir.filePath("pipe.mat"), &error); }));
        QVERIFY(!loaded);
        QVERIFY2(error.contains("not a regular file"), qPrintable(error));
        QCOMPARE(item.ambient(), before);
    }

    // Saving to a named pipe writes through it and leaves it a pipe.
    void saveGoesThroughNamedPipe()
    {
        QTemporaryDir dir;
        const QByteArray fifo = QFile::encodeName(dir.filePath("out.mat"));
        QCOMPARE(mkfifo(fifo.constData(), 0600), 0);
        QvItemGLStl item;
        item.setMaterial(0);
        item.setShininess(64.0f);
        // The reader has to exist before the save, because opening a pipe for writing normally
        // waits until someone has it open for reading.
        FifoReader reader(fifo);
        QString error;
        QVERIFY2(item.saveMaterial(dir.filePath("out.mat"), &error), qPrintable(error));
        const QByteArray bytes = reader.readAvailable();
        QCOMPARE(bytes.size(), 68);
        QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 64), bits(64.0f));
        struct stat info;
        QCOMPARE(::stat(fifo.constData(), &info), 0);
        // A save that wrote a new file and renamed it over the path would have left a regular file
        // here.
        QVERIFY(S_ISFIFO(info.st_mode));
    }

    // An image file is read like a model: never a pipe, and what cannot be read says why.
    void textureFileThatIsNoImageIsRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::newRow("named pipe") << "pipe.png" << QByteArray() << "not a regular file";
        QTest::newRow("text") << "text.png" << QByteArray("not an image\n") << "";
        QTest::newRow("empty") << "empty.jpg" << QByteArray("") << "";
        QTest::newRow("missing") << "missing.png" << QByteArray() << "";
    }

    void textureFileThatIsNoImageIsRefused()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        const QByteArray local = QFile::encodeName(path);
        // The start of the name picks the set-up: a pipe is created, a missing file is left out,
        // and the others are written with the bytes of their row.
        if (name.startsWith("pipe"))
            QCOMPARE(mkfifo(local.constData(), 0600), 0);
        else if (!name.startsWith("missing")) {
            // Leaving this block destroys the QFile, which flushes and closes it before the load
            // reads the path.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        QvItemGLStl item;
        const quint64 revision = item.revision();
        QString error;
        bool loaded = true;
        const auto load = [&] { loaded = item.loadTexture(path, &error); };
        if (name.startsWith("pipe"))
            QVERIFY(!actionOpensFifo(local, load));
        else
            load();
        QVERIFY(!loaded);
        QVERIFY(!error.isEmpty());
        QVERIFY2(error.contains(reason), qPrintable(error));
        // A refused image must not count as a change to the item. The good image at the end does
        // move the revision, which shows that this check can fail.
        QCOMPARE(item.revision(), revision);

        QImage image(2, 3, QImage::Format_RGB32);
        image.fill(Qt::red);
        image.setPixel(0, 0, qRgb(0, 0, 255));
        QVERIFY(image.save(dir.filePath("good.png")));
        QVERIFY(item.loadTexture(dir.filePath("good.png"), &error));
        QVERIFY(item.revision() != revision);
    }

    void nullImageKeepsTheTexture()
    {
        QvItemGLStl item;
        QVERIFY(!item.setTexture(QImage()));
        // A QImage made from a path that cannot be read is null as well, so both calls take the
        // same refusal.
        QVERIFY(!item.setTexture(QImage(QStringLiteral("/no/such/image.png"))));
        QVERIFY(item.setTexture(QImage(4, 4, QImage::Format_RGB32)));
    }

    void settingsStartAsDocumented()
    {
        QvItemGLStl item;
        QVERIFY(!item.isBlending());
        QVERIFY(item.isLighting());
        QVERIFY(item.sliceColors());
        QVERIFY(!item.isSmoothing());
        QVERIFY(!item.isTexturing());
        QCOMPARE(item.mode(), int(QvItemGL::ModeSolid));
        QCOMPARE(item.sliceShown(), 0);
        QCOMPARE(item.scaleFactors(), QVector3D(1, 1, 1));
        const QList<QColor> colors{Qt::black,   Qt::red,    Qt::green, Qt::blue,
                                   Qt::magenta, Qt::yellow, Qt::cyan};
        QCOMPARE(item.sliceColorList(), colors);
        // A new item already has a model object, but with nothing loaded in it.
        QVERIFY(item.fileStl());
        QVERIFY(!item.fileStl()->isLoaded());
    }
};

QTEST_MAIN(TestMaterial)
#include "tst_material.moc"
