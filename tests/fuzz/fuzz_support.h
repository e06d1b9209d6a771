// What the fuzz targets share: a scratch folder for the files an input makes or is read from,
// and the check that turns a broken promise of a reader into a finding.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace fuzzing {

/// Makes a fresh folder under $TMPDIR (or /tmp) named after the target, makes it the process's
/// $TMPDIR (so the engine's temporary files land there too) and removes it when the process
/// exits normally. The current directory stays, so paths given to libFuzzer keep their meaning.
/// Returns the folder's path.
const std::string &make_scratch_directory(const char *target);

/// Removes everything in the scratch folder but the files named in `keep`, so that files an
/// input made (images, progress logs) do not pile up over millions of inputs.
void clear_scratch_directory(const std::vector<std::string> &keep = {});

/// Writes `size` bytes to the file `name` in the scratch folder and returns its path.
std::string write_file(std::string_view name, const std::uint8_t *data, std::size_t size);

/// The handlers of the signals the renderer catches (RiErrorHandler installs its catchers, and so
/// does every RiBegin), saved when made. Aborts, illegal instructions and arithmetic faults stay
/// with the sanitizer whatever the renderer asks (the targets' sanitizer defaults say so); a
/// target restores the rest after every input, so that libFuzzer still stops on SIGINT/SIGTERM.
class SignalHandlers {
public:
    SignalHandlers();
    void restore() const;

private:
    static constexpr int Signals[] = {SIGINT, SIGTERM};
    struct sigaction saved_[std::size(Signals)];
};

/// Reports a property that does not hold and aborts, which libFuzzer records as a crash.
[[noreturn]] void property_failed(const char *condition, const char *file, int line);

} // namespace fuzzing

/// Checks a property a reader promises for every input.
#define FUZZ_CHECK(condition)                                                                                          \
    ((condition) ? static_cast<void>(0) : ::fuzzing::property_failed(#condition, __FILE__, __LINE__))
