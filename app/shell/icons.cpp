// The icons: the program's own painted in a few sizes each, the tool bar's from the theme.
#include "icons.h"

#include <QAction>
#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QRadialGradient>
#include <QRegularExpression>

namespace shell {

namespace {

// Calls the painter once per size on a fixed 32 by 32 grid, so the drawing code needs no knowledge
// of the real pixel size.
template <typename Paint>
QIcon paintedIcon(Paint paint)
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        // A new pixmap has undefined contents, so it must be cleared before painting.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // At size 16 the factor is 0.5, which also halves pen widths: a 1.2 pen draws 0.6 pixels
        // wide.
        p.scale(size / 32.0, size / 32.0);
        paint(p);
        // Painting has to finish before the pixmap is handed to the icon.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

void paintPage(QPainter &p)
{
    p.setPen(QPen(QColor(80, 80, 80), 1.2));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(6, 3, 20, 26));
    p.setPen(QPen(QColor(90, 110, 160), 1.5));
    for (int y = 9; y <= 23; y += 4)
        p.drawLine(QPointF(9, y), QPointF(y == 23 ? 17 : 23, y));
}

} // namespace

QIcon vanteloIcon()
{
    return paintedIcon([](QPainter &p) {
        // The gradient's centre lies up and left of the ball's centre at (16, 16), which makes the
        // light seem to come from there.
        QRadialGradient shade(QPointF(12, 11), 18);
        shade.setColorAt(0, QColor(255, 240, 200));
        shade.setColorAt(0.35, QColor(230, 150, 40));
        shade.setColorAt(1, QColor(90, 40, 10));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 70, 140));
        p.drawRoundedRect(QRectF(1, 1, 30, 30), 4, 4);
        p.setBrush(shade);
        p.drawEllipse(QRectF(5, 5, 22, 22));
    });
}

QIcon editIcon()
{
    return paintedIcon([](QPainter &p) { paintPage(p); });
}

QIcon errorIcon()
{
    return paintedIcon([](QPainter &p) {
        paintPage(p);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 30, 30));
        p.drawEllipse(QRectF(15, 15, 15, 15));
        p.setPen(QPen(Qt::white, 2.2));
        p.drawLine(QPointF(22.5, 18), QPointF(22.5, 24));
        p.drawPoint(QPointF(22.5, 27));
    });
}

QIcon themeIcon(const QString &name)
{
    QIcon own;
    for (int size : {16, 24, 32, 48}) {
        const QString file = QStringLiteral(":/icons/%1/%2.png").arg(size).arg(name);
        // Sizes without a file are left out; if none exists, the fallback is a null icon.
        if (QFile::exists(file))
            own.addFile(file, QSize(size, size));
    }
    return QIcon::fromTheme(name, own);
}

QString toolTipFor(const QString &caption, const QKeySequence &shortcut)
{
    QString tip = caption.section(u'\t', 0, 0);
    static const QRegularExpression mnemonic(QStringLiteral("\\(&.\\)"));
    // This must run before the lone '&' is removed, or the bracketed letter would stay behind.
    // "開く(&O)...\tCtrl+O" loses its tab part, then "(&O)", then the dots, leaving "開く"; a Ctrl+O
    // shortcut then makes it "開く (Ctrl+O)".
    tip.remove(mnemonic);
    tip.remove(QStringLiteral("..."));
    tip.remove(u'&');
    tip = tip.trimmed();
    if (!shortcut.isEmpty())
        tip += QStringLiteral(" (%1)").arg(shortcut.toString(QKeySequence::NativeText));
    return tip;
}

// The tip is built from the text and shortcut as they are now, so set both before calling; later
// changes do not reach it.
void setToolIcon(QAction &action, const QString &name)
{
    action.setIcon(themeIcon(name));
    action.setIconVisibleInMenu(false);
    action.setToolTip(toolTipFor(action.text(), action.shortcut()));
}

} // namespace shell
