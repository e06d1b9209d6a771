// Qt's own texts (the file dialogs, the editor's context menu, the sub-windows' system menu,
// the standard buttons) in Japanese, as every other text of the program.
#pragma once

class QCoreApplication;

namespace shell {

/// Installs Qt's Japanese translations ("qtbase_ja.qm" from Qt's translations folder) in
/// `app`; false when they are not installed (Qt's texts then stay English).
bool loadQtJapanese(QCoreApplication &app);

} // namespace shell
