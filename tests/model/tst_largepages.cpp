/*
 * Checks that a program asking for large pages restarts itself at most once and ends up with the
 * right glibc setting. The test runs its own executable as a child process with a prepared
 * environment, and main() sends that child down a separate path that prints one line for the test
 * to compare.
 */
#include "model/LargePages.h"

#include <QProcess>
#include <QtTest>

#include <cstdio>
#include <cstring>

// Started with "child", the test program counts its starts, asks for large pages and prints
// the count and the setting it ended up with.
class TestLargePages : public QObject
{
    Q_OBJECT

private slots:
    void restartsOnceWithTheSetting_data()
    {
        QTest::addColumn<QByteArray>("tunables");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("none") << QByteArray() << QByteArray("2 glibc.malloc.hugetlb=1");
        // Other settings stay.
        QTest::newRow("others") << QByteArray("glibc.malloc.check=0")
                                << QByteArray("2 glibc.malloc.check=0:glibc.malloc.hugetlb=1");
        // The user's own choice is left alone, and nothing restarts.
        QTest::newRow("chosen") << QByteArray("glibc.malloc.hugetlb=0")
                                << QByteArray("1 glibc.malloc.hugetlb=0");
    }

    void restartsOnceWithTheSetting()
    {
        QFETCH(QByteArray, tunables);
        QFETCH(QByteArray, expected);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A count inherited from outside would shift the expected number of starts.
        environment.remove(QStringLiteral("STARTS"));
        environment.remove(QStringLiteral("GLIBC_TUNABLES"));
        // With no tunables the variable is left unset rather than set to an empty text.
        if (!tunables.isEmpty())
            environment.insert(QStringLiteral("GLIBC_TUNABLES"), QString::fromLatin1(tunables));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("child")});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(child.readAllStandardOutput().trimmed(), expected);
    }
};

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "child") == 0) {
        const int starts = qEnvironmentVariableIntValue("STARTS") + 1;
        // The count is kept in the environment because variables in memory do not survive a
        // restart.
        qputenv("STARTS", QByteArray::number(starts));
        // When this restarts the program, main() begins again and the first start prints nothing.
        // In the "none" row the second start finds the setting present, returns from here and
        // prints "2 glibc.malloc.hugetlb=1".
        restartWithLargePages(argv);
        std::printf("%d %s\n", starts, qgetenv("GLIBC_TUNABLES").constData());
        return 0;
    }
    QCoreApplication application(argc, argv);
    TestLargePages test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_largepages.moc"
