// Helpers of the primitive tests: aiming a ray, intersecting it as the tracer would, and
// recording a wire frame.
#pragma once

#include <initializer_list>

#include <gtest/gtest.h>

#include "fotrel/primitive.h"
#include "fotrel/shading.h"
#include "render/core/vector_math.h"
#include "render/scene/scene.h"

#include <vector>

namespace primitive_testing {

class RecordingDrawer : public SegmentDrawer {
public:
    int draw(int count, const WireSegment *drawn) override
    {
        segments.assign(drawn, drawn + count);
        return 1;
    }
    std::vector<WireSegment> segments;
};

inline void aim(point origin, point direction)
{
    shading::E = origin;
    shading::I = fotrel::normalize(direction);
}

/// Intersects with the operation the tracer would choose for this origin.
inline short intersect(const SceneNode *node)
{
    const bool from_eye = shading::E == point(0, 0, 0);
    return (from_eye ? node->descriptor->intersect_eye : node->descriptor->intersect)(node->instance);
}

/// The wire frame of a leaf.
inline std::vector<WireSegment> wire_of(const SceneNode *node)
{
    RecordingDrawer drawer;
    if (node->descriptor->wire)
        node->descriptor->wire(node->instance, node->node_matrix, drawer);
    return drawer.segments;
}

/// A ray and the interval it should get: a count of 0 is a miss.
struct RayCase {
    const char *name;
    point origin, direction;
    short count;
    float entry, exit;
};

/// Every case's ray against the leaf.
inline void expect_intervals(const SceneNode *node, std::initializer_list<RayCase> cases)
{
    for (const RayCase &c : cases) {
        SCOPED_TRACE(c.name);
        aim(c.origin, c.direction);
        shading::HitEntry = shading::HitExit = 99;
        ASSERT_EQ(intersect(node), c.count);
        if (c.count) {
            EXPECT_NEAR(shading::HitEntry, c.entry, 1e-4f);
            EXPECT_NEAR(shading::HitExit, c.exit, 1e-4f);
        }
    }
}

} // namespace primitive_testing
