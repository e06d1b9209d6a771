// The run commands of script windows and the render loop stepped from the event loop.
#include "frame_window.h"

#include "error_window.h"
#include "script_window.h"
#include "status_bar.h"

#include "cli/scene_image.h"
#include "script/binding.h"

#include "fotrel/display.h"
#include "fotrel/frame.h"
#include "fotrel/platform.h"
#include "fotrel/render.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <algorithm>

namespace shell {

script::RunEvents RayMDIFileWindow::runEvents()
{
    script::RunEvents events;
    events.error_list = [this](const std::string &errorFile, const std::string &scriptName) {
        ErrorWindow(QString::fromStdString(errorFile), QString::fromStdString(scriptName));
        endWith(QStringLiteral("%1: スクリプトにエラーがあります")
                    .arg(QFileInfo(QString::fromStdString(scriptName)).fileName()));
    };
    // The script runs now: the windows make way for a clear image, which the script's display
    // (or wire frame) draws into from its start.
    events.run_starting = [this](const std::string &scriptName, int) {
        renderingScript_ = QString::fromStdString(scriptName);
        hideChildren();
        client_->startPicture(QRect());
        client_->adapter().reset(); // no line of this render has come yet
        client_->viewport()->repaint();
        setRunningUi(true); // a wire display only while its script runs
        updateStatus();
    };
    events.scene_started = [this](const std::string &) { sceneStarted(); };
    events.scene_ended = [this](const std::string &scriptName, bool finished) {
        sceneEnded(QString::fromStdString(scriptName), finished);
    };
    // A render that can never make progress has been ended by the run control: say why.
    events.nothing_to_render = [this](const std::string &scriptName) {
        QString why;
        switch (control_->nothing_reason()) {
        case script::NothingToRender::WorldNotEnded: why = QStringLiteral("Worldブロックが終わらないため、"); break;
        case script::NothingToRender::NothingToTrace: why = QStringLiteral("追跡するものがないため、"); break;
        case script::NothingToRender::EmptyBatch: why = QStringLiteral("スクリプトが指定されていないため、"); break;
        }
        endWith(QStringLiteral("%1: %2レンダリングするものがありません")
                    .arg(QFileInfo(QString::fromStdString(scriptName)).fileName(), why));
    };
    return events;
}

// The script has run: its picture is the part of the image its display draws, and the
// progress counts this render's lines from none.
void RayMDIFileWindow::sceneStarted()
{
    cli::ImageLayout layout;
    std::string why;
    QRect picture;
    if (cli::image_layout(script::display_record(), layout, why) && layout.from_window)
        picture = QRect(layout.x, layout.y, layout.width, layout.lines);
    client_->setPictureRect(picture);
    client_->adapter().reset();
    restartRenderClock();
    updateStatus();
}

// Said before the box that ends the render, and kept until the next run: how the render ended.
void RayMDIFileWindow::sceneEnded(const QString &script, bool finished)
{
    const QString name = QFileInfo(script).fileName();
    const double done = cli::render_fraction_done(client_->adapter());
    // A step ended by an error reports the render as ended too; the status word tells.
    if (finished && RiStatus() != 0)
        endWith(QStringLiteral("%1: エラーのためレンダリングを終えました").arg(name));
    else if (finished)
        endWith(QStringLiteral("%1: レンダリングを終了しました (%2)").arg(name, clockText(renderSeconds())));
    else if (done >= 0)
        endWith(QStringLiteral("%1: レンダリングを中断しました (%2%)").arg(name).arg(qBound(0, int(done * 100), 100)));
    else
        endWith(QStringLiteral("%1: レンダリングを中断しました").arg(name));
}

void RayMDIFileWindow::endWith(const QString &outcome)
{
    frameStatus_->showOutcome(outcome);
    outcomeShown_ = true;
}

double RayMDIFileWindow::renderSeconds() const
{
    return renderClock_.isValid() ? static_cast<double>(renderClock_.elapsed()) / 1000.0 : 0;
}

void RayMDIFileWindow::restartRenderClock()
{
    renderClock_.start();
    renderStartDone_ = std::max(0.0, cli::render_fraction_done(client_->adapter()));
}

void RayMDIFileWindow::showRenderProgress()
{
    const double done = cli::render_fraction_done(client_->adapter());
    frameStatus_->showProgress(QFileInfo(renderingScript_).fileName(), done,
                               secondsLeft(done, renderStartDone_, renderSeconds()));
}

// Only a stopped render can go on; a finished one has nothing left to trace.
bool RayMDIFileWindow::canResume() const { return RiRayExecState() == 2; }

void RayMDIFileWindow::showPixel(QPoint pixel, bool inside)
{
    const OffscreenImage *image = RiGetMem();
    frameStatus_->showPixel(pixel, image ? image->pixel(pixel.x(), pixel.y()) : 0, inside && image);
}

void RayMDIFileWindow::hideChildren()
{
    childrenHidden_ = true;
    setChildrenVisible(false);
}

void RayMDIFileWindow::showChildren()
{
    childrenHidden_ = false;
    if (childrenShown_) // else the show/hide command keeps them hidden
        setChildrenVisible(true);
}

// The active script window, its error list closed, and its text in its own encoding.
bool RayMDIFileWindow::prepareRun(VanteloWindow *&window, QByteArray &bytes)
{
    if (busy_ || runState() != 0)
        return false;
    window = activeScript();
    if (!window) {
        if (auto *errors = qobject_cast<RayErrorWindow *>(activeFileWindow()))
            window = errors->script();
    }
    if (!window) {
        statusBar()->showMessage(QStringLiteral("実行するスクリプトウィンドウがありません"), 5000);
        return false;
    }
    QString why;
    if (!window->encodedText(bytes, why)) {
        ShowMessageBox("Vantelo", why.toUtf8().constData(), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    window->closeErrorWindow();
    runner_ = window;
    scriptStopRequested_ = false;
    outcomeShown_ = false;
    scriptClock_.start();
    return true;
}

// Asked by the interpreter now and then while a script loops: the events go through (the image
// repaints, Esc and the right double click are heard), and a stop ends the script.
bool RayMDIFileWindow::keepScriptRunning()
{
    if (scriptClock_.isValid() && scriptClock_.elapsed() >= 50) {
        scriptClock_.restart();
        QCoreApplication::processEvents();
    }
    return !scriptStopRequested_;
}

// Runs one command of the run control; the engine's fatal exit ends the program.
template <typename Command>
static void guarded(Command command)
{
    try {
        command();
    } catch (const script::FatalExit &) {
        QApplication::exit(1);
    }
}

// Runs one run command on the active script window's text.
void RayMDIFileWindow::runCommand(RunCommand command)
{
    VanteloWindow *window = nullptr;
    QByteArray bytes;
    if (!prepareRun(window, bytes))
        return;
    const std::string name = window->fileName().toStdString();
    const int failedBefore = control_->tally().failed;
    busy_ = true;
    guarded([&] {
        switch (command) {
        case RunCommand::Render: control_->render(name, byteSource(bytes)); break;
        case RunCommand::Wire: control_->wire(name, byteSource(bytes)); break;
        case RunCommand::Clear: control_->clear(name, byteSource(bytes)); break;
        }
    });
    busy_ = false;
    // A run that renders nothing says why; one that renders says so when it ends.
    const QString shown = QFileInfo(QString::fromStdString(name)).fileName();
    if (script_.run_stopped)
        endWith(QStringLiteral("スクリプトの実行を中止しました"));
    else if (runState() == 0 && !outcomeShown_ && control_->tally().failed > failedBefore)
        endWith(QStringLiteral("%1: エラーのためレンダリングしませんでした").arg(shown));
    else if (command == RunCommand::Wire && !outcomeShown_)
        endWith(QStringLiteral("%1: ワイヤーフレームを表示しました").arg(shown));
    afterCommand();
}

void RayMDIFileWindow::CMRayExec() { runCommand(RunCommand::Render); }
void RayMDIFileWindow::CMClearExec() { runCommand(RunCommand::Clear); }
void RayMDIFileWindow::CMWireExec() { runCommand(RunCommand::Wire); }

void RayMDIFileWindow::CMRestart()
{
    if (busy_ || runState() != 0)
        return;
    if (!control_->restart()) {
        beep();
        statusBar()->showMessage(QStringLiteral("再開できるレンダリングがありません"), 5000);
        return;
    }
    hideChildren();
    setRunningUi(true);
    scheduleIdle();
}

void RayMDIFileWindow::stopRendering()
{
    if (busy_)
        scriptStopRequested_ = true; // a script still runs: it ends, and nothing renders
    if (runState() != 0)
        control_->stop();
}

// After a command: a render that started is stepped from the event loop; one step is taken
// even when none did, so that a render a failed run left prepared is ended.
void RayMDIFileWindow::afterCommand()
{
    if (runState() == 0) {
        setRunningUi(false);
        if (childrenHidden_)
            showChildren();
    }
    client_->viewport()->update();
    scheduleIdle();
}

void RayMDIFileWindow::scheduleIdle()
{
    if (!idle_.isActive())
        idle_.start();
}

// One step of the render (a time slice on every core), then back to the event loop, which
// repaints the lines that arrived and answers the user before the next step.
void RayMDIFileWindow::IdleAction()
{
    if (busy_)
        return;
    busy_ = true;
    guarded([&] { control_->idle(); });
    busy_ = false;
    updateStatus();
    emit renderStepped();
    if (runState() != 0) {
        scheduleIdle();
        return;
    }
    setRunningUi(false);
    if (childrenHidden_)
        showChildren();
    client_->viewport()->update();
}

// The finished image (the scene's pixels, as the command-line renderer saves them) as PNG.
void RayMDIFileWindow::saveImage()
{
    if (runState() != 0)
        return;
    cli::RgbImage image;
    std::string why;
    if (!cli::scene_image(script::display_record(), image, why)) {
        const QString text = QStringLiteral("保存できる画像がありません: %1").arg(QString::fromStdString(why));
        ShowMessageBox("Vantelo", text.toUtf8().constData(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const QString proposal = QFileInfo(renderingScript_).completeBaseName() + QStringLiteral(".png");
    const QString name = prompts_.imageFileName ? prompts_.imageFileName(this, proposal) : QString();
    if (name.isEmpty())
        return;
    why = cli::write_png(name.toStdString(), image);
    if (!why.empty()) {
        const QString text =
            QStringLiteral("\"%1\"ファイルの書込みに失敗した: %2").arg(name, QString::fromStdString(why));
        ShowMessageBox("Vantelo", text.toUtf8().constData(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    statusBar()->showMessage(QStringLiteral("%1 を保存しました").arg(name), 5000);
}

} // namespace shell
