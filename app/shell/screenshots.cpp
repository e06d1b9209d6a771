// vantelo-screenshots: pictures of the desktop program for its documentation. It opens an
// example in a script window, renders it (a picture halfway, one at the end), shows the error
// list of a script with a mistake, and saves each as PNG. The pictures are taken from the
// screen, title bar and borders included: run it on an X display with a window manager
// (tools/screenshots starts both).
#include "app_font.h"
#include "frame_window.h"
#include "status_bar.h"

#include "fotrel/platform.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextBlock>
#include <cstdio>
#include <functional>

namespace {

int quietBox(const char *caption, const char *text, unsigned)
{
    std::fprintf(stderr, "%s: %s\n", caption, text);
    return IDOK;
}

void settle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Lets the events through until `done` holds (at most `ms`).
bool waitFor(const std::function<bool()> &done, int ms = 120000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The window as the screen shows it, with the window manager's frame, after `ms` of events.
bool saveShot(QWidget &window, const QString &path, int ms = 400)
{
    settle(ms);
    const QRect frame = window.frameGeometry();
    const QPixmap shot = window.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    if (shot.isNull() || !shot.save(path)) {
        std::fprintf(stderr, "vantelo-screenshots: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: vantelo-screenshots EXAMPLES-DIR OUTPUT-DIR\n");
        return 2;
    }
    const QDir examples(QDir(QString::fromLocal8Bit(argv[1])).absolutePath());
    const QDir output(QDir(QString::fromLocal8Bit(argv[2])).absolutePath());
    shell::ensureJapaneseFont(app);
    SetMessageBoxHandler(quietBox);
    qputenv("RAYRESO", "960 640");

    // The scripts run from a scratch directory, so that nothing lands beside the examples.
    QTemporaryDir scratch;
    QDir::setCurrent(scratch.path());
    const QString lights = scratch.filePath(QStringLiteral("lights.ray"));
    QFile::copy(examples.filePath(QStringLiteral("lights.ray")), lights);

    bool ok = true;
    {
        shell::RayMDIFileWindow frame;
        frame.resize(1000, 720);
        frame.show();
        settle(500);

        shell::VanteloWindow *script = frame.openScript(lights);
        if (!script)
            return 1;
        script->setGeometry(20, 20, 620, 480);
        ok &= saveShot(frame, output.filePath(QStringLiteral("frame-script.png")));

        // Halfway: the progress bar and the time left. One image position per step makes the
        // render slow enough to be caught there.
        frame.setStepping({true, 1, 0.01});
        frame.CMRayExec();
        const shell::FrameStatus &status = *frame.frameStatus();
        waitFor([&] { return frame.runState() == 0 || status.progressText().contains(QStringLiteral("残り約")); });
        waitFor([&] { return frame.runState() == 0 || status.progressValue() >= 40; });
        ok &= saveShot(frame, output.filePath(QStringLiteral("render-progress.png")), 30);
        waitFor([&] { return frame.runState() == 0; });

        // The end: how it ended, and the pixel under the mouse.
        script->showMinimized();
        QWidget *view = frame.client()->viewport();
        QCursor::setPos(view->mapToGlobal(QPoint(230, 120)));
        ok &= saveShot(frame, output.filePath(QStringLiteral("render.png")));

        // A mistake on line 12: the error list leads back to it.
        script->showNormal();
        QTextCursor cursor(script->editor()->document()->findBlockByNumber(11));
        cursor.insertText(QStringLiteral("Color = = 1\n"));
        frame.CMRayExec();
        waitFor([&] { return frame.runState() == 0 && !frame.childrenHidden(); });
        frame.ErrorCtl(0);
        ok &= saveShot(frame, output.filePath(QStringLiteral("errors.png")));
        script->editor()->document()->setModified(false);
    }
    SetMessageBoxHandler(nullptr);
    return ok ? 0 : 1;
}
