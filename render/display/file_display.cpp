// The raw image file and its progress log.
#include "render/display/file_display.h"

#include "fotrel/frame.h"
#include "render/display/display_kinds.h"
#include "render/display/file_io.h"
#include "render/display/progress_log.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace fotrel {

namespace {

constexpr int ImageFileFlags = O_RDWR | O_CREAT | O_CLOEXEC;

struct FileSettings {
    const char *access; // a text starting with 'a' appends to the file
};

constexpr ParamRow<FileSettings> FileRows[] = {
    param<&FileSettings::access>("access", nullptr),
};

bool append_access(ParamList params)
{
    FileSettings s;
    read_settings(params, DisplayParamMessage, FileRows, s, SharedParamRules);
    return s.access && s.access[0] == 'a';
}

// The file driver's one message: the file (image or log) could not be made, wholly or in part.
void report_unmade(const std::string &file)
{
    char message[1024];
    std::snprintf(message, sizeof message, "ファイル%sを作成できない", file.c_str());
    RiErrorPrint(0, 0, message);
}

} // namespace

FileDisplay::FileDisplay(std::string mode, ParamList params)
    : mode_(std::move(mode)), append_access_(append_access(params))
{
}

FileDisplay::~FileDisplay()
{
    // Nothing can be reported any more: a display still open is dropped as it is.
    if (fd_ >= 0)
        ::close(fd_);
}

// Closes the image and completes the log, then reports the files of `lost` and those that
// failed to close or to take their last lines, and marks the display failed. Nothing is open
// any more by then, so the finish that comes before every message box has nothing to do.
void FileDisplay::close_out(std::vector<std::string> lost)
{
    if (fd_ >= 0 && ::close(fd_) != 0 && std::find(lost.begin(), lost.end(), name_) == lost.end())
        lost.push_back(name_);
    fd_ = -1;
    if (!log_path_.empty()) {
        const std::string log = std::move(log_path_);
        log_path_.clear();
        if (write_log_end(log, lines_written_, image_lines_, std::time(nullptr)) != LogWrite::Written)
            lost.push_back(log);
    }
    if (lost.empty())
        return;
    failed_ = true;
    for (const std::string &file : lost)
        report_unmade(file);
}

void FileDisplay::open(const DisplayOpenInfo &info)
{
    // An earlier open that was never finished is dropped without completing its log.
    log_path_.clear();
    close_out({});
    failed_ = false;
    name_ = info.name ? static_cast<const char *>(info.name) : "";
    const char *name = name_.c_str();

    // The image file. Appending continues after the last complete line.
    bool appending = info.resuming;
    if (info.resuming) {
        fd_ = ::open(name, ImageFileFlags | O_APPEND, OutputFileMode);
    } else if (append_access_) {
        fd_ = ::open(name, (ImageFileFlags & ~O_CREAT) | O_APPEND);
        appending = fd_ >= 0;
        if (fd_ < 0 && errno == ENOENT)
            fd_ = ::open(name, ImageFileFlags | O_TRUNC, OutputFileMode);
    } else {
        fd_ = ::open(name, ImageFileFlags | O_TRUNC, OutputFileMode);
    }
    if (fd_ < 0) {
        close_out({name_});
        return;
    }

    whole_size_ = 0;
    if (!appending) {
        lines_written_ = 0;
    } else if (!info.resuming) {
        // The lines already there count as written. A line cut short (the program ended during
        // a write) is dropped, so that the render resuming here puts its lines where they belong.
        const off_t size = ::lseek(fd_, 0, SEEK_END);
        const off_t line_bytes = static_cast<off_t>(words_per_pixel(mode_)) * info.columns;
        lines_written_ = size > 0 && line_bytes > 0 ? static_cast<long>(size / line_bytes) : 0;
        if (line_bytes > 0 && size % line_bytes != 0 &&
            ::ftruncate(fd_, static_cast<off_t>(lines_written_) * line_bytes) != 0) {
            close_out({name_}); // the next lines would follow the partial one
            return;
        }
    }
    if (appending)
        whole_size_ = std::max<off_t>(::lseek(fd_, 0, SEEK_END), 0);
    image_lines_ = info.lines;

    // The progress log; one that cannot be opened just gives no log. One that opens but cannot
    // take its first lines could not follow the render either: the display fails.
    const std::string log = progress_log_name(name_);
    if (log.empty())
        return;
    switch (write_log_start(log, info.resuming || append_access_,
                            {info.columns, info.lines, info.x_offset, info.y_offset, mode_}, std::time(nullptr))) {
    case LogWrite::Written: log_path_ = log; break;
    case LogWrite::NotOpened: break;
    case LogWrite::Failed: close_out({log}); break;
    }
}

void FileDisplay::finish() { close_out({}); }

void FileDisplay::read(std::uint16_t *words, int count)
{
    if (count <= 0)
        return;
    std::vector<unsigned char> bytes(static_cast<std::size_t>(count), 0);
    if (fd_ >= 0) {
        std::size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd_, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
    }
    for (int i = 0; i < count; ++i)
        words[i] = bytes[static_cast<std::size_t>(i)];
}

void FileDisplay::write(const std::uint16_t *words, int count)
{
    if (fd_ < 0)
        return;
    if (count > 0) {
        std::vector<unsigned char> bytes(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            bytes[static_cast<std::size_t>(i)] = static_cast<unsigned char>(words[i] & 0xFF);
        if (!write_fully(fd_, bytes.data(), bytes.size())) {
            // The part of the line the file took goes again, so that the file ends with its
            // last whole line, as the log will say, and a render appending to it goes on there.
            if (::ftruncate(fd_, whole_size_) != 0) {
                // A device, or a file that cannot be cut: the log still counts whole lines.
            }
            close_out({name_});
            return;
        }
        whole_size_ = std::max(whole_size_, ::lseek(fd_, 0, SEEK_CUR));
    }
    ++lines_written_;
}

long FileDisplay::seek(long, int mode)
{
    if (mode != 0)
        return -1;
    if (fd_ < 0)
        return 0;
    const off_t position = ::lseek(fd_, 0, SEEK_CUR);
    return position < 0 ? 0 : static_cast<long>(position);
}

std::unique_ptr<DisplayDriver> make_file_display(DisplaySetup &setup, ParamList &params)
{
    setup.xres = 640;
    setup.yres = 480;
    setup.pixel_aspect = 1;
    return std::make_unique<FileDisplay>(setup.mode, params);
}

} // namespace fotrel
