// The frame: construction, the actions and menus, the image and its scroller, the status bar.
#include "frame_window.h"

#include "error_window.h"
#include "find_bar.h"
#include "find_dialog.h"
#include "icons.h"
#include "recent_files.h"
#include "screen_placement.h"
#include "script_window.h"
#include "shell/help/help_window.h"
#include "status_bar.h"
#include "window_placement.h"

#include "script/binding.h"

#include "fotrel/display.h"
#include "fotrel/platform.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>

namespace shell {

namespace {

// Larger than the historic 400 x 300, which leaves too little room for a script window over a
// picture on today's screens; cut to the screen when it is smaller.
constexpr int InitialWidth = 1024;
constexpr int InitialHeight = 768;
constexpr int WindowPopup = 4;

} // namespace

RayMDIFileWindow::RayMDIFileWindow(QWidget *parent) : QMainWindow(parent), prompts_(desktopPrompts())
{
    setObjectName(QStringLiteral("Vantelo"));
    setWindowTitle(QStringLiteral("Vantelo"));
    setWindowIcon(vanteloIcon());
    placeOnScreen(*this, QSize(InitialWidth, InitialHeight));

    // The client area: the image view with the frame's scroll bars beside and below it.
    auto *centre = new QWidget(this);
    auto *grid = new QGridLayout(centre);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    client_ = new RayMDIClient(centre);
    horizontal_ = new QScrollBar(Qt::Horizontal, centre);
    vertical_ = new QScrollBar(Qt::Vertical, centre);
    grid->addWidget(client_, 0, 0);
    grid->addWidget(vertical_, 0, 1);
    grid->addWidget(horizontal_, 1, 0);
    setCentralWidget(centre);
    connect(client_, &RayMDIClient::rightDoubleClicked, this, [this] {
        if (runState() != 0)
            stopRendering();
    });
    connect(client_, &QMdiArea::subWindowActivated, this, [this] { updateStatus(); });
    client_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(client_, &QWidget::customContextMenuRequested, this, &RayMDIFileWindow::showImageMenu);

    control_ = std::make_unique<script::RunControl>(script_, runEvents());
    script_.keep_running = [this] { return keepScriptRunning(); };
    idle_.setSingleShot(true);
    idle_.setInterval(0);
    connect(&idle_, &QTimer::timeout, this, &RayMDIFileWindow::IdleAction);

    createActions();
    createMenus();
    createToolBar();
    createEditingComforts();
    frameStatus_ = new FrameStatus(*statusBar());
    encodingLabel_ = new QLabel(this);
    statusBar()->addPermanentWidget(encodingLabel_);
    connect(client_, &RayMDIClient::pixelHovered, this, &RayMDIFileWindow::showPixel);
    qApp->installEventFilter(this);

    initImage();
    updateStatus();
}

RayMDIFileWindow::~RayMDIFileWindow()
{
    qApp->removeEventFilter(this);
    idle_.stop();
    delete help_; // a window of its own, without a parent to take it along
    // The renderer keeps the view's adapter until it is told to let go, with all its memory.
    scroller_.reset();
    RiGetDC(nullptr);
    script::reset_binding();
    // The children go while the frame is whole: their last signals may still reach it.
    for (QMenu *menu : std::as_const(popups_))
        menu->disconnect(this);
    delete takeCentralWidget();
    client_ = nullptr;
}

// The renderer's off-screen image for the view; its size is the renderer's choice (RAYRESO,
// else the screen's size).
void RayMDIFileWindow::initImage()
{
    if (!RiGetDC(&client_->adapter())) {
        ShowMessageBox("Vantelo", "ビットマップ領域を確保できませんでした", MB_OK | MB_ICONEXCLAMATION);
        status_ = -5;
    }
    scroller_ = std::make_unique<RayScroller>(*client_, *horizontal_, *vertical_);
}

// A command's action: caption, id, keys and handler. It is placed by createMenus() (or on the
// frame itself when it has no menu item).
QAction *RayMDIFileWindow::createCommand(int id, const QString &caption, const QList<QKeySequence> &keys,
                                         void (RayMDIFileWindow::*handler)())
{
    auto *action = new QAction(caption, this);
    action->setData(id);
    action->setShortcuts(keys);
    if (handler)
        connect(action, &QAction::triggered, this, handler);
    actions_.insert(id, action);
    return action;
}

void RayMDIFileWindow::createActions()
{
    using K = QKeySequence;
    // Commands with an accelerator but no menu item: the frame itself holds them.
    addAction(createCommand(CM_ERRORNEXT, QStringLiteral("次のエラー"), {K(Qt::ALT | Qt::Key_F8)},
                            &RayMDIFileWindow::WMErrorNext));
    addAction(createCommand(CM_ERRORPREV, QStringLiteral("前のエラー"), {K(Qt::ALT | Qt::Key_F7)},
                            &RayMDIFileWindow::WMErrorPrev));
    addAction(createCommand(CM_TOPIC, QStringLiteral("キーワードヘルプ"), {K(Qt::CTRL | Qt::Key_F1), K(Qt::Key_F1)},
                            &RayMDIFileWindow::CMTopic));

    stopAction_ = new QAction(QStringLiteral("レンダリング中止"), this);
    stopAction_->setShortcut(K(Qt::Key_Escape));
    stopAction_->setEnabled(false);
    connect(stopAction_, &QAction::triggered, this, &RayMDIFileWindow::stopRendering);
    addAction(stopAction_);

    zoomFitAction_ = new QAction(QStringLiteral("全体表示"), this);
    zoomFitAction_->setShortcut(K(Qt::CTRL | Qt::Key_0));
    connect(zoomFitAction_, &QAction::triggered, client_, &RayMDIClient::zoomToFit);
    zoomActualAction_ = new QAction(QStringLiteral("等倍"), this);
    zoomActualAction_->setShortcut(K(Qt::CTRL | Qt::Key_1));
    connect(zoomActualAction_, &QAction::triggered, client_, &RayMDIClient::zoomActualSize);
    zoomInAction_ = new QAction(QStringLiteral("拡大"), this);
    zoomInAction_->setShortcuts({K::ZoomIn, K(Qt::CTRL | Qt::Key_Equal)});
    connect(zoomInAction_, &QAction::triggered, client_, &RayMDIClient::zoomIn);
    zoomOutAction_ = new QAction(QStringLiteral("縮小"), this);
    zoomOutAction_->setShortcut(K::ZoomOut);
    connect(zoomOutAction_, &QAction::triggered, client_, &RayMDIClient::zoomOut);
    saveImageAction_ = new QAction(QStringLiteral("画像を保存..."), this);
    saveImageAction_->setShortcut(K(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    connect(saveImageAction_, &QAction::triggered, this, &RayMDIFileWindow::saveImage);
    for (QAction *action : {zoomFitAction_, zoomActualAction_, zoomInAction_, zoomOutAction_, saveImageAction_})
        addAction(action);
    connect(client_, &RayMDIClient::geometryOfImageChanged, this, [this] { updateStatus(); });

    // file
    createCommand(CM_FILENEW, QStringLiteral("新規(&N)"), {K::New}, &RayMDIFileWindow::NewFile);
    createCommand(CM_FILEOPEN, QStringLiteral("ｵｰﾌﾟﾝ(&O)..."), {K::Open}, &RayMDIFileWindow::OpenFile);
    createCommand(CM_FILESAVE, QStringLiteral("保存(&S)"), {K::Save}, &RayMDIFileWindow::fileSave);
    createCommand(CM_FILESAVEAS, QStringLiteral("名前を変え保存(&A)..."), {K(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
                  &RayMDIFileWindow::fileSaveAs);
    connect(createCommand(CM_EXIT, QStringLiteral("終了(&x)"), {K(Qt::CTRL | Qt::Key_Q)}, nullptr), &QAction::triggered,
            this, &QWidget::close);

    // edit: the historic accelerators stand in the captions; the desktop's usual keys work too.
    createCommand(CM_EDITUNDO, QStringLiteral("取消(&U)\tGRPH+BS"), {K(Qt::ALT | Qt::Key_Backspace), K::Undo},
                  &RayMDIFileWindow::editUndo);
    createCommand(CM_EDITCUT, QStringLiteral("ｶｯﾄ(&C)\tSHIFT+DEL"),
                  {K(Qt::SHIFT | Qt::Key_Delete), K(Qt::CTRL | Qt::Key_X)}, &RayMDIFileWindow::editCut);
    createCommand(CM_EDITCOPY, QStringLiteral("ｺﾋﾟｰ(&o)\tCTRL+INS"),
                  {K(Qt::CTRL | Qt::Key_Insert), K(Qt::CTRL | Qt::Key_C)}, &RayMDIFileWindow::editCopy);
    createCommand(CM_EDITPASTE, QStringLiteral("ﾍﾟｰｽﾄ(&P)\tSHIFT+INS"),
                  {K(Qt::SHIFT | Qt::Key_Insert), K(Qt::CTRL | Qt::Key_V)}, &RayMDIFileWindow::editPaste);
    createCommand(CM_EDITDELETE, QStringLiteral("削除(&D)\tDEL"), {}, &RayMDIFileWindow::editDelete);
    createCommand(CM_EDITCLEAR, QStringLiteral("全部削除(&l)\tCTRL+DEL"), {K(Qt::CTRL | Qt::Key_Delete)},
                  &RayMDIFileWindow::editClearAll);

    // search
    // Ctrl+F opens the find bar (createEditingComforts); the dialog keeps its menu item.
    createCommand(CM_EDITFIND, QStringLiteral("検索(&F)..."), {}, &RayMDIFileWindow::editFind);
    createCommand(CM_EDITREPLACE, QStringLiteral("置換(&R)..."), {K(Qt::CTRL | Qt::Key_H)},
                  &RayMDIFileWindow::editReplace);
    createCommand(CM_EDITFINDNEXT, QStringLiteral("次候補(&N)\tF･3"), {K(Qt::Key_F3)}, &RayMDIFileWindow::editFindNext);

    // run: resuming is grayed until a render or clear has run.
    createCommand(CM_RAYEXEC, QStringLiteral("ﾚﾝﾀﾞﾘﾝｸﾞ(&R)"), {K(Qt::CTRL | Qt::Key_R)}, &RayMDIFileWindow::CMRayExec);
    createCommand(CM_WIREEXEC, QStringLiteral("ﾜｲﾔｰ表示(&W)"), {K(Qt::CTRL | Qt::SHIFT | Qt::Key_W)},
                  &RayMDIFileWindow::CMWireExec);
    createCommand(CM_CLEAREXEC, QStringLiteral("背景ｸﾘｱ(&C)"), {}, &RayMDIFileWindow::CMClearExec);
    createCommand(CM_RESTART, QStringLiteral("ﾚﾝﾀﾞﾘﾝｸﾞ再開"), {}, &RayMDIFileWindow::CMRestart)->setEnabled(false);

    // window
    connect(createCommand(CM_TILECHILDREN, QStringLiteral("ﾀｲﾙ(&T)"), {}, nullptr), &QAction::triggered, client_,
            &QMdiArea::tileSubWindows);
    connect(createCommand(CM_CASCADECHILDREN, QStringLiteral("ｶｽｹｰﾄﾞ(&C)"), {}, nullptr), &QAction::triggered, client_,
            &QMdiArea::cascadeSubWindows);
    createCommand(CM_ARRANGEICONS, QStringLiteral("ｱｲｺﾝ再配置(&I)"), {}, &RayMDIFileWindow::arrangeIcons);
    createCommand(CM_WINDOWHIDE, QStringLiteral("表示/非表示(&V)"), {}, &RayMDIFileWindow::WindowHide)
        ->setCheckable(true);
    createCommand(CM_CLOSECHILDREN, QStringLiteral("終了(&l)"), {}, &RayMDIFileWindow::closeChildren);
    createCommand(CM_SAVESTATE, QStringLiteral("ﾃﾞｽｸﾄｯﾌﾟ保存(&S)"), {}, &RayMDIFileWindow::SaveState);
    createCommand(CM_RESTORESTATE, QStringLiteral("ﾃﾞｽｸﾄｯﾌﾟ復元(&R)"), {}, &RayMDIFileWindow::RestoreState);

    // help
    createCommand(CM_HELPINDEX, QStringLiteral("索引(&I)"), {}, &RayMDIFileWindow::HelpIndex);
    createCommand(CM_HELPHELP, QStringLiteral("ヘルプの使い方(&U)"), {}, &RayMDIFileWindow::HelpHelp);
    createCommand(CM_HELPABOUT, QStringLiteral("Vanteloについて(&A)..."), {}, &RayMDIFileWindow::HelpAbout);
    createCommand(CM_SHAREHELP, QStringLiteral("ｼｪｱｳｪｱについて(&S)..."), {}, &RayMDIFileWindow::ShareHelp);
}

// The menu bar: each popup places the commands createActions() built, in menu order.
void RayMDIFileWindow::createMenus()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("ﾌｧｲﾙ(&F)"));
    file->addActions({action(CM_FILENEW), action(CM_FILEOPEN), action(CM_FILESAVE), action(CM_FILESAVEAS)});
    file->addSeparator();
    file->addAction(action(CM_EXIT));

    QMenu *edit = menuBar()->addMenu(QStringLiteral("編集(&E)"));
    edit->addAction(action(CM_EDITUNDO));
    edit->addSeparator();
    edit->addActions(
        {action(CM_EDITCUT), action(CM_EDITCOPY), action(CM_EDITPASTE), action(CM_EDITDELETE), action(CM_EDITCLEAR)});
    connect(edit, &QMenu::aboutToShow, this, &RayMDIFileWindow::updateEditMenu);
    connect(edit, &QMenu::aboutToHide, this, &RayMDIFileWindow::enableEditCommands);

    QMenu *search = menuBar()->addMenu(QStringLiteral("検索(&S)"));
    search->addActions({action(CM_EDITFIND), action(CM_EDITREPLACE), action(CM_EDITFINDNEXT)});

    QMenu *run = menuBar()->addMenu(QStringLiteral("実行(&R)"));
    run->addActions({action(CM_RAYEXEC), action(CM_WIREEXEC), action(CM_CLEAREXEC), action(CM_RESTART)});

    QMenu *window = menuBar()->addMenu(QStringLiteral("ｳｲﾝﾄﾞｳ(&W)"));
    window->addActions({action(CM_TILECHILDREN), action(CM_CASCADECHILDREN), action(CM_ARRANGEICONS),
                        action(CM_WINDOWHIDE), action(CM_CLOSECHILDREN)});
    window->addSeparator();
    window->addActions({action(CM_SAVESTATE), action(CM_RESTORESTATE)});
    connect(window, &QMenu::aboutToShow, this, &RayMDIFileWindow::updateWindowMenu);

    QMenu *help = menuBar()->addMenu(QStringLiteral("ﾍﾙﾌﾟ(&H)"));
    help->addActions({action(CM_HELPINDEX), action(CM_HELPHELP)});
    help->addSeparator();
    help->addActions({action(CM_HELPABOUT), action(CM_SHAREHELP)});

    popups_ = {file, edit, search, run, window, help};
}

// Closed, the edit popup's items work again as accelerators; each command checks what it can do.
void RayMDIFileWindow::enableEditCommands()
{
    if (runState() != 0)
        return;
    for (int id : {CM_EDITUNDO, CM_EDITCUT, CM_EDITCOPY, CM_EDITPASTE, CM_EDITDELETE, CM_EDITCLEAR})
        action(id)->setEnabled(true);
}

// The window popup's changing part, rebuilt each time it opens: after its fixed commands, one
// numbered item per MDI child, the active child checked.
void RayMDIFileWindow::updateWindowMenu()
{
    QMenu *window = popup(WindowPopup);
    const QList<QAction *> items = window->actions();
    const int fixed = static_cast<int>(items.indexOf(action(CM_RESTORESTATE))) + 1;
    for (qsizetype i = items.size() - 1; i >= fixed; --i) {
        window->removeAction(items[i]);
        items[i]->deleteLater();
    }
    const QList<QMdiSubWindow *> children = client_->subWindowList();
    if (!children.isEmpty())
        window->addSeparator();
    int number = 1;
    for (QMdiSubWindow *child : children) {
        QString title = child->windowTitle().replace(QStringLiteral("[*]"), child->isWindowModified() ? "*" : "");
        QAction *item = window->addAction(QStringLiteral("&%1 %2").arg(number++).arg(title));
        item->setCheckable(true);
        item->setChecked(child == client_->activeSubWindow());
        connect(item, &QAction::triggered, this, [this, child] {
            child->show();
            client_->setActiveSubWindow(child);
        });
    }
}

// Between renders, a right click on the image offers its zoom and saving.
void RayMDIFileWindow::showImageMenu(const QPoint &at)
{
    if (runState() != 0 || busy_)
        return;
    QMenu menu(this);
    menu.addActions({zoomFitAction_, zoomActualAction_, zoomInAction_, zoomOutAction_});
    menu.addSeparator();
    menu.addAction(saveImageAction_);
    menu.exec(client_->mapToGlobal(at));
}

void RayMDIFileWindow::createToolBar()
{
    QToolBar *bar = addToolBar(QStringLiteral("画像"));
    bar->setObjectName(QStringLiteral("ImageToolBar"));
    bar->setMovable(false);
    // Each button: the command and its icon's name in the desktop's icon theme (a null command
    // is a separator).
    const struct {
        QAction *command;
        const char *icon;
    } buttons[] = {
        {action(CM_RAYEXEC), "media-playback-start"},
        {action(CM_WIREEXEC), "vantelo-wire"},
        {action(CM_RESTART), "media-seek-forward"},
        {stopAction_, "process-stop"},
        {nullptr, nullptr},
        {zoomFitAction_, "zoom-fit-best"},
        {zoomActualAction_, "zoom-original"},
        {zoomInAction_, "zoom-in"},
        {zoomOutAction_, "zoom-out"},
        {nullptr, nullptr},
        {saveImageAction_, "document-save-as"},
    };
    for (const auto &button : buttons) {
        if (!button.command) {
            bar->addSeparator();
            continue;
        }
        setToolIcon(*button.command, QString::fromLatin1(button.icon));
        bar->addAction(button.command);
    }
}

QMenu *RayMDIFileWindow::popup(int index) const
{
    return index >= 0 && index < popups_.size() ? popups_[index] : nullptr;
}

HelpWindow *RayMDIFileWindow::helpWindow()
{
    if (!help_) {
        help_ = new HelpWindow();
        placeOnScreen(*help_, help_->size(), this);
    }
    return help_;
}

// --- children ---

void RayMDIFileWindow::addWindow(RayFileWindow *window)
{
    client_->addSubWindow(window);
    if (qobject_cast<VanteloWindow *>(window))
        placeInCascade(*client_, *window); // where the desktop restores a window, it moves it after
    connect(window, &RayFileWindow::closing, this, [this](RayFileWindow *closing) {
        if (auto *errors = qobject_cast<RayErrorWindow *>(closing)) {
            if (errors->script() && errors->script()->errorWindow() == errors)
                errors->script()->setErrorWindow(nullptr);
        }
        if (closing == currentError_)
            WMErrorCurr(nullptr, 0);
        client_->viewport()->update();
    });
    if (auto *script = qobject_cast<VanteloWindow *>(window)) {
        connect(script, &VanteloWindow::statusMessage, this,
                [this](const QString &text) { statusBar()->showMessage(text, 5000); });
        connect(script, &VanteloWindow::saved, recent_, &RecentFiles::add);
    }
}

QList<RayFileWindow *> RayMDIFileWindow::fileWindows() const
{
    QList<RayFileWindow *> windows;
    for (QMdiSubWindow *child : client_->subWindowList(QMdiArea::CreationOrder))
        if (auto *window = qobject_cast<RayFileWindow *>(child))
            windows << window;
    return windows;
}

RayFileWindow *RayMDIFileWindow::activeFileWindow() const
{
    return qobject_cast<RayFileWindow *>(client_->activeSubWindow());
}

VanteloWindow *RayMDIFileWindow::activeScript() const
{
    return qobject_cast<VanteloWindow *>(client_->activeSubWindow());
}

VanteloWindow *RayMDIFileWindow::findScript(const QString &name) const
{
    const QString wanted = QFileInfo(name).absoluteFilePath();
    for (RayFileWindow *window : fileWindows())
        if (auto *script = qobject_cast<VanteloWindow *>(window))
            if (QFileInfo(script->fileName()).absoluteFilePath() == wanted)
                return script;
    return nullptr;
}

VanteloWindow *RayMDIFileWindow::openScript(const QString &name)
{
    if (VanteloWindow *open = findScript(name)) {
        open->show();
        client_->setActiveSubWindow(open);
        recent_->add(name);
        return open;
    }
    auto *window = new VanteloWindow(prompts_);
    QString why;
    if (!window->load(name, why)) {
        delete window;
        recent_->remove(name);
        // The box is titled with the name, but a title can be cut: the text names the file too.
        const QString text = QFileInfo::exists(name) ? QStringLiteral("\"%1\"ファイルを読込めない\n%2").arg(name, why)
                                                     : QStringLiteral("ﾌｧｲﾙが見つかりません\n%1").arg(name);
        ShowMessageBox(name.toUtf8().constData(), text.toUtf8().constData(), MB_OK | MB_ICONSTOP);
        return nullptr;
    }
    addWindow(window);
    window->show();
    recent_->add(name);
    return window;
}

// New file: "new%d.ray" with the next number is proposed.
void RayMDIFileWindow::NewFile()
{
    const QString proposal = QStringLiteral("new%1.ray").arg(newFileCounter_++);
    const QString name = prompts_.newFileName ? prompts_.newFileName(this, proposal) : QString();
    if (name.isEmpty())
        return;
    auto *window = new VanteloWindow(prompts_);
    window->setFileName(name);
    addWindow(window);
    window->show();
}

void RayMDIFileWindow::OpenFile()
{
    const QString name = prompts_.openFileName ? prompts_.openFileName(this) : QString();
    if (!name.isEmpty())
        openScript(name);
}

// Show/hide: the children go between shown (without activation) and hidden; the item is
// checked while they are hidden.
void RayMDIFileWindow::WindowHide()
{
    childrenShown_ = !childrenShown_;
    setChildrenVisible(childrenShown_);
    action(CM_WINDOWHIDE)->setChecked(!childrenShown_);
    client_->viewport()->update();
}

// Shown children come back without taking the focus from where it was.
void RayMDIFileWindow::setChildrenVisible(bool visible)
{
    for (QMdiSubWindow *child : client_->subWindowList()) {
        if (!visible) {
            child->hide();
            continue;
        }
        child->setAttribute(Qt::WA_ShowWithoutActivating);
        child->show();
        child->setAttribute(Qt::WA_ShowWithoutActivating, false);
    }
}

void RayMDIFileWindow::beep()
{
    QApplication::beep();
    emit beeped();
}

// --- status bar and the running state of the user interface ---

void RayMDIFileWindow::updateStatus()
{
    frameStatus_->showPicture(client_->pictureRect().size(), client_->zoom());
    if (VanteloWindow *script = activeScript())
        encodingLabel_->setText(encodingName(script->format().encoding));
    else
        encodingLabel_->clear();
    if (runState() != 0)
        showRenderProgress();
}

// While a render runs, the only commands are stopping it and looking at the image.
void RayMDIFileWindow::setRunningUi(bool running)
{
    menuBar()->setEnabled(!running);
    for (QAction *item : std::as_const(actions_))
        item->setEnabled(!running);
    if (!running)
        action(CM_RESTART)->setEnabled(canResume());
    saveImageAction_->setEnabled(!running);
    stopAction_->setEnabled(running);
    if (running) {
        restartRenderClock();
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        frameStatus_->endProgress();
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }
}

// --- events ---

void RayMDIFileWindow::closeEvent(QCloseEvent *event)
{
    if (runState() != 0 || busy_) {
        event->ignore();
        return;
    }
    if (!closeAllChildren()) {
        event->ignore();
        return;
    }
    if (help_)
        help_->close();
    event->accept();
}

bool RayMDIFileWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (blocksEditingInput(watched, event))
        return true;
    // The right double click anywhere in the frame stops a render.
    if (event->type() == QEvent::MouseButtonDblClick && (runState() != 0 || busy_)) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        auto *widget = qobject_cast<QWidget *>(watched);
        if (mouse->button() == Qt::RightButton && widget && widget->window() == this) {
            stopRendering();
            return true;
        }
    }
    // In an editor, the historic clear-all accelerator wins over the editor's own use of the key.
    if (event->type() == QEvent::ShortcutOverride && qobject_cast<RayEdit *>(watched)) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->keyCombination() == QKeyCombination(Qt::CTRL, Qt::Key_Delete) ||
            key->keyCombination() == QKeyCombination(Qt::ALT, Qt::Key_Backspace)) {
            event->ignore();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace shell
