// The per-thread message of the last failed open, and the exported `GetMapError`.
#include "mipmap/map_error.h"

#include "mipmap/mipmap.h"

#include <cstring>

namespace mipmap {

namespace {

constexpr std::size_t MaxMessage = MapErrorSize - 1;
constexpr std::size_t MaxReason = 56;

// Each thread sees the error of its own last failed open.
thread_local char last_error[MapErrorSize] = "";

bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xc0) == 0x80; }

// The first n bytes of text, not ending inside a UTF-8 sequence.
std::string_view head(std::string_view text, std::size_t n)
{
    if (text.size() <= n)
        return text;
    while (n > 0 && continuation(text[n]))
        --n;
    return text.substr(0, n);
}

// The last n bytes of text at most, not starting inside a UTF-8 sequence.
std::string_view tail(std::string_view text, std::size_t n)
{
    if (text.size() <= n)
        return text;
    std::size_t from = text.size() - n;
    while (from < text.size() && continuation(text[from]))
        ++from;
    return text.substr(from);
}

} // namespace

std::string format_map_error(std::string_view name, std::string_view reason)
{
    reason = head(reason, MaxReason);
    const std::size_t room = MaxMessage - 2 - reason.size();
    std::string message;
    if (name.size() <= room)
        message = name;
    else
        message = "..." + std::string(tail(name, room - 3));
    message += ": ";
    message += reason;
    return message;
}

void set_map_error(std::string_view name, std::string_view reason)
{
    const std::string message = format_map_error(name, reason);
    const std::size_t n = std::min(message.size(), MaxMessage);
    std::memcpy(last_error, message.data(), n);
    last_error[n] = '\0';
}

} // namespace mipmap

char *GetMapError(char *buffer)
{
    if (buffer)
        std::memcpy(buffer, mipmap::last_error, std::strlen(mipmap::last_error) + 1);
    return buffer;
}
