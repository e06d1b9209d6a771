// The image view, its window adapter and its scroller.
#include "image_view.h"

#include "fotrel/display.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace shell {

namespace {

constexpr double ZoomStep = 1.25;
constexpr double ZoomMin = 1.0 / 16;
constexpr double ZoomMax = 32;
// Measured in view pixels as horizontal plus vertical distance: a move of (2, 1) is still a click,
// (2, 2) is a drag.
constexpr int DragThreshold = 4;

const QColor BACKGROUND(64, 64, 64);

// The whole off-screen image, in its own pixels; empty while there is none.
QRect offscreenRect()
{
    const OffscreenImage *image = RiGetMem();
    return image ? QRect(0, 0, image->width(), image->height()) : QRect();
}

// The off-screen image as a QImage over the renderer's pixels (no copy).
QImage offscreenImage()
{
    const OffscreenImage *image = RiGetMem();
    if (!image || image->width() <= 0 || image->height() <= 0)
        return {};
    // The image only borrows the pixels, so it must not outlive the renderer's image. The stride
    // assumes rows of four bytes per pixel with no padding.
    return QImage(reinterpret_cast<const uchar *>(image->pixels()), image->width(), image->height(), image->width() * 4,
                  QImage::Format_RGB32);
}

} // namespace

// --- the adapter ---

PixelSize ImageWindowAdapter::client_size() const
{
    const QSize size = view_.viewport()->size();
    // A collapsed viewport still reports at least 1 by 1, so callers never get a zero size.
    return {std::max(1, size.width()), std::max(1, size.height())};
}

PixelSize ImageWindowAdapter::screen_size() const
{
    const QScreen *screen = view_.screen() ? view_.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return {640, 480};
    const QSize size = screen->size();
    return {size.width(), size.height()};
}

int ImageWindowAdapter::colour_depth() const
{
    const QScreen *screen = view_.screen() ? view_.screen() : QGuiApplication::primaryScreen();
    return screen ? screen->depth() : 24;
}

void ImageWindowAdapter::repaint(const OffscreenImage &image, const PixelRect &rect)
{
    cli::TrackingWindow::repaint(image, rect);
    // The rectangle is in image pixels; the view maps it to the viewport and only schedules the
    // painting.
    view_.updateImageRect(QRect(rect.x, rect.y, rect.width, rect.height));
}

// --- the view ---

RayMDIClient::RayMDIClient(QWidget *parent) : QMdiArea(parent), adapter_(*this)
{
    // The area's own bars stay off because RayScroller moves the picture with separate ones.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setBackground(BACKGROUND);
    viewport()->setMouseTracking(true); // the status bar names the pixel under the mouse
}

QRect RayMDIClient::pictureRect() const
{
    const QRect whole = offscreenRect();
    // Clips the chosen part to the image: in a 640 by 480 image, a part 100 wide starting at x 600
    // is cut to 40. A part wholly outside, or none set, gives the whole image; without an image
    // the result is empty.
    const QRect part = picture_.intersected(whole);
    return part.isEmpty() ? whole : part;
}

void RayMDIClient::startPicture(const QRect &rect)
{
    if (OffscreenImage *image = RiGetMem())
        image->fill(0);
    origin_ = QPoint();
    setPictureRect(rect);
    // Needed because setPictureRect returns early for an unchanged rectangle, and the cleared
    // pixels would then not be shown.
    viewport()->update();
}

void RayMDIClient::setPictureRect(const QRect &rect)
{
    if (rect == picture_)
        return;
    picture_ = rect;
    // The zoom is brought up to date before the signal goes out, since the scroller reads the
    // scaled size in response.
    if (fit_)
        zoom_ = fitZoom();
    viewport()->update();
    emit geometryOfImageChanged();
}

QSize RayMDIClient::scaledImageSize() const
{
    const QRect picture = pictureRect();
    return {static_cast<int>(std::lround(picture.width() * zoom_)),
            static_cast<int>(std::lround(picture.height() * zoom_))};
}

void RayMDIClient::setOrigin(QPoint origin)
{
    if (origin == origin_)
        return;
    origin_ = origin;
    viewport()->update();
}

// Goes from image pixels to viewport pixels: relative to the picture's corner, scaled, then moved
// by the origin. With corner (100, 50), zoom 2 and origin (10, 0), the 4 by 4 rectangle at (110,
// 60) becomes 8 by 8 at (20, 20), grows by a pixel on each side, and lands at (9, 19) as 10 by 10.
// The margin covers edge pixels touched by rounding and smoothing.
QRect RayMDIClient::viewRectOf(const QRect &imageRect) const
{
    const QPoint corner = pictureRect().topLeft();
    const QRectF scaled((imageRect.x() - corner.x()) * zoom_, (imageRect.y() - corner.y()) * zoom_,
                        imageRect.width() * zoom_, imageRect.height() * zoom_);
    return scaled.toAlignedRect().adjusted(-1, -1, 1, 1).translated(-origin_);
}

void RayMDIClient::updateImageRect(const QRect &rect) { viewport()->update(viewRectOf(rect)); }

bool RayMDIClient::imagePixelAt(QPoint at, QPoint &pixel) const
{
    const QRect picture = pictureRect();
    if (picture.isEmpty())
        return false;
    const QPointF inPicture = (QPointF(at) + QPointF(origin_)) / zoom_;
    // Rounding down matters left of and above the picture: at zoom 4 with origin 0, view x -2 is
    // -0.5, which a plain cast would turn into pixel 0 and count as inside. The pixel is written
    // even when the result is false, unless the picture is empty.
    pixel = picture.topLeft() +
            QPoint(static_cast<int>(std::floor(inPicture.x())), static_cast<int>(std::floor(inPicture.y())));
    return picture.contains(pixel);
}

void RayMDIClient::paintEvent(QPaintEvent *event)
{
    QPainter p(viewport());
    p.fillRect(event->rect(), BACKGROUND);
    const QImage image = offscreenImage();
    if (image.isNull())
        return;
    const QRect picture = pictureRect();
    // Smoothing applies only when shrinking; enlarged pixels keep hard edges.
    p.setRenderHint(QPainter::SmoothPixmapTransform, zoom_ < 1.0);
    const QRectF target(-origin_.x(), -origin_.y(), picture.width() * zoom_, picture.height() * zoom_);
    p.drawImage(target, image, picture);
}

void RayMDIClient::resizeEvent(QResizeEvent *event)
{
    QMdiArea::resizeEvent(event);
    if (fit_)
        setZoom(fitZoom(), true);
    // Sent even if the zoom stayed the same, because the scroll ranges depend on the viewport size
    // too.
    emit geometryOfImageChanged();
}

double RayMDIClient::fitZoom() const
{
    const QRect picture = pictureRect();
    if (picture.isEmpty())
        return 1.0;
    const QSize view = viewport()->size();
    // The smaller ratio lets both sides fit: a 400 by 200 picture in an 800 by 600 view gives
    // min(2, 3) = 2.
    return std::clamp(std::min(view.width() / double(picture.width()), view.height() / double(picture.height())),
                      ZoomMin, ZoomMax);
}

// The picture point at the middle of the view stays where it is.
void RayMDIClient::setZoom(double zoom, bool fit)
{
    setZoom(zoom, fit, QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0));
}

void RayMDIClient::setZoom(double zoom, bool fit, QPointF anchor)
{
    zoom = std::clamp(zoom, ZoomMin, ZoomMax);
    // Stored before the early return, so the fit mode changes even when the zoom does not.
    fit_ = fit;
    if (zoom == zoom_)
        return;
    // Finds the picture point under the anchor with the old zoom, so it must come before the
    // assignment. With origin 100 and anchor 50, going from zoom 1 to 2 keeps point 150 in place
    // by making the origin 150 * 2 - 50 = 250.
    const QPointF picturePoint = (QPointF(origin_) + anchor) / zoom_;
    zoom_ = zoom;
    origin_ = (picturePoint * zoom_ - anchor).toPoint();
    viewport()->update();
    // The new origin may lie outside the scroll range; the scroller clamps it when it handles this
    // signal.
    emit geometryOfImageChanged();
}

// Stepping the zoom ends fit mode, so a later resize keeps the chosen zoom.
void RayMDIClient::zoomIn() { setZoom(zoom_ * ZoomStep, false); }
void RayMDIClient::zoomOut() { setZoom(zoom_ / ZoomStep, false); }
void RayMDIClient::zoomActualSize() { setZoom(1.0, false); }
void RayMDIClient::zoomToFit() { setZoom(fitZoom(), true); }

// A left drag pans the image; a left click without a drag repaints the whole view.
void RayMDIClient::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        dragging_ = true;
        dragged_ = false;
        dragStart_ = event->position().toPoint();
        // Each move is measured from this starting origin rather than from the last move, so
        // clamping at an edge does not build up an offset.
        dragOrigin_ = origin_;
    }
    QMdiArea::mousePressEvent(event);
}

void RayMDIClient::mouseMoveEvent(QMouseEvent *event)
{
    QPoint pixel;
    const bool inside = imagePixelAt(event->position().toPoint(), pixel);
    emit pixelHovered(pixel, inside);
    if (dragging_) {
        const QPoint moved = event->position().toPoint() - dragStart_;
        if (moved.manhattanLength() >= DragThreshold)
            dragged_ = true;
        // Once set, the flag holds until the next press, so moving back near the start still pans.
        // The view only asks for the new origin; the scroller clamps it and sets it.
        if (dragged_)
            emit originDragged(dragOrigin_ - moved);
    }
    QMdiArea::mouseMoveEvent(event);
}

void RayMDIClient::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && dragging_) {
        dragging_ = false;
        if (!dragged_)
            viewport()->update();
    }
    QMdiArea::mouseReleaseEvent(event);
}

void RayMDIClient::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton)
        emit rightDoubleClicked();
    QMdiArea::mouseDoubleClickEvent(event);
}

bool RayMDIClient::viewportEvent(QEvent *event)
{
    // Tells listeners that no pixel is under the mouse any more, as no move event follows once it
    // has left.
    if (event->type() == QEvent::Leave)
        emit pixelHovered(QPoint(), false);
    return QMdiArea::viewportEvent(event);
}

// The wheel scrolls; with Ctrl it zooms about the point under the mouse.
void RayMDIClient::wheelEvent(QWheelEvent *event)
{
    // The delta comes in eighths of a degree: a usual notch of 120 gives 15, which scrolls 45
    // pixels below.
    const QPoint steps = event->angleDelta() / 8;
    if (event->modifiers() & Qt::ControlModifier) {
        if (steps.y() > 0)
            setZoom(zoom_ * ZoomStep, false, event->position());
        else if (steps.y() < 0)
            setZoom(zoom_ / ZoomStep, false, event->position());
    } else if (!steps.isNull()) {
        // Shift swaps the axes, so an ordinary wheel scrolls sideways.
        const QPoint by = (event->modifiers() & Qt::ShiftModifier) ? QPoint(steps.y(), steps.x()) : steps;
        emit originDragged(origin_ - by * 3);
    }
    event->accept();
}

// --- the scroller ---

RayScroller::RayScroller(RayMDIClient &view, QScrollBar &horizontal, QScrollBar &vertical)
    : view_(view), horizontal_(horizontal), vertical_(vertical)
{
    horizontal_.setSingleStep(1);
    vertical_.setSingleStep(1);
    connect(&horizontal_, &QScrollBar::valueChanged, this, [this] { view_.setOrigin(position()); });
    connect(&vertical_, &QScrollBar::valueChanged, this, [this] { view_.setOrigin(position()); });
    connect(&view_, &RayMDIClient::geometryOfImageChanged, this, [this] {
        // Saved first, because updateRanges overwrites the view's origin with the bars' old
        // position and the place chosen by a zoom would be lost.
        const QPoint origin = view_.origin();
        updateRanges();
        scrollTo(origin.x(), origin.y());
    });
    connect(&view_, &RayMDIClient::originDragged, this, [this](QPoint to) { scrollTo(to.x(), to.y()); });
    updateRanges();
}

void RayScroller::updateRanges()
{
    const QSize image = view_.scaledImageSize();
    const QSize client = view_.viewport()->size();
    // Only the part that does not fit can be scrolled: an image 1000 wide in a client 800 wide
    // gives 0 to 200. An image that fits gives 0, which hides the bar and holds the origin at 0.
    const int rangeX = std::max(0, image.width() - client.width());
    const int rangeY = std::max(0, image.height() - client.height());
    horizontal_.setRange(0, rangeX);
    vertical_.setRange(0, rangeY);
    horizontal_.setPageStep(std::max(1, std::min(rangeX, client.width())));
    vertical_.setPageStep(std::max(1, std::min(rangeY, client.height())));
    horizontal_.setVisible(rangeX > 0);
    vertical_.setVisible(rangeY > 0);
    view_.setOrigin(position());
}

void RayScroller::scrollTo(int x, int y)
{
    horizontal_.setValue(std::clamp(x, 0, horizontal_.maximum()));
    vertical_.setValue(std::clamp(y, 0, vertical_.maximum()));
    // A bar already at the wanted value sends no valueChanged, yet the view's origin may differ
    // after a zoom, so it is set here in any case.
    view_.setOrigin(position());
}

} // namespace shell
