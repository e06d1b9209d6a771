// Editing in the script windows: what keys reach them, closing and quitting, where new windows
// open, Qt's own texts, and the editor's comforts (recent files, close, go to line, find bar).
#include "shell_fixture.h"

#include "shell/error_window.h"
#include "shell/find_bar.h"
#include "shell/qt_translations.h"
#include "shell/recent_files.h"
#include "shell/script_window.h"
#include "shell/window_placement.h"

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QTextBlock>
#include <memory>

using namespace shell_testing;

namespace {

// A script whose first line is wrong (the list gets lines), and one that is fine.
const QByteArray BrokenScript = "x = = 1\n";

// The number of columns and lines an editor's viewport shows whole.
QSize visibleText(const shell::RayEdit *editor)
{
    // The document margin lies on both sides and holds no text, so it is taken off twice. Casting
    // to int drops a column or line that is cut: with a viewport of 652, a margin of 4 and digits
    // 8 wide, 644 / 8 gives 80, not 80.5.
    const QFontMetricsF metrics(editor->font());
    const qreal width = editor->viewport()->width() - 2 * editor->document()->documentMargin();
    const qreal height = editor->viewport()->height() - 2 * editor->document()->documentMargin();
    return {int(width / metrics.horizontalAdvance(QLatin1Char('0'))), int(height / metrics.lineSpacing())};
}

QLineEdit *findField(shell::FindBar *bar) { return bar->findChild<QLineEdit *>(); }

} // namespace

// Drives a whole frame the way a user would, by keys, actions and menus, and looks at the windows,
// editors and files that result. The window tests build their own fixture; dialogs are replaced
// through prompts(), whose answers a test can change midway through a captured variable. One test,
// cascadeGeometry, calls the placement function directly.
class EditingTest : public QObject {
    Q_OBJECT
private slots:
    void keysTypedDuringARenderDoNotReachTheScript();
    void quitAsksFirstAndCancelLeavesEveryWindow();
    void cascadeGeometry_data();
    void cascadeGeometry();
    void scriptWindowsShow80By30AndCascade();
    void qtTextsAreJapanese();
    void commandKeysAreDistinct();
    void ctrlWClosesTheActiveWindow();
    void goToLine();
    void findBarFindsAsYouTypeAndF3GoesOn();
    void recentFilesListTheNewestFirstAndAreKept();
    void aRecentFileThatIsGoneIsReportedAndDropped();
};

// During a render the script windows are hidden: keys sent to the editor (or the find bar)
// change nothing, and Esc still stops the render.
void EditingTest::keysTypedDuringARenderDoNotReachTheScript()
{
    FrameFixture f;
    shell::VanteloWindow *script = f.openScript(QStringLiteral("ball.ray"), sphereScene());
    f.frame().activateWindow();
    // Focus and shortcuts work only in the active window, so focusWidget() below depends on this
    // wait.
    QVERIFY(QTest::qWaitForWindowActive(&f.frame()));
    script->editor()->setFocus();
    f.frame().editFindBar();
    const QString text = script->editor()->toPlainText();

    f.frame().CMRayExec();
    // The command returns while the render is still going; it advances in the event loop, so the
    // keys below arrive in the middle of it.
    QCOMPARE(f.frame().runState(), 1);
    // Keys go straight to the two widgets, whether or not they have the focus, and then to the
    // widget that has it. That one can be null while the script windows are hidden.
    for (QWidget *target : {static_cast<QWidget *>(script->editor()),
                            static_cast<QWidget *>(findField(f.frame().findBar())), QApplication::focusWidget()}) {
        if (!target)
            continue;
        QTest::keyClicks(target, QStringLiteral("xyz"));
        QTest::keyClick(target, Qt::Key_Return);
    }
    QCOMPARE(script->editor()->toPlainText(), text);
    QVERIFY(!script->isWindowModified());
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &f.frame(), Qt::Key_Escape);
    QCOMPARE(f.frame().runState(), 0);
    // The state drops to 0 at once; waitIdle() then covers the return of the hidden windows.
    QVERIFY(f.waitIdle());

    // Afterwards the editor takes keys again.
    QTest::keyClicks(script->editor(), QStringLiteral("xyz"));
    QVERIFY(script->editor()->toPlainText().contains(QStringLiteral("xyz")));
}

void EditingTest::quitAsksFirstAndCancelLeavesEveryWindow()
{
    FrameFixture f;
    f.openScript(QStringLiteral("a.ray"), "Begin \"a\"\n");
    shell::VanteloWindow *modified = f.openScript(QStringLiteral("b.ray"), "Begin \"b\"\n");
    f.openScript(QStringLiteral("e.ray"), BrokenScript);
    f.frame().CMRayExec();
    QVERIFY(f.waitIdle());
    QVERIFY(f.frame().currentErrorWindow());
    // Only this window is modified, so each attempt to quit asks one question.
    modified->editor()->textCursor().insertText(QStringLiteral("x"));
    const QList<shell::RayFileWindow *> before = f.frame().fileWindows();
    QCOMPARE(before.size(), 4);

    // Collects the number of open windows at each question, which shows both how often and how
    // early it was asked. The answer is captured by reference, so setting it later changes what
    // the prompt returns.
    QList<int> openWhenAsked;
    shell::SaveAnswer answer = shell::SaveAnswer::Cancel;
    f.frame().prompts().saveChanges = [&](QWidget *, const QString &) {
        openWhenAsked << int(f.frame().fileWindows().size());
        return answer;
    };
    QVERIFY(!f.frame().close());
    QCoreApplication::processEvents();
    QCOMPARE(openWhenAsked, QList<int>{4}); // asked before anything closed
    QCOMPARE(f.frame().fileWindows(), before);
    for (shell::RayFileWindow *window : before)
        QVERIFY(window->isVisible());
    QVERIFY(modified->isWindowModified());

    answer = shell::SaveAnswer::Discard;
    QVERIFY(f.frame().close());
    QCOMPARE(openWhenAsked, (QList<int>{4, 4})); // once more, and not again while closing
    QVERIFY(f.frame().fileWindows().isEmpty());
}

void EditingTest::cascadeGeometry_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("area");
    QTest::addColumn<QList<QPoint>>("taken");
    QTest::addColumn<QRect>("place");
    const QSize size(400, 300);
    QTest::newRow("first") << size << QSize(800, 600) << QList<QPoint>{} << QRect(0, 0, 400, 300);
    QTest::newRow("next step") << size << QSize(800, 600) << QList<QPoint>{{0, 0}} << QRect(25, 25, 400, 300);
    QTest::newRow("a gap is filled") << size << QSize(800, 600) << QList<QPoint>{{0, 0}, {50, 50}}
                                     << QRect(25, 25, 400, 300);
    // 300 + 12 * 25 = 600: the 13th step still fits, the 14th would cross the bottom.
    QList<QPoint> full;
    // These are the corners (0, 0) to (300, 300). The height decides: 325 + 300 = 625 passes 600,
    // while the width would still do with 325 + 400 = 725.
    for (int k = 0; k <= 12; ++k)
        full << QPoint(25 * k, 25 * k);
    // When no free step is left the cascade begins again at (0, 0), although a window is there.
    QTest::newRow("starts over at the edge") << size << QSize(800, 600) << full << QRect(0, 0, 400, 300);
    // Cut to 800 by 600 the window fills the area, so even the step to (25, 25) would cross the
    // edge and it lands on the taken corner.
    QTest::newRow("cut to the area") << QSize(900, 700) << QSize(800, 600) << QList<QPoint>{{0, 0}}
                                     << QRect(0, 0, 800, 600);
}

void EditingTest::cascadeGeometry()
{
    QFETCH(QSize, size);
    QFETCH(QSize, area);
    QFETCH(QList<QPoint>, taken);
    QFETCH(QRect, place);
    QCOMPARE(shell::cascadeGeometry(size, area, 25, taken), place);
}

void EditingTest::scriptWindowsShow80By30AndCascade()
{
    {
        // In a small frame a window stays inside the client area.
        FrameFixture small;
        // The block ends this fixture before the next is made. Two at a time would share the
        // current directory, the environment and the box handler, and the first to go would reset
        // them for the other.
        small.frame().resize(500, 400);
        QCoreApplication::processEvents();
        shell::VanteloWindow *cut = small.openScript(QStringLiteral("c.ray"), "Begin \"c\"\n");
        QVERIFY(QRect(QPoint(0, 0), small.frame().client()->viewport()->size()).contains(cut->geometry()));
    }
    FrameFixture f;
    f.frame().resize(1500, 1100);
    QCoreApplication::processEvents();
    shell::VanteloWindow *first = f.openScript(QStringLiteral("a.ray"), "Begin \"a\"\n");
    shell::VanteloWindow *second = f.openScript(QStringLiteral("b.ray"), "Begin \"b\"\n");
    QCoreApplication::processEvents();
    for (shell::VanteloWindow *window : {first, second}) {
        const QSize shown = visibleText(window->editor());
        QVERIFY2(shown.width() >= 80 && shown.width() < 90, qPrintable(QString::number(shown.width())));
        QVERIFY2(shown.height() >= 30 && shown.height() < 33, qPrintable(QString::number(shown.height())));
    }
    QCOMPARE(first->pos(), QPoint(0, 0));
    QVERIFY(second->pos().x() > 0);
    // Equal offsets put the second window on the diagonal; the size of the step is left open here.
    QCOMPARE(second->pos().x(), second->pos().y());
}

// Qt's own texts: the file dialogs, the editor's context menu and the windows' system menu.
void EditingTest::qtTextsAreJapanese()
{
    // Comes before the frame is built, because menu texts are translated when the actions are
    // created.
    QVERIFY(shell::loadQtJapanese(*QCoreApplication::instance()));
    QVERIFY(QCoreApplication::translate("QFileDialog", "Look in:") != QStringLiteral("Look in:"));
    FrameFixture f;
    shell::VanteloWindow *script = f.openScript(QStringLiteral("a.ray"), "Begin \"a\"\n");
    std::unique_ptr<QMenu> context(script->editor()->createStandardContextMenu());
    QStringList texts;
    for (const QAction *action : context->actions())
        if (!action->isSeparator())
            texts << action->text();
    for (const QAction *action : script->systemMenu()->actions())
        if (!action->isSeparator())
            texts << action->text();
    // Keeps the loop below from passing on a list with hardly any texts.
    QVERIFY(texts.size() >= 8);
    for (const QString &text : texts)
        for (const char *english : {"Undo", "Cut", "Paste", "Select All", "Restore", "Move", "Minimize", "Close"})
            QVERIFY2(!text.contains(QLatin1String(english)), qPrintable(text));
}

// Two commands on one key would make Qt run neither: every key of the frame has one command,
// and a script window's own (its system menu's) claim none of them.
void EditingTest::commandKeysAreDistinct()
{
    FrameFixture f;
    shell::VanteloWindow *script = f.openScript(QStringLiteral("a.ray"), "Begin \"a\"\n");
    // Walks up the parents, starting with the object itself, so actions of the script's menus and
    // editor count as inside at any depth.
    auto insideScript = [script](const QObject *object) {
        for (; object; object = object->parent())
            if (object == script)
                return true;
        return false;
    };
    QHash<QKeySequence, QString> owner;
    for (const QAction *action : f.frame().findChildren<QAction *>()) {
        // findChildren() searches the whole tree and so also returns the script window's actions.
        // Those are left out of the map here; the window's own actions are later compared with the
        // frame's keys, not with each other.
        if (insideScript(action))
            continue;
        for (const QKeySequence &key : action->shortcuts()) {
            QVERIFY2(!owner.contains(key),
                     qPrintable(key.toString() + ": " + owner.value(key) + ", " + action->text()));
            owner.insert(key, action->text());
        }
    }
    for (const QAction *action : script->actions())
        for (const QKeySequence &key : action->shortcuts())
            QVERIFY2(!owner.contains(key),
                     qPrintable(key.toString() + ": " + owner.value(key) + ", " + action->text()));
    using K = QKeySequence;
    QVERIFY(f.frame().action(shell::CM_CLOSEWINDOW)->shortcuts().contains(K(Qt::CTRL | Qt::Key_W)));
    QVERIFY(f.frame().action(shell::CM_GOTOLINE)->shortcuts().contains(K(Qt::CTRL | Qt::Key_G)));
    QVERIFY(f.frame().action(shell::CM_FINDBAR)->shortcuts().contains(K(Qt::CTRL | Qt::Key_F)));
    QVERIFY(f.frame().action(shell::CM_FINDPREVIOUS)->shortcuts().contains(K(Qt::SHIFT | Qt::Key_F3)));
}

void EditingTest::ctrlWClosesTheActiveWindow()
{
    FrameFixture f;
    // QPointer turns null when its window is deleted, which the checks below rely on.
    QPointer<shell::VanteloWindow> a = f.openScript(QStringLiteral("a.ray"), "Begin \"a\"\n");
    QPointer<shell::VanteloWindow> b = f.openScript(QStringLiteral("b.ray"), "Begin \"b\"\n");
    f.frame().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.frame()));
    b->editor()->textCursor().insertText(QStringLiteral("x"));
    int asked = 0;
    f.frame().prompts().saveChanges = [&asked](QWidget *, const QString &) {
        ++asked;
        return shell::SaveAnswer::Cancel;
    };
    QTest::keyClick(b->editor(), Qt::Key_W, Qt::ControlModifier);
    QCOMPARE(asked, 1);
    QVERIFY(b); // modified: it asked, and cancel kept it
    f.frame().client()->setActiveSubWindow(a);
    // a.ray is unmodified. The prompt still answers Cancel, so the window going away shows that no
    // question held it. QTRY_VERIFY waits, as the deletion may come only with the event loop.
    QTest::keyClick(a->editor(), Qt::Key_W, Qt::ControlModifier);
    QTRY_VERIFY(!a);
    QCOMPARE(f.frame().fileWindows().size(), 1);
}

void EditingTest::goToLine()
{
    FrameFixture f;
    shell::VanteloWindow *script = f.openScript(QStringLiteral("a.ray"), "one\ntwo\nthree\nfour\nfive\n");
    int answer = 4;
    int offeredCurrent = 0, offeredLast = 0;
    f.frame().prompts().lineNumber = [&](QWidget *, int current, int last) {
        offeredCurrent = current;
        offeredLast = last;
        return answer;
    };
    f.frame().goToLine();
    QCOMPARE(offeredCurrent, 1);
    QCOMPARE(offeredLast, 6);
    QCOMPARE(script->editor()->caretLine(), 3);
    QVERIFY(!script->editor()->textCursor().hasSelection());
    QCOMPARE(script->editor()->textCursor().positionInBlock(), 0);
    answer = 0; // cancel
    // The offer is now 4, the line the caret stands on, and a 0 leaves it there.
    f.frame().goToLine();
    QCOMPARE(offeredCurrent, 4);
    QCOMPARE(script->editor()->caretLine(), 3);
}

void EditingTest::findBarFindsAsYouTypeAndF3GoesOn()
{
    FrameFixture f;
    // "sp" occurs at 0, 7 and 12: "sphere" and its line feed take seven characters, "spot" and its
    // own five.
    shell::VanteloWindow *script = f.openScript(QStringLiteral("a.ray"), "sphere\nspot\nsphere\n");
    shell::RayEdit *editor = script->editor();
    f.frame().editFindBar();
    shell::FindBar *bar = f.frame().findBar();
    QVERIFY(bar->isVisible());
    QLineEdit *field = findField(bar);
    QVERIFY(field->hasFocus());

    // As the user types, the match grows where it is.
    QTest::keyClicks(field, QStringLiteral("sp"));
    QCOMPARE(editor->textCursor().selectionStart(), 0);
    QTest::keyClicks(field, QStringLiteral("o"));
    QCOMPARE(editor->textCursor().selectionStart(), 7); // "spo" of spot
    QTest::keyClick(field, Qt::Key_Backspace);
    // The search begins at the start of the present match, not after it; from its end, the shorter
    // text would jump to 12.
    QCOMPARE(editor->textCursor().selectionStart(), 7); // "sp" still matches there
    QCOMPARE(editor->textCursor().selectedText(), QStringLiteral("sp"));

    // F3 on, Shift+F3 back, round the ends; Enter and Shift+Enter in the field alike.
    f.frame().action(shell::CM_EDITFINDNEXT)->trigger();
    QCOMPARE(editor->textCursor().selectionStart(), 12);
    f.frame().action(shell::CM_EDITFINDNEXT)->trigger();
    QCOMPARE(editor->textCursor().selectionStart(), 0);
    // Next runs from 7 to 12, then round to 0; previous goes from 0 round to 12 and, by
    // Shift+Enter, to 7.
    f.frame().action(shell::CM_FINDPREVIOUS)->trigger();
    QCOMPARE(editor->textCursor().selectionStart(), 12);
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(editor->textCursor().selectionStart(), 7);

    // Text that is nowhere leaves the caret where it was and says so.
    QTest::keyClicks(field, QStringLiteral("zz"));
    QCOMPARE(editor->textCursor().selectionStart(), 7);
    QVERIFY(!bar->find(false));

    // Esc closes the bar and gives the editor the focus back.
    QTest::keyClick(field, Qt::Key_Escape);
    QVERIFY(!bar->isVisible());
    QVERIFY(editor->hasFocus());
}

void EditingTest::recentFilesListTheNewestFirstAndAreKept()
{
    FrameFixture f;
    f.openScript(QStringLiteral("a.ray"), "Begin \"a\"\n");
    shell::VanteloWindow *b = f.openScript(QStringLiteral("b.ray"), "Begin \"b\"\n");
    f.openScript(QStringLiteral("a.ray"), "Begin \"a\"\n"); // again: to the top, once
    shell::RecentFiles *recent = f.frame().recentFiles();
    QCOMPARE(recent->files(), (QStringList{f.path("a.ray"), f.path("b.ray")}));
    // A save under a new name lists that name.
    f.frame().prompts().saveFileName = [&f](QWidget *, const QString &) { return f.path("c.ray"); };
    QVERIFY(b->saveAs());
    QCOMPARE(recent->files().first(), f.path("c.ray"));

    // The list is in its file, and the submenu under the file popup offers it.
    QStringList kept;
    // Read while the frame is still open: the list is written as it changes and not only on
    // closing.
    QVERIFY(shell::readRecentFiles(shell::recentFilesPath(), kept));
    QCOMPARE(kept, recent->files());
    QCOMPARE(f.frame().action(shell::CM_RECENTFILES)->menu(), recent->menu());
    QVERIFY(f.frame().popup(0)->actions().contains(f.frame().action(shell::CM_RECENTFILES)));
    QVERIFY(recent->menu()->actions().first()->text().startsWith(QStringLiteral("&1 c.ray")));

    // The list keeps the newest ten; a file of something else reads as none.
    shell::RecentFiles many(f.path("many"), nullptr);
    // Twelve names, s0 to s11, go in, so with room for ten s0 and s1 drop out.
    for (int i = 0; i < 12; ++i)
        many.add(f.path(QStringLiteral("s%1.ray").arg(i)));
    QCOMPARE(many.files().size(), shell::RecentFiles::Capacity);
    QCOMPARE(many.files().first(), f.path("s11.ray"));
    f.write(QStringLiteral("junk"), "not a list");
    // `kept` still holds the list read above, so finding it empty shows that a failed read clears
    // it.
    QVERIFY(!shell::readRecentFiles(f.path("junk"), kept));
    QVERIFY(kept.isEmpty());
}

void EditingTest::aRecentFileThatIsGoneIsReportedAndDropped()
{
    FrameFixture f;
    const QString gone = f.write(QStringLiteral("gone.ray"), "Begin \"g\"\n");
    // Opening puts the file on the list; nothing was changed, so it closes without a question.
    f.frame().openScript(gone)->close();
    QVERIFY(QFile::remove(gone));
    shell::RecentFiles *recent = f.frame().recentFiles();
    QCOMPARE(recent->files(), QStringList{gone});
    // Sets off the menu entry as a user would, with the file already removed: one message, no
    // window and the entry gone.
    recent->menu()->actions().first()->trigger();
    QCOMPARE(f.boxes().texts().size(), 1);
    QVERIFY(f.frame().fileWindows().isEmpty());
    QVERIFY(recent->files().isEmpty());
}

QTEST_MAIN(EditingTest)
#include "tst_editing.moc"
