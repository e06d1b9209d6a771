// The window display that also writes the raw image file: every line goes to both; reading
// back and the position come from the file.
#include "render/display/display_kinds.h"
#include "render/display/file_display.h"
#include "render/display/window_display.h"

namespace fotrel {

namespace {

class FileWindowDisplay : public DisplayDriver {
public:
    FileWindowDisplay(DisplaySetup &setup, ParamList params) : window_(setup, params), file_(setup.mode, params) {}

    void open(const DisplayOpenInfo &info) override
    {
        window_.open(info);
        file_.open(info);
    }
    void finish() override { file_.finish(); }
    void read(std::uint16_t *words, int count) override { file_.read(words, count); }
    void write(const std::uint16_t *words, int count) override
    {
        window_.write(words, count);
        file_.write(words, count);
    }
    long seek(long offset, int mode) override
    {
        window_.seek(offset, mode);
        return file_.seek(offset, mode);
    }
    bool failed() const override { return file_.failed(); }
    bool seeks_pixels() const override { return false; } // the file writes in sequence
    bool has_line() const override { return true; }
    void line(const short segment[4], const float colour[3]) override { window_.line(segment, colour); }

private:
    WindowDisplay window_;
    FileDisplay file_;
};

} // namespace

std::unique_ptr<DisplayDriver> make_file_window_display(DisplaySetup &setup, ParamList &params)
{
    return std::make_unique<FileWindowDisplay>(setup, params);
}

} // namespace fotrel
