// The frame: its menus, the edit-menu states, new file names, the image view's scroll bars,
// the show/hide command.
#include "shell_fixture.h"

#include "shell/script_window.h"

#include "fotrel/display.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

using namespace shell_testing;

class FrameTest : public QObject {
    Q_OBJECT
private slots:
    void menusHoldTheCaptionsAndIdsAsWritten();
    void editItemsFollowTheActiveEditor();
    void theFifthNewFileIsProposedAsNew5();
    void aLargeImageGivesScrollBarsAndASizeOfLettersTheClientArea();
    void showHideTogglesTheChildrenAndTheCheckMark();
    void theAboutBoxSaysWhatAndWhich();
};

void FrameTest::menusHoldTheCaptionsAndIdsAsWritten()
{
    FrameFixture f;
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
    int position[6] = {};
    for (int i = 0; i < 6; ++i)
        QCOMPARE(bar[i]->text(), QString::fromUtf8(popups[i]));
    for (const Item &item : items) {
        QMenu *menu = f.frame().popup(item.popup);
        QVERIFY(menu);
        QAction *action = menu->actions().value(position[item.popup]++);
        QVERIFY2(action, item.caption ? item.caption : "separator");
        if (!item.caption) {
            QVERIFY(action->isSeparator());
            continue;
        }
        QCOMPARE(action->text(), QString::fromUtf8(item.caption));
        QCOMPARE(action->data().toInt(), item.id);
        QCOMPARE(f.frame().action(item.id), action);
    }
    // The resume item is grayed until a render or clear run.
    QVERIFY(!f.frame().action(209)->isEnabled());
    // The accelerators of "RayCommands".
    const struct {
        int id;
        QKeySequence key;
    } keys[] = {
        {24320, QKeySequence(Qt::SHIFT | Qt::Key_Delete)},  {24321, QKeySequence(Qt::CTRL | Qt::Key_Insert)},
        {24322, QKeySequence(Qt::SHIFT | Qt::Key_Insert)},  {24324, QKeySequence(Qt::CTRL | Qt::Key_Delete)},
        {24325, QKeySequence(Qt::ALT | Qt::Key_Backspace)}, {24328, QKeySequence(Qt::Key_F3)},
        {204, QKeySequence(Qt::ALT | Qt::Key_F8)},          {205, QKeySequence(Qt::ALT | Qt::Key_F7)},
        {206, QKeySequence(Qt::CTRL | Qt::Key_F1)},
    };
    for (const auto &key : keys)
        QVERIFY2(f.frame().action(key.id)->shortcuts().contains(key.key), qPrintable(key.key.toString()));
}

void FrameTest::editItemsFollowTheActiveEditor()
{
    FrameFixture f;
    auto editState = [&f] {
        f.frame().updateEditMenu();
        QString state;
        for (int id : {24325, 24320, 24321, 24322, 24323, 24324})
            state += f.frame().action(id)->isEnabled() ? u'1' : u'0';
        return state;
    };
    QApplication::clipboard()->setText(QStringLiteral("Color 1"));
    QCOMPARE(editState(), QStringLiteral("000000")); // no child: all grayed

    shell::VanteloWindow *script = f.openScript(QStringLiteral("a.ray"), "Begin \"a\"\n");
    QVERIFY(script);
    QCOMPARE(editState(), QStringLiteral("000100")); // paste only: clipboard text, no selection

    script->editor()->selectAll();
    QCOMPARE(editState(), QStringLiteral("011111"));

    script->editor()->textCursor().insertText(QStringLiteral("x"));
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
    f.frame().prompts().newFileName = [&proposals](QWidget *, const QString &proposal) {
        proposals << proposal;
        return proposals.size() == 2 ? QString() : proposal; // the second one is cancelled
    };
    for (int i = 0; i < 5; ++i)
        f.frame().NewFile();
    QCOMPARE(proposals, (QStringList{"new1.ray", "new2.ray", "new3.ray", "new4.ray", "new5.ray"}));
    QCOMPARE(f.frame().fileWindows().size(), 4);
    QCOMPARE(f.frame().fileWindows().back()->fileName(), QStringLiteral("new5.ray"));
}

void FrameTest::aLargeImageGivesScrollBarsAndASizeOfLettersTheClientArea()
{
    {
        FrameFixture f("1024 768");
        f.frame().resize(640, 480);
        QCoreApplication::processEvents();
        const QPoint range = f.frame().scroller()->range();
        const QSize view = f.frame().client()->viewport()->size();
        QCOMPARE(range, QPoint(1024 - view.width(), 768 - view.height()));
        f.frame().scroller()->scrollTo(5000, -3);
        QCOMPARE(f.frame().scroller()->position(), QPoint(range.x(), 0)); // clamped
        QCOMPARE(f.frame().client()->origin(), QPoint(range.x(), 0));
        // Fit shows the whole image: no range is left.
        f.frame().client()->zoomToFit();
        QCOMPARE(f.frame().scroller()->range(), QPoint(0, 0));
    }
    {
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
    QVERIFY(script->isHidden());
    QVERIFY(f.frame().action(203)->isChecked());
    f.frame().WindowHide();
    QVERIFY(!script->isHidden());
    QVERIFY(!f.frame().action(203)->isChecked());
}

void FrameTest::theAboutBoxSaysWhatAndWhich()
{
    FrameFixture f;
    QTimer::singleShot(0, [] {
        QWidget *box = QApplication::activeModalWidget();
        QVERIFY(box);
        QCOMPARE(box->objectName(), QStringLiteral("AboutBox"));
        QStringList lines;
        for (QLabel *label : box->findChildren<QLabel *>())
            if (!label->text().isEmpty())
                lines << label->text();
        QVERIFY(lines.contains(QStringLiteral("Vantelo for Windows")));
        QVERIFY(lines.contains(QStringLiteral("Vantelo Version 2.81")));
        static_cast<QDialog *>(box)->accept();
    });
    f.frame().HelpAbout();
}

QTEST_MAIN(FrameTest)
#include "tst_frame.moc"
