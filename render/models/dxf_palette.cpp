// The DXF palette: seven named colours, 24 hues in 10 shades each, and six greys.
#include "render/models/dxf_palette.h"

#include <array>

namespace fotrel {

namespace {

// The full colour of hue h = 0 ... 23, running from red through yellow, green, cyan and blue to
// magenta: each sixth of the circle moves one channel in four steps.
constexpr PaletteColour hue_colour(int h)
{
    constexpr unsigned char Up[4] = {0, 63, 127, 191};
    constexpr unsigned char Down[4] = {255, 191, 127, 63};
    const int step = h % 4;
    switch (h / 4) {
    case 0: return {255, Up[step], 0};
    case 1: return {Down[step], 255, 0};
    case 2: return {0, 255, Up[step]};
    case 3: return {0, Down[step], 255};
    case 4: return {Up[step], 0, 255};
    default: return {255, 0, Down[step]};
    }
}

// Entries 10 ... 249 are 10 + 10 h + 2 s + d: the hue scaled to the shade's level, and with
// d = 1 each channel raised half way to the level (half saturation). Fractions are dropped.
constexpr std::array<PaletteColour, 256> make_palette()
{
    std::array<PaletteColour, 256> palette{};
    constexpr PaletteColour Named[10] = {{0, 0, 0},   {255, 0, 0},   {255, 255, 0},   {0, 255, 0},     {0, 255, 255},
                                         {0, 0, 255}, {255, 0, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}};
    for (int i = 0; i < 10; ++i)
        palette[static_cast<std::size_t>(i)] = Named[i];
    constexpr int Levels[5] = {255, 165, 127, 76, 38};
    for (int h = 0; h < 24; ++h) {
        const PaletteColour full = hue_colour(h);
        for (int s = 0; s < 5; ++s) {
            const int level = Levels[s];
            const auto scaled = [level](unsigned char c) { return c * level / 255; };
            const auto half = [level](int c) { return static_cast<unsigned char>((level + c) / 2); };
            const int r = scaled(full.r), g = scaled(full.g), b = scaled(full.b);
            const std::size_t index = static_cast<std::size_t>(10 + 10 * h + 2 * s);
            palette[index] = {static_cast<unsigned char>(r), static_cast<unsigned char>(g),
                              static_cast<unsigned char>(b)};
            palette[index + 1] = {half(r), half(g), half(b)};
        }
    }
    constexpr unsigned char Greys[6] = {84, 118, 152, 186, 220, 255};
    for (int i = 0; i < 6; ++i)
        palette[static_cast<std::size_t>(250 + i)] = {Greys[i], Greys[i], Greys[i]};
    return palette;
}

constexpr std::array<PaletteColour, 256> Palette = make_palette();

} // namespace

PaletteColour dxf_palette(int index)
{
    long long i = index;
    if (i < 0)
        i = -i;
    if (i > 255)
        i = 255;
    return Palette[static_cast<std::size_t>(i)];
}

} // namespace fotrel
