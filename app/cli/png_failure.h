// How the PNG reader and writer hear of libpng's errors: libpng reports them through a function
// that must not return, so the message is kept and the read or write jumps back to its start.
#pragma once

#include <png.h>

#include <csetjmp>
#include <string>

namespace cli {

struct PngFailure {
    std::jmp_buf jump;
    std::string message;
};

/// The error function: keeps the message in the PngFailure given to libpng and jumps.
[[noreturn]] inline void on_png_error(png_structp png, png_const_charp message)
{
    auto *failure = static_cast<PngFailure *>(png_get_error_ptr(png));
    failure->message = message ? message : "libpng error";
    std::longjmp(failure->jump, 1);
}

/// Warnings change nothing in what is read or written.
inline void on_png_warning(png_structp, png_const_charp) {}

} // namespace cli
