// The frame: the MDI window whose client area shows the image being rendered, its menus and
// accelerators, the run commands and the idle-time render loop, the error list navigation,
// the desktop file and help.
#pragma once

#include "error_window.h"
#include "image_view.h"
#include "menu_ids.h"
#include "prompts.h"
#include "script_window.h"
#include "shell/help/help_window.h"

#include "script/run_control.h"
#include "script/script_state.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QScrollBar;

namespace shell {

class FindBar;
class FindDialog;
class FrameStatus;
class HelpWindow;
class RayErrorWindow;
class RayFileWindow;
class RecentFiles;
class VanteloWindow;

class RayMDIFileWindow : public QMainWindow {
    Q_OBJECT
public:
    /// Builds the frame and makes the renderer's off-screen image for its view. `status()` is
    /// -5 when the image could not be made.
    explicit RayMDIFileWindow(QWidget *parent = nullptr);
    ~RayMDIFileWindow() override;

    int status() const { return status_; }

    // --- parts a host or a test reaches ---
    RayMDIClient *client() const { return client_; }
    RayScroller *scroller() const { return scroller_.get(); }
    QAction *action(int id) const { return actions_.value(id); }
    QMenu *popup(int index) const;
    Prompts &prompts() { return prompts_; }
    script::RunControl &runControl() { return *control_; }
    void setStepping(const script::Stepping &stepping) { control_->set_stepping(stepping); }
    /// The frame's current error window.
    RayErrorWindow *currentErrorWindow() const { return currentError_; }
    HelpWindow *helpWindow();
    FindBar *findBar() const { return findBar_; }
    RecentFiles *recentFiles() const { return recent_; }
    /// 0 idle, 1 rendering, 2 resume requested.
    int runState() const { return control_->run_state(); }
    bool childrenHidden() const { return childrenHidden_; }
    /// The status line: the render's progress and outcome, the picture, the pixel under the mouse.
    FrameStatus *frameStatus() const { return frameStatus_; }

    /// Opens a script window on `name`; null when it cannot be read (reported).
    VanteloWindow *openScript(const QString &name);
    /// The script window showing `name`, or null.
    VanteloWindow *findScript(const QString &name) const;
    VanteloWindow *activeScript() const;
    RayFileWindow *activeFileWindow() const;
    /// The script and error windows, in the MDI area's order.
    QList<RayFileWindow *> fileWindows() const;

    // --- commands ---
    void NewFile();
    void OpenFile();
    void CMRayExec();
    void CMWireExec();
    void CMClearExec();
    void CMRestart();
    /// Stops the render, as the right double click does.
    void stopRendering();
    void WindowHide();
    void SaveState();
    void RestoreState();
    void WMErrorNext();
    void WMErrorPrev();
    /// Chooses line `n` (from 0) of the current error window.
    void ErrorCtl(int n);
    void CMTopic();
    /// Closes the active child (a modified script asks first).
    void closeActiveWindow();
    /// Asks for a line and puts the active editor's caret there.
    void goToLine();
    void editFindBar();
    void editFindPrevious();
    void HelpIndex();
    void HelpHelp();
    void ShareHelp();
    void HelpAbout();
    /// Saves the finished image as PNG.
    void saveImage();

    /// Runs the edit-menu state rules (as on opening the edit popup).
    void updateEditMenu();

signals:
    /// A beep (next or previous error past the list's ends).
    void beeped();
    /// The render loop made a step (tests wait on it).
    void renderStepped();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // frame_window.cpp
    void createActions();
    void createMenus();
    void createToolBar();
    QAction *createCommand(int id, const QString &caption, const QList<QKeySequence> &keys,
                           void (RayMDIFileWindow::*handler)());
    void enableEditCommands();
    void updateWindowMenu();
    void showImageMenu(const QPoint &at);
    void addWindow(RayFileWindow *window);
    void initImage();
    void updateStatus();
    void setRunningUi(bool running);
    void beep();
    void setChildrenVisible(bool visible);
    // frame_edit.cpp
    void editUndo();
    void editCut();
    void editCopy();
    void editPaste();
    void editDelete();
    void editClearAll();
    void editFind();
    void editReplace();
    void editFindNext();
    void fileSave();
    void fileSaveAs();
    void closeChildren();
    bool closeAllChildren();
    void arrangeIcons();
    void createEditingComforts();
    bool blocksEditingInput(QObject *watched, QEvent *event) const;
    // frame_run.cpp
    enum class RunCommand { Render, Wire, Clear };
    void runCommand(RunCommand command);
    script::RunEvents runEvents();
    bool prepareRun(VanteloWindow *&window, QByteArray &bytes);
    void hideChildren();
    void showChildren();
    void scheduleIdle();
    void IdleAction();
    void afterCommand();
    bool keepScriptRunning();
    void sceneStarted();
    void sceneEnded(const QString &script, bool finished);
    void restartRenderClock();
    double renderSeconds() const;
    void endWith(const QString &outcome);
    void showRenderProgress();
    bool canResume() const;
    void showPixel(QPoint pixel, bool inside);
    // frame_errors.cpp
    void ErrorWindow(const QString &errorFile, const QString &scriptName);
    void WMErrorCurr(RayErrorWindow *sender, int how);

    int status_ = 0;
    Prompts prompts_;
    RayMDIClient *client_ = nullptr;
    QScrollBar *horizontal_ = nullptr;
    QScrollBar *vertical_ = nullptr;
    std::unique_ptr<RayScroller> scroller_;
    QHash<int, QAction *> actions_;
    QList<QMenu *> popups_;
    QAction *stopAction_ = nullptr;
    QAction *zoomFitAction_ = nullptr;
    QAction *zoomActualAction_ = nullptr;
    QAction *zoomInAction_ = nullptr;
    QAction *zoomOutAction_ = nullptr;
    QAction *saveImageAction_ = nullptr;
    FrameStatus *frameStatus_ = nullptr;
    QLabel *encodingLabel_ = nullptr;

    int newFileCounter_ = 1;
    bool childrenHidden_ = false;
    bool childrenShown_ = true; ///< the show/hide command's state
    bool busy_ = false;         ///< a command is running a script
    QPointer<RayErrorWindow> currentError_;
    QPointer<VanteloWindow> runner_; ///< the script window whose command is running
    QPointer<HelpWindow> help_;
    QPointer<FindDialog> find_;
    FindBar *findBar_ = nullptr;
    RecentFiles *recent_ = nullptr;
    bool barSearchedLast_ = false; ///< F3 repeats the find bar's search, not the dialog's

    script::ScriptState script_;
    std::unique_ptr<script::RunControl> control_;
    QTimer idle_;
    QElapsedTimer renderClock_;  ///< since the render (or its resumption) started
    double renderStartDone_ = 0; ///< the share done when the clock started
    bool outcomeShown_ = false;  ///< the status line says how the last command's run ended
    QElapsedTimer scriptClock_;  ///< since the running script last let events through
    bool scriptStopRequested_ = false;
    QString renderingScript_;
};

} // namespace shell
