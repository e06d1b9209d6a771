// Editing in the script windows: what keys reach them, closing and quitting, the error list's
// lines and titles, and the editor's comforts.
#include "shell_fixture.h"

#include <QTest>

using namespace shell_testing;

class EditingTest : public QObject {
    Q_OBJECT
private slots:
};

QTEST_MAIN(EditingTest)
#include "tst_editing.moc"
