// The run commands: a render to its end, stop and resume, batches, the wire display, and the
// image view filling in while the window keeps answering.
#include "shell_fixture.h"

#include "shell/script_window.h"
#include "shell/status_bar.h"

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

// The status line's text at the moment each message box is shown.
shell::RayMDIFileWindow *watchedFrame = nullptr;
QStringList statusAtBoxes;

int recordStatusAtBox(const char *, const char *, unsigned)
{
    statusAtBoxes << watchedFrame->frameStatus()->messageText();
    return IDOK;
}

// While it lives, message boxes note what the status line says as they open.
struct StatusAtBoxes {
    explicit StatusAtBoxes(shell::RayMDIFileWindow &frame)
    {
        watchedFrame = &frame;
        statusAtBoxes.clear();
        previous = SetMessageBoxHandler(recordStatusAtBox);
    }
    ~StatusAtBoxes() { SetMessageBoxHandler(previous); }
    MessageBoxFn previous;
};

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
    void everyRenderCountsItsOwnProgress();
    void theStatusLineSaysHowTheRenderEnded();
    void eachRenderStartsOnAClearPictureOfItsOwnSize();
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
    QVERIFY(!f.frame().action(209)->isEnabled()); // finished: nothing to resume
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
    QVERIFY(f.frame().action(209)->isEnabled());

    f.boxes().clear();
    f.frame().CMRestart();
    QCOMPARE(f.frame().runState(), 2);
    QVERIFY(script->isHidden());
    QVERIFY(f.waitIdle());
    QCOMPARE(f.boxes().texts(), QStringList{FINISHED});
    QVERIFY(!f.frame().action(209)->isEnabled());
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
    f.frame().stopRendering();
    QVERIFY(f.waitIdle());
    QVERIFY(f.frame().action(209)->isEnabled()); // a stopped render could go on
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

// The progress counts each render's own lines: a second render of the same script starts
// from nothing again and gets an estimate of the time left, as the first did.
void RunTest::everyRenderCountsItsOwnProgress()
{
    // Big enough for several steps however fast the machine renders it: at 160 x 120 one step
    // could cover a third of the image, and a fast run had only two.
    FrameFixture f("320 240");
    f.frame().setStepping({false, 1, 0.001});
    f.openScript(QStringLiteral("big.ray"), sphereScene(320, 240));
    shell::FrameStatus *status = f.frame().frameStatus();
    for (int round = 0; round < 2; ++round) {
        QList<int> values;
        bool estimated = false;
        auto watch = connect(&f.frame(), &shell::RayMDIFileWindow::renderStepped, [&] {
            if (f.frame().runState() == 0)
                return;
            values << status->progressValue();
            estimated |= status->progressText().contains(QStringLiteral("残り約"));
        });
        f.frame().CMRayExec();
        QVERIFY(f.waitIdle());
        disconnect(watch);
        QVERIFY2(values.size() >= 3, qPrintable(QString::number(values.size())));
        QVERIFY2(values.front() < 50,
                 qPrintable(QStringLiteral("round %1 starts at %2%").arg(round).arg(values.front())));
        QVERIFY2(estimated, qPrintable(QStringLiteral("round %1 had no estimate").arg(round)));
        QCOMPARE(status->progressValue(), -1); // the bar goes at the end
    }
}

// Before the box that ends a render opens, the status line says how it ended, and it keeps
// saying so: finished, stopped, or stopped by an error.
void RunTest::theStatusLineSaysHowTheRenderEnded()
{
    FrameFixture f;
    f.openScript(QStringLiteral("ball.ray"), sphereScene());
    StatusAtBoxes watch(f.frame());
    const QString said = QStringLiteral("ball.ray: %1");

    f.frame().CMRayExec();
    QVERIFY(f.waitIdle());
    QCOMPARE(statusAtBoxes.size(), 1);
    QVERIFY2(statusAtBoxes[0].startsWith(said.arg(FINISHED)), qPrintable(statusAtBoxes[0]));
    QVERIFY(f.frame().frameStatus()->messageText().startsWith(said.arg(FINISHED)));

    statusAtBoxes.clear();
    f.frame().CMRayExec();
    f.frame().stopRendering();
    QVERIFY(f.waitIdle());
    QCOMPARE(statusAtBoxes.size(), 1);
    QVERIFY2(statusAtBoxes[0].startsWith(said.arg(STOPPED)), qPrintable(statusAtBoxes[0]));
    QVERIFY(!statusAtBoxes[0].contains(QStringLiteral("残り")));
    QCOMPARE(f.frame().frameStatus()->progressValue(), -1);

    // A script with a mistake renders nothing: the line says why.
    f.openScript(QStringLiteral("bad.ray"), "Begin \"a\"\nColor = = 1\n");
    f.frame().CMRayExec();
    QVERIFY(f.waitIdle());
    QCOMPARE(f.frame().frameStatus()->messageText(), QStringLiteral("bad.ray: スクリプトにエラーがあります"));
}

// A render is not drawn over the one before: its picture starts black, has the scene's size,
// and fitting the view fits that picture.
void RunTest::eachRenderStartsOnAClearPictureOfItsOwnSize()
{
    FrameFixture f;
    f.openScript(QStringLiteral("big.ray"), sphereScene(48, 36));
    f.frame().CMRayExec();
    QVERIFY(f.waitIdle());
    QCOMPARE(f.frame().client()->pictureRect(), QRect(0, 0, 48, 36));
    QVERIFY(RiGetMem()->pixel(40, 30) != 0);

    f.openScript(QStringLiteral("small.ray"), sphereScene(16, 12, "small"));
    f.frame().CMRayExec();
    QCOMPARE(RiGetMem()->pixel(40, 30), 0u); // cleared before the script's render starts
    QVERIFY(f.waitIdle());
    QCOMPARE(f.frame().client()->pictureRect(), QRect(0, 0, 16, 12));
    QCOMPARE(RiGetMem()->pixel(40, 30), 0u);
    QVERIFY(RiGetMem()->pixel(8, 6) != 0);

    shell::RayMDIClient *view = f.frame().client();
    view->zoomToFit();
    const QSize room = view->viewport()->size();
    QCOMPARE(view->zoom(), std::min(std::min(room.width() / 16.0, room.height() / 12.0), 32.0));
    QVERIFY(view->scaledImageSize().width() <= room.width() && view->scaledImageSize().height() <= room.height());
    QCOMPARE(f.frame().scroller()->range(), QPoint(0, 0));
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
