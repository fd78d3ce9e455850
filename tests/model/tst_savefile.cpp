#include "FileSizeLimit.h"
#include "StlFixture.h"
#include "model/SaveFile.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <cstring>

using StlFixture::readFile;
using StlFixture::writeFile;

class TestSaveFile : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    static QImage picture()
    {
        QImage image(16, 8, QImage::Format_RGB32);
        image.fill(QColor(200, 40, 10));
        return image;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Images of a few hundred bytes stay in the write buffer until the end; a disk that
    // is full by then must not leave an emptied file behind.
    void failedImageKeepsOldFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("limit");
        QTest::newRow("PNG, nothing fits") << "view.png" << 0;
        QTest::newRow("PNG, part fits") << "view.png" << 20;
        QTest::newRow("JPEG") << "view.jpg" << 20;
        QTest::newRow("BMP") << "view.bmp" << 20;
    }
    void failedImageKeepsOldFile()
    {
        QFETCH(QString, name);
        QFETCH(int, limit);
        QVERIFY(writeFile(path(name), "the old file"));
        QString reason;
        bool saved;
        {
            const FileSizeLimit full{rlim_t(limit)};
            QVERIFY(full.isActive());
            saved = saveImage(picture(), path(name), &reason);
        }
        QVERIFY(!saved);
        QCOMPARE(reason, QString::fromLocal8Bit(std::strerror(EFBIG)));
        QCOMPARE(readFile(path(name)), QByteArray("the old file"));
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList(name));

        QVERIFY2(saveImage(picture(), path(name), &reason), qPrintable(reason));
        QCOMPARE(QImage(path(name)).size(), picture().size());
        QVERIFY(QFile::remove(path(name)));
    }

    void imageWithoutKnownFormatIsNotWritten_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("model suffix") << "view.stl";
        QTest::newRow("no suffix") << "view";
    }
    void imageWithoutKnownFormatIsNotWritten()
    {
        QFETCH(QString, name);
        QString reason;
        QVERIFY(!saveImage(picture(), path(name), &reason));
        QVERIFY(!reason.isEmpty());
        QVERIFY(QDir(m_dir.path()).entryList(QDir::Files).isEmpty());
    }

    // What the writer says about its own failure is the reason given.
    void writerReasonComesFirst()
    {
        QVERIFY(writeFile(path("kept.txt"), "kept"));
        QString reason;
        QVERIFY(!saveFile(
            path("kept.txt"),
            [](QIODevice &device, QString *why) {
                device.write("partial");
                *why = QStringLiteral("the data ran out");
                return false;
            },
            &reason));
        QCOMPARE(reason, QStringLiteral("the data ran out"));
        QCOMPARE(readFile(path("kept.txt")), QByteArray("kept"));
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList("kept.txt"));
    }
};

QTEST_GUILESS_MAIN(TestSaveFile)
#include "tst_savefile.moc"
