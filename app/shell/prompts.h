// The questions the program asks its user: which file, which name, whether to save. The frame
// holds one set; tests replace them with answers of their own.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace shell {

enum class SaveAnswer { Save, Discard, Cancel };

struct Prompts {
    /// The new-file name dialog: `proposal` first; an empty result is a cancel.
    std::function<QString(QWidget *parent, const QString &proposal)> newFileName;
    /// The open dialog; an empty result is a cancel.
    std::function<QString(QWidget *parent)> openFileName;
    /// The save-as dialog, starting at `current`; an empty result is a cancel.
    std::function<QString(QWidget *parent, const QString &current)> saveFileName;
    /// The save-as dialog of an image; an empty result is a cancel.
    std::function<QString(QWidget *parent, const QString &proposal)> imageFileName;
    /// Whether a modified script named `name` is saved before it closes.
    std::function<SaveAnswer(QWidget *parent, const QString &name)> saveChanges;
    /// The line to go to (from 1), starting at `current`, at most `last`; 0 is a cancel.
    std::function<int(QWidget *parent, int current, int last)> lineNumber;
};

/// The dialogs of the desktop.
Prompts desktopPrompts();

} // namespace shell
