// The system's message boxes as Qt dialogs.
#pragma once

namespace shell {

/// Shows `text` in a modal box titled `caption`, with the icon `style` asks for; installed as
/// the message box of the whole system by the program's main.
int qtMessageBox(const char *caption, const char *text, unsigned style);

} // namespace shell
