// The about box: the program's name and this build's version, its icon and an OK button.
#include "about_dialog.h"

#include "icons.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>

namespace shell {

namespace {

// What a window manager puts in a title bar beside the title: the icon and three buttons.
constexpr int TitleBarExtra = 160;

} // namespace

QString programVersion() { return QStringLiteral(VANTELO_VERSION); }

AboutDialog::AboutDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("Vanteloについて"));
    auto *icon = new QLabel(this);
    icon->setPixmap(vanteloIcon().pixmap(48, 48));
    auto *name = new QLabel(QStringLiteral("Vantelo for Windows"), this);
    auto *version = new QLabel(QStringLiteral("Vantelo Version %1").arg(programVersion()), this);
    name->setObjectName(QStringLiteral("name"));
    version->setObjectName(QStringLiteral("version"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *grid = new QGridLayout(this);
    grid->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(name, 0, 1);
    grid->addWidget(version, 1, 1);
    grid->addWidget(buttons, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);

    // The box is small; its title must still fit in the title bar the window manager draws.
    const int titleWidth = fontMetrics().horizontalAdvance(windowTitle()) + TitleBarExtra;
    setMinimumWidth(qMax(titleWidth, sizeHint().width()));
    setSizeGripEnabled(false);
}

} // namespace shell
