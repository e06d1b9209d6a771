// Message boxes: the caption, the text, an OK button and the icon of the style bits.
#include "qt_message_box.h"

#include "fotrel/platform.h"

#include <QApplication>
#include <QMessageBox>

namespace shell {

int qtMessageBox(const char *caption, const char *text, unsigned style)
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (style & MB_ICONMASK) {
    case MB_ICONSTOP: icon = QMessageBox::Critical; break;
    case MB_ICONEXCLAMATION: icon = QMessageBox::Warning; break;
    default: break;
    }
    QMessageBox box(icon, QString::fromUtf8(caption), QString::fromUtf8(text), QMessageBox::Ok,
                    QApplication::activeWindow());
    // The box wants the arrow, even in the middle of a render's wait cursor.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    QApplication::restoreOverrideCursor();
    return IDOK;
}

} // namespace shell
