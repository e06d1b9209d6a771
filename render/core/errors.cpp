// Error reporting: the installed handler, the message box, the status word.
#include "render/core/errors.h"

#include "fotrel/frame.h"
#include "fotrel/platform.h"
#include "platform/abort_point.h"
#include "platform/signals.h"
#include "render/core/render_context.h"

#include <cstring>

using fotrel::render_context;

namespace {

// The messages of a thread that defers its reports, or null.
constinit thread_local std::vector<std::string> *deferred = nullptr;

int show(const char *message)
{
    // A partly written image or log is flushed before the user is asked to react.
    fotrel::RenderContext &context = render_context();
    if (context.display.driver)
        context.display.driver->finish();
    return ShowMessageBox(fotrel::MessageCaption, message, MB_OK | MB_ICONERROR);
}

} // namespace

void RiErrorHandler(RtErrorHandler handler)
{
    render_context().error_handler = handler;
    // Installed along with the handler, because ri_deliver_pending_signal passes caught signals to
    // it.
    platform::install_signal_catcher();
}

int RiErrorPrint(int, int, const char *message)
{
    int result = IDOK;
    // A deferring thread shows no box, so it gets IDOK as its answer. A null message is stored as
    // an empty string, since std::string cannot be built from null.
    if (deferred)
        deferred->push_back(message ? message : "");
    else
        result = show(message);
    render_context().status = -1;
    return result;
}

int RiErrorAbort(int code, int severity, const char *message)
{
    const int result = RiErrorPrint(code, severity, message);
    // Comes after the report, so the message is shown or stored before the stack unwinds. With no
    // abort point armed, the caller gets the box's answer.
    platform::AbortPoint::unwind_if_armed();
    return result;
}

short RiStatus()
{
    // Delivered before the status is read, so that an error the signal raises is part of the value
    // returned and cleared here, not left for the next call.
    fotrel::ri_deliver_pending_signal();
    fotrel::RenderContext &context = render_context();
    const short status = context.status;
    context.status = 0;
    return status;
}

namespace fotrel {

// Scopes nest by saving the outer list and restoring it at the end, so they must end in reverse
// order on the thread that opened them, and `into` must outlive the object.
DeferredReports::DeferredReports(std::vector<std::string> &into) : previous_(deferred) { deferred = &into; }
DeferredReports::~DeferredReports() { deferred = previous_; }

void show_reports(const std::vector<std::string> &messages)
{
    // Goes to show directly, which leaves the status word alone.
    for (const std::string &message : messages)
        show(message.c_str());
}

int ri_fatal(const char *, int, const char *message)
{
    RtErrorHandler handler = render_context().error_handler;
    return handler ? handler(0, 0, message) : RiErrorPrint(0, 0, message);
}

void ri_deliver_pending_signal()
{
    int number = 0, error = 0;
    if (!platform::take_pending_signal(number, error))
        return;
    RtErrorHandler handler = render_context().error_handler;
    const char *text = std::strerror(error);
    if (handler)
        handler(number, error, text);
    else
        RiErrorPrint(number, error, text);
}

} // namespace fotrel
