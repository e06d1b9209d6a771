// vantelo: the desktop program. One per desktop; it will not run beside its sibling program.
#include "app_font.h"
#include "frame_window.h"
#include "qt_message_box.h"
#include "qt_translations.h"
#include "single_instance.h"

#include "script/script_state.h"

#include "fotrel/platform.h"

#include <QApplication>
#include <QFileInfo>
#include <cfenv>
#include <cstdio>
#include <cstring>

namespace {

constexpr int ExitOtherInstance = 1;
constexpr int ExitStartFailed = 1;

constexpr const char *UsageText = "Usage: vantelo [files...]\n"
                                  "Writes and renders scene scripts (.ray) and batches (.rat) in a desktop window;\n"
                                  "the files named are opened in script windows. Only one vantelo runs per\n"
                                  "desktop: a second start hands its files to the first.\n"
                                  "\n"
                                  "  -h, --help     show this help and end\n"
                                  "  -v, --version  show the version and end\n"
                                  "\n"
                                  "RAYRESO=\"width height\" sets the size of the render image.\n";

} // namespace

int main(int argc, char **argv)
{
    // Answered before any window system is needed.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
            std::fputs(UsageText, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "-v") == 0 || std::strcmp(argv[i], "--version") == 0) {
            std::printf("vantelo %s\n", VANTELO_VERSION);
            return 0;
        }
    }

    QApplication app(argc, argv);
    // No display name: Qt would append it to every title the window manager shows, and the
    // titles are the program's own ("Vantelo", "ディスクエラー", ...).
    QApplication::setApplicationName(QStringLiteral("vantelo"));
    if (!shell::loadQtJapanese(app))
        std::fprintf(stderr, "vantelo: Qt's Japanese translations (qtbase_ja.qm) are not installed; Qt's own texts "
                             "stay English\n");

    // Qt has taken its own options (-platform, -style, ...); the rest are files.
    QStringList files = QApplication::arguments();
    files.removeFirst();
    for (const QString &file : files)
        if (file.startsWith(u'-') && file.size() > 1) {
            std::fprintf(stderr, "vantelo: unknown option '%s'\nTry 'vantelo --help' for more information.\n",
                         qPrintable(file));
            return 2;
        }

    // A running instance takes the files and comes to the front.
    shell::SingleInstance instance(shell::instanceName(QStringLiteral("Vantelo")));
    if (instance.handOver(files, 1000))
        return ExitOtherInstance;
    SetMessageBoxHandler(shell::qtMessageBox);
    if (shell::isListening(shell::instanceName(QStringLiteral("Korvane")))) {
        ShowMessageBox("Vantelo", "Korvaneを終了してくだい", MB_OK | MB_ICONSTOP);
        return ExitOtherInstance;
    }
    if (!instance.listen())
        std::fprintf(stderr, "vantelo: cannot take the single-instance name; a second start will not find this one\n");

    std::feclearexcept(FE_ALL_EXCEPT); // floating-point exceptions stay masked: results are inf or NaN
    shell::ensureJapaneseFont(app);

    int status = 0;
    {
        shell::RayMDIFileWindow frame;
        if (frame.status() != 0)
            return ExitStartFailed;
        QObject::connect(&instance, &shell::SingleInstance::activated, &frame, [&frame](const QStringList &opened) {
            frame.setWindowState((frame.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
            frame.show();
            frame.raise();
            frame.activateWindow();
            for (const QString &file : opened)
                frame.openScript(file);
        });
        frame.show();
        for (const QString &file : files)
            frame.openScript(file);
        status = app.exec();
    } // the frame lets the renderer go: its image and all its memory
    SetMessageBoxHandler(nullptr);
    return status;
}
