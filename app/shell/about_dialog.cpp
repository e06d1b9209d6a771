// The about box: the program's two lines, its icon and an OK button.
#include "about_dialog.h"

#include "icons.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>

namespace shell {

AboutDialog::AboutDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("Vanteloについて"));
    auto *icon = new QLabel(this);
    icon->setPixmap(vanteloIcon().pixmap(48, 48));
    auto *name = new QLabel(QStringLiteral("Vantelo for Windows"), this);
    auto *version = new QLabel(QStringLiteral("Vantelo Version 2.81"), this);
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
}

} // namespace shell
