// The editor follows Qt's code-editor example: a margin widget painted by the editor, kept in
// step with the document's block count and scrolling.
#include "shell/editor/ray_edit.h"

#include "shell/editor/script_highlighter.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QtMath>

namespace shell {

// The left margin with the line numbers.
class LineNumberArea : public QWidget {
public:
    explicit LineNumberArea(RayEdit *editor) : QWidget(editor), editor_(editor) {}
    QSize sizeHint() const override { return QSize(editor_->lineNumberWidth(), 0); }

protected:
    void paintEvent(QPaintEvent *event) override { editor_->paintLineNumbers(event); }

private:
    RayEdit *editor_;
};

namespace {

constexpr int TabStopChars = 4;
constexpr int ScriptColumns = 80;
constexpr int ScriptLines = 30;
constexpr int MarginPadding = 4;

// What separates the words of context help.
bool isWordSeparator(QChar c) { return QStringView(u" \t\n\r\",()[]{};").contains(c); }

} // namespace

RayEdit::RayEdit(EditorKind kind, QWidget *parent)
    : QPlainTextEdit(parent), kind_(kind), lineNumbers_(new LineNumberArea(this))
{
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    applyFontMetrics();

    connect(this, &QPlainTextEdit::blockCountChanged, this, &RayEdit::updateMargin);
    connect(this, &QPlainTextEdit::updateRequest, this, &RayEdit::scrollLineNumbers);

    if (kind_ == EditorKind::Script) {
        new ScriptHighlighter(document());
        connect(this, &QPlainTextEdit::cursorPositionChanged, this, &RayEdit::highlightCurrentLine);
        highlightCurrentLine();
    } else {
        // Read-only, but the caret stays so the user can walk the list with the keyboard.
        setReadOnly(true);
        setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    }
}

int RayEdit::caretLine() const { return textCursor().blockNumber(); }

int RayEdit::lineCount() const { return document()->blockCount(); }

QString RayEdit::lineText(int n) const { return document()->findBlockByNumber(n).text(); }

bool RayEdit::selectLine(int n)
{
    const QTextBlock block = document()->findBlockByNumber(n);
    if (n < 0 || !block.isValid())
        return false;
    // The anchor at the end of the line, the caret at its start: the caret stays on line n.
    QTextCursor cursor(document());
    const QTextBlock next = block.next();
    if (next.isValid())
        cursor.setPosition(next.position());
    else
        cursor.movePosition(QTextCursor::End);
    cursor.setPosition(block.position(), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    ensureCursorVisible();
    return true;
}

// The text after the caret is cut at the separators and its first word taken, so a caret just
// before "  (Sphere" names Sphere. A caret inside a word (a word character on each side of
// it) names that whole word, as users expect. With a selection the caret is its start, so a
// word selected by a double click names itself.
QString RayEdit::wordAtCaret() const
{
    const QTextCursor cursor = textCursor();
    const QTextBlock block = document()->findBlock(cursor.selectionStart());
    const QString line = block.text();
    int start = cursor.selectionStart() - block.position();
    if (start > 0 && start < line.size() && !isWordSeparator(line[start - 1]) && !isWordSeparator(line[start]))
        while (start > 0 && !isWordSeparator(line[start - 1]))
            --start;
    while (start < line.size() && isWordSeparator(line[start]))
        ++start;
    int end = start;
    while (end < line.size() && !isWordSeparator(line[end]))
        ++end;
    return line.mid(start, end - start);
}

QSize RayEdit::sizeHint() const
{
    if (kind_ != EditorKind::Script)
        return QPlainTextEdit::sizeHint();
    const QFontMetricsF metrics(font());
    const qreal margin = 2 * document()->documentMargin();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int frame = 2 * frameWidth();
    const qreal width = lineNumberWidth() + ScriptColumns * metrics.horizontalAdvance(QLatin1Char('0')) + margin;
    const qreal height = ScriptLines * metrics.lineSpacing() + margin;
    return {qCeil(width) + bar + frame, qCeil(height) + bar + frame};
}

void RayEdit::goToLine(int n)
{
    const QTextBlock block = document()->findBlockByNumber(qBound(0, n, lineCount() - 1));
    QTextCursor cursor(block);
    setTextCursor(cursor);
    centerCursor();
}

bool RayEdit::canUndo() const { return document()->isUndoAvailable(); }

bool RayEdit::hasSelectedText() const { return textCursor().hasSelection(); }

bool RayEdit::findText(const QString &text, QTextDocument::FindFlags flags, bool wrap)
{
    if (text.isEmpty())
        return false;
    QTextCursor found = document()->find(text, textCursor(), flags);
    if (found.isNull() && wrap) {
        QTextCursor from(document());
        if (flags & QTextDocument::FindBackward)
            from.movePosition(QTextCursor::End);
        found = document()->find(text, from, flags);
    }
    if (found.isNull())
        return false;
    setTextCursor(found);
    return true;
}

int RayEdit::replaceAll(const QString &what, const QString &with, QTextDocument::FindFlags flags)
{
    if (what.isEmpty())
        return 0;
    flags &= ~QTextDocument::FindBackward;
    // One cursor inside one edit block makes every replacement a single undo step. Each search
    // goes on after the text just inserted, so `with` may contain `what`.
    QTextCursor edit(document());
    edit.beginEditBlock();
    int count = 0;
    for (QTextCursor found = document()->find(what, 0, flags); !found.isNull();
         found = document()->find(what, edit.position(), flags)) {
        edit.setPosition(found.selectionStart());
        edit.setPosition(found.selectionEnd(), QTextCursor::KeepAnchor);
        edit.insertText(with);
        ++count;
    }
    edit.endEditBlock();
    return count;
}

void RayEdit::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    const QRect area = contentsRect();
    lineNumbers_->setGeometry(QRect(area.left(), area.top(), lineNumberWidth(), area.height()));
}

void RayEdit::changeEvent(QEvent *event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        applyFontMetrics();
}

void RayEdit::keyPressEvent(QKeyEvent *event)
{
    // Shift+Enter would put a line separator inside a line; a script line ends in a line end,
    // so that line numbers stay those of the file.
    if (!isReadOnly() && event->matches(QKeySequence::InsertLineSeparator)) {
        textCursor().insertBlock();
        ensureCursorVisible();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void RayEdit::mouseReleaseEvent(QMouseEvent *event)
{
    QPlainTextEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        emit clicked();
}

void RayEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    QPlainTextEdit::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}

// --- the line-number margin ---

int RayEdit::lineNumberWidth() const
{
    int digits = 1;
    for (int n = qMax(1, lineCount()); n >= 10; n /= 10)
        ++digits;
    return 2 * MarginPadding + fontMetrics().horizontalAdvance(QLatin1Char('9')) * digits;
}

void RayEdit::updateMargin() { setViewportMargins(lineNumberWidth(), 0, 0, 0); }

void RayEdit::scrollLineNumbers(const QRect &rect, int dy)
{
    if (dy)
        lineNumbers_->scroll(0, dy);
    else
        lineNumbers_->update(0, rect.y(), lineNumbers_->width(), rect.height());
    if (rect.contains(viewport()->rect()))
        updateMargin();
}

void RayEdit::applyFontMetrics()
{
    setTabStopDistance(TabStopChars * QFontMetricsF(font()).horizontalAdvance(QLatin1Char(' ')));
    updateMargin();
    const QRect area = contentsRect();
    lineNumbers_->setGeometry(QRect(area.left(), area.top(), lineNumberWidth(), area.height()));
}

void RayEdit::paintLineNumbers(QPaintEvent *event)
{
    QPainter painter(lineNumbers_);
    painter.fillRect(event->rect(), QColor(0xf0, 0xf0, 0xf0));
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.setFont(font());

    QTextBlock block = firstVisibleBlock();
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    int bottom = top + qRound(blockBoundingRect(block).height());
    const int width = lineNumbers_->width() - MarginPadding;
    while (block.isValid() && top <= event->rect().bottom()) {
        if (block.isVisible() && bottom >= event->rect().top())
            painter.drawText(0, top, width, fontMetrics().height(), Qt::AlignRight,
                             QString::number(block.blockNumber() + 1));
        block = block.next();
        top = bottom;
        bottom = top + qRound(blockBoundingRect(block).height());
    }
}

// The script editor marks the caret's line.
void RayEdit::highlightCurrentLine()
{
    QTextEdit::ExtraSelection line;
    line.format.setBackground(QColor(0xe8, 0xf0, 0xfb));
    line.format.setProperty(QTextFormat::FullWidthSelection, true);
    line.cursor = textCursor();
    line.cursor.clearSelection();
    setExtraSelections({line});
}

} // namespace shell
