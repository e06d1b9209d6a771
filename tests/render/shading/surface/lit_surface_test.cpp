// Surface shaders on a lit sphere: the camera ray along +z meets the unit sphere at (0, 0, 5) in
// (0, 0, 4) with N = V = (0, 0, -1); a white lamp 60° off the normal and an ambient light of 0.1
// give cosines and highlights that follow by hand.
#include "fotrel/reflectance.h"
#include "fotrel/shaders.h"
#include "render/core/render_context.h"
#include "render/shading/default_shaders.h"
#include "render/shading/random.h"
#include "render/shading/shader_tables.h"
#include "render/trace/trace_context.h"
#include "support/render_fixture.h"

#include <cmath>
#include <vector>

namespace {

// A white lamp at a position given as its only parameter.
struct LampParams {
    point from;
};
// Takes the value of every pair as a point without looking at its name, so a light using this
// table may be given points only; the last one wins.
void lamp_setparam(void *block, ParamList &params)
{
    const char *name;
    const void *value;
    while (params.next(name, value))
        static_cast<LampParams *>(block)->from = *static_cast<const point *>(value);
}
// The lit point is ignored and Cl is white at any distance, so only the angle of the lamp affects
// the expected values, with no falloff to work in.
void lamp_vector(void *block, const point &)
{
    illuminate(static_cast<LampParams *>(block)->from);
    shading::Cl = {1, 1, 1};
}
short lamp_shade(void *)
{
    shading::Cl = {1, 1, 1};
    return 0;
}
constexpr t_rayshadertbl Lamp{sizeof(LampParams), lamp_setparam, lamp_shade, lamp_vector};

short dim_ambient(void *)
{
    shading::Cl = {0.1f, 0.1f, 0.1f};
    return 0;
}
// Having no light vector function, it contributes its 0.1 without a direction, as an ambient
// light.
constexpr t_rayshadertbl Ambient{0, nullptr, dim_ambient, nullptr};

// Three different channels tell a highlight tinted by the surface from a white one, which adds the
// same amount to each.
const color SurfaceColour{1, 0.5f, 0.25f};

// Each call of lit() builds the whole scene anew, traces one ray and returns its colour, so cases
// do not depend on one another.
class LitSurfaceTest : public testing_support::RenderTest {
protected:
    // The colour the camera ray sees with `surface` bound on the sphere.
    color lit(const char *surface, std::vector<RiParam> params = {}, RtShadingFunction function = nullptr,
              color opacity = {1, 1, 1})
    {
        RiBegin(nullptr);
        // Comes after RiBegin, which would otherwise drop these bindings. It also makes blinn the
        // shading function for cases that pass none.
        fotrel::bind_default_shaders();
        RiLightSource(&Ambient, RI_NULL);
        const point from{std::sqrt(3.0f), 0, 3}; // L = (√3, 0, -1): N·L/|L| = 0.5
        t_raylight *lamp = RiLightSource(&Lamp, "from", &from, RI_NULL);
        RiAttributeBegin();
        // Colour, opacity, shading function and surface are all set before RiPrimitive, since the
        // sphere is made with the attributes current at that moment.
        RiColor(SurfaceColour);
        RiOpacity(opacity);
        if (function)
            RiShading(function);
        params.push_back({nullptr, nullptr});
        RiSurfaceV(surface, params.data());
        const point centre{0, 0, 5};
        const float radius = 1;
        SceneNode *ball = RiPrimitive("sphere", "Sc", &centre, "Sr", &radius, RI_NULL);
        RiAttributeEnd();
        RiPrimitiveBegin(ball);
        RiLightBegin(lamp);
        RiLightEnd();
        RiPrimitiveEnd();

        // trace() takes its ray from these globals, origin E and direction I, and leaves the
        // resulting colour in Ci, so they must be set before the call.
        shading::E = {0, 0, 0};
        shading::I = {0, 0, 1};
        shading::RayDepth = 0;
        fotrel::trace_context().group_attributes = nullptr;
        EXPECT_EQ(fotrel::trace(&fotrel::render_context().scene.scene_group, fotrel::RAY_EYE), 1);
        // A misspelt surface name would be reported here, rather than show up only as a wrong
        // colour.
        EXPECT_TRUE(recorder.texts().empty());
        return shading::Ci;
    }
};

void expect_colour(const color &actual, const color &expected)
{
    EXPECT_NEAR(actual.r, expected.r, 2e-6f);
    EXPECT_NEAR(actual.g, expected.g, 2e-6f);
    EXPECT_NEAR(actual.b, expected.b, 2e-6f);
}

TEST_F(LitSurfaceTest, ShadersUnderALamp)
{
    // Diffuse 0.5 and ambient 0.1 everywhere. blinn's highlight with roughness r at 60° from a
    // head-on view is cos(30°)^(2/r) = 0.75^(1/r); the links lobe (1, 0.1, 0.1) gives
    // cos30·0.01/(1 - 0.99·0.75) = 0.0336321.
    const float one = 1;
    const color half{0.5f, 0.5f, 0.5f};
    struct Case {
        const char *name;
        const char *surface;
        std::vector<RiParam> params;
        RtShadingFunction function;
        color opacity;
        color Ci;
    };
    // Plastic's 0.35 is 0.1 + 0.5·0.5. Its blinn highlight 0.2373047 is 0.75^5, and phong's
    // 0.9330330 is 0.5^0.1, where 0.5 is the cosine between the mirrored lamp direction and the
    // view. Metal has no diffuse part: 0.6625 is 0.1 + 0.75^2. Metallic links add both parts
    // before tinting, 0.35 + 0.0336321.
    const Case cases[] = {
        {"matte", "matte", {}, nullptr, {1, 1, 1}, 0.6f * SurfaceColour},
        {"matte scales by the opacity", "matte", {}, nullptr, half, 0.175f * SurfaceColour},
        {"plastic", "plastic", {}, nullptr, {1, 1, 1}, 0.35f * SurfaceColour + 0.5f * 0.2373047f * color(1, 1, 1)},
        {"plastic with phong",
         "plastic",
         {},
         phong,
         {1, 1, 1},
         0.35f * SurfaceColour + 0.5f * 0.9330330f * color(1, 1, 1)},
        {"metal", "metal", {}, nullptr, {1, 1, 1}, 0.6625f * SurfaceColour},
        {"links, metallic highlight", "links", {{"metal", &one}}, nullptr, {1, 1, 1}, 0.3836321f * SurfaceColour},
        {"links, white highlight",
         "links",
         {},
         nullptr,
         {1, 1, 1},
         0.35f * SurfaceColour + 0.0336321f * color(1, 1, 1)},
        {"glow adds the light passing through", "glow", {}, nullptr, half, SurfaceColour + half},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        expect_colour(lit(c.surface, c.params, c.function, c.opacity), c.Ci);
    }
}

TEST_F(LitSurfaceTest, GraniteGrainOverTheLight)
{
    // A copy, so that the numbers granite will draw can be read ahead without advancing the real
    // generator. It must be taken before lit() is called.
    fotrel::Random draws = fotrel::random_generator();
    float sum = 0, f = 1;
    // Six octaves with weights 1, 1/2, down to 1/32, each the distance of a draw, scaled to 0..1,
    // from the middle. The draws must be taken in the shader's order, as each has a different
    // weight.
    for (int i = 0; i < 6; ++i, f *= 0.5f)
        sum += std::fabs(0.5f - float(draws.next()) / 32767.0f) * f;
    // ka + Kd·diffuse = 0.2 + 0.8·0.5
    expect_colour(lit("granite"), sum * 0.6f * SurfaceColour);
}

TEST_F(LitSurfaceTest, DefaultShaders)
{
    fotrel::bind_default_shaders();
    const GraphicsState &attributes = *fotrel::render_context().attributes;
    EXPECT_EQ(attributes.surface->table, fotrel::find_shader(fotrel::ShaderKind::Surface, "matte"));
    // Looked up under one kind only, yet expected in all four reduce slots: they share a single
    // table, and the comparison is by address.
    const t_rayshadertbl *hall = fotrel::find_shader(fotrel::ShaderKind::ReduceShadow, "hall");
    for (t_rayshader *GraphicsState::*slot : {&GraphicsState::reduce_shadow, &GraphicsState::reduce_reflect,
                                              &GraphicsState::reduce_refract, &GraphicsState::reduce_diffuse})
        EXPECT_EQ((attributes.*slot)->table, hall);
    EXPECT_EQ(fotrel::render_context().default_attributes.shading, &blinn);
    EXPECT_TRUE(recorder.texts().empty());
}

} // namespace
