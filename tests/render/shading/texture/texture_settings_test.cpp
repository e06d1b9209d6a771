// The texture corners and wrap modes, through the conversion the tracer runs for every hit.
#include "fotrel/texture.h"

#include "render/api/attributes.h"
#include "render/trace/texture_coordinates.h"
#include "support/render_fixture.h"

namespace {

using TextureSettings = testing_support::RenderTest;

// Stores u and v in the shading context, then has texture_coordinates derive s_raw and t_raw from
// the corners, and s and t from the wrap modes, of the current attributes. False means a wrap mode
// rejected the point.
bool convert(float u, float v)
{
    shading::u = u;
    shading::v = v;
    return fotrel::texture_coordinates(fotrel::current_attributes());
}

TEST_F(TextureSettings, CornersInterpolateBilinearly)
{
    ASSERT_TRUE(convert(0.3f, 0.7f)); // the default corners give (s, t) = (u, v)
    EXPECT_FLOAT_EQ(shading::s, 0.3f);
    EXPECT_FLOAT_EQ(shading::t, 0.7f);

    RiTextureCoordinates(0, 0, 2, 0, 0, 4, 2, 8); // (s, t) at (0,0), (1,0), (0,1), (1,1)
    RiMakeTexture("clamp", "clamp");
    ASSERT_TRUE(convert(1, 0));
    EXPECT_FLOAT_EQ(shading::s_raw, 2);
    EXPECT_FLOAT_EQ(shading::s, 1);
    // Halfway along both axes each corner weighs a quarter: s_raw = (0 + 2 + 0 + 2) / 4 = 1 and
    // t_raw = (0 + 0 + 4 + 8) / 4 = 3.
    ASSERT_TRUE(convert(0.5f, 0.5f));
    EXPECT_FLOAT_EQ(shading::s_raw, 1);
    EXPECT_FLOAT_EQ(shading::t_raw, 3);

    RiAttributeBegin(); // the settings belong to the attributes
    RiTextureCoordinates(1, 1, 1, 1, 1, 1, 1, 1);
    RiAttributeEnd();
    ASSERT_TRUE(convert(0.5f, 0.5f));
    EXPECT_FLOAT_EQ(shading::t_raw, 3);
}

TEST_F(TextureSettings, WrapModes)
{
    struct Case {
        const char *wrap;
        float raw;
        bool accepted;
        float wrapped;
    };
    // Mode names match exactly and an unknown name wraps periodically, so "Clamp" takes 1.25 to
    // 0.25 where "clamp" would give 1.
    const Case cases[] = {
        {"periodic", 1.25f, true, 0.25f}, {"periodic", -0.25f, true, 0.75f}, {"anything", 2.5f, true, 0.5f},
        {"clamp", -0.25f, true, 0},       {"clamp", 1.5f, true, 1},          {"Clamp", 1.25f, true, 0.25f},
        {"black", -0.25f, false, 0},      {"black", 1.01f, false, 0},        {"black", 0.5f, true, 0.5f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.wrap << " " << c.raw);
        RiMakeTexture(c.wrap, "periodic");
        // Equal corners make s_raw equal c.raw at any u and v. t stays at 0.5 under a periodic
        // wrap, so only s can cause a rejection.
        RiTextureCoordinates(c.raw, 0.5f, c.raw, 0.5f, c.raw, 0.5f, c.raw, 0.5f);
        ASSERT_EQ(convert(0, 0), c.accepted);
        // Checked for rejected points too: the raw value must be written even when the wrap mode
        // refuses it.
        EXPECT_FLOAT_EQ(shading::s_raw, c.raw);
        if (c.accepted) {
            EXPECT_FLOAT_EQ(shading::s, c.wrapped);
        }
        RiMakeTexture("periodic", c.wrap); // the same for t
        RiTextureCoordinates(0.5f, c.raw, 0.5f, c.raw, 0.5f, c.raw, 0.5f, c.raw);
        ASSERT_EQ(convert(0, 0), c.accepted);
        if (c.accepted) {
            EXPECT_FLOAT_EQ(shading::t, c.wrapped);
        }
    }
}

} // namespace
