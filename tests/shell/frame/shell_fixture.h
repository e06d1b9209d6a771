// What the desktop program's tests share: a recorder for message boxes and beeps, a scratch
// directory that is also the current directory, and a fresh frame whose dialogs answer by
// themselves.
#pragma once

#include "shell/frame_window.h"

#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace shell_testing {

struct RecordedBox {
    QString caption;
    QString text;
    unsigned style = 0;
};

/// Every message box shown while a recorder lives; none blocks.
class BoxRecorder {
public:
    BoxRecorder();
    ~BoxRecorder();
    QList<RecordedBox> boxes() const;
    QStringList texts() const;
    void clear();
};

/// A scratch directory made the current directory, and a frame over it.
class FrameFixture {
public:
    /// `rayreso`: the image size the renderer makes ("64 48" keeps tests small); null to unset.
    explicit FrameFixture(const char *rayreso = "64 48");
    ~FrameFixture();

    shell::RayMDIFileWindow &frame() { return *frame_; }
    BoxRecorder &boxes() { return boxes_; }
    QString path(const QString &name) const { return dir_.filePath(name); }
    /// Writes `bytes` to the scratch file `name` and returns its path.
    QString write(const QString &name, const QByteArray &bytes) const;
    /// Opens a script window on a scratch file holding `text`.
    shell::VanteloWindow *openScript(const QString &name, const QByteArray &text);
    /// Steps the event loop until no render runs (at most `ms`); false on a time-out.
    bool waitIdle(int ms = 60000);

private:
    QTemporaryDir dir_;
    QString previousDir_;
    BoxRecorder boxes_;
    std::unique_ptr<shell::RayMDIFileWindow> frame_;
};

/// A scene of `width` x `height` pixels rendered into the window: a lit sphere.
QByteArray sphereScene(int width = 48, int height = 36, const char *name = "ball");

} // namespace shell_testing
