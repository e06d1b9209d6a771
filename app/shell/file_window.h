// The common base of the script and error windows: an MDI child holding one editor and the
// name of the file it shows.
#pragma once

#include "shell/editor/ray_edit.h"

#include <QMdiSubWindow>

namespace shell {

class RayFileWindow : public QMdiSubWindow {
    Q_OBJECT
public:
    RayFileWindow(EditorKind kind, QWidget *parent = nullptr);

    RayEdit *editor() const { return editor_; }
    /// The file the window shows, as it was given (relative names are from the current directory).
    QString fileName() const { return fileName_; }
    /// Takes `name` as the window's file name and caption.
    void setFileName(const QString &name);

    /// The word at the caret, for keyword help.
    QString topicWord() const { return editor_->wordAtCaret(); }

signals:
    /// The window is closing (it has agreed to).
    void closing(RayFileWindow *window);

protected:
    void closeEvent(QCloseEvent *event) override;
    /// Whether the window may close now (a modified script asks first).
    virtual bool mayClose() { return true; }
    /// The window has agreed to close: what it owns goes first.
    virtual void willClose() {}

private:
    RayEdit *editor_;
    QString fileName_;
};

} // namespace shell
