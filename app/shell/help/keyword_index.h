// The keyword index: where a page documents each name of the language, read from the page's own
// text so that it cannot drift from the documentation.
#pragma once

#include <QHash>
#include <QString>

class QTextDocument;

namespace shell {

/// The place that documents a name: a range of a page's rendered text and the anchor of the
/// section it lies in.
struct KeywordPlace {
    QString page;    ///< resource path of the page
    QString section; ///< anchor of the nearest heading above the place (may be empty)
    int start = 0;   ///< first position of the documenting text
    int end = 0;     ///< position just after it
};

/// Names found without regard to case, each mapped to the place that documents it.
///
/// A page documents a name in two ways:
/// - a row of a table whose first column names things: every body row's first cell starts with
///   a code span that starts with a name (`Begin`, `World { }`, `Refl object { }`). Each name
///   that starts a code span of that cell is documented by the whole row.
/// - a paragraph or list item that starts with code spans naming it (`for (init; ...)`,
///   "`goto`, `return` and `particle` are accepted"): the names of the leading code spans,
///   separated by nothing but commas, slashes, "and" or "or", are documented by the block.
/// A table row wins over a paragraph; otherwise the first place in page order wins.
class KeywordIndex {
public:
    /// Adds the names `doc`, the rendered page at `page`, documents.
    void addPage(const QString &page, const QTextDocument &doc);
    /// The place documenting `name` in any case, or null.
    const KeywordPlace *find(const QString &name) const;

private:
    struct Entry {
        KeywordPlace place;
        bool fromTable = false;
    };
    void add(const QString &name, const KeywordPlace &place, bool fromTable);

    QHash<QString, Entry> places;
};

} // namespace shell
