/*
 * Exercises the stack of attribute records. RiAttributeBegin copies the current record, links the
 * copy to it and makes the copy current; the setters write to the current record alone;
 * RiAttributeEnd goes back along the link and restores the transformation too. At the bottom lies
 * the default record inside the render context, which RiBegin resets and which an unmatched end
 * leaves in place.
 */
#include "fotrel/reflectance.h"
#include "render/api/attributes.h"
#include "render/api/transform.h"
#include "render/core/render_context.h"
#include "support/render_fixture.h"

namespace {

using AttributesTest = testing_support::RenderTest;

TEST_F(AttributesTest, BeginInstallsTheDefaults)
{
    RiColor({0.1f, 0.2f, 0.3f}); // changes to the default record are undone by RiBegin
    RiRefract(2);
    RiBegin(nullptr);
    const GraphicsState &g = fotrel::current_attributes();
    // Compares addresses: the current record is the default one itself, not a copy, so setters
    // called outside a begin and end pair change it directly.
    EXPECT_EQ(&g, &fotrel::render_context().default_attributes);
    EXPECT_EQ(g.link, nullptr);
    EXPECT_EQ(g.bound, nullptr);
    EXPECT_EQ(g.surface_color, color(1, 1, 1));
    EXPECT_EQ(g.opacity, color(1, 1, 1));
    EXPECT_EQ(g.backcolor, color(0, 0, 0));
    EXPECT_EQ(g.refraction_index, 1.5f);
    EXPECT_EQ(g.isotropic[0], 1.0f);
    EXPECT_EQ(g.isotropic[1], 0.5f);
    EXPECT_EQ(g.reserved_float, 1.0f);
    EXPECT_STREQ(g.interpolation, "smooth");
    EXPECT_EQ(g.reserved_word, 0);
    EXPECT_EQ(g.s_wrap, WRAP_PERIODIC);
    EXPECT_EQ(g.t_wrap, WRAP_PERIODIC);
    EXPECT_EQ(g.textures, nullptr);
    EXPECT_EQ(g.shading, blinn);
    ASSERT_NE(g.surface, nullptr); // matte, and hall for the four attenuations
    EXPECT_NE(g.reduce_shadow, nullptr);
    EXPECT_EQ(g.reduce_shadow->table, g.reduce_reflect->table);
    EXPECT_EQ(g.reduce_refract->table, g.reduce_diffuse->table);
    // Rows hold the powers from t^3 down to 1, columns the weights. Column 0 reads 2t^3 - 3t^2 +
    // 1, which is 1 at t = 0 and 0 at t = 1, so it weights the first end point.
    const float hermite[4][4] = {{2, 1, -2, 1}, {-3, -2, 3, -1}, {0, 1, 0, 0}, {1, 0, 0, 0}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(g.u_basis[i][j], hermite[i][j]);
            EXPECT_EQ(g.v_basis[i][j], hermite[i][j]);
        }
    EXPECT_EQ(g.u_step, 3);
    EXPECT_EQ(g.v_step, 3);
    // Corners in the order (0,0), (1,0), (0,1), (1,1): s changes fastest.
    const float s[4] = {0, 1, 0, 1}, t[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(g.texture_s[i], s[i]);
        EXPECT_EQ(g.texture_t[i], t[i]);
    }
}

// Only its address matters, as a value for RiShading that differs from blinn; no test here calls
// it.
color reflectance(point &, point &, float, color &) { return {}; }

TEST_F(AttributesTest, SettersChangeOnlyTheCurrentRecord)
{
    GraphicsState *outer = &fotrel::current_attributes();
    GraphicsState *inner = RiAttributeBegin();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->link, outer);
    RiColor({1, 0, 0});
    RiOpacity({0.5f, 0.5f, 0.5f});
    RiBackColor({0, 0, 1});
    RiRefract(1.33f);
    RiIsotropic(0.2f, 0.8f);
    RiShading(reflectance);
    EXPECT_EQ(inner->surface_color, color(1, 0, 0));
    EXPECT_EQ(inner->opacity, color(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(inner->backcolor, color(0, 0, 1));
    EXPECT_EQ(inner->refraction_index, 1.33f);
    EXPECT_EQ(inner->isotropic[0], 0.2f);
    EXPECT_EQ(inner->isotropic[1], 0.8f);
    EXPECT_EQ(inner->shading, reflectance);
    EXPECT_EQ(outer->surface_color, color(1, 1, 1));
    EXPECT_EQ(outer->shading, blinn);
}

TEST_F(AttributesTest, EndRestoresColourAndTransformation)
{
    RiTranslate(1, 0, 0);
    RiColor({0.2f, 0.2f, 0.2f});
    GraphicsState *pushed = RiAttributeBegin();
    EXPECT_EQ(pushed->surface_color, color(0.2f, 0.2f, 0.2f)); // a copy of the current record
    RiColor({0.9f, 0, 0});
    RiTranslate(0, 5, 0);
    RiAttributeEnd();
    EXPECT_EQ(fotrel::current_attributes().surface_color, color(0.2f, 0.2f, 0.2f));
    // The origin shows which translations are in force: (1, 0, 0) for the outer one alone, where a
    // missing restore would give (1, 5, 0).
    testing_support::expect_near(eyetransform({0, 0, 0}, fotrel::current_transform()), {1, 0, 0});
    // The popped record lives on for the primitives that point at it.
    EXPECT_EQ(pushed->surface_color, color(0.9f, 0, 0));

    RiAttributeEnd(); // unmatched: the default record stays current
    EXPECT_EQ(&fotrel::current_attributes(), &fotrel::render_context().default_attributes);
}

TEST_F(AttributesTest, FailedPushPushesNothing)
{
    // One byte is too little for a record, so the push fails for want of memory.
    fotrel::render_context().blocks.set_limit(1);
    RiTranslate(1, 0, 0);
    EXPECT_EQ(RiAttributeBegin(), nullptr);
    fotrel::render_context().blocks.set_limit(0);
    EXPECT_EQ(recorder.texts().size(), 1u);
    EXPECT_EQ(&fotrel::current_attributes(), &fotrel::render_context().default_attributes);
    // A transformation saved before the failure and not taken back would leave 1 here, and the
    // next RiAttributeEnd would be out of step.
    EXPECT_EQ(fotrel::render_context().transforms.used, 0);
}

} // namespace
