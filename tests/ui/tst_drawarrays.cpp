#include "Shapes.h"
#include "item/DrawArrays.h"
#include "model/FileStl.h"
#include "model/Progress.h"

#include <QtTest>

#include <cstring>

namespace {

// Asks to stop once it has been asked whether to stop a given number of times.
class StopAfter : public Progress
{
public:
    explicit StopAfter(int checks) : checks(checks) {}
    void setRunning(bool) override {}
    void setText(const QString &) override {}
    void setValue(int) override {}
    bool isStopped() const override { return asked++ >= checks; }

private:
    const int checks;
    mutable int asked = 0;
};

// Where two sets of arrays differ in what a draw reads: the revisions they were made at, their
// sizes, the bytes of their items; empty when they agree.
QString differences(DrawArrays &made, DrawArrays &expected)
{
    QStringList found;
    for (int name = 0; name < DrawArrays::Count; ++name) {
        DrawArrays::Array &a = made.array(DrawArrays::Name(name));
        DrawArrays::Array &e = expected.array(DrawArrays::Name(name));
        if (a.revision != e.revision || a.bytes != e.bytes || bool(a.memory) != bool(e.memory) ||
            (e.memory && std::memcmp(a.memory.get(), e.memory.get(), e.bytes) != 0))
            found << QString::number(name);
    }
    if (made.shape().edges() != expected.shape().edges() ||
        made.shape().triangleVertices() != expected.shape().triangleVertices())
        found << QStringLiteral("shape");
    return found.join(QLatin1Char(' '));
}

} // namespace

// The arrays a draw reads, made aside on the runner's thread, which Cancel may stop at any
// point; a stop must never leave an array taken for made that was not.
class TestDrawArrays : public QObject
{
    Q_OBJECT

    FileStl model;

private slots:
    void initTestCase()
    {
        const QByteArray bytes = StlFixture::Binary{{}, torus(2.0f, 0.7f, 24, 12), {}, {}}.bytes();
        QVERIFY(model.loadImage(reinterpret_cast<const unsigned char *>(bytes.constData()),
                                bytes.size(), QStringLiteral("torus.stl")));
        model.smooth(nullptr);
        QVERIFY(model.isSmoothed());
    }

    void stopLeavesOnlyWholeArrays_data()
    {
        using Kind = DrawArrays::Look::Kind;
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("smoothing");
        QTest::addColumn<bool>("texturing");
        QTest::addColumn<bool>("coloring");
        QTest::addColumn<bool>("blending");
        QTest::newRow("solid") << int(Kind::Triangles) << false << false << false << false;
        QTest::newRow("smooth textured solid")
            << int(Kind::Triangles) << true << true << false << false;
        QTest::newRow("scientific") << int(Kind::Triangles) << false << false << true << false;
        QTest::newRow("points") << int(Kind::Points) << false << true << false << false;
        QTest::newRow("blended points") << int(Kind::Points) << true << true << false << true;
        QTest::newRow("mesh") << int(Kind::Edges) << true << false << false << false;
        QTest::newRow("blended mesh") << int(Kind::Edges) << false << true << false << true;
    }

    void stopLeavesOnlyWholeArrays()
    {
        QFETCH(int, kind);
        QFETCH(bool, smoothing);
        QFETCH(bool, texturing);
        QFETCH(bool, coloring);
        QFETCH(bool, blending);
        DrawArrays::Look look;
        look.kind = DrawArrays::Look::Kind(kind);
        look.smoothing = smoothing;
        look.texturing = texturing;
        look.coloring = coloring;
        look.blending = blending;
        DrawArrays whole;
        QVERIFY(whole.prepare(model, look));
        int stops = 0;
        for (int checks = 0;; ++checks) {
            QVERIFY(checks < 100);
            DrawArrays arrays;
            StopAfter stop(checks);
            if (arrays.prepare(model, look, &stop)) {
                QCOMPARE(differences(arrays, whole), QString());
                break;
            }
            ++stops;
            // The next call makes what the stop left out.
            QVERIFY(arrays.prepare(model, look));
            QCOMPARE(differences(arrays, whole), QString());
        }
        QVERIFY(stops > 1);
    }

    // Arrays made aside for one look give another what they have in common, and make the rest.
    void anotherLookMakesTheRest()
    {
        DrawArrays::Look solid;
        DrawArrays::Look mesh;
        mesh.kind = DrawArrays::Look::Kind::Edges;
        DrawArrays arrays;
        QVERIFY(arrays.prepare(model, solid));
        QVERIFY(arrays.shape().edges().empty());
        QVERIFY(arrays.prepare(model, mesh));
        DrawArrays fresh;
        QVERIFY(fresh.prepare(model, mesh));
        QCOMPARE(differences(arrays, fresh), QString());
        QVERIFY(!arrays.shape().edges().empty());
    }
};

QTEST_GUILESS_MAIN(TestDrawArrays)
#include "tst_drawarrays.moc"
