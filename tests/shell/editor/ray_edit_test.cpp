// The script editor and the error list: line selection, the context-help word, find and
// replace, mouse signals, and the highlighter's colouring of script text.
#include "shell/editor/ray_edit.h"
#include "shell/editor/script_highlighter.h"

#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

using shell::EditorKind;
using shell::RayEdit;
using shell::ScriptHighlighter;

namespace {

// Sets the anchor first, then moves only the position. Equal values give a bare caret, and an
// anchor beyond the position gives a selection made backward.
QTextCursor cursorAt(RayEdit &edit, int anchor, int position)
{
    QTextCursor cursor(edit.document());
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    return cursor;
}

// The document's colouring, one letter per character: k keyword, b built-in, n number,
// s string, c comment, . none, ? another format; lines joined by line feeds.
QString tokenPattern(const QTextDocument &document, const ScriptHighlighter &highlighter)
{
    using Token = ScriptHighlighter::Token;
    const std::pair<Token, QChar> letters[] = {{Token::Keyword, u'k'},
                                               {Token::Builtin, u'b'},
                                               {Token::Number, u'n'},
                                               {Token::String, u's'},
                                               {Token::Comment, u'c'}};
    QStringList lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // A block's length counts its separator, so "for" has length 4 and starts as three dots.
        QString line(block.length() - 1, u'.');
        // The highlighter's colours live in the layout's extra formats, not in the character
        // formats of the document, so they must be read from here.
        for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
            QChar letter = u'?';
            // Formats are compared as a whole. Each token kind therefore needs a distinct format,
            // or the later entry in the table would win.
            for (const auto &[token, tokenLetter] : letters)
                if (range.format == highlighter.tokenFormat(token))
                    letter = tokenLetter;
            // Stops at the end of the line as well, so a range reaching beyond the text cannot
            // write outside it.
            for (int i = range.start; i < range.start + range.length && i < line.size(); ++i)
                line[i] = letter;
        }
        lines << line;
    }
    return lines.join(u'\n');
}

} // namespace

// Qt Test runs each slot as a test, and a slot ending in _data supplies the rows for the test it
// is named after. Each test builds its own editors, so the order of the tests does not matter.
class RayEditTest : public QObject {
    Q_OBJECT

private slots:
    void selectsLine_data();
    void selectsLine();
    void selectedLineIsScrolledIntoView();
    void wordAtCaret_data();
    void wordAtCaret();
    void findsText_data();
    void findsText();
    void replaceAllIsOneUndoStep();
    void errorListIsReadOnlyWithCaret();
    void signalsClicks();
    void shiftEnterEndsTheLine();
    void marginWidensForLongerLineNumbers();
    void highlightsTokens_data();
    void highlightsTokens();
    void editsRecolourFollowingLines();
    void tokensAreDrawnUpright();
};

void RayEditTest::selectsLine_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");

    // "one\ntwo\nthree": lines start at 0, 4 and 8; the text ends at 13.
    QTest::newRow("first") << 0 << true << 0 << 4;
    QTest::newRow("middle") << 1 << true << 4 << 8;
    QTest::newRow("last, to the end of the text") << 2 << true << 8 << 13;
    // The expected 2 and 2 are where the test puts the caret beforehand: a refused line must leave
    // it there.
    QTest::newRow("past the end") << 3 << false << 2 << 2;
    QTest::newRow("negative") << -1 << false << 2 << 2;
}

void RayEditTest::selectsLine()
{
    QFETCH(int, line);
    QFETCH(bool, ok);
    QFETCH(int, start);
    QFETCH(int, end);

    RayEdit edit(EditorKind::ErrorList);
    edit.setPlainText(QStringLiteral("one\ntwo\nthree"));
    edit.setTextCursor(cursorAt(edit, 2, 2));

    QCOMPARE(edit.selectLine(line), ok);
    QCOMPARE(edit.textCursor().selectionStart(), start);
    QCOMPARE(edit.textCursor().selectionEnd(), end);
    QCOMPARE(edit.caretLine(), ok ? line : 0);
    QCOMPARE(edit.hasSelectedText(), ok);
}

void RayEditTest::selectedLineIsScrolledIntoView()
{
    RayEdit edit(EditorKind::Script);
    QStringList lines;
    for (int i = 0; i < 1000; ++i)
        lines << QStringLiteral("Sphere %1").arg(i);
    edit.setPlainText(lines.join(u'\n'));
    edit.resize(300, 200);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));

    QVERIFY(edit.selectLine(700));
    QCOMPARE(edit.lineText(700), QStringLiteral("Sphere 700"));
    // cursorRect is in viewport coordinates, so it can be compared with the viewport's own
    // rectangle.
    QVERIFY(edit.viewport()->rect().contains(edit.cursorRect()));
}

void RayEditTest::wordAtCaret_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("word");

    QTest::newRow("at a word's start") << "Sphere 1" << 0 << 0 << "Sphere";
    QTest::newRow("inside a word") << "Sphere 1" << 3 << 3 << "Sphere";
    // Position 6 is the space right after "Sphere". The word just passed is not taken; the search
    // goes forward to "1".
    QTest::newRow("after a word: the next one") << "Sphere 1" << 6 << 6 << "1";
    QTest::newRow("before separators") << "  (Sphere 1" << 0 << 0 << "Sphere";
    QTest::newRow("cut at a parenthesis") << "Translate(1,2)" << 0 << 0 << "Translate";
    // Position 8 is the opening quote. Quotes separate words but a dot does not, so the file name
    // comes out whole.
    QTest::newRow("inside quotes") << "Display(\"ri.pic\"" << 8 << 8 << "ri.pic";
    QTest::newRow("after a semicolon") << "x;\tScale" << 1 << 1 << "Scale";
    // The caret sits before the line feed, and the search must not run on to "Cone" in the next
    // line.
    QTest::newRow("end of a line stays on it") << "Sphere\nCone" << 6 << 6 << "";
    QTest::newRow("only separators left") << "Cone ( ) ;" << 5 << 5 << "";
    QTest::newRow("empty line") << "a\n\nb" << 2 << 2 << "";
    QTest::newRow("second line") << "a\nRotX 90" << 2 << 2 << "RotX";
    // The search starts at the selection's start, 0. Starting from the caret at 6 would give
    // "Cone".
    QTest::newRow("a selection names its start") << "Sphere Cone" << 0 << 6 << "Sphere";
    // Here the anchor is 11 and the caret 7. The lower end counts whatever the direction; from 11,
    // the end of the text, there would be no word.
    QTest::newRow("a selection made backward") << "Sphere Cone" << 11 << 7 << "Cone";
}

void RayEditTest::wordAtCaret()
{
    QFETCH(QString, text);
    QFETCH(int, anchor);
    QFETCH(int, caret);
    QFETCH(QString, word);

    RayEdit edit(EditorKind::Script);
    edit.setPlainText(text);
    edit.setTextCursor(cursorAt(edit, anchor, caret));
    QCOMPARE(edit.wordAtCaret(), word);
}

void RayEditTest::findsText_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("found"); // start of the selected match; -1: none, nothing moves

    const int back = QTextDocument::FindBackward;
    const int exact = QTextDocument::FindCaseSensitively;
    // in "abc xABC": matches at 0 and 5
    QTest::newRow("from the start") << "abc" << 0 << false << 0 << 0 << 0;
    // From 1 the match at 0 is already behind, so the next is "ABC" at 5, which counts because
    // case is ignored without the exact flag.
    QTest::newRow("after the caret") << "abc" << 0 << false << 1 << 1 << 5;
    // The search goes on from the end of the selection, 3, so repeating a search does not find the
    // selected match again.
    QTest::newRow("after the selection") << "abc" << 0 << false << 0 << 3 << 5;
    QTest::newRow("none after, no wrap") << "abc" << 0 << false << 6 << 6 << -1;
    QTest::newRow("none after, wraps to the start") << "abc" << 0 << true << 6 << 6 << 0;
    QTest::newRow("backward") << "abc" << back << false << 8 << 8 << 5;
    // Backward, the search starts from the selection's start, 5, not from the caret at 8, which
    // would find the same match again.
    QTest::newRow("backward before the selection") << "abc" << back << false << 5 << 8 << 0;
    QTest::newRow("backward wraps to the end") << "abc" << back << true << 0 << 0 << 5;
    // With the exact flag the lower-case "abc" at 0 is passed over.
    QTest::newRow("case sensitive") << "ABC" << exact << true << 0 << 0 << 5;
    // Wrapping must end after one round when there is no match, and leave the caret at 2.
    QTest::newRow("absent, even with wrap") << "abd" << 0 << true << 2 << 2 << -1;
    // An empty search text counts as not found, even though it would fit at every position.
    QTest::newRow("empty") << "" << 0 << true << 2 << 2 << -1;
}

void RayEditTest::findsText()
{
    QFETCH(QString, what);
    QFETCH(int, flags);
    QFETCH(bool, wrap);
    QFETCH(int, anchor);
    QFETCH(int, caret);
    QFETCH(int, found);

    RayEdit edit(EditorKind::Script);
    edit.setPlainText(QStringLiteral("abc xABC"));
    edit.setTextCursor(cursorAt(edit, anchor, caret));

    QCOMPARE(edit.findText(what, QTextDocument::FindFlags(flags), wrap), found >= 0);
    const QTextCursor cursor = edit.textCursor();
    if (found >= 0) {
        QCOMPARE(cursor.selectionStart(), found);
        QCOMPARE(cursor.selectionEnd(), found + what.size());
    } else {
        // Anchor and position are both checked, so a failed search may neither move the caret nor
        // drop a selection.
        QCOMPARE(cursor.anchor(), anchor);
        QCOMPARE(cursor.position(), caret);
    }
}

void RayEditTest::replaceAllIsOneUndoStep()
{
    const QString original = QStringLiteral("a b a\nA");
    RayEdit edit(EditorKind::Script);
    edit.setPlainText(original);
    // Setting the text leaves nothing to undo, so the steps seen below come from the replacements
    // alone.
    QVERIFY(!edit.canUndo());

    // The replacement holds the searched text: each search goes on after it.
    QCOMPARE(edit.replaceAll(QStringLiteral("a"), QStringLiteral("aa"), {}), 3);
    QCOMPARE(edit.toPlainText(), QStringLiteral("aa b aa\naa"));
    QVERIFY(edit.canUndo());
    edit.undo();
    QCOMPARE(edit.toPlainText(), original);
    // A single undo restored all three places and nothing is left: the replacements form one step.
    QVERIFY(!edit.canUndo());

    QCOMPARE(edit.replaceAll(QStringLiteral("A"), QStringLiteral("x"), QTextDocument::FindCaseSensitively), 1);
    QCOMPARE(edit.toPlainText(), QStringLiteral("a b a\nx"));
    // No match and an empty search text both report 0 and must add no undo step. The single undo
    // that follows would otherwise not bring back the original text.
    QCOMPARE(edit.replaceAll(QStringLiteral("q"), QStringLiteral("x"), {}), 0);
    QCOMPARE(edit.replaceAll(QString(), QStringLiteral("x"), {}), 0);
    edit.undo();
    QCOMPARE(edit.toPlainText(), original);
}

void RayEditTest::errorListIsReadOnlyWithCaret()
{
    RayEdit list(EditorKind::ErrorList);
    QCOMPARE(list.kind(), EditorKind::ErrorList);
    list.setPlainText(QStringLiteral("e1\ne2\ne3"));
    QVERIFY(list.isReadOnly());
    // This flag lets the keyboard move a caret in text that cannot be edited.
    QVERIFY(list.textInteractionFlags() & Qt::TextSelectableByKeyboard);
    // A highlighter is a child of the document it colours, so looking among the document's
    // children shows whether there is one.
    QVERIFY(!list.document()->findChild<ScriptHighlighter *>());

    QTest::keyClicks(&list, QStringLiteral("xy"));
    QTest::keyClick(&list, Qt::Key_Delete);
    QCOMPARE(list.toPlainText(), QStringLiteral("e1\ne2\ne3"));
    QTest::keyClick(&list, Qt::Key_Down);
    QTest::keyClick(&list, Qt::Key_Down);
    QCOMPARE(list.caretLine(), 2);

    RayEdit script(EditorKind::Script);
    QVERIFY(!script.isReadOnly());
    QVERIFY(script.document()->findChild<ScriptHighlighter *>());
}

void RayEditTest::signalsClicks()
{
    RayEdit list(EditorKind::ErrorList);
    list.setPlainText(QStringLiteral("e1\ne2\ne3"));
    list.resize(300, 200);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));

    QList<int> clickedLines;
    // The caret line is read inside the handler, so the test also proves that the caret has moved
    // to the clicked line before the signal is sent.
    connect(&list, &RayEdit::clicked, this, [&] { clickedLines << list.caretLine(); });
    QSignalSpy doubleClicks(&list, &RayEdit::doubleClicked);

    // Block 2 is the third line, "e3". Its cursor rectangle gives a point in viewport coordinates,
    // which is why the clicks go to the viewport and not to the editor.
    QTextCursor line2(list.document()->findBlockByNumber(2));
    const QPoint point = list.cursorRect(line2).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, point);
    QCOMPARE(clickedLines, QList<int>{2});
    QCOMPARE(doubleClicks.count(), 0);

    QTest::mouseClick(list.viewport(), Qt::RightButton, {}, point);
    // The list still holds only the left click, so the right button sends no clicked signal.
    QCOMPARE(clickedLines.size(), 1);

    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, point);
    QCOMPARE(doubleClicks.count(), 1);
}

void RayEditTest::shiftEnterEndsTheLine()
{
    RayEdit edit(EditorKind::Script);
    edit.setPlainText(QStringLiteral("ab"));
    edit.setTextCursor(cursorAt(edit, 1, 1));
    QTest::keyClick(&edit, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(edit.lineCount(), 2);
    QCOMPARE(edit.lineText(1), QStringLiteral("b"));
    QCOMPARE(edit.caretLine(), 1);
}

void RayEditTest::marginWidensForLongerLineNumbers()
{
    RayEdit edit(EditorKind::Script);
    edit.resize(300, 200);
    edit.setPlainText(QStringLiteral("1\n2\n3"));
    // The line number margin pushes the viewport to the right, so its x position measures the
    // margin's width.
    const int narrow = edit.viewport()->x();
    QVERIFY(narrow >= edit.fontMetrics().horizontalAdvance(QStringLiteral("9")));
    // 10000 line feeds make 10001 lines, so the longest number grows from one digit to five. The
    // check asks for at least three digit widths more.
    edit.setPlainText(QString(10000, u'\n'));
    QVERIFY(edit.viewport()->x() >= narrow + 3 * edit.fontMetrics().horizontalAdvance(QStringLiteral("9")));
}

void RayEditTest::highlightsTokens_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("pattern");

    QTest::newRow("keyword and built-in") << "for Scale"
                                          << "kkk.bbbbb";
    QTest::newRow("any case") << "WHILE scale start"
                              << "kkkkk.bbbbb.kkkkk";
    // "Format" and "if" at the start of a longer name do not count.
    QTest::newRow("whole names only") << "Formats iff"
                                      << "...........";
    // The minus is left uncoloured as an operator, while the exponent in 2.5e3 belongs to the
    // number.
    QTest::newRow("operators end a name") << "Translate(1,-2.5e3)"
                                          << "bbbbbbbbb.n..nnnnn.";
    // The brace is taken as part of the name, so "Scale{" is no longer a built-in.
    QTest::newRow("a brace does not") << "Scale{"
                                      << "......";
    QTest::newRow("numbers") << "0x1F 017 .5 1e+3"
                             << "nnnn.nnn.nn.nnnn";
    // The e could open an exponent, but no digits follow, so the number ends after 1 and "else" is
    // a keyword of its own.
    QTest::newRow("number then keyword") << "1else"
                                         << "nkkkk";
    QTest::newRow("keyword in a string") << "\"for\" if"
                                         << "sssss.kk";
    // Both // and # start a comment that runs to the end of the line.
    QTest::newRow("keyword in a comment") << "x // for\n# while"
                                          << "..cccccc\nccccccc";
    QTest::newRow("comment mark in a string") << "\"a//b\" Scale"
                                              << "ssssss.bbbbb";
    QTest::newRow("quote in a comment") << "// \"x\nfor"
                                        << "ccccc\nkkk";
    // The open string carries over the line feed; the closing quote on the second line ends it,
    // and the keyword after it is coloured again.
    QTest::newRow("string across lines") << "\"a\nfor\" if"
                                         << "ss\nssss.kk";
    QTest::newRow("unclosed string runs on") << "\"a\nfor"
                                             << "ss\nsss";
    QTest::newRow("no block comments") << "/* for */"
                                       << "...kkk...";
    QTest::newRow("division") << "a/for"
                              << "..kkk";
    // The backslash takes the quote with it, so no string opens and "for" is still a keyword.
    QTest::newRow("backslash drops the next character") << "\\\"for"
                                                        << "..kkk";
}

void RayEditTest::highlightsTokens()
{
    QFETCH(QString, source);
    QFETCH(QString, pattern);

    RayEdit edit(EditorKind::Script);
    const auto *highlighter = edit.document()->findChild<ScriptHighlighter *>();
    QVERIFY(highlighter);
    edit.setPlainText(source);
    // A new highlighter colours the whole document once the event loop runs.
    QTRY_COMPARE(tokenPattern(*edit.document(), *highlighter), pattern);
}

void RayEditTest::editsRecolourFollowingLines()
{
    RayEdit edit(EditorKind::Script);
    const auto *highlighter = edit.document()->findChild<ScriptHighlighter *>();
    QVERIFY(highlighter);
    edit.setPlainText(QStringLiteral("for\nif"));
    // Waits for the first, delayed colouring. Without this the edits below could be compared with
    // lines that have no colours yet.
    QTRY_COMPARE(tokenPattern(*edit.document(), *highlighter), QStringLiteral("kkk\nkk"));

    // From here on each edit is coloured at once, and so are the lines after it.
    QTextCursor cursor(edit.document());
    // A new cursor stands at 0, so the quote opens a string before "for". The second line's text
    // is untouched, but it now starts inside that string and must change as well.
    cursor.insertText(QStringLiteral("\""));
    QCOMPARE(tokenPattern(*edit.document(), *highlighter), QStringLiteral("ssss\nss"));
    // The cursor stayed behind the inserted quote, so this removes exactly that character and both
    // lines must return to keywords.
    cursor.deletePreviousChar();
    QCOMPARE(tokenPattern(*edit.document(), *highlighter), QStringLiteral("kkk\nkk"));
}

// Japanese text in a comment or string must not be slanted: colour marks the tokens.
void RayEditTest::tokensAreDrawnUpright()
{
    RayEdit edit(EditorKind::Script);
    const auto *highlighter = edit.document()->findChild<ScriptHighlighter *>();
    QVERIFY(highlighter);
    using Token = ScriptHighlighter::Token;
    for (Token token : {Token::Keyword, Token::Builtin, Token::Number, Token::String, Token::Comment}) {
        QVERIFY(!highlighter->tokenFormat(token).fontItalic());
        // A format with no colour set has a foreground of NoBrush. This check keeps an empty
        // format from passing just because it is not italic.
        QVERIFY(highlighter->tokenFormat(token).foreground().style() != Qt::NoBrush);
    }
}

// Creates the application object the widgets need, then runs the slots. The moc output is included
// after it because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(RayEditTest)
#include "ray_edit_test.moc"
