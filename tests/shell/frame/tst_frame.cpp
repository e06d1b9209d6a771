// The frame: its menus, the edit-menu states, new file names, the image view's scroll bars,
// the show/hide command.
#include "shell_fixture.h"

#include "shell/help/help_window.h"
#include "shell/icons.h"
#include "shell/screen_placement.h"
#include "shell/script_window.h"
#include "shell/status_bar.h"

#include "fotrel/display.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWheelEvent>

using namespace shell_testing;

// The tests drive the frame through its commands and read the result from its actions, windows and
// labels. Prompts are replaced by functions and message boxes are recorded, so no test waits for a
// user.
class FrameTest : public QObject {
    Q_OBJECT
private slots:
    void menusHoldTheCaptionsAndIdsAsWritten();
    void editItemsFollowTheActiveEditor();
    void theFifthNewFileIsProposedAsNew5();
    void aLargeImageGivesScrollBarsAndASizeOfLettersTheClientArea();
    void showHideTogglesTheChildrenAndTheCheckMark();
    void theAboutBoxSaysWhatAndWhich();
    void aMissingFileIsNamedInItsMessage();
    void windowsOpenInsideTheScreen();
    void toolButtonsShowIconsAndTheirCaptionsAsTips();
    void theStatusLineNamesThePixelUnderTheMouseAndCtrlWheelZoomsThere();
};

void FrameTest::menusHoldTheCaptionsAndIdsAsWritten()
{
    FrameFixture f;
    // One expected menu entry. popup is the index of the menu in the bar, and the order of the
    // rows within one popup is the order its entries must have.
    struct Item {
        int popup;
        const char *caption; // null: a separator
        int id;
    };
    const Item items[] = {
        {0, "新規(&N)", 24331},
        {0, "ｵｰﾌﾟﾝ(&O)...", 24332},
        {0, "保存(&S)", 24333},
        {0, "名前を変え保存(&A)...", 24334},
        {0, nullptr, 0},
        {0, "終了(&x)", 24340},
        {1, "取消(&U)\tGRPH+BS", 24325},
        {1, nullptr, 0},
        {1, "ｶｯﾄ(&C)\tSHIFT+DEL", 24320},
        {1, "ｺﾋﾟｰ(&o)\tCTRL+INS", 24321},
        {1, "ﾍﾟｰｽﾄ(&P)\tSHIFT+INS", 24322},
        {1, "削除(&D)\tDEL", 24323},
        {1, "全部削除(&l)\tCTRL+DEL", 24324},
        {2, "検索(&F)...", 24326},
        {2, "置換(&R)...", 24327},
        {2, "次候補(&N)\tF･3", 24328},
        {3, "ﾚﾝﾀﾞﾘﾝｸﾞ(&R)", 202},
        {3, "ﾜｲﾔｰ表示(&W)", 207},
        {3, "背景ｸﾘｱ(&C)", 208},
        {3, "ﾚﾝﾀﾞﾘﾝｸﾞ再開", 209},
        {4, "ﾀｲﾙ(&T)", 24336},
        {4, "ｶｽｹｰﾄﾞ(&C)", 24337},
        {4, "ｱｲｺﾝ再配置(&I)", 24335},
        {4, "表示/非表示(&V)", 203},
        {4, "終了(&l)", 24338},
        {5, "索引(&I)", 301},
        {5, "ヘルプの使い方(&U)", 302},
        {5, nullptr, 0},
        {5, "Vanteloについて(&A)...", 300},
        {5, "ｼｪｱｳｪｱについて(&S)...", 303},
    };
    const char *popups[] = {"ﾌｧｲﾙ(&F)", "編集(&E)", "検索(&S)", "実行(&R)", "ｳｲﾝﾄﾞｳ(&W)", "ﾍﾙﾌﾟ(&H)"};
    const QList<QAction *> bar = f.frame().menuBar()->actions();
    QCOMPARE(bar.size(), 6);
    // One reading position for each popup, so that the table is walked once while every menu keeps
    // its own place. The row for 24332, second in popup 0, is compared with the action at position
    // 1.
    int position[6] = {};
    for (int i = 0; i < 6; ++i)
        QCOMPARE(bar[i]->text(), QString::fromUtf8(popups[i]));
    for (const Item &item : items) {
        QMenu *menu = f.frame().popup(item.popup);
        QVERIFY(menu);
        // The comforts beside the historic commands (ids 400 to 499) may stand between them.
        auto comfort = [](const QAction *a) { return a->data().toInt() / 100 == shell::CM_CLOSEWINDOW / 100; };
        // value() gives null past the end of the list instead of failing, so a menu that is too
        // short is reported by the check after the loop, with the missing caption.
        QAction *action = menu->actions().value(position[item.popup]++);
        // Whole-number division compares the hundreds: 24331 / 100 is 243 and does not match. A
        // separator carries no id, reads as 0 and is not skipped either, so separators are still
        // compared with the table.
        while (action && comfort(action))
            action = menu->actions().value(position[item.popup]++);
        QVERIFY2(action, item.caption ? item.caption : "separator");
        if (!item.caption) {
            QVERIFY(action->isSeparator());
            continue;
        }
        QCOMPARE(action->text(), QString::fromUtf8(item.caption));
        QCOMPARE(action->data().toInt(), item.id);
        // Looking the command up by id must give the very object in the menu. Otherwise enabling
        // or checking it through action() would not change what the menu shows.
        QCOMPARE(f.frame().action(item.id), action);
    }
    // The resume item is grayed until a render or clear run.
    QVERIFY(!f.frame().action(209)->isEnabled());
    // The accelerators of "RayCommands".
    const struct {
        // Ids 204 to 206 have no row in the menu table above and are checked here by their keys
        // alone. The caption's GRPH key is tested as Alt.
        int id;
        QKeySequence key;
    } keys[] = {
        {24320, QKeySequence(Qt::SHIFT | Qt::Key_Delete)},  {24321, QKeySequence(Qt::CTRL | Qt::Key_Insert)},
        {24322, QKeySequence(Qt::SHIFT | Qt::Key_Insert)},  {24324, QKeySequence(Qt::CTRL | Qt::Key_Delete)},
        {24325, QKeySequence(Qt::ALT | Qt::Key_Backspace)}, {24328, QKeySequence(Qt::Key_F3)},
        {204, QKeySequence(Qt::ALT | Qt::Key_F8)},          {205, QKeySequence(Qt::ALT | Qt::Key_F7)},
        {206, QKeySequence(Qt::CTRL | Qt::Key_F1)},
    };
    // contains() lets a command have further keys beside the one listed.
    for (const auto &key : keys)
        QVERIFY2(f.frame().action(key.id)->shortcuts().contains(key.key), qPrintable(key.key.toString()));
}

void FrameTest::editItemsFollowTheActiveEditor()
{
    FrameFixture f;
    // The states are refreshed before they are read. The digits stand for undo, cut, copy, paste,
    // delete and delete all, in that order; 1 means enabled.
    auto editState = [&f] {
        f.frame().updateEditMenu();
        QString state;
        for (int id : {24325, 24320, 24321, 24322, 24323, 24324})
            state += f.frame().action(id)->isEnabled() ? u'1' : u'0';
        return state;
    };
    // Text is on the clipboard from the start, so the grayed paste item in the first check is due
    // to the missing child window and not to an empty clipboard.
    QApplication::clipboard()->setText(QStringLiteral("Color 1"));
    QCOMPARE(editState(), QStringLiteral("000000")); // no child: all grayed

    shell::VanteloWindow *script = f.openScript(QStringLiteral("a.ray"), "Begin \"a\"\n");
    QVERIFY(script);
    // The last digit is 0 although the script has text: delete all follows the selection, just as
    // cut, copy and delete do.
    QCOMPARE(editState(), QStringLiteral("000100")); // paste only: clipboard text, no selection

    script->editor()->selectAll();
    // Undo stays grayed, since opening a file and selecting its text leave nothing to take back.
    QCOMPARE(editState(), QStringLiteral("011111"));

    // Inserting replaces the selected text, and this edit is what gives undo something to do.
    script->editor()->textCursor().insertText(QStringLiteral("x"));
    // textCursor() returns a copy. Clearing its selection has no effect on the editor until the
    // cursor is set again.
    QTextCursor cursor = script->editor()->textCursor();
    cursor.clearSelection();
    script->editor()->setTextCursor(cursor);
    QCOMPARE(editState(), QStringLiteral("100100")); // undo now; nothing selected

    QApplication::clipboard()->clear();
    QCOMPARE(editState(), QStringLiteral("100000"));
}

void FrameTest::theFifthNewFileIsProposedAsNew5()
{
    FrameFixture f;
    QStringList proposals;
    // The proposal is noted before the size is tested, so size() == 2 holds during the second
    // call. An empty name stands for a cancelled prompt.
    f.frame().prompts().newFileName = [&proposals](QWidget *, const QString &proposal) {
        proposals << proposal;
        return proposals.size() == 2 ? QString() : proposal; // the second one is cancelled
    };
    for (int i = 0; i < 5; ++i)
        f.frame().NewFile();
    // A cancelled name is used up as well: the third proposal is new3.ray, not new2.ray again.
    QCOMPARE(proposals, (QStringList{"new1.ray", "new2.ray", "new3.ray", "new4.ray", "new5.ray"}));
    // Five calls with one cancelled leave four windows, the last of them named by the fifth
    // proposal.
    QCOMPARE(f.frame().fileWindows().size(), 4);
    QCOMPARE(f.frame().fileWindows().back()->fileName(), QStringLiteral("new5.ray"));
}

void FrameTest::aLargeImageGivesScrollBarsAndASizeOfLettersTheClientArea()
{
    {
        // The inner block destroys this fixture, with its image and frame, before the next one is
        // built with another size text.
        FrameFixture f("1024 768");
        f.frame().resize(640, 480);
        // The new window size has to reach the client area before its viewport is measured.
        QCoreApplication::processEvents();
        const QPoint range = f.frame().scroller()->range();
        const QSize view = f.frame().client()->viewport()->size();
        // The range is the part of the image that does not fit. A view of 600 x 400 would leave
        // (424, 368).
        QCOMPARE(range, QPoint(1024 - view.width(), 768 - view.height()));
        // One coordinate is past the end and the other below 0, so a single call tests both
        // limits. The client's origin must then follow the clamped position, not the requested
        // one.
        f.frame().scroller()->scrollTo(5000, -3);
        QCOMPARE(f.frame().scroller()->position(), QPoint(range.x(), 0)); // clamped
        QCOMPARE(f.frame().client()->origin(), QPoint(range.x(), 0));
        // Fit shows the whole image: no range is left.
        f.frame().client()->zoomToFit();
        QCOMPARE(f.frame().scroller()->range(), QPoint(0, 0));
    }
    {
        // The text holds no numbers to take a size from. An image must still exist, no larger than
        // 800 x 600 and with nothing to scroll.
        FrameFixture f("abc");
        const OffscreenImage *image = RiGetMem();
        QVERIFY(image);
        QVERIFY(image->width() <= 800 && image->height() <= 600);
        QCOMPARE(f.frame().scroller()->range(), QPoint(0, 0));
    }
}

void FrameTest::showHideTogglesTheChildrenAndTheCheckMark()
{
    FrameFixture f;
    shell::VanteloWindow *script = f.openScript(QStringLiteral("a.ray"), "Begin \"a\"\n");
    f.frame().WindowHide();
    // The check mark means "hidden", so it is set here and cleared by the second call, together
    // with the windows.
    QVERIFY(script->isHidden());
    QVERIFY(f.frame().action(203)->isChecked());
    f.frame().WindowHide();
    QVERIFY(!script->isHidden());
    QVERIFY(!f.frame().action(203)->isChecked());
}

void FrameTest::theAboutBoxSaysWhatAndWhich()
{
    FrameFixture f;
    // The timer is set before HelpAbout() because the modal box holds that call. The function runs
    // inside the box's own event loop, and accept() at its end lets the call return.
    QTimer::singleShot(0, [] {
        QWidget *box = QApplication::activeModalWidget();
        QVERIFY(box);
        QCOMPARE(box->objectName(), QStringLiteral("AboutBox"));
        QStringList lines;
        // Labels without text, such as one that only shows a picture, are left out of the list.
        for (QLabel *label : box->findChildren<QLabel *>())
            if (!label->text().isEmpty())
                lines << label->text();
        QVERIFY(lines.contains(QStringLiteral("Vantelo for Windows")));
        // The version is joined to the caption at compile time, so VANTELO_VERSION has to be a
        // string literal.
        QVERIFY2(lines.contains(QStringLiteral("Vantelo Version " VANTELO_VERSION)), qPrintable(lines.join(u'|')));
        // Room for the title beside the window manager's buttons.
        QVERIFY(box->width() > box->fontMetrics().horizontalAdvance(box->windowTitle()) + 100);
        static_cast<QDialog *>(box)->accept();
    });
    f.frame().HelpAbout();
}

void FrameTest::aMissingFileIsNamedInItsMessage()
{
    FrameFixture f;
    const QString name = f.path(QStringLiteral("nosuch.ray"));
    // The frame is asked directly with a name that was never written. The fixture's openScript()
    // takes a text for the file, so it would not do here.
    QVERIFY(!f.frame().openScript(name));
    const QList<RecordedBox> boxes = f.boxes().boxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].caption, name);
    QCOMPARE(boxes[0].text, QStringLiteral("ﾌｧｲﾙが見つかりません\n%1").arg(name));
    // The style also carries the bits for the buttons. The mask leaves the icon to compare.
    QCOMPARE(boxes[0].style & MB_ICONMASK, MB_ICONSTOP);
}

// Every window starts with its title bar and its bottom on the screen, however small it is.
void FrameTest::windowsOpenInsideTheScreen()
{
    const QRect screen(0, 0, 800, 600);
    const struct {
        // Position is corrected before size is given up. In the third row the right edge would be
        // at 1000, so x becomes 800 - 400 = 400, and y becomes 600 - 300 = 300. Only a side longer
        // than the screen's is cut.
        QRect frame, fitted;
    } cases[] = {
        {{10, 10, 300, 200}, {10, 10, 300, 200}},     // inside: kept
        {{-1, -20, 400, 300}, {0, 0, 400, 300}},      // above the top left: moved in
        {{600, 500, 400, 300}, {400, 300, 400, 300}}, // past the bottom right: moved back
        {{100, 50, 1024, 768}, {0, 0, 800, 600}},     // larger than the screen: cut to it
    };
    for (const auto &c : cases)
        QCOMPARE(shell::fitInside(c.frame, screen), c.fitted);
    // The area need not start at 0, as on a second screen or beside a task bar: x moves from 50 to
    // its left edge at 100, while y = 60 is already below its top at 30 and stays.
    QCOMPARE(shell::fitInside(QRect(50, 60, 300, 200), QRect(100, 30, 1400, 900)), QRect(100, 60, 300, 200));

    shell::RayMDIFileWindow frame; // the program's own start: no fixture resizes it
    const QRect available = frame.screen()->availableGeometry();
    // frameGeometry() includes the title bar and borders, which geometry() would leave out. The
    // message prints the rectangle as x,y and width x height.
    QVERIFY2(available.contains(frame.frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                       .arg(frame.frameGeometry().x())
                                                                       .arg(frame.frameGeometry().y())
                                                                       .arg(frame.frameGeometry().width())
                                                                       .arg(frame.frameGeometry().height())));
    shell::HelpWindow *help = frame.helpWindow();
    QVERIFY(available.contains(help->frameGeometry()));
}

// The tool bar's buttons show icons (the theme's, else the program's own), and each tip is the
// command's caption with its key; the menus keep their plain captions.
void FrameTest::toolButtonsShowIconsAndTheirCaptionsAsTips()
{
    FrameFixture f;
    auto *bar = f.frame().findChild<QToolBar *>(QStringLiteral("ImageToolBar"));
    QVERIFY(bar);
    int buttons = 0;
    for (QAction *button : bar->actions()) {
        if (button->isSeparator())
            continue;
        // Separators are skipped above, so the total of nine counts commands only.
        ++buttons;
        QVERIFY2(!button->icon().isNull(), qPrintable(button->text()));
        // The tool bar and the menus share their actions. An icon set for the bar would also
        // appear in the menu if this property were not off.
        QVERIFY(!button->isIconVisibleInMenu());
        QVERIFY2(!button->toolTip().contains(u'&') && !button->toolTip().contains(QStringLiteral("...")),
                 qPrintable(button->toolTip()));
    }
    QCOMPARE(buttons, 9);
    // The whole "(&R)" goes from the caption and the key is added in its place. Item 209 has no
    // key, so its tip ends without parentheses.
    QCOMPARE(f.frame().action(202)->toolTip(), QStringLiteral("ﾚﾝﾀﾞﾘﾝｸﾞ (Ctrl+R)"));
    QCOMPARE(f.frame().action(209)->toolTip(), QStringLiteral("ﾚﾝﾀﾞﾘﾝｸﾞ再開"));
    QCOMPARE(shell::toolTipFor(QStringLiteral("画像を保存..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P)),
             QStringLiteral("画像を保存 (Ctrl+Shift+P)"));
    // The program's own set stands behind every name the tool bar asks the theme for.
    QVERIFY(!shell::themeIcon(QStringLiteral("vantelo-wire")).isNull());
}

void FrameTest::theStatusLineNamesThePixelUnderTheMouseAndCtrlWheelZoomsThere()
{
    FrameFixture f;
    f.openScript(QStringLiteral("ball.ray"), sphereScene(48, 36));
    f.frame().CMRayExec();
    QVERIFY(f.waitIdle());
    QWidget *viewport = f.frame().client()->viewport();
    // The labels are found by object name, so changing those names in the status bar breaks this
    // test.
    auto *pixelLabel = f.frame().findChild<QLabel *>(QStringLiteral("pixelUnderMouse"));
    auto *pictureLabel = f.frame().findChild<QLabel *>(QStringLiteral("pictureSize"));
    QVERIFY(pixelLabel && pictureLabel);
    QCOMPARE(pictureLabel->text(), QStringLiteral("48×36  100%"));

    // The event is sent straight to the viewport and handled before sendEvent() returns, so the
    // label can be read at once and the real mouse pointer does not matter.
    auto moveTo = [viewport](QPoint at) {
        QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &move);
    };
    moveTo(QPoint(24, 18));
    // At 100% with nothing scrolled, viewport position and image pixel are the same. The pixel
    // holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 0xFF8040 would read as
    // RGB(255, 128, 64).
    const std::uint32_t rgb = RiGetMem()->pixel(24, 18);
    QCOMPARE(pixelLabel->text(),
             QStringLiteral("(24, 18)  RGB(%1, %2, %3)").arg(rgb >> 16 & 0xFF).arg(rgb >> 8 & 0xFF).arg(rgb & 0xFF));
    moveTo(QPoint(300, 300)); // beside the picture
    QVERIFY(pixelLabel->text().isEmpty());

    // Ctrl and the wheel zoom in, keeping the pixel under the mouse where it was (once the
    // picture is larger than the view, so that it can move).
    shell::RayMDIClient *view = f.frame().client();
    // Both directions need more than the view's size, with 100 pixels to spare, or the picture
    // could not move to keep the pixel in place. The limit of 16 ends the loop even in a very
    // large window.
    while (view->zoom() < 16 && (view->scaledImageSize().width() < viewport->width() + 100 ||
                                 view->scaledImageSize().height() < viewport->height() + 100))
        view->zoomIn();
    // A third of the way in is away from the centre, so zooming about the middle of the view would
    // move another pixel here and fail the test.
    const QPoint at(viewport->width() / 3, viewport->height() / 3);
    QPoint before, after;
    QVERIFY(view->imagePixelAt(at, before));
    const double zoom = view->zoom();
    // An angle of 120 is one notch of a usual mouse wheel, and positive means turned away from the
    // user.
    QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(viewport, &wheel);
    // One notch multiplies the zoom by 1.25, so 4 becomes 5. The old value was saved before the
    // event because the view changes its own.
    QCOMPARE(view->zoom(), zoom * 1.25);
    QVERIFY(view->imagePixelAt(at, after));
    QCOMPARE(after, before);
    // The label rounds to a whole percentage: a zoom of 12.5 shows as 1250%.
    QCOMPARE(pictureLabel->text(), QStringLiteral("48×36  %1%").arg(qRound(view->zoom() * 100)));
}

QTEST_MAIN(FrameTest)
#include "tst_frame.moc"
