// The frame's file, edit, search and window commands on the active child.
#include "frame_window.h"

#include "error_window.h"
#include "find_dialog.h"
#include "script_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMdiSubWindow>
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
    find_->showFor(false);
}

void RayMDIFileWindow::editReplace()
{
    if (!find_)
        find_ = new FindDialog([this] { return editorOf(activeFileWindow()); }, this);
    find_->showFor(true);
}

void RayMDIFileWindow::editFindNext()
{
    if (find_ && find_->hasText())
        find_->findNext();
    else
        editFind();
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

// Closes every child; false when a modified script's owner said cancel.
bool RayMDIFileWindow::closeAllChildren()
{
    // Scripts first: each closes its own error list.
    for (RayFileWindow *window : fileWindows())
        if (qobject_cast<VanteloWindow *>(window) && !window->close())
            return false;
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
