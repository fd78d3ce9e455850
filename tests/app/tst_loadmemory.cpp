// Memory that runs out while the window opens a model ends in a message and leaves the model
// that was open, or is made up for and opens the new model whole. Runs with tests/tools'
// FailAlloc module preloaded, which fails allocations only on the threads started after the
// test arms it: the window itself goes on serving events.

#include "app/FileCommands.h"
#include "app/MainWindow.h"
#include "item/QvItemGLStl.h"
#include "model/FileStl.h"
#include "view/QtWidgetGLStl.h"

#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>
#include <dlfcn.h>

#include "ModalAnswers.h"
#include "StlFixture.h"
#include "WidgetTestMain.h"
#include "WindowDriver.h"
#include "model/MeshFixtures.h"

class TestLoadMemory : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void openThatRunsOutOfMemory()
    {
#ifdef CORVANA_ADDRESS_SANITIZER
        QSKIP("the sanitizer's allocator cannot be replaced by a preloaded one");
#endif
        using Fail = void (*)(long first, long count);
        using Counted = long (*)();
        const auto fail = reinterpret_cast<Fail>(dlsym(RTLD_DEFAULT, "failAllocations"));
        const auto counted = reinterpret_cast<Counted>(dlsym(RTLD_DEFAULT, "allocationsCounted"));
        QVERIFY2(fail && counted, "FailAlloc is not preloaded");

        const QString before = dir.filePath("before.stl");
        QVERIFY(StlFixture::writeStl(before, StlFixture::unitCube()));
        // Facets enough for the load to split its passes between threads.
        const QString after = dir.filePath("after.stl");
        const fixtures::Mesh torus = fixtures::torus(300, 200);
        QVERIFY(fixtures::writeStl(after, torus));
        MainWindow window;
        QVERIFY(showWindow(window));
        QVERIFY(openThroughFileMenu(window, before));
        FileCommands *commands = window.findChild<FileCommands *>();
        const auto open = [&](const QString &fileName, QString *message) {
            ModalAnswers answers({[message](QWidget *modal) {
                if (auto *box = qobject_cast<QMessageBox *>(modal))
                    *message = box->text();
                pressButton(QMessageBox::Ok)(modal);
            }});
            commands->openDropped(fileName);
            return waitForLoads();
        };

        // A plain load, counting what the threads it starts allocate.
        QString message;
        fail(0, 0);
        QVERIFY(open(after, &message));
        const long made = counted();
        QVERIFY(made > 0);
        QCOMPARE(model(window)->triangleCount(), int(torus.size()));

        const int points = 8;
        int refused = 0;
        for (int i = 0; i < points; ++i) {
            for (const long count : {1L, -1L}) {
                const long first = 1 + (made - 1) * i / (points - 1);
                const QByteArray rule = QByteArray::number(qint64(first)) + ':' +
                                        QByteArray::number(qint64(count)) + ": ";
                message.clear();
                fail(0, 0);
                QVERIFY(open(before, &message));
                QCOMPARE(model(window)->triangleCount(), 12);
                message.clear();
                fail(first, count);
                const bool ended = open(after, &message);
                fail(0, 0);
                QVERIFY2(ended, rule.constData());
                if (window.windowTitle() == title(after)) {
                    QVERIFY2(message.isEmpty(), (rule + message.toUtf8()).constData());
                    QCOMPARE(model(window)->triangleCount(), int(torus.size()));
                } else {
                    QVERIFY2(message.contains("Not enough memory"),
                             (rule + message.toUtf8()).constData());
                    QCOMPARE(window.windowTitle(), title(before));
                    QCOMPARE(model(window)->triangleCount(), 12);
                    ++refused;
                }
            }
        }
        // Every failure made up for would leave the message path untried.
        QVERIFY(refused > 0);
    }
};

CORVANA_WIDGET_TEST_MAIN(TestLoadMemory)
#include "tst_loadmemory.moc"
