// Runs vantelo-render in a directory of its own and collects what it did.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace cli_testing {

struct ProgramResult {
    int exit_code = -1; ///< the exit status, -1 when the program did not exit by itself
    int signal = 0;     ///< the signal that ended it, 0 for none
    std::string out, err;
    /// A sanitizer reported a fault (it ends the program with status 1, like a script error).
    bool sanitizer_report() const
    {
        return err.find("Sanitizer") != std::string::npos || err.find("runtime error:") != std::string::npos;
    }
};

/// A fresh directory, removed with everything in it; the program runs inside it with TMPDIR
/// pointing at its "tmp" subdirectory.
class Workspace {
public:
    Workspace();
    ~Workspace();
    const std::filesystem::path &path() const { return path_; }
    std::filesystem::path temporary() const { return path_ / "tmp"; }
    void write(const std::string &name, std::string_view bytes) const;
    /// Runs vantelo-render with `args`; kills it after `timeout_seconds`.
    ProgramResult run(const std::vector<std::string> &args, int timeout_seconds = 60) const;
    /// As run, but sends the program SIGINT, as Ctrl-C does, once `ready` (asked every few
    /// milliseconds while it runs; none: never) returns true.
    ProgramResult run_interrupted(const std::vector<std::string> &args, const std::function<bool()> &ready,
                                  int timeout_seconds = 60) const;

private:
    std::filesystem::path path_;
};

/// An 8-bit RGB image read from a PNG file; empty when it cannot be read.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    /// 0xRRGGBB at (x, y).
    unsigned pixel(int x, int y) const;
};
Picture read_png(const std::filesystem::path &file);

} // namespace cli_testing
