/*
 * Checks what loading an STL file tells its progress receiver, and what a stopped or failed load
 * leaves behind. The slots share a temporary directory that initTestCase fills first with a cube
 * and with a short binary and a long ASCII file. Each load gets a ProgressRecorder, whose record
 * is then compared with the expected course.
 */
#include "model/FileStl.h"

#include <QtTest>

#include "ProgressRecorder.h"
#include "StlFixture.h"

namespace {

// count small facets side by side, so that files of any length are quick to write.
QVector<StlFixture::Facet> strip(int count)
{
    QVector<StlFixture::Facet> facets;
    // Facet i has the corners (i, 0), (i + 1, 0) and (i, 1), so no two facets coincide.
    for (int i = 0; i < count; ++i)
        facets.append({QVector3D(i, 0, 0), QVector3D(i + 1, 0, 0), QVector3D(i, 1, 0), {}, 0});
    return facets;
}

} // namespace

class TestLoadProgress : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    QString cubePath;

    static void addFiles()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("facets");
        QTest::newRow("small binary") << "small.stl" << 3;
        QTest::newRow("ASCII") << "text.stl" << 9000;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // The cube is the model already loaded when a stop occurs; its 12 facets and 1 x 1 x 1
        // size differ from both other files, so a replaced model would show.
        cubePath = dir.filePath("cube.stl");
        QVERIFY(StlFixture::writeStl(cubePath, StlFixture::unitCube()));

        QVERIFY(StlFixture::writeStl(dir.filePath("small.stl"), strip(3)));
        QVERIFY(StlFixture::writeFile(dir.filePath("text.stl"), StlFixture::ascii(strip(9000))));
    }

    // Up to 100 without going back, between one start and one end.
    void reportsFromStartToEnd_data() { addFiles(); }
    void reportsFromStartToEnd()
    {
        QFETCH(QString, name);
        QFETCH(int, facets);
        FileStl model;
        ProgressRecorder progress;
        QVERIFY(model.load(dir.filePath(name), nullptr, &progress));
        QCOMPARE(model.triangleCount(), facets);
        QCOMPARE(progress.runs(), QStringList({"running", "stopped"}));
        QVERIFY(progress.values.size() >= 2);
        QVERIFY(progress.values.constFirst() >= 0);
        QCOMPARE(progress.values.constLast(), 100);
        // Equal neighbouring values are allowed, a step back is not.
        for (int i = 1; i < progress.values.size(); ++i)
            QVERIFY(progress.values.at(i - 1) <= progress.values.at(i));
    }

    // A stop at the first question and at the last both leave the model that was loaded.
    void stopKeepsTheModel_data() { addFiles(); }
    void stopKeepsTheModel()
    {
        QFETCH(QString, name);
        ProgressRecorder counter;
        {
            // An undisturbed load first counts how often the loader asks whether to stop, which
            // gives the number of its last question for this file.
            FileStl model;
            QVERIFY(model.load(dir.filePath(name), nullptr, &counter));
        }
        // The last question is the hardest case, since nearly all the work is done and the old
        // model must still be in place.
        for (int stopAt : {1, counter.questions}) {
            FileStl model;
            QVERIFY(model.load(cubePath));
            ProgressRecorder progress(stopAt);
            QString error;
            QVERIFY(!model.load(dir.filePath(name), &error, &progress));
            QVERIFY2(error.contains("cancelled"), qPrintable(error));
            // A stopped load must close its progress just as a finished one does, or a display
            // would stay open.
            QCOMPARE(progress.runs(), QStringList({"running", "stopped"}));
            QCOMPARE(model.fileName(), cubePath);
            QCOMPARE(model.triangleCount(), 12);
            QCOMPARE(model.range(), QVector3D(1, 1, 1));
        }
    }

    void failureEndsTheProgress()
    {
        FileStl model;
        ProgressRecorder progress;
        // Even a file that cannot be opened yields one start and one end.
        QVERIFY(!model.load(dir.filePath("missing.stl"), nullptr, &progress));
        QCOMPARE(progress.runs(), QStringList({"running", "stopped"}));
    }
};

QTEST_GUILESS_MAIN(TestLoadProgress)
#include "tst_loadprogress.moc"
