// The run commands: a render to its end, stop and resume, batches, the wire display, and the
// image view filling in while the window keeps answering.
#include "shell_fixture.h"

#include "shell/script_window.h"

#include "fotrel/display.h"

#include <QAction>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QTest>

using namespace shell_testing;

namespace {

const QString FINISHED = QStringLiteral("レンダリングを終了しました");
const QString STOPPED = QStringLiteral("レンダリングを中断しました");

// The colour of the off-screen image at the middle of a scene of w x h.
std::uint32_t middlePixel(int w, int h) { return RiGetMem() ? RiGetMem()->pixel(w / 2, h / 2) : 0; }

} // namespace

class RunTest : public QObject {
    Q_OBJECT
private slots:
    void aRenderFillsTheImageAndEndsWithItsBox();
    void aRightDoubleClickStopsAndResumeFinishes();
    void escStopsTheRenderToo();
    void aScriptThatLoopsForEverIsStoppedByTheUser();
    void aBatchRendersEachScriptAndReportsTheEndOnce();
    void aBatchNamingAnotherKindOfFileStopsAtItsLine();
    void theWireDisplayLeavesResumeGrayed();
    void resumeWithNothingStoppedDoesNotStartARender();
    void theWindowAnswersWhileARenderRuns();
    void theImageIsSavedAsPng();
};

void RunTest::aRenderFillsTheImageAndEndsWithItsBox()
{
    FrameFixture f;
    shell::VanteloWindow *script = f.openScript(QStringLiteral("ball.ray"), sphereScene());
    QVERIFY(script);
    QSignalSpy steps(&f.frame(), &shell::RayMDIFileWindow::renderStepped);
    f.frame().CMRayExec();
    // The script ran: the windows make way for the image, and the resume item is enabled.
    QCOMPARE(f.frame().runState(), 1);
    QVERIFY(script->isHidden());
    QVERIFY(f.frame().action(209)->isEnabled() == false); // grayed while rendering, like every item
    QVERIFY(f.waitIdle());
    QCOMPARE(f.boxes().texts(), QStringList{FINISHED});
    QCOMPARE(f.boxes().boxes().front().caption, QStringLiteral("Vantelo"));
    QVERIFY(!script->isHidden());
    QVERIFY(f.frame().action(209)->isEnabled());
    QVERIFY(steps.count() >= 1);
    // The sphere is orange in the middle, the background blue in the corner.
    const std::uint32_t middle = middlePixel(48, 36);
    QVERIFY2(((middle >> 16) & 0xFF) > (middle & 0xFF), qPrintable(QString::number(middle, 16)));
    const std::uint32_t corner = RiGetMem()->pixel(0, 0);
    QVERIFY((corner & 0xFF) > ((corner >> 16) & 0xFF));
}

void RunTest::aRightDoubleClickStopsAndResumeFinishes()
{
    FrameFixture f;
    shell::VanteloWindow *script = f.openScript(QStringLiteral("ball.ray"), sphereScene());
    f.frame().CMRayExec();
    QCOMPARE(f.frame().runState(), 1);
    // Before the first step: the double click reaches the frame, whichever widget is under it.
    QTest::mouseDClick(f.frame().client()->viewport(), Qt::RightButton);
    QCOMPARE(f.frame().runState(), 0);
    QVERIFY(f.waitIdle());
    QCOMPARE(f.boxes().texts(), QStringList{STOPPED});
    QVERIFY(!script->isHidden()); // the script windows reappear

    f.boxes().clear();
    f.frame().CMRestart();
    QCOMPARE(f.frame().runState(), 2);
    QVERIFY(script->isHidden());
    QVERIFY(f.waitIdle());
    QCOMPARE(f.boxes().texts(), QStringList{FINISHED});
}

void RunTest::escStopsTheRenderToo()
{
    FrameFixture f;
    f.openScript(QStringLiteral("ball.ray"), sphereScene());
    f.frame().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.frame()));
    f.frame().CMRayExec();
    QTest::keyClick(&f.frame(), Qt::Key_Escape);
    QCOMPARE(f.frame().runState(), 0);
    QVERIFY(f.waitIdle());
    QCOMPARE(f.boxes().texts(), QStringList{STOPPED});
}

void RunTest::aScriptThatLoopsForEverIsStoppedByTheUser()
{
    FrameFixture f;
    shell::VanteloWindow *script = f.openScript(QStringLiteral("loop.ray"), "n = 0\nwhile (1) { n = n + 1 }\n");
    // The loop lets the events through: the user's right double click arrives while it runs.
    bool clicked = false;
    QTimer::singleShot(100, [&] {
        QTest::mouseDClick(f.frame().client()->viewport(), Qt::RightButton);
        clicked = true;
    });
    f.frame().CMRayExec();
    QVERIFY(clicked);
    QCOMPARE(f.frame().runState(), 0); // nothing renders
    QVERIFY(f.waitIdle());
    QVERIFY(!script->isHidden());
    QVERIFY(f.boxes().texts().isEmpty());
    QVERIFY(f.frame().runControl().tally().failed >= 1);
}

void RunTest::aBatchRendersEachScriptAndReportsTheEndOnce()
{
    FrameFixture f;
    f.write(QStringLiteral("a.ray"), sphereScene(16, 12, "a"));
    f.write(QStringLiteral("b.ray"), sphereScene(16, 12, "b"));
    QVERIFY(f.openScript(QStringLiteral("film.rat"), "# two scenes\n<< a\n<< b.ray\n"));
    f.frame().CMRayExec();
    QVERIFY(f.waitIdle());
    QCOMPARE(f.boxes().texts(), QStringList{FINISHED});
    QCOMPARE(f.frame().runControl().tally().finished, 2);
    QVERIFY(!f.frame().runControl().in_batch());
}

void RunTest::aBatchNamingAnotherKindOfFileStopsAtItsLine()
{
    FrameFixture f;
    f.write(QStringLiteral("a.ray"), sphereScene(16, 12, "a"));
    const QString batch = f.openScript(QStringLiteral("bad.rat"), "\n<< c.txt\n<< a\n")->fileName();
    f.frame().CMRayExec();
    QVERIFY(f.waitIdle());
    const QList<RecordedBox> boxes = f.boxes().boxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, QStringLiteral("ファイル%1(2)に誤りがある\n").arg(batch));
    QCOMPARE(boxes[0].caption, batch);
    QCOMPARE(boxes[0].style & MB_ICONMASK, MB_ICONSTOP);
    QCOMPARE(f.frame().runControl().tally().finished, 0);
}

void RunTest::theWireDisplayLeavesResumeGrayed()
{
    FrameFixture f;
    shell::VanteloWindow *script = f.openScript(QStringLiteral("ball.ray"), sphereScene());
    f.frame().CMRayExec();
    QVERIFY(f.waitIdle());
    QVERIFY(f.frame().action(209)->isEnabled());
    f.boxes().clear();
    f.frame().CMWireExec();
    QCOMPARE(f.frame().runState(), 0); // a wire display never renders
    QVERIFY(!script->isHidden());
    QVERIFY(!f.frame().action(209)->isEnabled());
    QVERIFY(f.boxes().texts().isEmpty());
}

void RunTest::resumeWithNothingStoppedDoesNotStartARender()
{
    FrameFixture f;
    f.openScript(QStringLiteral("ball.ray"), sphereScene(16, 12));
    f.frame().CMRayExec();
    QVERIFY(f.waitIdle());
    QSignalSpy beeps(&f.frame(), &shell::RayMDIFileWindow::beeped);
    f.frame().CMRestart(); // the image is finished: there is nothing to go on with
    QCOMPARE(f.frame().runState(), 0);
    QCOMPARE(beeps.count(), 1);
    QVERIFY(!f.frame().childrenHidden());
}

void RunTest::theWindowAnswersWhileARenderRuns()
{
    FrameFixture f("400 300");
    f.frame().setStepping({false, 0, 0.001}); // short slices: many steps
    f.openScript(QStringLiteral("big.ray"), sphereScene(400, 300));
    f.frame().CMRayExec();
    QCOMPARE(f.frame().runState(), 1);
    // A zero-interval timer of the event loop fires between the steps while the render runs.
    int ticks = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(0);
    QSignalSpy steps(&f.frame(), &shell::RayMDIFileWindow::renderStepped);
    QVERIFY(f.waitIdle(120000));
    timer.stop();
    QVERIFY2(steps.count() >= 3, qPrintable(QString::number(steps.count())));
    QVERIFY(ticks >= steps.count() - 1);
}

void RunTest::theImageIsSavedAsPng()
{
    FrameFixture f;
    f.openScript(QStringLiteral("ball.ray"), sphereScene());
    f.frame().CMRayExec();
    QVERIFY(f.waitIdle());
    const QString png = f.path(QStringLiteral("ball.png"));
    f.frame().prompts().imageFileName = [&png](QWidget *, const QString &proposal) {
        return proposal == QStringLiteral("ball.png") ? png : QString();
    };
    f.frame().saveImage();
    QImage image(png);
    QCOMPARE(image.size(), QSize(48, 36));
    const QRgb middle = image.pixel(24, 18);
    QCOMPARE(middle & 0xFFFFFF, middlePixel(48, 36) & 0xFFFFFF);
}

QTEST_MAIN(RunTest)
#include "tst_run.moc"
