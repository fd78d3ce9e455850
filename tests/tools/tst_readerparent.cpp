#include "../MeshFormatFixture.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>

using namespace MeshFormatFixture;

namespace {

// A flat polygon of many corners: the reader's triangles fill more than the pipes hold, so the
// reader waits on a parent that has stopped reading.
QByteArray bigPolygon(int corners)
{
    Mesh m;
    QVector<int> face;
    for (int i = 0; i < corners; ++i) {
        const double angle = 2 * M_PI * i / corners;
        m.vertices << QVector3D(float(std::cos(angle)), float(std::sin(angle)), 0);
        face << i;
    }
    m.faces << face;
    return obj(m);
}

// The processes this test adopted when their parent ended, found through the parent's threads.
QVector<pid_t> childrenOf(qint64 pid)
{
    QVector<pid_t> children;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks.filePath(task + QStringLiteral("/children")));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &child : file.readAll().split(' '))
            if (child.trimmed().toInt() > 0)
                children << pid_t(child.trimmed().toInt());
    }
    return children;
}

} // namespace

// The reader ends with the process that started it, so that no reader of a hostile file runs
// on for its whole CPU limit with no one to read what it makes.
class TestReaderParent : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString model;

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        model = dir.filePath(QStringLiteral("polygon.obj"));
        QFile file(model);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(bigPolygon(20000)) > 0);
        file.close();
        // A reader left without its parent comes to this process, which can then wait for it.
        QCOMPARE(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    }

    void endsWithItsParent_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("parent killed") << SIGKILL;
        QTest::newRow("parent terminated") << SIGTERM;
    }
    void endsWithItsParent()
    {
        QFETCH(int, signal);
        QProcess parent;
        parent.start(QStringLiteral(CORVANA_READER_PARENT_PATH), {model});
        QVERIFY(parent.waitForStarted());
        QVERIFY(parent.waitForReadyRead(60000));
        QCOMPARE(parent.readAllStandardOutput(), QByteArray("reading\n"));
        const QVector<pid_t> readers = childrenOf(parent.processId());
        QCOMPARE(readers.size(), 1);
        const pid_t reader = readers[0];
        // Stopped, the reader writes nothing more and cannot end on a broken pipe; only a
        // kill ends it.
        QCOMPARE(::kill(reader, SIGSTOP), 0);
        QCOMPARE(::kill(pid_t(parent.processId()), signal), 0);
        QVERIFY(parent.waitForFinished());
        int status = 0;
        const auto reaped = [&] { return ::waitpid(reader, &status, WNOHANG) == reader; };
        const bool ended = QTest::qWaitFor(reaped, 10000);
        if (!ended) {
            ::kill(reader, SIGKILL);
            ::waitpid(reader, nullptr, 0);
        }
        QVERIFY2(ended, "the reader outlived its parent");
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(WTERMSIG(status), SIGKILL);
    }

    // A parent may end before the reader has asked to end with it; the reader sees that the
    // parent it was started for is gone, and reads nothing.
    void parentGoneAtStart_data()
    {
        QTest::addColumn<bool>("ownParent");
        QTest::newRow("started by the parent it names") << true;
        QTest::newRow("the parent it names is gone") << false;
    }
    void parentGoneAtStart()
    {
        QFETCH(bool, ownParent);
        const QString cube = dir.filePath(QStringLiteral("cube.obj"));
        QFile file(cube);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(obj(quadCube())) > 0);
        file.close();
        QProcess reader;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // This process's own parent stands for one that is no longer the reader's.
        environment.insert(QStringLiteral("CORVANA_READER_PARENT"),
                           QString::number(ownParent ? ::getpid() : ::getppid()));
        reader.setProcessEnvironment(environment);
        reader.start(QStringLiteral(CORVANA_READER_PATH), {QStringLiteral("obj"), cube});
        QVERIFY(reader.waitForFinished(60000));
        QCOMPARE(reader.exitStatus(), QProcess::NormalExit);
        QCOMPARE(reader.exitCode(), ownParent ? 0 : 1);
        QCOMPARE(reader.readAllStandardOutput().startsWith("CVRM"), ownParent);
    }
};

QTEST_GUILESS_MAIN(TestReaderParent)
#include "tst_readerparent.moc"
