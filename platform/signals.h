// Process signals routed to the renderer's error handler. A signal handler may not show a
// message box or unwind a render step, so interrupt and terminate are only recorded here and
// reported at the renderer's next safe point; the fatal signals end the process with a line on
// standard error.
#pragma once

namespace platform {

/// Routes abort, illegal instruction, interrupt and terminate to the catcher and ignores
/// floating-point exception signals. A signal the host program has already claimed (its own
/// handler, or ignored) is left as the host set it: the host then decides what the signal
/// does, and the renderer never hears of it.
void install_signal_catcher();

/// True when an interrupt or terminate arrived since the last call; gives its number and the
/// errno value at that moment. A second such signal before this call ends the process.
bool take_pending_signal(int &signal_number, int &error_number);

} // namespace platform
