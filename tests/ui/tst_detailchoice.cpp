#include "view/DetailChoice.h"

#include <QtTest>
#include <cmath>
#include <limits>

class TestDetailChoice : public QObject
{
    Q_OBJECT

private slots:
    // The copy a full frame asks for: none for a quick frame or a small model, one that fits
    // the budget for a slow frame, never more than the model's share.
    void sizeFromTheFrame_data()
    {
        QTest::addColumn<double>("milliseconds");
        QTest::addColumn<qint64>("triangles");
        QTest::addColumn<qint64>("wanted");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("quick") << 29.0 << qint64(20000000) << qint64(0);
        QTest::newRow("not a number") << nan << qint64(20000000) << qint64(0);
        QTest::newRow("too few triangles") << 5000.0 << qint64(99999) << qint64(0);
        QTest::newRow("no triangles") << 5000.0 << qint64(0) << qint64(0);
        QTest::newRow("a second a frame") << 1000.0 << qint64(20000000) << qint64(400000);
        QTest::newRow("just slow, capped by memory") << 30.0 << qint64(1200000) << qint64(150000);
        QTest::newRow("ten seconds a frame") << 10000.0 << qint64(20000000) << qint64(40000);
    }
    void sizeFromTheFrame()
    {
        QFETCH(double, milliseconds);
        QFETCH(qint64, triangles);
        QFETCH(qint64, wanted);
        DetailChoice choice;
        QCOMPARE(qint64(choice.fullFrame(7, size_t(triangles), milliseconds)), wanted);
    }

    // Asked once for a model; again for a new one, or when the copy did not come.
    void asksOncePerModel()
    {
        DetailChoice choice;
        const size_t n = 2000000;
        QVERIFY(choice.wantsFrames(1, n));
        QCOMPARE(choice.fullFrame(1, n, 10.0), size_t(0));
        QVERIFY(choice.wantsFrames(1, n));
        QVERIFY(choice.fullFrame(1, n, 500.0) > 0);
        QVERIFY(!choice.wantsFrames(1, n));
        QCOMPARE(choice.fullFrame(1, n, 500.0), size_t(0));
        QVERIFY(choice.fullFrame(2, n, 500.0) > 0);
        QCOMPARE(choice.fullFrame(2, n, 500.0), size_t(0));
        choice.forget();
        QVERIFY(choice.fullFrame(2, n, 500.0) > 0);
    }

    void limitsAreSettable()
    {
        DetailChoice choice;
        choice.setLimits(0.0, 0);
        QCOMPARE(choice.fullFrame(1, 800, 1.0), size_t(100));
        choice.setLimits(1e9, 0);
        QCOMPARE(choice.fullFrame(2, 800, 5000.0), size_t(0));
    }
};

QTEST_GUILESS_MAIN(TestDetailChoice)
#include "tst_detailchoice.moc"
