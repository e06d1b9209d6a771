// The program's icons, drawn at start-up so that no image files have to travel with it.
#pragma once

#include <QIcon>

namespace shell {

/// The frame's icon: a shaded ball.
QIcon vanteloIcon();
/// The script windows' icon: a page of text.
QIcon editIcon();
/// The error windows' icon: a page with a red mark.
QIcon errorIcon();

} // namespace shell
