// Saving and restoring the desktop: the frame's children in the desktop file.
#include "frame_window.h"

#include "desktop_file.h"
#include "error_window.h"
#include "screen_placement.h"
#include "script_window.h"

#include "fotrel/platform.h"

#include <QFile>
#include <QMdiSubWindow>

namespace shell {

namespace {

// Turns the frame's open windows into a list of records for the desktop file, and builds the
// windows again from such a list. Saving stores a script by its file name but an error list with
// its full text. Restoring first closes what is open, then creates scripts before error lists so
// that the two can be linked by file name. Failures are told to the user in a message box.
constexpr const char *DiskErrorCaption = "ディスクエラー";

void diskError(const char *text) { ShowMessageBox(DiskErrorCaption, text, MB_OK | MB_ICONEXCLAMATION); }

// The numbers are stored in the file and tested again in RestoreState(): 0 normal, 1 minimized, 2
// maximized. Both places must change together.
quint8 stateOf(const QMdiSubWindow *window)
{
    if (window->isMinimized())
        return 1;
    return window->isMaximized() ? 2 : 0;
}

} // namespace

void RayMDIFileWindow::SaveState()
{
    QList<DesktopChild> children;
    for (RayFileWindow *window : fileWindows()) {
        DesktopChild child;
        child.kind = qobject_cast<RayErrorWindow *>(window) ? DesktopChild::ErrorList : DesktopChild::Script;
        child.title = window->windowTitle();
        child.fileName = window->fileName();
        // A minimized or maximized window saves the place it would return to, because its current
        // rectangle is only the icon or the whole area.
        child.geometry = window->isMinimized() || window->isMaximized() ? window->normalGeometry() : window->geometry();
        if (!child.geometry.isValid())
            child.geometry = window->geometry();
        child.state = stateOf(window);
        if (auto *errors = qobject_cast<RayErrorWindow *>(window))
            child.errorText = errors->text();
        children << child;
    }
    // The file of an earlier save stays as it was when this one fails.
    if (!writeDesktop(QString::fromUtf8(DesktopFileName), children))
        diskError("デスクトップファイルの書込ができない");
}

void RayMDIFileWindow::RestoreState()
{
    const QString path = QString::fromUtf8(DesktopFileName);
    {
        // Tried before anything closes, so a missing file leaves the open windows alone. The inner
        // block closes the probe before the real read.
        QFile probe(path);
        if (!probe.open(QIODevice::ReadOnly)) {
            diskError("デスクトップファイルを読込めない");
            return;
        }
    }
    // A cancelled save question ends the restore silently, before the file is read.
    if (!closeAllChildren())
        return;
    QList<DesktopChild> children;
    switch (readDesktop(path, children)) {
    case DesktopRead::CannotOpen: diskError("デスクトップファイルを読込めない"); return;
    case DesktopRead::Malformed: diskError("デスクトップファイルに誤りがある"); return;
    case DesktopRead::OutOfMemory:
        closeAllChildren();
        diskError("メモリが足りない");
        return;
    case DesktopRead::Ok: break;
    }

    // Scripts first, so that each error list finds the script it belongs to.
    for (int pass = 0; pass < 2; ++pass) {
        for (const DesktopChild &child : children) {
            // Pass 0 takes scripts and pass 1 the rest: a file listing error list, script gives
            // script, error list.
            if ((pass == 0) != (child.kind == DesktopChild::Script))
                continue;
            RayFileWindow *window = nullptr;
            if (child.kind == DesktopChild::Script) {
                auto *script = new VanteloWindow(prompts_);
                QString why;
                if (!script->load(child.fileName, why))
                    script->setFileName(child.fileName); // a script never saved comes back empty
                window = script;
            } else {
                // The empty error file name makes the constructor load nothing; the text comes
                // from the record.
                auto *errors = new RayErrorWindow(QString(), child.fileName);
                errors->setText(child.errorText);
                // Without a matching script the list still opens, just unlinked.
                if (VanteloWindow *script = findScript(child.fileName)) {
                    errors->setScript(script);
                    script->setErrorWindow(errors);
                }
                connect(errors, &RayErrorWindow::errorLineChosen, this, &RayMDIFileWindow::WMErrorCurr);
                window = errors;
            }
            addWindow(window);
            // Set after loading, since setFileName() writes a caption of its own over any earlier
            // one.
            window->setWindowTitle(child.title);
            // A place saved in a larger frame is moved and cut to fit this one.
            window->setGeometry(fitInside(child.geometry, QRect(QPoint(), client_->viewport()->size())));
            window->show();
            // The state follows the geometry, so that leaving the minimized or maximized state
            // returns to the saved place.
            if (child.state == 1)
                window->showMinimized();
            else if (child.state == 2)
                window->showMaximized();
        }
    }
}

} // namespace shell
