// The file window base.
#include "file_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMenu>

namespace shell {

RayFileWindow::RayFileWindow(EditorKind kind, QWidget *parent) : QMdiSubWindow(parent), editor_(new RayEdit(kind))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWidget(editor_);
    // The frame's close command owns Ctrl+W (it closes the active window wherever the focus
    // is); a key claimed twice would do nothing. The system menu keeps Ctrl+F4.
    for (QAction *item : systemMenu()->actions()) {
        QList<QKeySequence> keys = item->shortcuts();
        if (keys.removeAll(QKeySequence(Qt::CTRL | Qt::Key_W)) > 0)
            item->setShortcuts(keys);
    }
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
