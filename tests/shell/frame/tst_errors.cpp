// The error list: the window a failed run opens, choosing lines, next and previous error, and
// keyword help on the word at the caret.
#include "shell_fixture.h"

#include "shell/error_window.h"
#include "shell/help/help_window.h"
#include "shell/script_window.h"

#include <QMdiSubWindow>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>

using namespace shell_testing;

namespace {

// A script whose line 12 is wrong.
QByteArray scriptWithErrors()
{
    QByteArray text;
    for (int line = 1; line <= 11; ++line)
        text += "# line " + QByteArray::number(line) + "\n";
    text += "x = = 1\n"; // 12
    text += "y = 2\n";
    return text;
}

// A script with errors on lines 1 and 2 (the parser stops at the syntax error after them).
const QByteArray TwoErrors = "Sphere2(1)\nSphere3(1)\nx = = 1\n";

} // namespace

// Qt Test runs each private slot on its own, and the slots that need a frame build their own
// FrameFixture, so no window or message carries over from one test to the next.
class ErrorTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs a slot ending in _data with the slot of the same name without it, and runs
    // that one once for each row. Renaming one of the two breaks the pair.
    void errorLinesNameTheirScriptLine_data();
    void errorLinesNameTheirScriptLine();
    void theListShowsEachErrorOnce_data();
    void theListShowsEachErrorOnce();
    void aSyntaxErrorOpensTheListAcrossTheBottomQuarter();
    void theListHasATitleOfItsOwn();
    void newErrorsAreBroughtIntoView();
    void clickingAnErrorSelectsItsScriptLine();
    void nextAndPreviousBeepAtTheEnds();
    void aDoubleClickGoesToTheScript();
    void keywordHelpShowsTheWordAtTheCaret();
};

void ErrorTest::errorLinesNameTheirScriptLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("number");
    QTest::newRow("message") << "demo.ray(12) :\tsyntax error" << 12;
    // The number comes from the parenthesis after the file name. The 1 in "Sphere(1)" belongs to
    // the message and must not win over the 3.
    QTest::newRow("message with parentheses") << "demo.ray(3) :\tSphere(1) wrong" << 3;
    // Script lines count from 1, so 0 is free to mean that the text names no line.
    QTest::newRow("no number part") << "demo.ray" << 0;
    QTest::newRow("nothing after the parenthesis") << "demo.ray(" << 0;
    // A number alone is not enough: with no file name before the parenthesis the answer is 0, not
    // 12.
    QTest::newRow("no file part") << "(12) :\tx" << 0;
    QTest::newRow("letters") << "demo.ray(ab) :\tx" << 0;
}

void ErrorTest::errorLinesNameTheirScriptLine()
{
    QFETCH(QString, line);
    QFETCH(int, number);
    QCOMPARE(shell::errorLineNumber(line), number);
}

void ErrorTest::theListShowsEachErrorOnce_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("list");
    // The expected list has no line end after its last entry, though the file has one.
    QTest::newRow("one fault reported three times") << "a.ray(22) :\t x\na.ray(22) :\t x\na.ray(22) :\t x\n"
                                                    << "a.ray(22) :\t x";
    QTest::newRow("the same again later") << "a.ray(2) :\t x\na.ray(3) :\t y\na.ray(2) :\t x\n"
                                          << "a.ray(2) :\t x\na.ray(3) :\t y";
    QTest::newRow("another message on the same line stays") << "a.ray(2) :\t x\na.ray(2) :\t y\n"
                                                            << "a.ray(2) :\t x\na.ray(2) :\t y";
    // A carriage return before the line end is stripped and blank lines vanish, so the list never
    // shows an empty row.
    QTest::newRow("empty lines and line ends") << "a.ray(2) :\t x\r\n\r\n\na.ray(4) :\t z\n"
                                               << "a.ray(2) :\t x\na.ray(4) :\t z";
}

void ErrorTest::theListShowsEachErrorOnce()
{
    QFETCH(QString, file);
    QFETCH(QString, list);
    QCOMPARE(shell::errorLines(file), list);
}

void ErrorTest::aSyntaxErrorOpensTheListAcrossTheBottomQuarter()
{
    FrameFixture f;
    shell::VanteloWindow *script = f.openScript(QStringLiteral("demo.ray"), scriptWithErrors());
    f.frame().CMRayExec();
    QVERIFY(f.waitIdle());
    QCOMPARE(f.frame().runState(), 0); // nothing renders
    shell::RayErrorWindow *errors = f.frame().currentErrorWindow();
    QVERIFY(errors);
    // Script and list point at each other, and the frame points at the same list. All three links
    // have to agree.
    QCOMPARE(script->errorWindow(), errors);
    QCOMPARE(errors->script(), script);
    QVERIFY(errors->editor()->isReadOnly());
    QVERIFY(errors->editor()->lineText(0).startsWith(script->fileName() + QStringLiteral("(12)")));

    const QSize area = f.frame().client()->viewport()->size();
    // The division is in whole pixels: an area 401 high puts the list at 300 with a height of 100,
    // leaving one pixel row below it. Rewriting the expectation as "height minus top" would give
    // 101 and fail.
    QCOMPARE(errors->geometry(), QRect(0, area.height() * 3 / 4, area.width(), area.height() / 4));
    // Its caption is the script's name.
    QCOMPARE(errors->fileName(), script->fileName());

    // Running again closes the old list first.
    f.frame().CMRayExec();
    QVERIFY(f.waitIdle());
    QVERIFY(f.frame().currentErrorWindow() != nullptr);
    // The list is looked for among all file windows, because the frame's current pointer alone
    // would not show an old list left open beside the new one.
    int lists = 0;
    for (shell::RayFileWindow *window : f.frame().fileWindows())
        lists += qobject_cast<shell::RayErrorWindow *>(window) != nullptr;
    QCOMPARE(lists, 1);
}

void ErrorTest::clickingAnErrorSelectsItsScriptLine()
{
    FrameFixture f;
    shell::VanteloWindow *script = f.openScript(QStringLiteral("demo.ray"), scriptWithErrors());
    f.frame().CMRayExec();
    QVERIFY(f.waitIdle());
    shell::RayErrorWindow *errors = f.frame().currentErrorWindow();
    QVERIFY(errors);
    // A click on the first line of the list, as the user makes it.
    const QRect first = errors->editor()->cursorRect(QTextCursor(errors->editor()->document()));
    // Mouse events of a scrolling editor go to its viewport, and cursorRect() is in viewport
    // coordinates too. The 20 pixels move the click from the left edge onto the text.
    QTest::mouseClick(errors->editor()->viewport(), Qt::LeftButton, {}, first.center() + QPoint(20, 0));
    QCOMPARE(script->editor()->caretLine(), 11);
    // The selection takes in the end of the line, which Qt reports as a paragraph separator
    // instead of "\n".
    QCOMPARE(script->editor()->textCursor().selectedText(), QStringLiteral("x = = 1") + QChar::ParagraphSeparator);
}

void ErrorTest::nextAndPreviousBeepAtTheEnds()
{
    FrameFixture f;
    shell::VanteloWindow *script = f.openScript(QStringLiteral("demo.ray"), TwoErrors);
    f.frame().CMRayExec();
    QVERIFY(f.waitIdle());
    shell::RayErrorWindow *errors = f.frame().currentErrorWindow();
    const int count = errors->editor()->lineCount();
    QVERIFY2(count >= 2, qPrintable(errors->text()));
    // The spy starts after the run, so it counts only beeps from the steps below.
    QSignalSpy beeps(&f.frame(), &shell::RayMDIFileWindow::beeped);

    f.frame().ErrorCtl(0);
    f.frame().WMErrorPrev(); // above the first line
    QCOMPARE(beeps.count(), 1);
    // The steps start from entry 0, so count - 1 of them reach the last entry without a beep. With
    // three entries, two steps end on entry 2.
    for (int i = 1; i < count; ++i)
        f.frame().WMErrorNext();
    QCOMPARE(beeps.count(), 1);
    QCOMPARE(errors->editor()->caretLine(), count - 1);
    // The list's number counts from 1 and caretLine() from 0, hence last - 1 in the comparison
    // that follows.
    const int last = shell::errorLineNumber(errors->editor()->lineText(count - 1));
    QCOMPARE(script->editor()->caretLine(), last - 1);
    f.frame().WMErrorNext(); // on the last error line
    QCOMPARE(beeps.count(), 2);
    // Landing on count - 2 also shows that the beeping step before it did not move past the last
    // entry.
    f.frame().WMErrorPrev();
    QCOMPARE(errors->editor()->caretLine(), count - 2);
}

void ErrorTest::aDoubleClickGoesToTheScript()
{
    FrameFixture f;
    shell::VanteloWindow *script = f.openScript(QStringLiteral("demo.ray"), scriptWithErrors());
    f.frame().CMRayExec();
    QVERIFY(f.waitIdle());
    shell::RayErrorWindow *errors = f.frame().currentErrorWindow();
    // The list is made active first, so that finding the script active afterwards can only come
    // from the double click.
    f.frame().client()->setActiveSubWindow(errors);
    QTest::mouseDClick(errors->editor()->viewport(), Qt::LeftButton, {}, QPoint(30, 5));
    QCOMPARE(f.frame().client()->activeSubWindow(), script);

    // Closing the list clears the frame's current error window.
    errors->close();
    QCoreApplication::processEvents();
    QVERIFY(f.frame().currentErrorWindow() == nullptr);
    QVERIFY(script->errorWindow() == nullptr);
}

void ErrorTest::keywordHelpShowsTheWordAtTheCaret()
{
    FrameFixture f;
    shell::VanteloWindow *script =
        f.openScript(QStringLiteral("k.ray"), "Begin \"x\"\n  PlaceCamera [0,0,0] [0,0,1] 0\n");
    QTextCursor cursor(script->editor()->document()->findBlockByNumber(1));
    // The cursor starts at column 0 of the second line, inside the two blanks of indent. One move
    // to the next word puts it on the "P".
    cursor.movePosition(QTextCursor::NextWord); // on "PlaceCamera"
    script->editor()->setTextCursor(cursor);
    f.frame().CMTopic();
    shell::HelpWindow *help = f.frame().helpWindow();
    QVERIFY(help->isVisible());
    QVERIFY2(help->selectedText().contains(QStringLiteral("PlaceCamera")), qPrintable(help->selectedText()));
    help->close();
}

// The window menu must tell the list from its script.
void ErrorTest::theListHasATitleOfItsOwn()
{
    FrameFixture f;
    // The parser goes on after this fault and reports the same line again: the list has it once.
    f.openScript(QStringLiteral("lights.ray"), "x = = 1\n");
    f.frame().CMRayExec();
    QVERIFY(f.waitIdle());
    shell::RayErrorWindow *errors = f.frame().currentErrorWindow();
    QVERIFY(errors);
    QCOMPARE(errors->windowTitle(), QStringLiteral("エラーメッセージ - lights.ray"));
    QCOMPARE(errors->editor()->lineCount(), 1);

    QMenu *window = f.frame().popup(4);
    // The signal is emitted by hand, so the menu is brought up to date without opening on the
    // screen.
    emit window->aboutToShow();
    QStringList items;
    // Window entries begin with "&", while fixed commands have it further in, as in "ﾀｲﾙ(&T)".
    // section() drops what stands before the first blank and keeps later blanks, so " - " in the
    // list's title survives.
    for (const QAction *item : window->actions())
        if (item->text().startsWith(u'&'))
            items << item->text().section(u' ', 1);
    QCOMPARE(items, (QStringList{QStringLiteral("lights.ray"), QStringLiteral("エラーメッセージ - lights.ray")}));
}

// A list arriving while the show/hide command has hidden the windows brings them back, with
// the list on top.
void ErrorTest::newErrorsAreBroughtIntoView()
{
    FrameFixture f;
    shell::VanteloWindow *script = f.openScript(QStringLiteral("demo.ray"), scriptWithErrors());
    f.frame().WindowHide();
    QVERIFY(script->isHidden());
    // CMRayExec() is given no script, so the hidden one is made the active window before the run.
    f.frame().client()->setActiveSubWindow(script);
    f.frame().CMRayExec();
    QVERIFY(f.waitIdle());
    shell::RayErrorWindow *errors = f.frame().currentErrorWindow();
    QVERIFY(errors);
    QVERIFY(errors->isVisible());
    QVERIFY(script->isVisible());
    // Item 203 is checked while the windows are hidden. Bringing them back must clear the mark
    // too, or the next use of the command would start from the wrong state.
    QVERIFY(!f.frame().action(203)->isChecked());
    QCOMPARE(f.frame().client()->activeSubWindow(), errors);
}

// The macro supplies main() with an application object. The moc output is included below it
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(ErrorTest)
#include "tst_errors.moc"
