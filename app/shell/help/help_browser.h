// The page view of the help window: the embedded pages, the links between them and the history.
#pragma once

#include "shell/help/help_pages.h"

#include <QTextBrowser>

#include <vector>

namespace shell {

/// Shows the embedded pages and follows the links between them. Each page is rendered once
/// (loadHelpPages) and shown as it is, so that switching pages costs nothing and positions in a
/// page are the same for the keyword index, the search and the view.
///
/// A relative link is resolved against the page shown, and looked for by file name when it
/// points elsewhere in the source tree (`docs/language.md`); its fragment names a heading by its
/// anchor (`language.md#built-in-functions`). Links to other schemes (http, mailto, ...) open in
/// the system's browser.
class HelpBrowser : public QTextBrowser {
    Q_OBJECT

public:
    explicit HelpBrowser(QWidget *parent = nullptr);
    ~HelpBrowser() override;

    /// Every page, in contents order.
    const std::vector<HelpPage> &pages() const { return helpPages; }
    /// Resource path of the page shown, empty before the first.
    QString currentPage() const;

    /// Follows a link: shows the page it names, scrolled to the heading its fragment names or
    /// else to the top, and records it in the history. Returns false for a link that leaves the
    /// help or names no embedded page (pageMissing is emitted; the page shown stays).
    bool openLink(const QUrl &link);
    /// As openLink, for the page at `path` and the heading anchor `fragment`.
    bool openPage(const QString &path, const QString &fragment = {});

    bool canGoBack() const { return current > 0; }
    bool canGoForward() const { return current + 1 < static_cast<int>(history.size()); }
    /// The page before (after) in the history, at the scroll position it was left at.
    void goBack();
    void goForward();

signals:
    /// A page (or another place of the same page) is shown.
    void pageShown(const QString &path);
    /// canGoBack or canGoForward may have changed.
    void historyChanged();
    /// A link named a page that is not embedded.
    void pageMissing(const QUrl &link);

private:
    struct Visit {
        const HelpPage *page = nullptr;
        QString fragment;
        int scroll = 0;
    };
    const HelpPage *findLoadedPage(const QString &path) const;
    void display(const Visit &visit, bool restoreScroll);
    void goTo(int index);

    std::vector<HelpPage> helpPages;
    std::vector<Visit> history;
    int current = -1;
};

} // namespace shell
