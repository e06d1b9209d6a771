/*
 * Renders the embedded Markdown files into documents and converts between resource paths, qrc URLs
 * and heading anchors. loadHelpPages reads the files in name order through loadPage, then lets
 * linkedPages walk the rendered contents page to decide the final order. That walk resolves links
 * with findPage, the same lookup the browser uses for a clicked link. Anchors are not stored in
 * the documents: findHeading numbers the headings afresh from the top on each call.
 */
#include "shell/help/help_pages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>

namespace shell {

QUrl pageUrl(const QString &path, const QString &fragment)
{
    QUrl url;
    url.setScheme(QStringLiteral("qrc"));
    url.setPath(path.mid(1)); // ":/help/x.md" → "/help/x.md"
    if (!fragment.isEmpty())
        url.setFragment(fragment);
    return url;
}

// Puts back the colon that pageUrl removes; the fragment is lost, so callers read it from the URL.
QString pagePath(const QUrl &url)
{
    if (url.scheme() != QLatin1String("qrc"))
        return {};
    return QLatin1Char(':') + url.path();
}

QString findPage(const QUrl &target)
{
    const auto isPage = [](const QString &path) {
        const QFileInfo info(path);
        return info.isFile() && info.suffix().compare(QLatin1String("md"), Qt::CaseInsensitive) == 0;
    };
    const QString path = pagePath(target);
    if (path.isEmpty())
        return {};
    if (isPage(path))
        return path;
    // From the contents page, `docs/language.md` resolves to `/help/docs/language.md`, which is no
    // file, so `:/help/language.md` is tried.
    const QString byName = helpRoot + QFileInfo(target.path()).fileName();
    return isPage(byName) ? byName : QString();
}

QString headingAnchor(const QString &heading)
{
    QString anchor;
    // Runs are not collapsed: "C++ & Qt" gives "c--qt", one dash for each space.
    for (const QChar c : heading.toLower()) {
        if (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_'))
            anchor += c;
        else if (c == QLatin1Char(' '))
            anchor += QLatin1Char('-');
    }
    return anchor;
}

QString HeadingAnchors::next(const QString &heading)
{
    const QString base = headingAnchor(heading);
    QString anchor = base;
    // Numbered anchors count as taken too: "Notes", "Notes", "Notes 1" give "notes", "notes-1",
    // "notes-1-1".
    for (int n = 1; seen.contains(anchor); ++n)
        anchor = base + QLatin1Char('-') + QString::number(n);
    seen.insert(anchor);
    return anchor;
}

QTextBlock findHeading(const QTextDocument &doc, const QString &anchor)
{
    HeadingAnchors anchors;
    // Each heading before the match must go through next(), or later duplicates would get the
    // wrong number.
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        if (block.blockFormat().headingLevel() > 0 && anchors.next(block.text()) == anchor)
            return block;
    return {};
}

namespace {

HelpPage loadPage(const QString &path)
{
    HelpPage page{path, QFileInfo(path).fileName(), std::make_unique<QTextDocument>()};
    // A file that cannot be opened still yields a page, empty and titled by its file name.
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        page.document->setMarkdown(QString::fromUtf8(file.readAll()));
    page.document->setBaseUrl(pageUrl(path)); // the page's pictures, relative to it
    for (QTextBlock block = page.document->begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() == 1) {
            page.title = block.text().trimmed();
            break;
        }
    }
    return page;
}

// The pages `doc` links to, in the order of its links, each once.
QStringList linkedPages(const QTextDocument &doc, const QString &path)
{
    QStringList pages;
    const QUrl base = pageUrl(path);
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isAnchor() || format.anchorHref().isEmpty())
                continue;
            const QString page = findPage(base.resolved(QUrl(format.anchorHref())));
            // A link with mixed formatting spans several fragments, so the same target can turn up
            // repeatedly.
            if (!page.isEmpty() && !pages.contains(page))
                pages += page;
        }
    }
    return pages;
}

} // namespace

std::vector<HelpPage> loadHelpPages()
{
    std::vector<HelpPage> pages;
    const QStringList files = QDir(helpRoot).entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name);
    for (const QString &file : files)
        pages.push_back(loadPage(helpRoot + file));

    // Contents first, then in the order of the contents page's links; the rest stay by name.
    QStringList order{contentsPage};
    const auto contents =
        std::find_if(pages.begin(), pages.end(), [](const HelpPage &p) { return p.path == contentsPage; });
    if (contents != pages.end())
        order += linkedPages(*contents->document, contentsPage);
    const auto rank = [&order](const HelpPage &p) {
        const qsizetype i = order.indexOf(p.path);
        // Unlisted pages share the rank just past the list: with three entries in order, they all
        // get 3.
        return i < 0 ? order.size() : i;
    };
    // Stability keeps equally ranked pages in name order; without a contents page, that is all of
    // them.
    std::stable_sort(pages.begin(), pages.end(),
                     [&rank](const HelpPage &a, const HelpPage &b) { return rank(a) < rank(b); });
    return pages;
}

} // namespace shell
