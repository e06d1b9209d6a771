// The desktop's dialogs behind the prompts.
#include "prompts.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace shell {

namespace {

// Each question opens one modal dialog and turns its outcome into a plain value, so the caller
// needs no knowledge of Qt's dialog codes. Cancelling gives an empty string, SaveAnswer::Cancel or
// 0, depending on the question. The functions keep no state between calls and reach the rest of
// the program as one Prompts set.
constexpr int NameFieldLength = 80;

QString askNewFileName(QWidget *parent, const QString &proposal)
{
    QInputDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Vantelo"));
    dialog.setLabelText(QStringLiteral("拡張子.rayまたは.rat"));
    dialog.setTextValue(proposal);
    // The input dialog builds its line edit itself, so it is looked up among the children. A
    // proposal longer than the limit is cut to it here.
    if (auto *field = dialog.findChild<QLineEdit *>())
        field->setMaxLength(NameFieldLength);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // A name of blanks alone becomes empty and so counts as a cancel.
    return dialog.textValue().trimmed();
}

QString askOpenFileName(QWidget *parent)
{
    return QFileDialog::getOpenFileName(parent, QString(), QString(),
                                        QStringLiteral("シーン (*.ray);;バッチ (*.rat);;すべて (*)"));
}

QString askSaveFileName(QWidget *parent, const QString &current)
{
    return QFileDialog::getSaveFileName(parent, QString(), current,
                                        QStringLiteral("シーン (*.ray);;バッチ (*.rat);;すべて (*)"));
}

QString askImageFileName(QWidget *parent, const QString &proposal)
{
    return QFileDialog::getSaveFileName(parent, QString(), proposal, QStringLiteral("PNG (*.png)"));
}

SaveAnswer askSaveChanges(QWidget *parent, const QString &name)
{
    const auto answer = QMessageBox::warning(
        parent, QStringLiteral("Vantelo"), QStringLiteral("%1は変更されています。保存しますか?").arg(name),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    if (answer == QMessageBox::Save)
        return SaveAnswer::Save;
    // Closing the box without choosing a button also ends here as Cancel, so changes are dropped
    // only on an explicit Discard.
    return answer == QMessageBox::Discard ? SaveAnswer::Discard : SaveAnswer::Cancel;
}

int askLineNumber(QWidget *parent, int current, int last)
{
    bool ok = false;
    const int line = QInputDialog::getInt(parent, QStringLiteral("行へ移動"),
                                          QStringLiteral("行番号 (1 - %1):").arg(last), current, 1, last, 1, &ok);
    // Entry starts at 1, so 0 cannot be a line the user chose.
    return ok ? line : 0;
}

} // namespace

Prompts desktopPrompts()
{
    return {askNewFileName, askOpenFileName, askSaveFileName, askImageFileName, askSaveChanges, askLineNumber};
}

} // namespace shell
