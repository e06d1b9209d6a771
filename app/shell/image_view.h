// The frame's client area: the MDI area whose background is the renderer's off-screen image,
// the window adapter through which the renderer repaints it, and the scroller that moves the
// image when it is larger than the view.
#pragma once

#include "cli/progress.h"

#include <QMdiArea>
#include <QPoint>
#include <QScrollBar>

namespace shell {

class RayMDIClient;

/// What the renderer sees of the image view: its size, its screen, and the lines to show again.
/// It also notes how far a render into the window has got.
class ImageWindowAdapter : public cli::TrackingWindow {
public:
    explicit ImageWindowAdapter(RayMDIClient &view) : view_(view) {}
    PixelSize client_size() const override;
    PixelSize screen_size() const override;
    int colour_depth() const override;
    void repaint(const OffscreenImage &image, const PixelRect &rect) override;

private:
    RayMDIClient &view_;
};

/// The image view: script and error windows float over the image being rendered.
class RayMDIClient : public QMdiArea {
    Q_OBJECT
public:
    explicit RayMDIClient(QWidget *parent = nullptr);

    ImageWindowAdapter &adapter() { return adapter_; }

    /// The part of the off-screen image the view shows: the picture of the last render, or the
    /// whole image before a render has named one. Always inside the image.
    QRect pictureRect() const;
    /// A render starts: the off-screen image is cleared to black and the view shows `rect` of it
    /// (an empty rect: the whole image) from its top left corner. A fitted view fits it anew.
    void startPicture(const QRect &rect);
    /// The picture changes to `rect` while the image is kept (the render's own part of it is
    /// known once its script has run).
    void setPictureRect(const QRect &rect);

    /// The picture's size at the current zoom.
    QSize scaledImageSize() const;
    /// The picture pixel shown at the view's top left corner, in zoomed pixels.
    QPoint origin() const { return origin_; }
    void setOrigin(QPoint origin);

    double zoom() const { return zoom_; }
    bool fitsToView() const { return fit_; }
    void zoomIn();
    void zoomOut();
    void zoomActualSize();
    void zoomToFit();

    /// Shows `rect` of the off-screen image again (image pixels).
    void updateImageRect(const QRect &rect);
    /// The off-screen image pixel under the view position `at`; false outside the picture.
    bool imagePixelAt(QPoint at, QPoint &pixel) const;

signals:
    /// The image's shown size or place changed: the scroller sets its ranges again.
    void geometryOfImageChanged();
    /// The origin moved by a drag or the wheel: the scroller follows.
    void originDragged(QPoint origin);
    /// The right mouse button was double-clicked on the view.
    void rightDoubleClicked();
    /// The mouse is over off-screen image pixel `pixel`, or (when `inside` is false) left the
    /// picture.
    void pixelHovered(QPoint pixel, bool inside);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    /// Sets the zoom keeping the picture point under view position `anchor` where it is.
    void setZoom(double zoom, bool fit, QPointF anchor);
    void setZoom(double zoom, bool fit);
    double fitZoom() const;
    QRect viewRectOf(const QRect &imageRect) const;

    ImageWindowAdapter adapter_;
    QRect picture_; ///< empty: the whole off-screen image
    double zoom_ = 1.0;
    bool fit_ = false;
    QPoint origin_;
    QPoint dragStart_;
    QPoint dragOrigin_;
    bool dragging_ = false;
    bool dragged_ = false;
};

/// The frame's scroll bars over the image view: ranges of (image size - view size), pages the
/// smaller of range and view size, positions clamped to 0..range.
class RayScroller : public QObject {
    Q_OBJECT
public:
    RayScroller(RayMDIClient &view, QScrollBar &horizontal, QScrollBar &vertical);

    /// Sets the ranges and pages again (after a size change or a zoom).
    void updateRanges();
    /// Scrolls to (x, y), clamped; the view follows.
    void scrollTo(int x, int y);
    QPoint position() const { return {horizontal_.value(), vertical_.value()}; }
    QPoint range() const { return {horizontal_.maximum(), vertical_.maximum()}; }

private:
    RayMDIClient &view_;
    QScrollBar &horizontal_;
    QScrollBar &vertical_;
};

} // namespace shell
