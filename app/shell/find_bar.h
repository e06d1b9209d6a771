// The find bar under the client area: the search runs as the user types, in the active
// window's editor; Enter and F3 go on to the next place, Shift+Enter and Shift+F3 back.
#pragma once

#include <QTextDocument>
#include <QToolBar>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace shell {

class RayEdit;

class FindBar : public QToolBar {
    Q_OBJECT
public:
    /// `editor` gives the editor the bar works on now (the active window's), or null.
    explicit FindBar(std::function<RayEdit *()> editor, QWidget *parent = nullptr);

    /// Shows the bar with the editor's selection (a part of one line) as the text, all of it
    /// selected, and the focus in the field.
    void open();
    /// Hides the bar and gives the focus back to the editor.
    void dismiss();

    QString text() const;
    void setText(const QString &text);
    bool hasText() const { return !text().isEmpty(); }
    /// Finds the next (or, `backward`, the previous) place of the text, going round the
    /// document's end; false when there is none.
    bool find(bool backward);

signals:
    /// A search was made (as the user typed, or by find next or previous).
    void searched();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void findAsTyped();
    void report(bool found);
    QTextDocument::FindFlags flags() const;

    std::function<RayEdit *()> editor_;
    QLineEdit *field_;
    QCheckBox *matchCase_;
    QLabel *result_;
};

} // namespace shell
