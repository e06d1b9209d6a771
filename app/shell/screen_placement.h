// Where top-level windows go: inside the part of the screen that panels leave free, title bar
// included, so that every window can be moved and closed from the start.
#pragma once

#include <QRect>
#include <QSize>

class QWidget;

namespace shell {

/// `frame` moved and cut so that it lies inside `available`: a frame larger than the area gets
/// the area's size on that side, one that crosses an edge moves back in. An empty area leaves
/// the frame as it is.
QRect fitInside(const QRect &frame, const QRect &available);

/// Gives top-level `window` the contents size `size` and puts it inside the available area of
/// its screen, with the window manager's title bar and borders (estimated until the window has
/// been shown once): centred over `over` when given, else at the area's top left corner.
void placeOnScreen(QWidget &window, QSize size, const QWidget *over = nullptr);

} // namespace shell
