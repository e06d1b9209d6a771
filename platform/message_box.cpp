// The installable message box. Every message of the system is shown through it.
#include "fotrel/platform.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace {

int stderr_message_box(const char *caption, const char *text, unsigned)
{
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
    std::fflush(stderr);
    return IDOK;
}

std::atomic<MessageBoxFn> installed{stderr_message_box};

// A handler may show a box that itself reports something, so the lock is recursive.
std::recursive_mutex &handler_lock()
{
    static std::recursive_mutex lock;
    return lock;
}

} // namespace

MessageBoxFn SetMessageBoxHandler(MessageBoxFn fn) { return installed.exchange(fn ? fn : stderr_message_box); }

int ShowMessageBox(const char *caption, const char *text, unsigned style)
{
    std::lock_guard guard(handler_lock());
    return installed.load()(caption, text, style);
}
