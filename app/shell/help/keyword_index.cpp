#include "shell/help/keyword_index.h"

#include "shell/help/help_pages.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>

namespace shell {

namespace {

bool isCode(const QTextFragment &fragment) { return fragment.charFormat().fontFixedPitch(); }

// The name a code span starts with: a letter or '_', then letters, digits and '_', ending the
// span or followed by a space or '(' (`Start "mode" { }`, `int(-2.7)`). Empty when there is none.
QString leadingName(const QString &code)
{
    static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(?=$|[ (])"));
    return name.match(code).captured();
}

// The names that start the code spans of the text from `from` to `to` (a table cell).
QStringList codeNames(const QTextDocument &doc, int from, int to)
{
    QStringList names;
    for (QTextBlock block = doc.findBlock(from); block.isValid() && block.position() <= to; block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (!isCode(it.fragment()))
                continue;
            const QString name = leadingName(it.fragment().text());
            if (!name.isEmpty())
                names += name;
        }
    }
    return names;
}

// Whether the cell's text starts with a code span that starts with a name.
bool startsWithName(const QTextDocument &doc, const QTextTableCell &cell)
{
    const QTextBlock block = doc.findBlock(cell.firstPosition());
    const auto it = block.begin();
    return !it.atEnd() && isCode(it.fragment()) && !leadingName(it.fragment().text()).isEmpty();
}

// The names of the code spans a paragraph starts with, up to its first text that is not a
// separator: "`goto`, `return` and `particle` are accepted" names goto, return and particle.
QStringList leadingNames(const QTextBlock &block)
{
    static const QRegularExpression separator(QStringLiteral("^[\\s,/]*(?:(?:and|or)[\\s,/]*)?$"));
    QStringList names;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (isCode(fragment)) {
            const QString name = leadingName(fragment.text());
            if (name.isEmpty())
                break;
            names += name;
        } else if (names.isEmpty() || !separator.match(fragment.text()).hasMatch()) {
            break;
        }
    }
    return names;
}

bool isCodeBlock(const QTextBlock &block)
{
    const QTextBlockFormat format = block.blockFormat();
    return format.hasProperty(QTextFormat::BlockCodeFence) || format.nonBreakableLines();
}

} // namespace

void KeywordIndex::add(const QString &name, const KeywordPlace &place, bool fromTable)
{
    const QString key = name.toLower();
    const auto it = places.constFind(key);
    if (it == places.cend() || (fromTable && !it->fromTable))
        places.insert(key, Entry{place, fromTable});
}

void KeywordIndex::addPage(const QString &page, const QTextDocument &doc)
{
    HeadingAnchors anchors;
    QString section;
    QSet<const QTextTable *> seenTables;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() > 0) {
            section = anchors.next(block.text());
            continue;
        }

        // table rows
        if (const QTextTable *table = QTextCursor(block).currentTable()) {
            if (seenTables.contains(table))
                continue;
            seenTables.insert(table);
            const int firstRow = std::max(1, table->format().headerRowCount());
            if (table->rows() <= firstRow)
                continue;
            bool namesThings = true;
            for (int row = firstRow; row < table->rows() && namesThings; ++row)
                namesThings = startsWithName(doc, table->cellAt(row, 0));
            if (!namesThings)
                continue;
            for (int row = firstRow; row < table->rows(); ++row) {
                const QTextTableCell first = table->cellAt(row, 0);
                const QTextTableCell last = table->cellAt(row, table->columns() - 1);
                const KeywordPlace place{page, section, first.firstPosition(), last.lastPosition()};
                for (const QString &name : codeNames(doc, first.firstPosition(), first.lastPosition()))
                    add(name, place, true);
            }
            continue;
        }

        // paragraphs and list items
        if (isCodeBlock(block))
            continue;
        const KeywordPlace place{page, section, block.position(), block.position() + block.length() - 1};
        for (const QString &name : leadingNames(block))
            add(name, place, false);
    }
}

const KeywordPlace *KeywordIndex::find(const QString &name) const
{
    const auto it = places.constFind(name.trimmed().toLower());
    return it == places.cend() ? nullptr : &it->place;
}

} // namespace shell
