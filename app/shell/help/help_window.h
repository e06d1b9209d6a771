// The help window: the project's own documentation, with a contents list, links between pages,
// back and forward, a search field and keyword help for the script language.
#pragma once

#include "shell/help/keyword_index.h"

#include <QWidget>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

namespace shell {

class HelpBrowser;

/// A top-level window titled "Vantelo ヘルプ" showing the embedded Markdown pages. Each show
/// function also shows and raises the window.
class HelpWindow : public QWidget {
    Q_OBJECT

public:
    /// A window of its own even when it has a parent (which only owns it).
    explicit HelpWindow(QWidget *parent = nullptr);
    ~HelpWindow() override;

    /// The contents page: every document, one line each.
    void showContents();
    /// How to use this window.
    void showUsingHelp();
    /// The terms Vantelo is distributed under.
    void showDistribution();
    /// Shows where the language reference documents the built-in function or keyword `word`
    /// (any case) and selects that text: a built-in's table row, a keyword's paragraph, scrolled
    /// into view with its section. An unknown word shows the built-in functions section and says
    /// 「word」の項目はありません. Returns whether the word was found.
    bool showKeyword(const QString &word);
    /// Selects the next occurrence of `text` (any case) in the page shown, from the selection on
    /// and then from the top; when the page has none, shows the first page in contents order that
    /// has it. Returns whether it was found; if not, says so in the window.
    bool findText(const QString &text);

    /// Resource path of the page shown (":/help/language.md").
    QString currentPage() const;
    /// The selected text; the cells of a selected table row are separated by line breaks.
    QString selectedText() const;
    /// The line of the window that reports a missing keyword, text or page (empty when none).
    QString statusMessage() const;

private:
    void createActions();
    void createWidgets();
    void fillContentsList();
    void showPage(const QString &path, const QString &anchor = {});
    void pageShown(const QString &path);
    void historyChanged();
    void contentsItemChosen(QListWidgetItem *item);
    void searchFieldEntered();
    void setStatus(const QString &message);

    KeywordIndex keywords;

    HelpBrowser *browser = nullptr;
    QListWidget *contentsList = nullptr;
    QLineEdit *searchField = nullptr;
    QLabel *statusLine = nullptr;
    QAction *backAct = nullptr;
    QAction *forwardAct = nullptr;
    QAction *homeAct = nullptr;
    QAction *findAct = nullptr;
    QAction *findNextAct = nullptr;
};

} // namespace shell
