#include "shell/help/help_browser.h"

#include <QAbstractTextDocumentLayout>
#include <QDesktopServices>
#include <QScrollBar>
#include <QTextBlock>

namespace shell {

HelpBrowser::HelpBrowser(QWidget *parent) : QTextBrowser(parent), helpPages(loadHelpPages())
{
    // The browser would load a page's Markdown again on every visit, slowly: the pages are shown
    // from helpPages and their links come here instead.
    setOpenLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &HelpBrowser::openLink);
}

// The pages are not the browser's children: detach the one shown before they go.
HelpBrowser::~HelpBrowser() { setDocument(nullptr); }

QString HelpBrowser::currentPage() const { return current < 0 ? QString() : history[current].page->path; }

const HelpPage *HelpBrowser::findLoadedPage(const QString &path) const
{
    for (const HelpPage &page : helpPages)
        if (page.path == path)
            return &page;
    return nullptr;
}

bool HelpBrowser::openLink(const QUrl &link)
{
    const QUrl base = pageUrl(current < 0 ? contentsPage : currentPage());
    const QUrl target = base.resolved(link);
    if (target.scheme() != QLatin1String("qrc")) {
        QDesktopServices::openUrl(target);
        return false;
    }
    const HelpPage *page = findLoadedPage(findPage(target));
    if (!page) {
        emit pageMissing(target);
        return false;
    }

    const Visit visit{page, target.fragment(), 0};
    if (current >= 0) {
        Visit &here = history[current];
        if (here.page == visit.page && here.fragment == visit.fragment) {
            display(visit, false); // the same place again: back to its heading
            return true;
        }
        here.scroll = verticalScrollBar()->value();
    }
    history.resize(current + 1);
    history.push_back(visit);
    ++current;
    display(visit, false);
    emit historyChanged();
    return true;
}

bool HelpBrowser::openPage(const QString &path, const QString &fragment) { return openLink(pageUrl(path, fragment)); }

void HelpBrowser::goBack()
{
    if (canGoBack())
        goTo(current - 1);
}

void HelpBrowser::goForward()
{
    if (canGoForward())
        goTo(current + 1);
}

void HelpBrowser::goTo(int index)
{
    history[current].scroll = verticalScrollBar()->value();
    current = index;
    display(history[current], true);
    emit historyChanged();
}

// Shows the visit's page at its saved scroll position, or at the heading its fragment names (an
// unknown fragment: the top).
void HelpBrowser::display(const Visit &visit, bool restoreScroll)
{
    QTextDocument *doc = visit.page->document.get();
    if (document() != doc)
        setDocument(doc);
    else
        setTextCursor(QTextCursor(doc)); // no selection left from before

    int scroll = 0;
    if (restoreScroll) {
        scroll = visit.scroll;
    } else if (!visit.fragment.isEmpty()) {
        if (const QTextBlock heading = findHeading(*doc, visit.fragment); heading.isValid())
            scroll = qRound(doc->documentLayout()->blockBoundingRect(heading).top());
    }
    verticalScrollBar()->setValue(scroll);
    horizontalScrollBar()->setValue(0);
    emit pageShown(visit.page->path);
}

} // namespace shell
