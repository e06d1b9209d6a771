// Find and replace.
#include "find_dialog.h"

#include "shell/editor/ray_edit.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace shell {

// Runs find and replace on whichever editor the callback returns at that moment, so the dialog can
// stay open while the active window changes. Next and previous both go through find(), which
// combines the check boxes' flags with the direction and hands the outcome to report(). The fields
// are the only record of the last search: closing merely hides the dialog, and findNext() can
// repeat the search without showing it. Replacing works on the editor's selection, so replaceOne()
// depends on an earlier search having selected a match.
FindDialog::FindDialog(std::function<RayEdit *()> editor, QWidget *parent) : QDialog(parent), editor_(std::move(editor))
{
    setWindowTitle(QStringLiteral("検索"));
    what_ = new QLineEdit(this);
    with_ = new QLineEdit(this);
    withLabel_ = new QLabel(QStringLiteral("置換後(&W):"), this);
    withLabel_->setBuddy(with_);
    matchCase_ = new QCheckBox(QStringLiteral("大文字と小文字を区別(&C)"), this);
    wholeWords_ = new QCheckBox(QStringLiteral("単語単位(&O)"), this);
    result_ = new QLabel(this);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("検索文字列(&N):"), what_);
    form->addRow(withLabel_, with_);
    form->addRow(matchCase_);
    form->addRow(wholeWords_);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *next = buttons->addButton(QStringLiteral("次を検索(&F)"), QDialogButtonBox::ActionRole);
    replace_ = buttons->addButton(QStringLiteral("置換(&R)"), QDialogButtonBox::ActionRole);
    replaceAll_ = buttons->addButton(QStringLiteral("すべて置換(&A)"), QDialogButtonBox::ActionRole);
    buttons->addButton(QStringLiteral("閉じる"), QDialogButtonBox::RejectRole);
    next->setDefault(true);
    connect(next, &QPushButton::clicked, this, [this] { findNext(); });
    connect(replace_, &QPushButton::clicked, this, [this] { replaceOne(); });
    connect(replaceAll_, &QPushButton::clicked, this, [this] { replaceAll(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::hide);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(result_);
    layout->addWidget(buttons);
}

void FindDialog::showFor(bool replace)
{
    setWindowTitle(replace ? QStringLiteral("置換") : QStringLiteral("検索"));
    withLabel_->setVisible(replace);
    with_->setVisible(replace);
    replace_->setVisible(replace);
    replaceAll_->setVisible(replace);
    result_->clear();
    // A selection over several lines is not taken, since the field holds one line: "ab" selected
    // replaces the field's text, while "ab", a line break and "cd" leave the previous search text
    // there.
    if (RayEdit *editor = editor_ ? editor_() : nullptr)
        if (editor->textCursor().hasSelection() &&
            !editor->textCursor().selectedText().contains(QChar::ParagraphSeparator))
            what_->setText(editor->textCursor().selectedText());
    show();
    raise();
    activateWindow();
    what_->setFocus();
    // With the old text selected, typing starts a new search text and Enter repeats the old one.
    what_->selectAll();
}

bool FindDialog::hasText() const { return !what_->text().isEmpty(); }

// Only fills the fields; nothing is searched until a find or replace call reads them.
void FindDialog::setSearch(const QString &text, bool matchCase, bool wholeWords)
{
    what_->setText(text);
    matchCase_->setChecked(matchCase);
    wholeWords_->setChecked(wholeWords);
}

QTextDocument::FindFlags FindDialog::flags() const
{
    QTextDocument::FindFlags flags;
    if (matchCase_->isChecked())
        flags |= QTextDocument::FindCaseSensitively;
    if (wholeWords_->isChecked())
        flags |= QTextDocument::FindWholeWords;
    return flags;
}

void FindDialog::report(bool found)
{
    if (found) {
        result_->clear();
        return;
    }
    result_->setText(QStringLiteral("「%1」は見つかりません").arg(what_->text()));
    QApplication::beep();
}

bool FindDialog::findNext() { return find(flags()); }

bool FindDialog::findPrevious() { return find(flags() | QTextDocument::FindBackward); }

bool FindDialog::find(QTextDocument::FindFlags how)
{
    RayEdit *editor = editor_ ? editor_() : nullptr;
    // No editor or an empty text returns false without a message or beep, as no search took place.
    if (!editor || !hasText())
        return false;
    const bool found = editor->findText(what_->text(), how, true);
    report(found);
    return found;
}

// Replaces the selection when it is the text searched for, then finds the next place.
bool FindDialog::replaceOne()
{
    RayEdit *editor = editor_ ? editor_() : nullptr;
    if (!editor || !hasText() || editor->isReadOnly())
        return false;
    QTextCursor cursor = editor->textCursor();
    const Qt::CaseSensitivity cs = matchCase_->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // With "foo" sought and case ignored, a selected "Foo" is replaced; a selection of "food" is
    // left alone and the call only searches. The whole words box plays no part in this comparison.
    if (cursor.hasSelection() && cursor.selectedText().compare(what_->text(), cs) == 0)
        cursor.insertText(with_->text());
    // The result tells whether another place was found, not whether a replacement was made, so
    // replacing the last match can still return false.
    return findNext();
}

int FindDialog::replaceAll()
{
    RayEdit *editor = editor_ ? editor_() : nullptr;
    if (!editor || !hasText() || editor->isReadOnly())
        return 0;
    const int count = editor->replaceAll(what_->text(), with_->text(), flags());
    // The count is written directly, not through report(), so no match shows 0 without a beep.
    result_->setText(QStringLiteral("%1 か所を置換しました").arg(count));
    return count;
}

} // namespace shell
