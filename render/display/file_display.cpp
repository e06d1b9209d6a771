// The raw image file and its progress log.
#include "render/display/file_display.h"

#include "fotrel/frame.h"
#include "render/display/display_kinds.h"
#include "render/display/progress_log.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fotrel {

namespace {

constexpr int ImageFileFlags = O_RDWR | O_CREAT | O_CLOEXEC;
constexpr mode_t ImageFileMode = 0600;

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

} // namespace

FileDisplay::FileDisplay(std::string mode, ParamList params)
    : mode_(std::move(mode)), append_access_(append_access(params))
{
}

FileDisplay::~FileDisplay() { close_file(); }

void FileDisplay::close_file()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

void FileDisplay::open(const DisplayOpenInfo &info)
{
    // An earlier open that was never finished is dropped without completing its log.
    close_file();
    log_path_.clear();
    const char *name = info.name ? static_cast<const char *>(info.name) : "";

    // The image file. Appending continues after the last complete line.
    bool appending = info.resuming;
    if (info.resuming) {
        fd_ = ::open(name, ImageFileFlags | O_APPEND, ImageFileMode);
    } else if (append_access_) {
        fd_ = ::open(name, (ImageFileFlags & ~O_CREAT) | O_APPEND);
        appending = fd_ >= 0;
        if (fd_ < 0 && errno == ENOENT)
            fd_ = ::open(name, ImageFileFlags | O_TRUNC, ImageFileMode);
    } else {
        fd_ = ::open(name, ImageFileFlags | O_TRUNC, ImageFileMode);
    }
    if (fd_ < 0) {
        char message[1024];
        std::snprintf(message, sizeof message, "ファイル%sを作成できない", name);
        RiErrorPrint(0, 0, message);
        return;
    }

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
            // Left as it is: the next lines follow the partial one.
        }
    }
    if (appending)
        ::lseek(fd_, 0, SEEK_END);
    image_lines_ = info.lines;

    // The progress log; one that cannot be opened just gives no log.
    const std::string log = progress_log_name(name);
    if (!log.empty() &&
        write_log_start(log, info.resuming || append_access_,
                        {info.columns, info.lines, info.x_offset, info.y_offset, mode_}, std::time(nullptr)))
        log_path_ = log;
}

void FileDisplay::finish()
{
    if (!log_path_.empty())
        write_log_end(log_path_, lines_written_, image_lines_, std::time(nullptr));
    log_path_.clear();
    close_file();
}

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
    ++lines_written_;
    if (count <= 0)
        return;
    std::vector<unsigned char> bytes(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<unsigned char>(words[i] & 0xFF);
    const unsigned char *next = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, next, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        next += n;
        left -= static_cast<std::size_t>(n);
    }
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
