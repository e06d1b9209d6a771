/*
 * Puts a contents list, a page browser, a search field and a status line in one window and keeps
 * them in step. Choosing a list row, asking for a keyword or finding text on another page goes
 * through showPage, which shows the window and has the browser open the page. The browser reports
 * back by signals: pageShown marks the matching row and clears the status line, and historyChanged
 * switches the back and forward actions. Because a page change clears the status, a message about
 * a failed lookup has to be set after the page is opened.
 */
#include "shell/help/help_window.h"

#include "shell/help/help_browser.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyle>
#include <QTextDocumentFragment>
#include <QToolBar>
#include <QVBoxLayout>

namespace shell {

namespace {

// The anchor of the language reference's built-in functions section, shown for unknown words.
const QString builtinsSection = QStringLiteral("built-in-functions");

} // namespace

HelpWindow::HelpWindow(QWidget *parent) : QWidget(parent)
{
    setWindowFlag(Qt::Window);
    setWindowTitle(tr("Vantelo ヘルプ"));
    resize(960, 680);

    // The actions must exist first, since createWidgets connects them and puts some on the tool
    // bar.
    createActions();
    createWidgets();
    // Only the language page is indexed, so showKeyword cannot find a name that just another page
    // documents.
    for (const HelpPage &page : browser->pages())
        if (page.path == languagePage)
            keywords.addPage(page.path, *page.document);
    fillContentsList();
    // Opened on the browser directly, because showPage would also show and raise the window during
    // construction. The list is filled by now, so pageShown has rows to match.
    browser->openPage(contentsPage);
}

HelpWindow::~HelpWindow() = default;

void HelpWindow::createActions()
{
    backAct = new QAction(style()->standardIcon(QStyle::SP_ArrowBack), tr("戻る"), this);
    backAct->setShortcuts(QKeySequence::Back);
    backAct->setEnabled(false);

    forwardAct = new QAction(style()->standardIcon(QStyle::SP_ArrowForward), tr("進む"), this);
    forwardAct->setShortcuts(QKeySequence::Forward);
    forwardAct->setEnabled(false);

    homeAct = new QAction(style()->standardIcon(QStyle::SP_DirHomeIcon), tr("目次"), this);
    homeAct->setShortcut(Qt::ALT | Qt::Key_Home);
    connect(homeAct, &QAction::triggered, this, &HelpWindow::showContents);

    findAct = new QAction(tr("検索"), this);
    findAct->setShortcuts(QKeySequence::Find);
    // This action is not on the tool bar, so the window itself must hold it for its shortcut to
    // work.
    addAction(findAct);

    findNextAct = new QAction(tr("次を検索"), this);
    findNextAct->setShortcuts(QKeySequence::FindNext);
    connect(findNextAct, &QAction::triggered, this, &HelpWindow::searchFieldEntered);
    addAction(findNextAct);
}

void HelpWindow::createWidgets()
{
    browser = new HelpBrowser;
    browser->setObjectName(QStringLiteral("pageView"));
    connect(backAct, &QAction::triggered, browser, &HelpBrowser::goBack);
    connect(forwardAct, &QAction::triggered, browser, &HelpBrowser::goForward);
    connect(browser, &HelpBrowser::historyChanged, this, &HelpWindow::historyChanged);
    connect(browser, &HelpBrowser::pageShown, this, &HelpWindow::pageShown);
    connect(browser, &HelpBrowser::pageMissing, this, [this](const QUrl &url) {
        setStatus(tr("「%1」のページはありません").arg(QFileInfo(url.path()).fileName()));
    });

    contentsList = new QListWidget;
    contentsList->setObjectName(QStringLiteral("contentsList"));
    // The signal also fires when code changes the current row, not only on a user's choice;
    // pageShown has to allow for that.
    connect(contentsList, &QListWidget::currentItemChanged, this, &HelpWindow::contentsItemChosen);

    searchField = new QLineEdit;
    searchField->setObjectName(QStringLiteral("searchField"));
    searchField->setPlaceholderText(tr("検索"));
    searchField->setClearButtonEnabled(true);
    searchField->setMaximumWidth(280);
    connect(searchField, &QLineEdit::returnPressed, this, &HelpWindow::searchFieldEntered);
    connect(findAct, &QAction::triggered, this, [this] {
        searchField->setFocus(Qt::ShortcutFocusReason);
        searchField->selectAll();
    });

    auto *toolBar = new QToolBar;
    toolBar->addAction(backAct);
    toolBar->addAction(forwardAct);
    toolBar->addAction(homeAct);
    auto *spacer = new QWidget;
    // The empty widget takes up the spare width and so pushes the search field to the right end.
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolBar->addWidget(spacer);
    toolBar->addWidget(searchField);

    auto *splitter = new QSplitter;
    splitter->addWidget(contentsList);
    splitter->addWidget(browser);
    splitter->setStretchFactor(1, 1);
    // The two widths add up to the window's initial 960; the stretch factor gives later growth to
    // the browser.
    splitter->setSizes({240, 720});

    statusLine = new QLabel;
    statusLine->setObjectName(QStringLiteral("statusLine"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(toolBar);
    layout->addWidget(splitter, 1);
    layout->addWidget(statusLine);
}

void HelpWindow::fillContentsList()
{
    for (const HelpPage &page : browser->pages()) {
        auto *item = new QListWidgetItem(page.title, contentsList);
        item->setData(Qt::UserRole, page.path);
    }
}

void HelpWindow::showContents() { showPage(contentsPage); }

void HelpWindow::showUsingHelp() { showPage(usingHelpPage); }

void HelpWindow::showDistribution() { showPage(distributionPage); }

bool HelpWindow::showKeyword(const QString &word)
{
    // The pointer leads into the index, which is not changed after construction, so it stays valid
    // through the showPage call below.
    const KeywordPlace *place = keywords.find(word);
    if (!place) {
        showPage(languagePage, builtinsSection);
        setStatus(tr("「%1」の項目はありません").arg(word.trimmed()));
        return false;
    }

    // Scroll to the section, then select the place; when the place lies below the part of the
    // section in view, scroll it to the top instead.
    showPage(place->page, place->section);
    // The index took its positions from the page's own document, so they fit here only while the
    // browser's document holds the same text.
    QTextCursor start(browser->document());
    start.setPosition(place->start);
    const QRect startRect = browser->cursorRect(start);
    if (!browser->viewport()->rect().contains(startRect)) {
        QScrollBar *bar = browser->verticalScrollBar();
        // The rectangle is relative to the viewport, so its top is the distance still to scroll;
        // one line height less leaves a line of context above. With the bar at 500, top 900 and
        // height 20, the bar goes to 1380 and the text lands 20 pixels down.
        bar->setValue(bar->value() + startRect.top() - startRect.height());
    }
    QTextCursor selection = start;
    // The cursor ends up at the end of the range, so ensureCursorVisible brings the end of the
    // text into view.
    selection.setPosition(place->end, QTextCursor::KeepAnchor);
    browser->setTextCursor(selection);
    browser->ensureCursorVisible();
    return true;
}

bool HelpWindow::findText(const QString &text)
{
    setStatus({});
    if (text.isEmpty())
        return false;

    // in the page shown: from the selection on, then from the top
    const QTextCursor before = browser->textCursor();
    // Searching starts at the current selection and selects the hit, so repeating the call steps
    // through the page.
    if (browser->find(text))
        return true;
    browser->moveCursor(QTextCursor::Start);
    if (browser->find(text))
        return true;
    // The jump to the top dropped the user's selection; it is put back in case no other page has
    // the text either.
    browser->setTextCursor(before);

    // the first other page that has it
    const QString shown = currentPage();
    for (const HelpPage &page : browser->pages()) {
        // The document is searched without being shown, so pages lacking the text never reach the
        // browser or its history.
        if (page.path == shown || page.document->find(text).isNull())
            continue;
        showPage(page.path);
        // Starting from the top makes the first occurrence on the new page the one selected.
        browser->moveCursor(QTextCursor::Start);
        return browser->find(text);
    }
    setStatus(tr("「%1」は見つかりません").arg(text));
    return false;
}

QString HelpWindow::currentPage() const { return browser->currentPage(); }

QString HelpWindow::selectedText() const
{
    const QTextCursor cursor = browser->textCursor();
    return cursor.hasSelection() ? cursor.selection().toPlainText().trimmed() : QString();
}

QString HelpWindow::statusMessage() const { return statusLine->text(); }

void HelpWindow::showPage(const QString &path, const QString &anchor)
{
    // Shown first, so that the page is laid out and scrolled at the window's size.
    show();
    raise();
    activateWindow();
    browser->openPage(path, anchor);
}

void HelpWindow::pageShown(const QString &path)
{
    setStatus({});
    // Without the blocker, marking the row would call contentsItemChosen, which would open the
    // page again without its anchor and lose the section scrolled to.
    const QSignalBlocker blocker(contentsList);
    for (int row = 0; row < contentsList->count(); ++row) {
        if (contentsList->item(row)->data(Qt::UserRole).toString() == path) {
            contentsList->setCurrentRow(row);
            return;
        }
    }
    // The page is not in the list, so no row stays current.
    contentsList->setCurrentItem(nullptr);
}

void HelpWindow::historyChanged()
{
    backAct->setEnabled(browser->canGoBack());
    forwardAct->setEnabled(browser->canGoForward());
}

void HelpWindow::contentsItemChosen(QListWidgetItem *item)
{
    // The item is null when the list no longer has a current row.
    if (item)
        showPage(item->data(Qt::UserRole).toString());
}

void HelpWindow::searchFieldEntered() { findText(searchField->text()); }

void HelpWindow::setStatus(const QString &message) { statusLine->setText(message); }

} // namespace shell
