// The progress log of a raw image file: a text file beside "name.rgb" called "name.ipr" that
// says what is being rendered, when it started, how far it got and when it ended. Its lines are
// in CP932 for the programs that read it.
//
//   <columns> <lines> <x offset> <y offset> <mode>
//   開始: Wed Jan  2 03:04:05 2024
//   ﾗｲﾝ:<lines written>/<image lines>(<percent>%)
//   終了: Wed Jan  2 03:14:05 2024
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace fotrel {

/// The log's name for an image file: the name with its extension "rgb" (any case) replaced by
/// "ipr"; empty when the image gets no log.
std::string progress_log_name(std::string_view image_name);

/// `when` in local time in the fixed 24-character form "Wed Jan  2 03:04:05 2024" (English
/// names whatever the locale, day of the month padded with a blank).
std::string log_time_text(std::time_t when);

struct LogHeader {
    long columns, lines; // image columns and lines
    long x_offset, y_offset;
    std::string_view mode; // display mode letters
};

/// How a write to the log went.
enum class LogWrite {
    Written,
    NotOpened, ///< the log could not be opened; nothing was written
    Failed,    ///< the log did not take all of it and was cut back to what it held before
};

/// Writes the header and start lines, appending to an existing log when `append`, else
/// creating it afresh.
LogWrite write_log_start(const std::string &path, bool append, const LogHeader &header, std::time_t now);

/// Appends the lines written and the end line.
LogWrite write_log_end(const std::string &path, long lines_written, long image_lines, std::time_t now);

} // namespace fotrel
