// The error list: the error window a failed run opens, choosing an error line, next and
// previous error, and keyword help.
#include "frame_window.h"

#include "about_dialog.h"
#include "error_window.h"
#include "script_window.h"
#include "shell/help/help_window.h"

#include <QFileInfo>
#include <QMdiSubWindow>

namespace shell {

// A run wrote an error file: its list opens across the bottom quarter of the client area,
// linked to the script window the errors are about.
void RayMDIFileWindow::ErrorWindow(const QString &errorFile, const QString &scriptName)
{
    VanteloWindow *script = runner_;
    // A batch's errors are about the script it named, not the batch: that script's window
    // (opened when it is not) is the one the lines lead to.
    if (!script || QFileInfo(script->fileName()).absoluteFilePath() != QFileInfo(scriptName).absoluteFilePath()) {
        VanteloWindow *named = findScript(scriptName);
        if (!named && QFileInfo(scriptName).isFile()) {
            named = new VanteloWindow(prompts_);
            QString why;
            if (named->load(scriptName, why)) {
                addWindow(named);
                if (childrenHidden_)
                    named->hide();
                else
                    named->show();
            } else {
                delete named;
                named = nullptr;
            }
        }
        if (named)
            script = named;
    }
    if (script)
        script->closeErrorWindow();

    auto *window = new RayErrorWindow(errorFile, scriptName);
    window->setScript(script);
    if (script)
        script->setErrorWindow(window);
    connect(window, &RayErrorWindow::errorLineChosen, this, &RayMDIFileWindow::WMErrorCurr);
    currentError_ = window;
    addWindow(window);

    const QSize area = client_->viewport()->size();
    window->setGeometry(0, area.height() * 3 / 4, area.width(), area.height() / 4);
    // New errors are brought into view: when the show/hide command had hidden the windows, they
    // come back (at once, or when the run that hides them ends) and the list goes on top.
    if (!childrenShown_) {
        childrenShown_ = true;
        action(CM_WINDOWHIDE)->setChecked(false);
        if (!childrenHidden_)
            setChildrenVisible(true);
    }
    if (childrenHidden_) {
        window->hide();
        return;
    }
    window->show();
    client_->setActiveSubWindow(window);
    window->raise();
}

// Chooses line n of the current error window and selects the script line it names.
void RayMDIFileWindow::ErrorCtl(int n)
{
    RayErrorWindow *errors = currentError_;
    if (!errors || !errors->editor()->selectLine(n))
        return;
    const int number = errorLineNumber(errors->editor()->lineText(n));
    VanteloWindow *script = errors->script();
    if (number <= 0 || !script)
        return;
    script->editor()->selectLine(number - 1);
}

// A click (0) or double click (1) in an error window; no sender: the window closed.
void RayMDIFileWindow::WMErrorCurr(RayErrorWindow *sender, int how)
{
    if (!sender) {
        currentError_ = nullptr;
        return;
    }
    currentError_ = sender;
    if (how == 0) {
        ErrorCtl(sender->editor()->caretLine());
        return;
    }
    if (VanteloWindow *script = sender->script()) {
        script->show();
        client_->setActiveSubWindow(script);
        script->editor()->setFocus();
    }
}

void RayMDIFileWindow::WMErrorNext()
{
    RayErrorWindow *errors = currentError_;
    const int next = errors ? errors->editor()->caretLine() + 1 : 0;
    if (!errors || next >= errors->editor()->lineCount()) {
        beep();
        return;
    }
    ErrorCtl(next);
}

void RayMDIFileWindow::WMErrorPrev()
{
    RayErrorWindow *errors = currentError_;
    const int line = errors ? errors->editor()->caretLine() : 0;
    if (!errors || line <= 0) {
        beep();
        return;
    }
    ErrorCtl(line - 1);
}

// --- help ---

void RayMDIFileWindow::CMTopic()
{
    RayFileWindow *window = activeFileWindow();
    const QString word = window ? window->topicWord() : QString();
    if (word.isEmpty())
        return;
    helpWindow()->showKeyword(word); // shows the window too
}

void RayMDIFileWindow::HelpIndex() { helpWindow()->showContents(); }

void RayMDIFileWindow::HelpHelp() { helpWindow()->showUsingHelp(); }

void RayMDIFileWindow::ShareHelp() { helpWindow()->showDistribution(); }

void RayMDIFileWindow::HelpAbout()
{
    AboutDialog about(this);
    about.exec();
}

} // namespace shell
