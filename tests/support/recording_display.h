// A display that keeps what the render loop writes: the channel values by display pixel, the
// calls made and the segments drawn.
#pragma once

#include "render/core/render_context.h"
#include "render/display/display_driver.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class RecordingDisplay : public fotrel::DisplayDriver {
public:
    RecordingDisplay(int image_width, int image_height, int values_per_pixel)
        : width(image_width), height(image_height), per_pixel(values_per_pixel),
          values(static_cast<std::size_t>(image_width) * image_height * values_per_pixel, -1)
    {
    }

    void open(const fotrel::DisplayOpenInfo &info) override
    {
        calls.push_back(info.resuming ? "open resuming" : "open");
        opened = info;
    }
    void finish() override { calls.push_back("finish"); }
    void read(std::uint16_t *, int) override {}
    void write(const std::uint16_t *words, int count) override
    {
        if (write_time.count() > 0)
            std::this_thread::sleep_for(write_time);
        ++lines_written;
        for (int i = 0; i < count; ++i, ++position)
            if (position < static_cast<long>(values.size()))
                values[position] = words[i];
    }
    long seek(long offset, int mode) override
    {
        if (mode != 0)
            return -1;
        position = offset * per_pixel;
        return 0;
    }
    bool has_line() const override { return lines; }
    void line(const short segment[4], const float colour[3]) override
    {
        segments.push_back({segment[0], segment[1], segment[2], segment[3]});
        last_colour = {colour[0], colour[1], colour[2]};
    }

    /// The value of channel `channel` at display pixel (x, y); -1 when nothing was written.
    int at(int x, int y, int channel = 0) const
    {
        return values[(static_cast<std::size_t>(y) * width + x) * per_pixel + channel];
    }

    int width, height, per_pixel;
    std::vector<int> values;
    long position = 0;
    int lines_written = 0;
    std::chrono::microseconds write_time{0}; // how long a line takes to write: a slow display
    bool lines = false;
    std::vector<std::string> calls;
    fotrel::DisplayOpenInfo opened{};
    std::vector<std::vector<short>> segments;
    std::vector<float> last_colour;
};

/// Makes a RecordingDisplay the current display of a width x height image in mode `mode`.
/// Each pixel holds one value per letter, three for 'n'.
inline RecordingDisplay &record_display(int width, int height, const char *mode = "rgb")
{
    fotrel::DisplayState &display = fotrel::render_context().display;
    int values = 0;
    for (const char *letter = mode; *letter; ++letter)
        values += *letter == 'n' ? 3 : 1;
    auto recording = std::make_unique<RecordingDisplay>(width, height, values);
    RecordingDisplay &result = *recording;
    display.driver = std::move(recording);
    display.type = "recording";
    display.setup.mode = mode;
    display.setup.xres = static_cast<short>(width);
    display.setup.yres = static_cast<short>(height);
    return result;
}

} // namespace testing_support
