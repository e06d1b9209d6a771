// The find bar.
#include "find_bar.h"

#include "shell/editor/ray_edit.h"

#include <QAction>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace shell {

namespace {

constexpr int FieldWidth = 240;

// The selection as the text to find, when it lies within one line.
QString oneLineSelection(const RayEdit *editor)
{
    const QString selected = editor ? editor->textCursor().selectedText() : QString();
    return selected.contains(QChar::ParagraphSeparator) ? QString() : selected;
}

} // namespace

FindBar::FindBar(std::function<RayEdit *()> editor, QWidget *parent)
    : QToolBar(QStringLiteral("検索バー"), parent), editor_(std::move(editor))
{
    setObjectName(QStringLiteral("FindBar"));
    setMovable(false);
    setFloatable(false);
    auto *label = new QLabel(QStringLiteral("検索(&F):"), this);
    field_ = new QLineEdit(this);
    field_->setClearButtonEnabled(true);
    field_->setFixedWidth(FieldWidth);
    label->setBuddy(field_);
    matchCase_ = new QCheckBox(QStringLiteral("大文字と小文字を区別"), this);
    result_ = new QLabel(this);
    addWidget(label);
    addWidget(field_);
    addAction(QStringLiteral("前へ"), this, [this] { find(true); })->setToolTip(QStringLiteral("前候補 (Shift+F3)"));
    addAction(QStringLiteral("次へ"), this, [this] { find(false); })->setToolTip(QStringLiteral("次候補 (F3)"));
    addWidget(matchCase_);
    addWidget(result_);
    QWidget *rest = new QWidget(this);
    rest->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    addWidget(rest);
    addAction(QStringLiteral("閉じる"), this, &FindBar::dismiss)->setToolTip(QStringLiteral("検索バーを閉じる (Esc)"));

    connect(field_, &QLineEdit::textEdited, this, &FindBar::findAsTyped);
    connect(matchCase_, &QCheckBox::toggled, this, &FindBar::findAsTyped);
    field_->installEventFilter(this);
}

void FindBar::open()
{
    if (const QString selected = oneLineSelection(editor_ ? editor_() : nullptr); !selected.isEmpty())
        field_->setText(selected);
    result_->clear();
    show();
    field_->setFocus();
    field_->selectAll();
}

void FindBar::dismiss()
{
    hide();
    if (RayEdit *editor = editor_ ? editor_() : nullptr)
        editor->setFocus();
}

QString FindBar::text() const { return field_->text(); }

void FindBar::setText(const QString &text) { field_->setText(text); }

QTextDocument::FindFlags FindBar::flags() const
{
    return matchCase_->isChecked() ? QTextDocument::FindCaseSensitively : QTextDocument::FindFlags();
}

bool FindBar::find(bool backward)
{
    RayEdit *editor = editor_ ? editor_() : nullptr;
    if (!editor || !hasText())
        return false;
    QTextDocument::FindFlags how = flags();
    if (backward)
        how |= QTextDocument::FindBackward;
    const bool found = editor->findText(text(), how, true);
    report(found);
    emit searched();
    return found;
}

// Each change of the text searches again from the start of the place found so far, so that
// the match grows where it is while the user types the rest of the word.
void FindBar::findAsTyped()
{
    RayEdit *editor = editor_ ? editor_() : nullptr;
    if (!editor)
        return;
    QTextCursor from = editor->textCursor();
    from.setPosition(from.selectionStart());
    editor->setTextCursor(from);
    if (!hasText()) {
        report(true);
        return;
    }
    const bool found = editor->findText(text(), flags(), true);
    report(found);
    emit searched();
}

void FindBar::report(bool found)
{
    result_->setText(found ? QString() : QStringLiteral("「%1」は見つかりません").arg(text()));
    // The field turns pale red while its text is nowhere in the script.
    field_->setStyleSheet(found ? QString() : QStringLiteral("QLineEdit { background: #fbe0e0; }"));
}

// In the field, Enter finds the next place, Shift+Enter the previous one and Esc closes the bar.
bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            find(key->modifiers() & Qt::ShiftModifier);
            return true;
        }
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            dismiss();
            return true;
        }
    }
    return QToolBar::eventFilter(watched, event);
}

} // namespace shell
