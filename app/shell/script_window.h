// A script window: the editor of one scene script or batch, loaded and saved in the encoding the
// file came in, with the window's error list.
#pragma once

#include "file_window.h"
#include "prompts.h"
#include "shell/editor/text_encoding.h"

#include "script/run_control.h"

#include <QPointer>

namespace shell {

class RayErrorWindow;

class VanteloWindow : public RayFileWindow {
    Q_OBJECT
public:
    VanteloWindow(const Prompts &prompts, QWidget *parent = nullptr);

    /// Loads `name`; false (with the reason) when it cannot be read.
    bool load(const QString &name, QString &why);
    /// Saves to the window's file; false when that failed or the user cancelled.
    bool save();
    /// Asks for a name and saves there.
    bool saveAs();
    /// A modified script asks whether to save; false when the user cancelled.
    bool maybeSave();
    /// Closes the window without asking again: its owner has already answered `maybeSave()`.
    void closeAnswered();

    const TextFormat &format() const { return format_; }

    /// The editor's text in the file's encoding, for the run commands; empty (with the reason
    /// in `why`) when a character cannot be written in it.
    bool encodedText(QByteArray &bytes, QString &why) const;

    RayErrorWindow *errorWindow() const { return errorWindow_; }
    void setErrorWindow(RayErrorWindow *window) { errorWindow_ = window; }
    /// Closes the window's error list, if it has one.
    void closeErrorWindow();

signals:
    /// A message the frame shows in its status bar.
    void statusMessage(const QString &text);
    /// The script was written to `name`.
    void saved(const QString &name);

protected:
    bool mayClose() override;
    /// A script window's error list closes with it.
    void willClose() override { closeErrorWindow(); }

private:
    bool writeTo(const QString &name);

    const Prompts &prompts_;
    TextFormat format_;
    QPointer<RayErrorWindow> errorWindow_;
    bool answered_ = false; ///< the save question was asked for this close
};

/// A text source over bytes, in the pieces the run control asks for.
script::RunControl::TextSource byteSource(const QByteArray &bytes);

} // namespace shell
