// The fixed 256-colour palette that DXF colour numbers index.
#pragma once

namespace fotrel {

struct PaletteColour {
    unsigned char r, g, b;
};

/// The palette entry of a DXF colour number. A negative number (DXF's mark of a layer that is
/// switched off) gives the colour of its absolute value; numbers beyond 255 give entry 255.
PaletteColour dxf_palette(int index);

} // namespace fotrel
