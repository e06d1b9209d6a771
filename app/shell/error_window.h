// An error window: the list of a script's errors, one per line as "file(line) :\tmessage".
// Clicking a line selects the script's line it names.
#pragma once

#include "file_window.h"

#include <QPointer>

namespace shell {

class VanteloWindow;

class RayErrorWindow : public RayFileWindow {
    Q_OBJECT
public:
    /// Loads the error file `errorFile` into the list; the window then takes the script's name
    /// as its file name, and a caption of its own naming it.
    RayErrorWindow(const QString &errorFile, const QString &scriptName, QWidget *parent = nullptr);

    VanteloWindow *script() const { return script_; }
    void setScript(VanteloWindow *window) { script_ = window; }

    /// The text of the list (kept with the desktop, since the error file is gone).
    QString text() const { return editor()->toPlainText(); }
    void setText(const QString &text) { editor()->setPlainText(text); }

signals:
    /// A line of the list was clicked (0) or double-clicked (1).
    void errorLineChosen(RayErrorWindow *window, int how);

private:
    QPointer<VanteloWindow> script_;
};

/// The caption of the error list of `scriptName`: "エラーメッセージ - name".
QString errorWindowTitle(const QString &scriptName);

/// The lines of an error file as the list shows them: one error per line, each error once
/// (a line repeating an earlier one is the same fault reported again), without the empty
/// lines that messages ending in a line feed of their own leave, and without a last line feed
/// (so that the last error is the list's last line).
QString errorLines(const QString &text);

/// The script line (1-based) an error line names: the text up to the first "(" is the file
/// part, the text after it up to the next "(" the number part, read as an integer. 0 when
/// either part is missing or holds no number.
int errorLineNumber(const QString &errorLine);

} // namespace shell
