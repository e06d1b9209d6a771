// Top-level windows inside the screen's available area.
#include "screen_placement.h"

#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace shell {

namespace {

// Borders a window manager draws beside and below a window, when none is known yet.
constexpr int GuessedBorder = 4;

// The window manager's frame around `window`: the real one once the window has been shown,
// else a title bar of the style's height and thin borders.
QMargins frameMargins(const QWidget &window)
{
    const QRect outer = window.frameGeometry(), inner = window.geometry();
    if (outer != inner)
        return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                outer.bottom() - inner.bottom()};
    const int title = window.style()->pixelMetric(QStyle::PM_TitleBarHeight) + GuessedBorder;
    return {GuessedBorder, title, GuessedBorder, GuessedBorder};
}

} // namespace

QRect fitInside(const QRect &frame, const QRect &available)
{
    if (available.isEmpty())
        return frame;
    QRect fitted(frame.topLeft(), frame.size().boundedTo(available.size()));
    fitted.moveLeft(std::clamp(fitted.left(), available.left(), available.right() + 1 - fitted.width()));
    fitted.moveTop(std::clamp(fitted.top(), available.top(), available.bottom() + 1 - fitted.height()));
    return fitted;
}

void placeOnScreen(QWidget &window, QSize size, const QWidget *over)
{
    const QScreen *screen = over && over->screen() ? over->screen() : window.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    const QMargins margins = frameMargins(window);
    QRect frame(QPoint(), size.grownBy(margins));
    if (over)
        frame.moveCenter(over->frameGeometry().center());
    else
        frame.moveTopLeft(available.topLeft());
    frame = fitInside(frame, available);
    // move() places the frame, title bar included; resize() gives the contents their size.
    window.resize(frame.size().shrunkBy(margins));
    window.move(frame.topLeft());
}

} // namespace shell
