// The file window base.
#include "file_window.h"

#include <QCloseEvent>
#include <QFileInfo>

namespace shell {

RayFileWindow::RayFileWindow(EditorKind kind, QWidget *parent) : QMdiSubWindow(parent), editor_(new RayEdit(kind))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWidget(editor_);
}

void RayFileWindow::setFileName(const QString &name)
{
    fileName_ = name;
    setWindowTitle(QFileInfo(name).fileName() + QStringLiteral("[*]"));
    setToolTip(name);
}

void RayFileWindow::closeEvent(QCloseEvent *event)
{
    if (!mayClose()) {
        event->ignore();
        return;
    }
    willClose();
    emit closing(this);
    QMdiSubWindow::closeEvent(event);
}

} // namespace shell
