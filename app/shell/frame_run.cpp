// The run commands of script windows and the render loop stepped from the event loop.
#include "frame_window.h"

#include "error_window.h"
#include "script_window.h"

#include "cli/scene_image.h"
#include "script/binding.h"

#include "fotrel/platform.h"
#include "fotrel/render.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QMdiSubWindow>
#include <QStatusBar>

namespace shell {

script::RunEvents RayMDIFileWindow::runEvents()
{
    script::RunEvents events;
    events.error_list = [this](const std::string &errorFile, const std::string &scriptName) {
        ErrorWindow(QString::fromStdString(errorFile), QString::fromStdString(scriptName));
    };
    // The script runs now: the windows make way for the image.
    events.run_starting = [this](const std::string &scriptName, int mode) {
        renderingScript_ = QString::fromStdString(scriptName);
        hideChildren();
        client_->viewport()->repaint();
        resumeEnabled_ = mode != 1;
        setRunningUi(true); // a wire display only while its script runs
    };
    // A render that can never make progress has been ended by the run control: say why.
    events.nothing_to_render = [this](const std::string &scriptName) {
        QString why;
        switch (control_->nothing_reason()) {
        case script::NothingToRender::WorldNotEnded: why = QStringLiteral("Worldブロックが終わらないため、"); break;
        case script::NothingToRender::NothingToTrace: why = QStringLiteral("追跡するものがないため、"); break;
        case script::NothingToRender::EmptyBatch: why = QStringLiteral("スクリプトが指定されていないため、"); break;
        }
        statusBar()->showMessage(
            QStringLiteral("%1: %2レンダリングするものがありません").arg(QString::fromStdString(scriptName), why),
            10000);
    };
    return events;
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
    busy_ = true;
    guarded([&] {
        switch (command) {
        case RunCommand::Render: control_->render(name, byteSource(bytes)); break;
        case RunCommand::Wire: control_->wire(name, byteSource(bytes)); break;
        case RunCommand::Clear: control_->clear(name, byteSource(bytes)); break;
        }
    });
    busy_ = false;
    if (script_.run_stopped)
        statusBar()->showMessage(QStringLiteral("スクリプトの実行を中止しました"), 10000);
    // The wire frame is drawn while the script runs; the windows come back at once, over it.
    if (command == RunCommand::Wire) {
        resumeEnabled_ = false;
        action(CM_RESTART)->setEnabled(false);
    }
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
