// The raw image file: one byte per channel value, in the order of the mode letters, pixels
// left to right, lines top to bottom, no header. An image named "*.rgb" also gets a progress
// log "*.ipr" (progress_log.h).
#pragma once

#include "render/display/display_driver.h"

#include <string>
#include <sys/types.h>
#include <vector>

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
    /// Writes the low byte of each word; every call counts as one line for the log. A write
    /// the file does not take whole is cut back off the file and reported, and the display is
    /// finished: the file and the log then hold the lines before it.
    void write(const std::uint16_t *words, int count) override;
    /// Writes are strictly sequential: returns the bytes before the current position.
    long seek(long offset, int mode) override;
    bool seeks_pixels() const override { return false; }
    bool failed() const override { return failed_; }

    long lines_written() const { return lines_written_; }

private:
    void close_out(std::vector<std::string> lost);

    std::string mode_;
    bool append_access_;
    int fd_ = -1;
    std::string name_;     // the image file between open and finish
    std::string log_path_; // the log in use between open and finish; empty: none
    long lines_written_ = 0;
    long image_lines_ = 0;
    off_t whole_size_ = 0; // the size of the file made of whole writes only
    bool failed_ = false;
};

} // namespace fotrel
