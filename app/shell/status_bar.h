// The frame's status line: how a render goes (a progress bar with the time left) and how it
// ended, the picture's size and zoom, and the pixel under the mouse.
#pragma once

#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>

class QLabel;
class QProgressBar;
class QStatusBar;

namespace shell {

/// Seconds a render has left at share `done` (0..1) after `elapsed` seconds in which it went
/// from share `startDone` to `done`; -1 while too little has been done to tell.
double secondsLeft(double done, double startDone, double elapsed);
/// "m:ss", or "h:mm:ss" from an hour on.
QString clockText(double seconds);

class FrameStatus : public QObject {
    Q_OBJECT
public:
    /// Adds its widgets to `bar`; `bar` owns them.
    explicit FrameStatus(QStatusBar &bar);

    /// A render of `script` runs: share `done` (0..1, or -1 when it cannot be told) and an
    /// estimate of the seconds left (-1 when none).
    void showProgress(const QString &script, double done, double left);
    /// The render or run has ended: `text` says how, until the next one starts.
    void showOutcome(const QString &text);
    /// The progress bar goes; the outcome stays.
    void endProgress();

    /// The picture's size in pixels and the zoom of the view.
    void showPicture(QSize size, double zoom);
    /// The pixel under the mouse: its place and colour (0x00RRGGBB); `inside` false clears it.
    void showPixel(QPoint pixel, unsigned rgb, bool inside);

    QString messageText() const;
    /// The progress bar's value (0..100), or -1 while it is hidden.
    int progressValue() const;
    QString progressText() const;

private:
    QLabel *message_;
    QProgressBar *progress_;
    QLabel *picture_;
    QLabel *pixel_;
};

} // namespace shell
