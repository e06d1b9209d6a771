// The find and replace dialog of the editors; find next repeats its last search.
#pragma once

#include <QDialog>
#include <QTextDocument>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QLabel;

namespace shell {

class RayEdit;

class FindDialog : public QDialog {
    Q_OBJECT
public:
    /// `editor` gives the editor the dialog works on now (the active window's), or null.
    FindDialog(std::function<RayEdit *()> editor, QWidget *parent = nullptr);

    /// Shows the dialog for finding only, or with the replace field.
    void showFor(bool replace);
    /// Finds the next place of the last text searched; false when there is none (or no text yet).
    bool findNext();
    /// As findNext(), towards the start of the text.
    bool findPrevious();
    bool hasText() const;

    void setSearch(const QString &text, bool matchCase, bool wholeWords);
    bool replaceOne();
    int replaceAll();

private:
    QTextDocument::FindFlags flags() const;
    bool find(QTextDocument::FindFlags how);
    void report(bool found);

    std::function<RayEdit *()> editor_;
    QLineEdit *what_;
    QLineEdit *with_;
    QLabel *withLabel_;
    QCheckBox *matchCase_;
    QCheckBox *wholeWords_;
    QPushButton *replace_;
    QPushButton *replaceAll_;
    QLabel *result_;
};

} // namespace shell
