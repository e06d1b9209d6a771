// vantelo-screenshots: pictures of the desktop program for its documentation. It opens an
// example in a script window, renders it, and shows the error list of a script with a mistake,
// saving the frame as PNG after each step. Run it under a real (or virtual) X display.
#include "app_font.h"
#include "frame_window.h"

#include "fotrel/platform.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTextBlock>
#include <cstdio>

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

bool saveShot(QWidget &frame, const QString &path)
{
    settle(300);
    if (!frame.grab().save(path)) {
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
        frame.resize(1000, 760);
        frame.show();
        settle(300);

        shell::VanteloWindow *script = frame.openScript(lights);
        if (!script)
            return 1;
        script->setGeometry(20, 20, 620, 520);
        ok &= saveShot(frame, output.filePath(QStringLiteral("frame-script.png")));

        frame.CMRayExec();
        while (frame.runState() != 0)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        script->showMinimized();
        ok &= saveShot(frame, output.filePath(QStringLiteral("render.png")));

        // A mistake on line 12: the error list leads back to it.
        script->showNormal();
        QTextCursor cursor(script->editor()->document()->findBlockByNumber(11));
        cursor.insertText(QStringLiteral("Color = = 1\n"));
        frame.CMRayExec();
        while (frame.runState() != 0 || frame.childrenHidden())
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        frame.ErrorCtl(0);
        ok &= saveShot(frame, output.filePath(QStringLiteral("errors.png")));
        script->editor()->document()->setModified(false);
    }
    SetMessageBoxHandler(nullptr);
    return ok ? 0 : 1;
}
