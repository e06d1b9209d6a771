// Error reporting: the installed handler, the message box, the status word.
#include "render/core/errors.h"

#include "fotrel/frame.h"
#include "fotrel/platform.h"
#include "platform/abort_point.h"
#include "platform/signals.h"
#include "render/core/render_context.h"

#include <cstring>

using fotrel::render_context;

void RiErrorHandler(RtErrorHandler handler)
{
    render_context().error_handler = handler;
    platform::install_signal_catcher();
}

int RiErrorPrint(int, int, const char *message)
{
    // A partly written image or log is flushed before the user is asked to react.
    fotrel::RenderContext &context = render_context();
    if (context.display.driver)
        context.display.driver->finish();
    const int result = ShowMessageBox(fotrel::MessageCaption, message, MB_OK | MB_ICONERROR);
    context.status = -1;
    return result;
}

int RiErrorAbort(int code, int severity, const char *message)
{
    const int result = RiErrorPrint(code, severity, message);
    platform::AbortPoint::unwind_if_armed();
    return result;
}

short RiStatus()
{
    fotrel::ri_deliver_pending_signal();
    fotrel::RenderContext &context = render_context();
    const short status = context.status;
    context.status = 0;
    return status;
}

namespace fotrel {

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
