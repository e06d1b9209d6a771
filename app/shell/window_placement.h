// Where new script windows go in the frame's client area: at the size their editor asks for,
// cut to the area, each one a title bar lower and to the right of the one before.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

class QMdiArea;
class QMdiSubWindow;

namespace shell {

/// The place of a new window of `size` in an area of `area`: the first step of the cascade
/// (0,0), (step,step), (2*step,2*step), ... whose top left no window in `taken` has, starting
/// over at the top left where a window would cross the area's right or bottom edge. A window
/// larger than the area is cut to it. When every step is taken, the cascade starts over.
QRect cascadeGeometry(QSize size, QSize area, int step, const QList<QPoint> &taken);

/// Places `window`, just added to `area`, on the cascade of the area's other visible windows
/// of the same class.
void placeInCascade(QMdiArea &area, QMdiSubWindow &window);

} // namespace shell
