// The memory display.
#include "render/display/mem_display.h"

#include "render/display/display_kinds.h"

#include <algorithm>

namespace fotrel {

namespace {

struct MemSettings {
    int size; // the buffer's capacity in bytes
};

constexpr ParamRow<MemSettings> MemRows[] = {
    param<&MemSettings::size>("size", 3 * 640 * 480),
};

} // namespace

MemDisplay::MemDisplay(std::string_view mode, long capacity)
    : words_per_pixel_(words_per_pixel(mode)), capacity_(std::max(capacity, 0L))
{
}

void MemDisplay::open(const DisplayOpenInfo &info)
{
    // The buffer is the caller's and writable; it only travels as the display name.
    start_ = static_cast<unsigned char *>(const_cast<void *>(info.name));
    position_ = 0;
}

void MemDisplay::finish() { position_ = 0; }

void MemDisplay::read(std::uint16_t *words, int count)
{
    for (int i = 0; i < count; ++i) {
        const bool inside = start_ && position_ < capacity_;
        words[i] = inside ? start_[position_++] : 0;
    }
}

void MemDisplay::write(const std::uint16_t *words, int count)
{
    if (!start_ || words_per_pixel_ <= 0)
        return;
    const int stored = std::min(words_per_pixel_, 3);
    for (int pixel = 0; pixel + words_per_pixel_ <= count; pixel += words_per_pixel_)
        for (int i = 0; i < stored && position_ < capacity_; ++i)
            start_[position_++] = static_cast<unsigned char>(words[pixel + i] & 0xFF);
}

long MemDisplay::seek(long, int mode) { return mode == 0 ? position_ : -1; }

std::unique_ptr<DisplayDriver> make_mem_display(DisplaySetup &setup, ParamList &params)
{
    setup.xres = 640;
    setup.yres = 480;
    setup.pixel_aspect = 1;
    // A pair without a value is passed over; "size" is the memory display's own, so it reports a
    // value of the wrong sort itself.
    MemSettings s;
    read_settings(params, DisplayParamMessage, MemRows, s, {.null_passed_over = true});
    return std::make_unique<MemDisplay>(setup.mode, s.size);
}

} // namespace fotrel
