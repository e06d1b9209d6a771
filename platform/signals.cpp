#include "platform/signals.h"

#include <cerrno>
#include <csignal>
#include <initializer_list>
#include <unistd.h>

namespace platform {
namespace {

volatile std::sig_atomic_t pending_signal = 0;
volatile std::sig_atomic_t pending_errno = 0;

void write_line(const char *text)
{
    std::size_t n = 0;
    while (text[n])
        ++n;
    ssize_t ignored = ::write(STDERR_FILENO, text, n);
    (void)ignored;
}

void catch_signal(int number)
{
    const int saved_errno = errno;
    if (number == SIGINT || number == SIGTERM) {
        if (pending_signal == 0) {
            pending_errno = saved_errno;
            pending_signal = number;
            errno = saved_errno;
            return;
        }
        // Asked twice before the renderer could report the first: the user means it.
    } else {
        write_line(number == SIGILL ? "Vantelo DLL: illegal instruction\n" : "Vantelo DLL: abnormal termination\n");
    }
    std::signal(number, SIG_DFL);
    std::raise(number);
}

// Installs `handler` for `number` unless the host has a disposition of its own there: only the
// default, or a disposition the renderer set itself, is replaced.
void claim(int number, void (*handler)(int))
{
    struct sigaction current;
    if (::sigaction(number, nullptr, &current) != 0)
        return;
    const auto installed = current.sa_handler;
    const bool ours = installed == SIG_DFL || installed == catch_signal || (number == SIGFPE && installed == SIG_IGN);
    if ((current.sa_flags & SA_SIGINFO) != 0 || !ours)
        return;
    struct sigaction wanted = {};
    wanted.sa_handler = handler;
    sigemptyset(&wanted.sa_mask);
    ::sigaction(number, &wanted, nullptr);
}

} // namespace

void install_signal_catcher()
{
    for (int number : {SIGABRT, SIGILL, SIGINT, SIGTERM})
        claim(number, catch_signal);
    claim(SIGFPE, SIG_IGN);
}

bool take_pending_signal(int &signal_number, int &error_number)
{
    if (pending_signal == 0)
        return false;
    signal_number = pending_signal;
    error_number = pending_errno;
    pending_signal = 0;
    return true;
}

} // namespace platform
