// The frame's status line.
#include "status_bar.h"

#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QtMath>

namespace shell {

namespace {

// Below this share the rate of the first lines says little about the rest.
constexpr double EstimateFrom = 0.02;

} // namespace

// Extrapolates the rate since startDone: from 0.25 to 0.5 in 10 seconds leaves 10 * 0.5 / 0.25 =
// 20 seconds. The minimum progress also keeps the divisor above zero.
double secondsLeft(double done, double startDone, double elapsed)
{
    const double progressed = done - startDone;
    if (done < 0 || done >= 1 || progressed < EstimateFrom || elapsed <= 0)
        return -1;
    return elapsed * (1 - done) / progressed;
}

// Rounds to whole seconds before splitting, so 59.6 gives "1:00" and not "0:60"; 3725 gives
// "1:02:05". Negative input counts as zero.
QString clockText(double seconds)
{
    const long s = seconds < 0 ? 0 : static_cast<long>(seconds + 0.5);
    if (s >= 3600)
        return QStringLiteral("%1:%2:%3")
            .arg(s / 3600)
            .arg(s / 60 % 60, 2, 10, QChar(u'0'))
            .arg(s % 60, 2, 10, QChar(u'0'));
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QChar(u'0'));
}

FrameStatus::FrameStatus(QStatusBar &bar) : QObject(&bar)
{
    message_ = new QLabel(&bar);
    message_->setObjectName(QStringLiteral("statusMessage"));
    progress_ = new QProgressBar(&bar);
    progress_->setObjectName(QStringLiteral("renderProgress"));
    progress_->setRange(0, 100);
    // Wide enough for its longest text on one line.
    progress_->setFixedWidth(progress_->fontMetrics().horizontalAdvance(QStringLiteral("100%  残り約 00:00:00")) + 40);
    // Stays hidden until showProgress, so progressValue starts at -1.
    progress_->hide();
    picture_ = new QLabel(&bar);
    picture_->setObjectName(QStringLiteral("pictureSize"));
    pixel_ = new QLabel(&bar);
    pixel_->setObjectName(QStringLiteral("pixelUnderMouse"));
    // The pixel's text changes with every move: a fixed width keeps the others still.
    pixel_->setMinimumWidth(
        pixel_->fontMetrics().horizontalAdvance(QStringLiteral("(00000, 00000)  RGB(000, 000, 000) ")));
    // The stretch of 1 gives the message the spare width; the permanent widgets keep to the right
    // end.
    bar.addWidget(message_, 1);
    bar.addWidget(progress_);
    bar.addPermanentWidget(pixel_);
    bar.addPermanentWidget(picture_);
}

void FrameStatus::showProgress(const QString &script, double done, double left)
{
    message_->setText(QStringLiteral("%1 をレンダリング中  (Esc または右ダブルクリックで中止)").arg(script));
    if (done < 0) {
        // A display the program cannot read back: the bar only says that the render runs.
        progress_->setRange(0, 0);
        progress_->setFormat(QString());
    } else {
        // Restores the range, since an earlier call may have left the bar in its busy state.
        progress_->setRange(0, 100);
        // The cast cuts off fractions, so 0.999 shows 99 and 100 appears only once the share
        // reaches 1.
        progress_->setValue(qBound(0, static_cast<int>(done * 100), 100));
        // QProgressBar itself replaces %p with the percentage; arg fills in only %1. At 42 percent
        // with 90 seconds left the text ends in "1:30".
        progress_->setFormat(left < 0 ? QStringLiteral("%p%") : QStringLiteral("%p%  残り約 %1").arg(clockText(left)));
    }
    progress_->show();
}

void FrameStatus::showOutcome(const QString &text)
{
    message_->setText(text);
    progress_->hide();
}

// Leaves the message alone, unlike showOutcome, which replaces it as well.
void FrameStatus::endProgress() { progress_->hide(); }

// A size with no width or height blanks the label. Zoom is a factor, so 0.5 reads 50%.
void FrameStatus::showPicture(QSize size, double zoom)
{
    picture_->setText(size.isEmpty()
                          ? QString()
                          : QStringLiteral("%1×%2  %3%").arg(size.width()).arg(size.height()).arg(qRound(zoom * 100)));
}

void FrameStatus::showPixel(QPoint pixel, unsigned rgb, bool inside)
{
    if (!inside) {
        pixel_->clear();
        return;
    }
    // Shifts bind tighter than the mask, so each channel is moved down first and then cut to 8
    // bits: 0x00CC4C33 reads RGB(204, 76, 51).
    pixel_->setText(QStringLiteral("(%1, %2)  RGB(%3, %4, %5)")
                        .arg(pixel.x())
                        .arg(pixel.y())
                        .arg(rgb >> 16 & 0xFFu)
                        .arg(rgb >> 8 & 0xFFu)
                        .arg(rgb & 0xFFu));
}

QString FrameStatus::messageText() const { return message_->text(); }

int FrameStatus::progressValue() const
{
    // The busy state has a maximum of 0 and no meaningful value, so it also gives -1. isHidden
    // tests the bar's own hidden state, so the answer holds even while the frame itself is not on
    // screen.
    return progress_->isHidden() || progress_->maximum() == 0 ? -1 : progress_->value();
}

QString FrameStatus::progressText() const { return progress_->isHidden() ? QString() : progress_->text(); }

} // namespace shell
