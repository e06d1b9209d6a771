// Error reporting inside the library.
#pragma once

namespace fotrel {

/// The caption of every message box the renderer shows.
inline constexpr const char *MessageCaption = "Vantelo DLL";

/// Reports a table overflow through the installed error handler with code 0 and severity 0.
/// The file and line name the reporting site for debugging; they are not shown.
int ri_fatal(const char *file, int line, const char *message);

/// Reports an interrupt or terminate signal that arrived since the last safe point through
/// the installed error handler. Called where a report may unwind: a render step, RiStatus.
void ri_deliver_pending_signal();

} // namespace fotrel
