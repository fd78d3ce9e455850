#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

// The program starts as it was started: programs it starts in turn (a mail client from the
// About box, a print helper) see the environment the user gave it.
class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void environmentIsLeftAlone()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("GLIBC_TUNABLES"));
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(CORVANA_PATH), QStringList());
        QVERIFY(program.waitForStarted());
        const QString proc = QStringLiteral("/proc/%1/").arg(program.processId());
        // A second thread means the toolkit is up, well past where a program would start
        // itself again.
        QTRY_VERIFY_WITH_TIMEOUT(QDir(proc + "task").count() > 3, 60000);
        QFile environ(proc + "environ");
        QVERIFY(environ.open(QIODevice::ReadOnly));
        const QList<QByteArray> variables = environ.readAll().split('\0');
        program.kill();
        program.waitForFinished();
        QVERIFY(!variables.isEmpty());
        for (const QByteArray &variable : variables)
            QVERIFY2(!variable.startsWith("GLIBC_TUNABLES="), variable.constData());
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
