#include "fuzz_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fuzzing {

namespace {

std::string scratch;

void remove_scratch()
{
    if (scratch.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
}

} // namespace

const std::string &make_scratch_directory(const char *target)
{
    if (!scratch.empty())
        return scratch;
    const char *base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/fuzz-" + target + "-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a scratch folder under " + pattern);
    scratch = pattern;
    ::setenv("TMPDIR", scratch.c_str(), 1);
    std::atexit(remove_scratch);
    return scratch;
}

void clear_scratch_directory(const std::vector<std::string> &keep)
{
    std::error_code ignored;
    for (const auto &entry : std::filesystem::directory_iterator(scratch, ignored)) {
        const std::string name = entry.path().filename().string();
        if (std::find(keep.begin(), keep.end(), name) == keep.end())
            std::filesystem::remove_all(entry.path(), ignored);
    }
}

std::string write_file(std::string_view name, const std::uint8_t *data, std::size_t size)
{
    const std::string path = scratch + "/" + std::string(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path);
    return path;
}

SignalHandlers::SignalHandlers()
{
    for (std::size_t i = 0; i < std::size(Signals); ++i)
        sigaction(Signals[i], nullptr, &saved_[i]);
}

void SignalHandlers::restore() const
{
    for (std::size_t i = 0; i < std::size(Signals); ++i)
        sigaction(Signals[i], &saved_[i], nullptr);
}

void property_failed(const char *condition, const char *file, int line)
{
    std::fprintf(stderr, "%s:%d: property does not hold: %s\n", file, line, condition);
    std::abort();
}

} // namespace fuzzing

// Defaults of the sanitizers, also when a target is run by hand to reproduce a finding: the
// sanitizer keeps the fatal signals to itself, so that an abort anywhere is reported with its
// stack and libFuzzer keeps the input, and undefined behaviour stops the run with a stack.
extern "C" const char *__asan_default_options()
{
    return "handle_abort=2:handle_sigill=2:handle_sigfpe=2:detect_leaks=1";
}

extern "C" const char *__ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
