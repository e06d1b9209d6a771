// Writing the progress log.
#include "render/display/progress_log.h"

#include "render/display/cp932.h"
#include "render/display/file_io.h"

#include <cstdio>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

namespace fotrel {

namespace {

// Builds the log's lines as UTF-8 text and passes them to one helper that opens the log, converts,
// writes and closes it again. No file stays open between the start and the end of a render, so
// both calls need the same path, which progress_log_name derives from the image's name. Times come
// in as arguments and are spelt with the two name tables here, which keeps the text independent of
// the locale.
constexpr const char *WeekdayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char *MonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Appends `text` (UTF-8) to the log in CP932. A log that does not take all of it is cut back,
// so that it never ends in part of a line.
LogWrite append_to_log(const std::string &path, int open_flags, const std::string &text)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | open_flags, OutputFileMode);
    if (fd < 0)
        return LogWrite::NotOpened;
    // This is the length to cut back to when the write fails; after O_TRUNC it is 0. A log that
    // cannot seek gives -1, and the cut is skipped.
    const off_t before = ::lseek(fd, 0, SEEK_END);
    const std::string bytes = utf8_to_cp932(text);
    bool written = write_fully(fd, bytes.data(), bytes.size());
    if (!written && before >= 0 && ::ftruncate(fd, before) != 0) {
        // Nothing more to do: the failure is reported all the same.
    }
    // Closing can still report a write error that was held back, so it counts towards the result.
    if (::close(fd) != 0)
        written = false;
    return written ? LogWrite::Written : LogWrite::Failed;
}

} // namespace

std::string progress_log_name(std::string_view image_name)
{
    const std::size_t dot = image_name.rfind('.');
    if (dot == std::string_view::npos)
        return {};
    const std::string_view extension = image_name.substr(dot + 1);
    // The length is tested first because a string_view need not end in a null; the comparison then
    // stays within the three characters. "a.b.RGB" passes and becomes "a.b.ipr".
    if (extension.size() != 3 || strncasecmp(extension.data(), "rgb", 3) != 0)
        return {};
    return std::string(image_name.substr(0, dot + 1)) + "ipr";
}

std::string log_time_text(std::time_t when)
{
    std::tm local{};
    // If the time cannot be converted, the zeroed fields still give a well-formed text: "Sun Jan
    // 0 00:00:00 1900".
    if (!localtime_r(&when, &local))
        local = std::tm{};
    char text[32];
    // The double remainder brings even a negative value into the table's range: -1 becomes 6.
    const char *weekday = WeekdayNames[(local.tm_wday % 7 + 7) % 7];
    const char *month = MonthNames[(local.tm_mon % 12 + 12) % 12];
    std::snprintf(text, sizeof text, "%.3s %.3s %2d %02d:%02d:%02d %4d", weekday, month, local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec, local.tm_year + 1900);
    return text;
}

LogWrite write_log_start(const std::string &path, bool append, const LogHeader &header, std::time_t now)
{
    char first[160];
    std::snprintf(first, sizeof first, "%ld %ld %ld %ld ", header.columns, header.lines, header.x_offset,
                  header.y_offset);
    const std::string text = first + std::string(header.mode) + "\n" + "開始: " + log_time_text(now) + "\n";
    return append_to_log(path, append ? O_APPEND : O_TRUNC, text);
}

LogWrite write_log_end(const std::string &path, long lines_written, long image_lines, std::time_t now)
{
    // Multiplying first keeps the integer division useful: 120 of 480 lines is 12000 / 480 = 25.
    // An image without lines gives 0 instead of a division by zero.
    const long percent = image_lines > 0 ? lines_written * 100 / image_lines : 0;
    char progress[96];
    std::snprintf(progress, sizeof progress, "ﾗｲﾝ:%ld/%ld(%ld%%)\n", lines_written, image_lines, percent);
    return append_to_log(path, O_APPEND, progress + std::string("終了: ") + log_time_text(now) + "\n");
}

} // namespace fotrel
