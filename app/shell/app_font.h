// Japanese text must be legible everywhere: menus, boxes and the editor.
#pragma once

class QApplication;

namespace shell {

/// When the desktop's font cannot show Japanese, puts an installed font that can behind it as
/// the fallback of the whole program.
void ensureJapaneseFont(QApplication &app);

} // namespace shell
