// The help window: its embedded pages, the show functions, keyword help over the whole language,
// links between pages, history and the search field.
#include "shell/help/help_browser.h"
#include "shell/help/help_window.h"
#include "shell/help/keyword_index.h"

#include "script/binding.h"
#include "script/lexer.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QtTest>

using shell::HelpWindow;
using ShowFunction = void (HelpWindow::*)();
// QTest keeps data columns as metatype values, so this pointer-to-member type must be declared
// here, at global scope, before addColumn<ShowFunction> and QFETCH can use it.
Q_DECLARE_METATYPE(ShowFunction)

namespace {

shell::HelpBrowser *pageView(HelpWindow &window)
{
    // The lookup goes by object name, so renaming the view in the window breaks these tests.
    // Q_ASSERT checks nothing in builds with QT_NO_DEBUG.
    auto *view = window.findChild<shell::HelpBrowser *>(QStringLiteral("pageView"));
    Q_ASSERT(view);
    return view;
}

// Returns the page paths stored under Qt::UserRole, in row order, which the order check relies on.
// Without a contents list the loop does not run and the result is empty.
QStringList listedPages(HelpWindow &window)
{
    QStringList pages;
    const auto *list = window.findChild<QListWidget *>(QStringLiteral("contentsList"));
    for (int row = 0; list && row < list->count(); ++row)
        pages += list->item(row)->data(Qt::UserRole).toString();
    return pages;
}

// An unreadable file and an empty one give the same empty array, so a caller that needs the file
// to exist tests for emptiness.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whether the text at `position` of the page shown is inside the visible part of the view.
bool isInView(QTextBrowser *view, int position)
{
    // A separate cursor is used so that the view's own selection, which the tests examine, stays
    // as it is. cursorRect() answers in viewport coordinates, hence the comparison with the
    // viewport's rectangle; touching it partly is enough.
    QTextCursor cursor(view->document());
    cursor.setPosition(position);
    return view->viewport()->rect().intersects(view->cursorRect(cursor));
}

// The position of the heading `title` in the page shown, or -1.
int headingPosition(QTextBrowser *view, const QString &title)
{
    // Compares the rendered text, so a heading with a code span is found by its plain words, as in
    // "Batch files (.rat)". A heading that opens the page has position 0, which is why callers
    // wanting one further down test for > 0.
    for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next())
        if (block.blockFormat().headingLevel() > 0 && block.text() == title)
            return block.position();
    return -1;
}

} // namespace

// Receives the URLs the help hands to the system's browser.
class UrlRecorder : public QObject {
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    // Has to be a slot: QDesktopServices::setUrlHandler() is given the name "openUrl" and calls it
    // through the meta-object.
    void openUrl(const QUrl &url) { urls += url; }
};

// QtTest runs the private slots in the order declared, which puts the resource test ahead of those
// that create windows. A slot ending in _data fills the table for its namesake, which then runs
// once per row.
class HelpWindowTest : public QObject {
    Q_OBJECT

private slots:
    void resourcesLoadFromTheStaticLibrary();
    void showFunctionsShowTheirPages_data();
    void showFunctionsShowTheirPages();
    void keywordHelpLandsOnItsPlace_data();
    void keywordHelpLandsOnItsPlace();
    void everyBuiltinAndKeywordIsDocumented();
    void indexRulesOnAFixture();
    void clickedLinkIsFollowedAndHistoryReturns();
    void linksResolve_data();
    void linksResolve();
    void searchField_data();
    void searchField();
};

// Before any window exists: the resources of a static library must be linked and registered
// by themselves. Every document of docs/ is embedded as it is on disk and listed, in the order of
// the contents page.
void HelpWindowTest::resourcesLoadFromTheStaticLibrary()
{
    // Read before the window below is constructed, so that nothing the constructor does can be
    // what makes the resources available.
    for (const char *own : {"contents.md", "using-help.md", "distribution.md"})
        QVERIFY2(!fileBytes(shell::helpRoot + QLatin1String(own)).isEmpty(), own);

    HelpWindow window;
    const QStringList listed = listedPages(window);
    const QStringList docs = QDir(QStringLiteral(VANTELO_DOCS_DIR)).entryList({QStringLiteral("*.md")}, QDir::Files);
    // Guards the loop below: a wrong or empty docs directory would give no entries, and the loop
    // would pass without comparing anything.
    QVERIFY(docs.contains(QStringLiteral("language.md")));
    for (const QString &doc : docs) {
        const QString resource = shell::helpRoot + doc;
        QCOMPARE(fileBytes(resource), fileBytes(QStringLiteral(VANTELO_DOCS_DIR "/") + doc));
        QVERIFY2(listed.contains(resource), qPrintable(doc));
    }

    // value(0) yields an empty string for an empty list, so the comparison fails normally instead
    // of asserting on a bad index.
    QCOMPARE(listed.value(0), shell::contentsPage);
    QStringList expectedOrder;
    // Names that are not listed are left out, so this checks relative order only; presence was
    // checked above for the files on disk.
    for (const char *name : {"desktop.md", "language.md", "command-line.md", "file-formats.md", "library.md",
                             "using-help.md", "distribution.md"})
        if (listed.contains(shell::helpRoot + QLatin1String(name)))
            expectedOrder += shell::helpRoot + QLatin1String(name);
    // Pages outside the expected names are dropped from a copy. A list of contents, desktop, some
    // other page, language is thus compared as desktop, language.
    QStringList actualOrder = listed;
    actualOrder.removeIf([&](const QString &p) { return !expectedOrder.contains(p); });
    QCOMPARE(actualOrder, expectedOrder);
}

void HelpWindowTest::showFunctionsShowTheirPages_data()
{
    QTest::addColumn<ShowFunction>("show");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("text");
    // The third column is text found on the page itself, which shows that the document was loaded
    // and not just that the current path changed.
    QTest::newRow("contents") << &HelpWindow::showContents << shell::contentsPage << "The scene script language";
    QTest::newRow("using help") << &HelpWindow::showUsingHelp << shell::usingHelpPage << "Ctrl+F1";
    QTest::newRow("distribution") << &HelpWindow::showDistribution << shell::distributionPage << "without warranty";
}

// Each starts from another page; the window comes up, the page and its list entry are current.
void HelpWindowTest::showFunctionsShowTheirPages()
{
    QFETCH(ShowFunction, show);
    QFETCH(QString, page);
    QFETCH(QString, text);

    HelpWindow window;
    QCOMPARE(window.windowTitle(), QStringLiteral("Vantelo ヘルプ"));
    // Moves to the language reference first. Without this step the contents row could pass with
    // showContents() doing nothing, because the window opens on that page.
    QVERIFY(window.showKeyword(QStringLiteral("World")));
    (window.*show)();
    QVERIFY(window.isVisible());
    QCOMPARE(window.currentPage(), page);
    QVERIFY(pageView(window)->document()->toPlainText().contains(text));
    const auto *list = window.findChild<QListWidget *>(QStringLiteral("contentsList"));
    // Stops the test here if no entry is current, since the next line dereferences it.
    QVERIFY(list->currentItem());
    QCOMPARE(list->currentItem()->data(Qt::UserRole).toString(), page);
}

// For found words, selectionStart pins where the selection begins and selectionPart proves that it
// reaches the rest of the row or paragraph. Unknown words leave both empty and name the heading
// that should be in view instead.
void HelpWindowTest::keywordHelpLandsOnItsPlace_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("selectionStart"); // the cells of a row are separated by '\n'
    QTest::addColumn<QString>("selectionPart");
    QTest::addColumn<QString>("section"); // heading in view: unknown words only

    // built-ins and primitive kinds: their table row
    QTest::newRow("Sphere") << "Sphere" << true << "sphere\n\"Sc\" centre"
                            << "\"Sr\" radius 1"
                            << "";
    // Three spellings of one name must reach the same row, since lookup ignores case.
    QTest::newRow("sphere") << "sphere" << true << "sphere\n\"Sc\" centre"
                            << "\"Sr\" radius 1"
                            << "";
    QTest::newRow("SPHERE") << "SPHERE" << true << "sphere\n"
                            << "\"Sr\" radius 1"
                            << "";
    QTest::newRow("PlaceCamera") << "PlaceCamera" << true << "PlaceCamera\nfloat×3, float×3"
                                 << "position, direction, roll in degrees"
                                 << "";
    QTest::newRow("placecamera") << "placecamera" << true << "PlaceCamera\n"
                                 << "roll"
                                 << "";
    // The name stands second in its cell, so the selection begins with the other name: the whole
    // row is selected, not the matched word.
    QTest::newRow("second name of a cell") << "VolumeLightSource" << true << "LightSource, VolumeLightSource\n"
                                           << "handle"
                                           << "";
    // Described in running text instead of a table, so the selection is a paragraph and has no
    // cell separators.
    QTest::newRow("prose") << "Illuminate" << true << "Illuminate light on (string"
                           << "switches a light on"
                           << "";
    // keywords: a statement's paragraph, a block keyword's row
    QTest::newRow("for") << "for" << true << "for (init; condition; step) statement"
                         << "continue skips the step"
                         << "";
    // The last of several names that open one paragraph; each of them has to lead there.
    QTest::newRow("particle") << "particle" << true << "goto, return and particle"
                              << "do nothing"
                              << "";
    // The '\n' separators show three cells, "World { }", "RiWorldBegin" and "RiWorldEnd", ahead of
    // the description.
    QTest::newRow("World") << "World" << true << "World { }\nRiWorldBegin\nRiWorldEnd"
                           << "prepares the render"
                           << "";
    QTest::newRow("Refr") << "Refr" << true << "Refl object { }, Refr object { }"
                          << "RiRefractBegin"
                          << "";
    // not documented
    QTest::newRow("unknown") << "Nosuch" << false << ""
                             << ""
                             << "Built-in functions";
    QTest::newRow("a message's word") << "Lvalue" << false << ""
                                      << ""
                                      << "Built-in functions";
    QTest::newRow("a variable") << "ball" << false << ""
                                << ""
                                << "Built-in functions";
}

void HelpWindowTest::keywordHelpLandsOnItsPlace()
{
    QFETCH(QString, word);
    QFETCH(bool, found);
    QFETCH(QString, selectionStart);
    QFETCH(QString, selectionPart);
    QFETCH(QString, section);

    HelpWindow window;
    auto *view = pageView(window);
    QCOMPARE(window.showKeyword(word), found);
    QVERIFY(window.isVisible());
    // Holds for unknown words too: they also lead to the language reference, only without a
    // selection.
    QCOMPARE(window.currentPage(), shell::languagePage);
    if (found) {
        QVERIFY2(window.selectedText().startsWith(selectionStart), qPrintable(window.selectedText()));
        QVERIFY2(window.selectedText().contains(selectionPart), qPrintable(window.selectedText()));
        // Selecting is not enough; the view must also have scrolled to the start of the selection.
        QVERIFY(isInView(view, view->textCursor().selectionStart()));
        QCOMPARE(window.statusMessage(), QString());
    } else {
        QCOMPARE(window.selectedText(), QString());
        QCOMPARE(window.statusMessage(), QStringLiteral("「%1」の項目はありません").arg(word));
        const int heading = headingPosition(view, section);
        QVERIFY(heading > 0);
        QVERIFY(isInView(view, heading));
        // A scroll value above 0 shows that the view really moved to the section, and that the
        // heading was not visible merely because the page is at its top.
        QVERIFY(view->verticalScrollBar()->value() > 0);
    }
}

// Keyword help must find every name the script engine knows, on a row or paragraph that names it.
void HelpWindowTest::everyBuiltinAndKeywordIsDocumented()
{
    // Taken from the engine's own tables, so a name added there without documentation fails this
    // test with no change here.
    QStringList names;
    for (const script::FuncRow &row : script::builtin_table())
        names += QString::fromLatin1(row.name);
    for (const script::NameRecord &record : script::keyword_table())
        names += QString::fromLatin1(record.name);
    // Keeps the test from passing on empty or nearly empty tables.
    QVERIFY(names.size() > 100);

    HelpWindow window;
    QStringList missing;
    for (const QString &name : names) {
        // One window serves all names, so each lookup must replace the selection of the one
        // before. Requiring the name in the selected text catches a lookup that reports success
        // but lands on an unrelated place.
        const bool found = window.showKeyword(name);
        const QString selected = window.selectedText();
        if (!found || !selected.contains(name, Qt::CaseInsensitive))
            missing += name;
    }
    // Names are collected first so that a failure lists all the missing ones at once.
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("keyword help cannot find: ") + missing.join(", ")));
}

// The rules on a page written to show them: a table row wins over an earlier paragraph, leading
// code spans name things only up to the first other text, a table whose first column does not
// start with names everywhere names nothing, code blocks name nothing.
void HelpWindowTest::indexRulesOnAFixture()
{
    QTextDocument doc;
    // `Twice` occurs in prose and in a table to set the two against each other. `delta` follows
    // the words "do things", past the leading names. In the second table `日本語` is not a name,
    // which disqualifies the column, so `Notaname here` below it names nothing either.
    doc.setMarkdown(QStringLiteral("# Page\n\n"
                                   "`Twice` is described in prose first.\n\n"
                                   "`alpha`, `beta` or `gamma (x)` do things; `delta` does not.\n\n"
                                   "## Table\n\n"
                                   "| Name | Does |\n|---|---|\n| `Twice` | the row |\n| `Other \"x\" { }` | more |\n\n"
                                   "| Message | Meaning |\n|---|---|\n| `日本語` | text |\n| `Notaname here` | no |\n\n"
                                   "```\nCodeLine is code\n```\n"));
    shell::KeywordIndex index;
    index.addPage(QStringLiteral(":/fixture.md"), doc);

    const auto placeText = [&](const char *name) {
        const shell::KeywordPlace *place = index.find(QLatin1String(name));
        if (!place)
            return QStringLiteral("<none>");
        QTextCursor cursor(&doc);
        cursor.setPosition(place->start);
        cursor.setPosition(place->end, QTextCursor::KeepAnchor);
        return cursor.selection().toPlainText().trimmed();
    };
    QCOMPARE(placeText("twice"), QStringLiteral("Twice\nthe row"));
    // The section is the heading's link form, "table" for "Table". Dereferencing relies on the
    // check above, which leaves the test if the name is not found.
    QCOMPARE(index.find(QStringLiteral("TWICE"))->section, QStringLiteral("table"));
    QCOMPARE(placeText("other"), QStringLiteral("Other \"x\" { }\nmore"));
    // Three names share one paragraph, so each must give the same text, beginning with "alpha" and
    // not with the name asked for.
    for (const char *name : {"alpha", "beta", "gamma"})
        QVERIFY2(placeText(name).startsWith(QLatin1String("alpha, beta or gamma (x) do things")), name);
    QCOMPARE(index.find(QStringLiteral("alpha"))->section, QStringLiteral("page"));
    // Besides the excluded spans, this covers words that are not code at all: "is" from the text
    // and "Name" from a table header.
    for (const char *name : {"delta", "Notaname", "CodeLine", "is", "Name"})
        QVERIFY2(!index.find(QLatin1String(name)), name);
}

// Real clicks: an entry of the contents list, then the contents page's link to the language
// reference; back and forward by their keys, coming back forward to where the page was left.
void HelpWindowTest::clickedLinkIsFollowedAndHistoryReturns()
{
    HelpWindow window;
    // The window opens on the contents page, so this is already the second history entry. With the
    // two clicks below the history becomes contents, using help, contents, language.
    window.showUsingHelp();
    // Clicks are aimed by item and cursor rectangles, so the window must be on screen and laid out
    // first.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *view = pageView(window);

    auto *list = window.findChild<QListWidget *>(QStringLiteral("contentsList"));
    QListWidgetItem *contents = list->item(0);
    QCOMPARE(contents->data(Qt::UserRole).toString(), shell::contentsPage);
    // Sent to the viewport, because visualItemRect() uses its coordinates and item views take
    // mouse events there.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(contents).center());
    QCOMPARE(window.currentPage(), shell::contentsPage);

    QTextCursor link;
    // A null cursor means "not found yet" and also ends the outer loop, since the break leaves
    // only the inner one.
    for (QTextBlock block = view->document()->begin(); block.isValid() && link.isNull(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().anchorHref() == QLatin1String("language.md")) {
                link = QTextCursor(view->document());
                // Two characters into the link text, so that the click falls inside the link and
                // not on its edge.
                link.setPosition(it.fragment().position() + 2);
                break;
            }
    QVERIFY(!link.isNull());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->cursorRect(link).center());
    QCOMPARE(window.currentPage(), shell::languagePage);

    const int languageScroll = 200;
    // Scrolled after arriving, so the value checked at the end can only come from what the history
    // remembered.
    view->verticalScrollBar()->setValue(languageScroll);
    QTest::keyClick(&window, Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(window.currentPage(), shell::contentsPage);
    QTest::keyClick(&window, Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(window.currentPage(), shell::usingHelpPage);
    QTest::keyClick(&window, Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(window.currentPage(), shell::contentsPage); // the page the window opened on
    QVERIFY(!view->canGoBack());
    // Three steps forward undo the three steps back: using help, contents, language.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(&window, Qt::Key_Right, Qt::AltModifier);
    QCOMPARE(window.currentPage(), shell::languagePage);
    QCOMPARE(view->verticalScrollBar()->value(), languageScroll);
    QVERIFY(!view->canGoForward());
}

// An empty heading, status or external column means that no scrolling is checked, that no message
// is expected, or that nothing may go to the browser.
void HelpWindowTest::linksResolve_data()
{
    QTest::addColumn<QString>("href");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("heading"); // below the first screen of its page
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("external");

    QTest::newRow("section of another page")
        << "language.md#built-in-functions" << shell::languagePage << "Built-in functions"
        << ""
        << "";
    // The fragment is the heading "Batch files (.rat)" in lower case, with hyphens for spaces and
    // without parentheses and dot.
    QTest::newRow("section with a code span") << "file-formats.md#batch-files-rat"
                                              << ":/help/file-formats.md"
                                              << "Batch files (.rat)"
                                              << ""
                                              << "";
    // A link written relative to the project's top directory still has to find the embedded page,
    // whose path has no docs/ part.
    QTest::newRow("from the top of the tree") << "docs/command-line.md"
                                              << ":/help/command-line.md"
                                              << ""
                                              << ""
                                              << "";
    // A link that leads nowhere keeps the current page and reports the name in the status message.
    QTest::newRow("missing page") << "missing.md" << shell::contentsPage << ""
                                  << "「missing.md」のページはありません"
                                  << "";
    QTest::newRow("web") << "https://example.org/x" << shell::contentsPage << ""
                         << ""
                         << "https://example.org/x";
}

void HelpWindowTest::linksResolve()
{
    QFETCH(QString, href);
    QFETCH(QString, page);
    QFETCH(QString, heading);
    QFETCH(QString, status);
    QFETCH(QString, external);

    UrlRecorder recorder;
    // Catches https links in the recorder, so the test opens no real browser and can see exactly
    // what was handed over.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "openUrl");
    HelpWindow window;
    // Kept small so that the headings tested lie below the first screen; otherwise the scroll bar
    // could stay at 0.
    window.resize(600, 300);
    window.showContents();
    shell::HelpBrowser *view = pageView(window);
    view->openLink(QUrl(href));
    // Removed before the first check, because a failing check returns at once and would leave the
    // handler registered for a recorder that no longer exists.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));

    QCOMPARE(window.currentPage(), page);
    QCOMPARE(window.statusMessage(), status);
    // Compares the whole list, so links to pages must hand over nothing and the web link exactly
    // one URL.
    QCOMPARE(recorder.urls, external.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(external)});
    if (!heading.isEmpty()) {
        const int position = headingPosition(view, heading);
        QVERIFY(position > 0);
        QVERIFY(view->verticalScrollBar()->value() > 0);
        QVERIFY(isInView(view, position));
    }
}

void HelpWindowTest::searchField_data()
{
    QTest::addColumn<ShowFunction>("start");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("status");

    // Typed in lower case while the page has "Ctrl+F1", so this row also covers case-insensitive
    // search.
    QTest::newRow("in the page") << &HelpWindow::showUsingHelp << "ctrl+f1" << shell::usingHelpPage << "";
    QTest::newRow("in another page") << &HelpWindow::showDistribution << "ジャンプテーブルがオーバフローした"
                                     << shell::languagePage << "";
    // Starts on the distribution page and must end on the contents page, the first in the list.
    QTest::newRow("first page that has it")
        << &HelpWindow::showDistribution << "vantelo-render" << shell::contentsPage << "";
    // A failed search stays on the page it started from.
    QTest::newRow("nowhere") << &HelpWindow::showUsingHelp << "no such words anywhere" << shell::usingHelpPage
                             << "「no such words anywhere」は見つかりません";
}

// Typed into the field and entered; Enter again selects the next occurrence in the page.
void HelpWindowTest::searchField()
{
    QFETCH(ShowFunction, start);
    QFETCH(QString, text);
    QFETCH(QString, page);
    QFETCH(QString, status);

    HelpWindow window;
    (window.*start)();
    auto *field = window.findChild<QLineEdit *>(QStringLiteral("searchField"));
    field->setText(text); // keyClicks types ASCII only
    QTest::keyClick(field, Qt::Key_Return);

    QCOMPARE(window.currentPage(), page);
    QCOMPARE(window.statusMessage(), status);
    // Only a failed search has a status text. Nothing is selected then, so the checks on
    // occurrences do not apply.
    if (!status.isEmpty()) {
        QCOMPARE(window.selectedText(), QString());
        return;
    }
    QCOMPARE(window.selectedText().toLower(), text.toLower());
    auto *view = pageView(window);
    const int first = view->textCursor().selectionStart();
    // Counted in the page actually shown, so the expectation for the second Enter follows the
    // documentation as it changes.
    const qsizetype occurrences = view->document()->toPlainText().count(text, Qt::CaseInsensitive);
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(window.currentPage(), page);
    QCOMPARE(window.selectedText().toLower(), text.toLower());
    // With several occurrences the selection must move further down; a single one must be found
    // again at the same position.
    if (occurrences > 1)
        QVERIFY(view->textCursor().selectionStart() > first);
    else
        QCOMPARE(view->textCursor().selectionStart(), first);
}

// Supplies main() with the application object that widgets need. The .moc include after it is
// required because the Q_OBJECT classes are defined in this source file.
QTEST_MAIN(HelpWindowTest)
#include "help_window_test.moc"
