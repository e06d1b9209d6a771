// The help's pages: the project's Markdown documents embedded as resources under :/help/, in the
// order the contents page lists them, each rendered once and then shown, searched and indexed.
#pragma once

#include <QSet>
#include <QString>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>

#include <memory>
#include <vector>

namespace shell {

/// Resource paths of the pages the help window opens by name.
inline const QString helpRoot = QStringLiteral(":/help/");
inline const QString contentsPage = QStringLiteral(":/help/contents.md");
inline const QString usingHelpPage = QStringLiteral(":/help/using-help.md");
inline const QString distributionPage = QStringLiteral(":/help/distribution.md");
inline const QString languagePage = QStringLiteral(":/help/language.md");

/// The URL the browser shows the page at `path` (a resource path) under.
QUrl pageUrl(const QString &path, const QString &fragment = {});
/// The resource path of a page URL, or an empty string when it is not one of ours.
QString pagePath(const QUrl &url);
/// The embedded page an absolute link target names, or an empty string when there is none. A
/// target that is not found where it points is looked for by its file name among the pages, so
/// that links written from the top of the source tree (`docs/language.md`) work too.
QString findPage(const QUrl &target);

/// One page: its resource path, its title (its first heading, else its file name) and its text
/// rendered as the browser renders it.
struct HelpPage {
    QString path;
    QString title;
    std::unique_ptr<QTextDocument> document;
};

/// Every embedded page: the contents page first, then the pages it links to in the order of its
/// links, then any other page by file name. A link to a page that is not embedded is skipped.
std::vector<HelpPage> loadHelpPages();

/// The anchor of a heading, as links spell it: lower case, letters, digits, '-' and '_' kept,
/// spaces turned into '-', everything else dropped ("Built-in functions" → "built-in-functions").
QString headingAnchor(const QString &heading);

/// Names the headings of one page in page order: each gets its headingAnchor, and one whose
/// anchor an earlier heading already has gets "-1", "-2", ... after it.
class HeadingAnchors {
public:
    /// The anchor of the next heading, whose text is `heading`.
    QString next(const QString &heading);

private:
    QSet<QString> seen;
};

/// The heading of `doc` whose anchor is `anchor`, or an invalid block. A link's fragment names a
/// heading this way (`language.md#built-in-functions`); the page itself is left unchanged.
QTextBlock findHeading(const QTextDocument &doc, const QString &anchor);

} // namespace shell
