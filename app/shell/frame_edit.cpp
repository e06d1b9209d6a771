// The frame's file, edit, search and window commands on the active child, and the editing
// comforts beside the historic commands: recent files, closing the active window, going to a
// line and the find bar.
#include "frame_window.h"

#include "error_window.h"
#include "find_bar.h"
#include "find_dialog.h"
#include "recent_files.h"
#include "script_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>

namespace shell {

namespace {

RayEdit *editorOf(RayFileWindow *window) { return window ? window->editor() : nullptr; }

} // namespace

// Edit menu states: with an active child, undo when its editor can undo, paste when the
// clipboard holds text, cut, copy, delete and clear all with a selection; else all grayed.
void RayMDIFileWindow::updateEditMenu()
{
    RayEdit *editor = editorOf(activeFileWindow());
    const bool writable = editor && !editor->isReadOnly();
    const bool selection = editor && editor->hasSelectedText();
    const QMimeData *clip = QApplication::clipboard()->mimeData();
    action(CM_EDITUNDO)->setEnabled(writable && editor->canUndo());
    action(CM_EDITPASTE)->setEnabled(writable && clip && clip->hasText());
    action(CM_EDITCOPY)->setEnabled(selection);
    for (int id : {CM_EDITCUT, CM_EDITDELETE, CM_EDITCLEAR})
        action(id)->setEnabled(selection && writable);
}

void RayMDIFileWindow::editUndo()
{
    if (RayEdit *editor = editorOf(activeFileWindow()))
        editor->undo();
}

void RayMDIFileWindow::editCut()
{
    if (RayEdit *editor = editorOf(activeFileWindow()); editor && !editor->isReadOnly())
        editor->cut();
}

void RayMDIFileWindow::editCopy()
{
    if (RayEdit *editor = editorOf(activeFileWindow()))
        editor->copy();
}

void RayMDIFileWindow::editPaste()
{
    if (RayEdit *editor = editorOf(activeFileWindow()); editor && !editor->isReadOnly())
        editor->paste();
}

void RayMDIFileWindow::editDelete()
{
    if (RayEdit *editor = editorOf(activeFileWindow()); editor && !editor->isReadOnly())
        editor->textCursor().removeSelectedText();
}

// Clear all: the whole text goes, as one step that undo brings back.
void RayMDIFileWindow::editClearAll()
{
    RayEdit *editor = editorOf(activeFileWindow());
    if (!editor || editor->isReadOnly())
        return;
    QTextCursor cursor(editor->document());
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
}

void RayMDIFileWindow::editFind()
{
    if (!find_)
        find_ = new FindDialog([this] { return editorOf(activeFileWindow()); }, this);
    barSearchedLast_ = false;
    find_->showFor(false);
}

void RayMDIFileWindow::editReplace()
{
    if (!find_)
        find_ = new FindDialog([this] { return editorOf(activeFileWindow()); }, this);
    barSearchedLast_ = false;
    find_->showFor(true);
}

// Find next (F3) repeats the last search, the find bar's or the dialog's; with none yet it
// opens the dialog.
void RayMDIFileWindow::editFindNext()
{
    const bool dialog = find_ && find_->hasText();
    if (findBar_->hasText() && (barSearchedLast_ || !dialog))
        findBar_->find(false);
    else if (dialog)
        find_->findNext();
    else
        editFind();
}

// Find previous (Shift+F3): the same search towards the start; with none yet, the find bar.
void RayMDIFileWindow::editFindPrevious()
{
    const bool dialog = find_ && find_->hasText();
    if (findBar_->hasText() && (barSearchedLast_ || !dialog))
        findBar_->find(true);
    else if (dialog)
        find_->findPrevious();
    else
        editFindBar();
}

void RayMDIFileWindow::editFindBar() { findBar_->open(); }

void RayMDIFileWindow::goToLine()
{
    RayEdit *editor = editorOf(activeFileWindow());
    if (!editor || !prompts_.lineNumber)
        return;
    const int line = prompts_.lineNumber(this, editor->caretLine() + 1, editor->lineCount());
    if (line <= 0)
        return;
    editor->goToLine(line - 1);
    editor->setFocus();
}

void RayMDIFileWindow::closeActiveWindow()
{
    if (QMdiSubWindow *window = client_->activeSubWindow())
        window->close();
}

// The comforts' commands (new keys only where no historic accelerator has them), the recent
// files under the file popup and the find bar under the client area.
void RayMDIFileWindow::createEditingComforts()
{
    using K = QKeySequence;
    QAction *closeWindow = createCommand(CM_CLOSEWINDOW, QStringLiteral("閉じる(&C)"), {K(Qt::CTRL | Qt::Key_W)},
                                         &RayMDIFileWindow::closeActiveWindow);
    QAction *previous = createCommand(CM_FINDPREVIOUS, QStringLiteral("前候補(&P)"), {K(Qt::SHIFT | Qt::Key_F3)},
                                      &RayMDIFileWindow::editFindPrevious);
    QAction *bar = createCommand(CM_FINDBAR, QStringLiteral("検索バー(&B)"), {K::Find}, &RayMDIFileWindow::editFindBar);
    QAction *goTo = createCommand(CM_GOTOLINE, QStringLiteral("行へ移動(&G)..."), {K(Qt::CTRL | Qt::Key_G)},
                                  &RayMDIFileWindow::goToLine);

    recent_ = new RecentFiles(recentFilesPath(), this);
    connect(recent_, &RecentFiles::chosen, this, [this](const QString &name) { openScript(name); });
    QAction *recentItem = recent_->menu()->menuAction();
    recentItem->setData(CM_RECENTFILES);
    actions_.insert(CM_RECENTFILES, recentItem);

    // File: the recent files after open, close after save as (above the separator of exit).
    QMenu *file = popup(0);
    file->insertAction(action(CM_FILESAVE), recentItem);
    const QList<QAction *> items = file->actions();
    file->insertAction(items.value(items.indexOf(action(CM_EXIT)) - 1), closeWindow);
    // Search: after the historic three.
    QMenu *search = popup(2);
    search->addAction(previous);
    search->addSeparator();
    search->addActions({bar, goTo});

    findBar_ = new FindBar([this] { return editorOf(activeFileWindow()); }, this);
    addToolBar(Qt::BottomToolBarArea, findBar_);
    findBar_->hide();
    connect(findBar_, &FindBar::searched, this, [this] { barSearchedLast_ = true; });
}

// While a script runs or an image renders, no key reaches an editor or the find bar: the
// windows are hidden, and a key typed then would change a script the user cannot see. The
// frame's shortcuts (Esc stops the render) are matched before a key is delivered and still work.
bool RayMDIFileWindow::blocksEditingInput(QObject *watched, QEvent *event) const
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod: break;
    default: return false;
    }
    if (runState() == 0 && !busy_)
        return false;
    for (const QObject *object = watched; object; object = object->parent())
        if (qobject_cast<const RayFileWindow *>(object) || object == findBar_)
            return true;
    return false;
}

void RayMDIFileWindow::fileSave()
{
    if (VanteloWindow *script = activeScript())
        script->save();
}

void RayMDIFileWindow::fileSaveAs()
{
    if (VanteloWindow *script = activeScript())
        script->saveAs();
}

// Closes every child; false when a modified script's owner said cancel. Every question is asked
// before anything closes, so that a cancel leaves every window as it was.
bool RayMDIFileWindow::closeAllChildren()
{
    QList<QPointer<VanteloWindow>> scripts;
    for (RayFileWindow *window : fileWindows())
        if (auto *script = qobject_cast<VanteloWindow *>(window))
            scripts << script;
    for (VanteloWindow *script : std::as_const(scripts))
        if (script && !script->maybeSave())
            return false;
    // Scripts first: each closes its own error list.
    for (VanteloWindow *script : std::as_const(scripts))
        if (script)
            script->closeAnswered();
    for (RayFileWindow *window : fileWindows())
        window->close();
    return fileWindows().isEmpty();
}

void RayMDIFileWindow::closeChildren() { closeAllChildren(); }

// Arrange icons: the minimized children in a row along the bottom of the client area.
void RayMDIFileWindow::arrangeIcons()
{
    int x = 0;
    const int bottom = client_->viewport()->height();
    for (QMdiSubWindow *child : client_->subWindowList(QMdiArea::CreationOrder)) {
        if (!child->isMinimized() || !child->isVisible())
            continue;
        const QSize size = child->size();
        if (x > 0 && x + size.width() > client_->viewport()->width())
            x = 0;
        child->move(x, bottom - size.height());
        x += size.width();
    }
}

} // namespace shell
