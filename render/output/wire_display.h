// The wire frame of the scene, drawn through the display's line operation.
#pragma once

#include "fotrel/primitive.h"

namespace fotrel {

/// Draws every primitive of the visible objects with its kind's wire operation.
void draw_wire_frame();

/// Clips camera-space segments to the near plane and the screen window (widened by half a
/// step), projects them to display pixels and draws them in the current wire colour. Only the
/// perspective projection draws.
class WireDrawer : public SegmentDrawer {
public:
    int draw(int count, const WireSegment *segments) override;
    void set_colour(float r, float g, float b) override { colour[0] = r, colour[1] = g, colour[2] = b; }
    float colour[3] = {255, 255, 255};
};

} // namespace fotrel
