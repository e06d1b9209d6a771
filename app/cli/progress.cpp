// The progress line.
#include "progress.h"

#include "scene_image.h"
#include "script/binding.h"

#include "fotrel/display.h"

#include <sys/stat.h>

namespace cli {

namespace {

std::string clock_text(double seconds)
{
    // Rounded before the form is chosen, so 3599.6 becomes 3600 and reads 1:00:00, not 60:00.
    // Negative times count as 0.
    const long s = seconds < 0 ? 0 : static_cast<long>(seconds + 0.5);
    char text[32];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    return text;
}

} // namespace

void TrackingWindow::repaint(const OffscreenImage &image, const PixelRect &rect)
{
    // A repaint as tall as the image does not tell which lines are done, so it leaves the count
    // alone.
    if (rect.height >= image.height() || rect.height <= 0)
        return;
    if (rect.y + rect.height > rows_done_)
        rows_done_ = rect.y + rect.height;
}

void ProgressLine::start(const std::string &script)
{
    script_ = script;
    active_ = enabled_;
    // Setting last_drawn_ as well holds the first line back for 250 ms.
    started_ = last_drawn_ = std::chrono::steady_clock::now();
}

double render_fraction_done(const TrackingWindow &window)
{
    ImageLayout layout;
    std::string why;
    if (!image_layout(script::display_record(), layout, why) || layout.lines <= 0)
        return -1;
    if (layout.from_window) {
        // Rows are counted in the window's image, where the render starts at its crop offset.
        const OffscreenImage *image = RiGetMem();
        // A window image too short for the render lowers the total: 480 rows with an offset of 100
        // leave room for 380, even if layout.lines is 400.
        const int room = image ? image->height() - layout.y : layout.lines;
        const int total = room < layout.lines ? room : layout.lines;
        const int rows = window.rows_done() - layout.y;
        return total > 0 ? static_cast<double>(rows > 0 ? rows : 0) / total : -1;
    }
    struct stat info;
    if (::stat(layout.file.c_str(), &info) != 0)
        return -1;
    // Above zero, because image_layout turns down a file display without width or bytes per pixel.
    // With 640 x 3 = 1920 bytes a line, 460800 bytes are 240 lines, or 0.5 of 480.
    const double line_bytes = static_cast<double>(layout.width) * layout.bytes_per_pixel;
    return static_cast<double>(info.st_size) / line_bytes / layout.lines;
}

void ProgressLine::tick()
{
    if (!active_)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_drawn_ < std::chrono::milliseconds(250))
        return;
    last_drawn_ = now;
    const double elapsed = std::chrono::duration<double>(now - started_).count();
    double done = render_fraction_done(window_);
    std::string text = script_ + ": ";
    if (done >= 0) {
        if (done > 1)
            done = 1;
        char share[16];
        std::snprintf(share, sizeof share, "%3d%%", static_cast<int>(done * 100));
        text += std::string(share) + " of lines, " + clock_text(elapsed) + " elapsed";
        // At 25% after 30 s the whole is put at 120 s, so 1:30 is left. The threshold also keeps
        // done = 0 out of the division.
        if (done > 0.01)
            text += ", about " + clock_text(elapsed / done - elapsed) + " left";
    } else {
        text += clock_text(elapsed) + " elapsed";
    }
    std::fprintf(stderr, "\r\033[K%s", text.c_str());
    std::fflush(stderr);
    shown_ = true;
}

void ProgressLine::clear()
{
    if (shown_) {
        std::fprintf(stderr, "\r\033[K");
        std::fflush(stderr);
    }
    // active_ stays set, so a later tick draws the line again.
    shown_ = false;
}

} // namespace cli
