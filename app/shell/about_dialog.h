// The about box.
#pragma once

#include <QDialog>

namespace shell {

/// The version of this build, as `vantelo --version` prints it.
QString programVersion();

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget *parent = nullptr);
};

} // namespace shell
