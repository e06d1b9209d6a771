// The program's icons: its own, drawn at start-up, and the tool bar's, from the desktop's icon
// theme with a set of the program's own behind them.
#pragma once

#include <QIcon>

class QAction;

namespace shell {

/// The frame's icon: a shaded ball.
QIcon vanteloIcon();
/// The script windows' icon: a page of text.
QIcon editIcon();
/// The error windows' icon: a page with a red mark.
QIcon errorIcon();

/// The icon `name` of the desktop's icon theme, else the program's own of that name.
QIcon themeIcon(const QString &name);
/// The tip of a tool button: the caption without its mnemonic, tab part or dots, and the first
/// shortcut in brackets.
QString toolTipFor(const QString &caption, const QKeySequence &shortcut);
/// Gives `action` the theme icon `name` on tool bars (menus keep their plain captions) and its
/// caption as tooltip.
void setToolIcon(QAction &action, const QString &name);

} // namespace shell
