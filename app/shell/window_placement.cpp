// The cascade of new script windows.
#include "window_placement.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace shell {

QRect cascadeGeometry(QSize size, QSize area, int step, const QList<QPoint> &taken)
{
    const QSize cut = size.boundedTo(area).expandedTo(QSize(1, 1));
    // How many steps fit before a window would cross the right or bottom edge.
    const int room = qMin(area.width() - cut.width(), area.height() - cut.height());
    const int steps = step > 0 ? qMax(0, room) / step + 1 : 1;
    for (int k = 0; k < steps; ++k) {
        const QPoint at(k * step, k * step);
        if (!taken.contains(at))
            return {at, cut};
    }
    const int k = static_cast<int>(taken.size()) % steps;
    return {QPoint(k * step, k * step), cut};
}

void placeInCascade(QMdiArea &area, QMdiSubWindow &window)
{
    QList<QPoint> taken;
    for (QMdiSubWindow *other : area.subWindowList(QMdiArea::CreationOrder))
        if (other != &window && other->isVisible() && !other->isMinimized() &&
            other->metaObject() == window.metaObject())
            taken << other->pos();
    const QSize wanted = window.sizeHint();
    // The window's frame above and below its editor: one title bar and border.
    const int step = window.widget() ? wanted.height() - window.widget()->sizeHint().height() : 0;
    window.setGeometry(cascadeGeometry(wanted, area.viewport()->size(), qMax(step, 1), taken));
}

} // namespace shell
