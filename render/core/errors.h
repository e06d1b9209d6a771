// Error reporting inside the library.
#pragma once

#include <string>
#include <vector>

namespace fotrel {

/// The caption of every message box the renderer shows.
inline constexpr const char *MessageCaption = "Vantelo DLL";

/// Reports a table overflow through the installed error handler with code 0 and severity 0.
/// The file and line name the reporting site for debugging; they are not shown.
int ri_fatal(const char *file, int line, const char *message);

/// Reports an interrupt or terminate signal that arrived since the last safe point through
/// the installed error handler. Called where a report may unwind: a render step, RiStatus.
void ri_deliver_pending_signal();

/// While it lives, the messages the calling thread reports are kept instead of shown, and the
/// display is not touched: a worker thread of a batch render reports this way, and the thread
/// that drives the render shows the messages afterwards.
class DeferredReports {
public:
    explicit DeferredReports(std::vector<std::string> &into);
    ~DeferredReports();
    DeferredReports(const DeferredReports &) = delete;
    DeferredReports &operator=(const DeferredReports &) = delete;

private:
    std::vector<std::string> *previous_;
};

/// Shows collected messages as RiErrorPrint would have (the display flushed first).
void show_reports(const std::vector<std::string> &messages);

} // namespace fotrel
