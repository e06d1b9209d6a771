/*
 * Draws the scene as lines. draw_wire_frame hands the object tree of each instance in the scene
 * group to draw_tree, which sets the drawer's colour for a primitive and calls its wire operation.
 * That operation is given the drawer to pass its segments to, and WireDrawer::draw clips them in
 * depth, projects them, clips them to the screen window and sends pixel pairs to the display. The
 * colour stays in the drawer between these calls, so it has to be set before the wire call.
 */
#include "render/output/wire_display.h"

#include "render/core/render_context.h"
#include "render/output/pixel_output.h"

#include <cmath>
#include <vector>

namespace fotrel {
namespace {

// Clips the segment a-b to z >= near; false when nothing is left.
bool clip_near(point &a, point &b, float near)
{
    if (a.z < near && b.z < near)
        return false;
    // One end is nearer than the plane and the other is not, so the depths differ and the division
    // is defined. With near 2, a.z 1 and b.z 5 the factor is 0.25, which moves a to z = 2.
    if (a.z < near)
        a = a + ((near - a.z) / (b.z - a.z)) * (b - a);
    else if (b.z < near)
        b = b + ((near - b.z) / (a.z - b.z)) * (a - b);
    return true;
}

struct Window {
    float left, right, bottom, top; // bottom < top
};

unsigned outcode(float x, float y, const Window &w)
{
    return (x < w.left ? 1u : 0u) | (x > w.right ? 2u : 0u) | (y < w.bottom ? 4u : 0u) | (y > w.top ? 8u : 0u);
}

// Outcode clipping of the screen segment (x0, y0)-(x1, y1).
bool clip_window(float &x0, float &y0, float &x1, float &y1, const Window &w)
{
    // Each round moves one outside end onto one edge and tests again; the fixed limit ends the
    // loop if rounding keeps an end just outside.
    for (int round = 0; round < 8; ++round) {
        const unsigned c0 = outcode(x0, y0, w), c1 = outcode(x1, y1, w);
        if (!(c0 | c1))
            return true;
        if (c0 & c1)
            return false;
        const unsigned c = c0 ? c0 : c1;
        float x, y;
        // The other end is not above the top too, since a shared bit was rejected, so y1 - y0 is
        // not zero.
        if (c & 8) {
            x = x0 + (x1 - x0) * (w.top - y0) / (y1 - y0), y = w.top;
        } else if (c & 4) {
            x = x0 + (x1 - x0) * (w.bottom - y0) / (y1 - y0), y = w.bottom;
        } else if (c & 2) {
            y = y0 + (y1 - y0) * (w.right - x0) / (x1 - x0), x = w.right;
        } else {
            y = y0 + (y1 - y0) * (w.left - x0) / (x1 - x0), x = w.left;
        }
        if (c == c0)
            x0 = x, y0 = y;
        else
            x1 = x, y1 = y;
    }
    return false;
}

void draw_tree(const SceneNode *node, WireDrawer &drawer)
{
    if (!node)
        return;
    if (node->type != NODE_PRIMITIVE) {
        // Left operands form long chains: walk them in a loop.
        for (; node && node->type != NODE_PRIMITIVE; node = node->left)
            draw_tree(node->right, drawer);
        draw_tree(node, drawer);
        return;
    }
    if (!node->descriptor->wire)
        return;
    const Options &options = render_context().options;
    const color &c = node->attributes->surface_color;
    drawer.colour[0] = static_cast<float>(quantize(options.quantize[0], c.r));
    drawer.colour[1] = static_cast<float>(quantize(options.quantize[1], c.g));
    drawer.colour[2] = static_cast<float>(quantize(options.quantize[2], c.b));
    node->descriptor->wire(node->instance, node->node_matrix, drawer);
}

} // namespace

int WireDrawer::draw(int count, const WireSegment *segments)
{
    const RenderContext &context = render_context();
    if (context.options.projection != "perspective")
        return 0;
    DisplayDriver &display = *context.display.driver;
    if (!display.has_line())
        return 0;
    const ScreenSetup &screen = context.screen;
    const RenderProgress &progress = context.progress;
    const float hx = std::fabs(progress.half_dx), hy = std::fabs(progress.half_dy);
    // The screen's bottom may lie above its top, while outcode needs the lower value first.
    const Window window{screen.left - hx, screen.right + hx, std::min(screen.bottom, screen.top) - hy,
                        std::max(screen.bottom, screen.top) + hy};
    for (int i = 0; i < count; ++i) {
        point a = segments[i].from, b = segments[i].to;
        if (!clip_near(a, b, context.options.near_clip))
            continue;
        // Both ends are at the near distance or beyond here, so a positive near_clip keeps these
        // divisions finite.
        float x0 = a.x / a.z, y0 = a.y / a.z, x1 = b.x / b.z, y1 = b.y / b.z;
        if (!clip_window(x0, y0, x1, y1, window))
            continue;
        const short pixels[4] = {
            static_cast<short>(std::lround(x0 * progress.wire_scale_x + progress.wire_origin_x)),
            static_cast<short>(std::lround(y0 * progress.wire_scale_y + progress.wire_origin_y)),
            static_cast<short>(std::lround(x1 * progress.wire_scale_x + progress.wire_origin_x)),
            static_cast<short>(std::lround(y1 * progress.wire_scale_y + progress.wire_origin_y)),
        };
        display.line(pixels, colour);
    }
    // 1 also when every segment was clipped away; 0 is kept for a projection or display that
    // cannot draw.
    return 1;
}

void draw_wire_frame()
{
    WireDrawer drawer;
    for (const SceneInstance *instance = render_context().scene.scene_group.instances; instance;
         instance = instance->next)
        draw_tree(instance->object, drawer);
}

} // namespace fotrel
