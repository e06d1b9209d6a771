// The text editor of the script windows and the error-list windows: line numbers in a left
// margin, a monospace font, tab stops of four characters and no line wrap.
#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <QTextDocument>

namespace shell {

enum class EditorKind { Script = 1, ErrorList = 2 };

class LineNumberArea;

class RayEdit : public QPlainTextEdit {
    Q_OBJECT

public:
    /// A script editor (highlighted, current line marked) or a read-only error list whose
    /// lines the user picks with the mouse and the keyboard.
    explicit RayEdit(EditorKind kind, QWidget *parent = nullptr);

    EditorKind kind() const { return kind_; }

    /// The line (from 0) the caret is on.
    int caretLine() const;
    int lineCount() const;
    /// The text of line `n` (from 0) without its line end; empty when there is no such line.
    QString lineText(int n) const;
    /// Selects line `n` with its line end, puts the caret on it and scrolls it into view;
    /// false (nothing changes) when there is no such line.
    bool selectLine(int n);

    /// The word context help is asked for: the first word from the caret to the end of its
    /// line, or the whole word when the caret is inside one; empty when there is none.
    QString wordAtCaret() const;

    /// A script editor asks for room for 80 columns and 30 lines (with its margin and scroll
    /// bars); the error list keeps the usual hint, its window is placed by the frame.
    QSize sizeHint() const override;

    /// Puts the caret at the start of line `n` (from 0, clamped to the text) without a
    /// selection, and scrolls it to the middle of the view.
    void goToLine(int n);

    bool canUndo() const;
    bool hasSelectedText() const;

    /// Finds `text` from the caret (after the selection; before it when searching backward)
    /// and selects it; when `wrap`, goes on once from the other end of the text.
    bool findText(const QString &text, QTextDocument::FindFlags flags, bool wrap);
    /// Replaces every `what` with `with` as one undo step; returns how many were replaced.
    int replaceAll(const QString &what, const QString &with, QTextDocument::FindFlags flags);

signals:
    /// The left button was released after a click; the caret has moved.
    void clicked();
    /// The left button was double-clicked.
    void doubleClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    friend class LineNumberArea;

    int lineNumberWidth() const;
    void paintLineNumbers(QPaintEvent *event);
    void updateMargin();
    void scrollLineNumbers(const QRect &rect, int dy);
    void applyFontMetrics();
    void highlightCurrentLine();

    EditorKind kind_;
    LineNumberArea *lineNumbers_;
};

} // namespace shell
