// The raw image file: one byte per channel value, in the order of the mode letters, pixels
// left to right, lines top to bottom, no header. An image named "*.rgb" also gets a progress
// log "*.ipr" (progress_log.h).
#pragma once

#include "render/display/display_driver.h"

#include <string>

namespace fotrel {

class FileDisplay : public DisplayDriver {
public:
    /// Reads the parameter "access": a string starting with 'a' appends to an existing file.
    FileDisplay(std::string mode, ParamList params);
    ~FileDisplay() override;
    FileDisplay(const FileDisplay &) = delete;
    FileDisplay &operator=(const FileDisplay &) = delete;

    /// Creates the file, or appends to it (a resume, or append access); a file that cannot be
    /// made is reported and nothing is written.
    void open(const DisplayOpenInfo &info) override;
    /// Completes the log and closes the file. Does nothing when nothing is open.
    void finish() override;
    void read(std::uint16_t *words, int count) override;
    /// Writes the low byte of each word; every call counts as one line for the log.
    void write(const std::uint16_t *words, int count) override;
    /// Writes are strictly sequential: returns the bytes before the current position.
    long seek(long offset, int mode) override;

    long lines_written() const { return lines_written_; }

private:
    void close_file();

    std::string mode_;
    bool append_access_;
    int fd_ = -1;
    std::string log_path_; // the log in use between open and finish; empty: none
    long lines_written_ = 0;
    long image_lines_ = 0;
};

} // namespace fotrel
