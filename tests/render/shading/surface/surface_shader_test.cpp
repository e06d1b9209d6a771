// The surface shaders on a shading context set by hand, with a shading function of the test's
// own standing in for the lights: its specular and diffuse results are known.
#include "fotrel/shaders.h"
#include "render/core/render_context.h"
#include "render/shading/random.h"
#include "render/shading/shader_tables.h"
#include "render/trace/trace_context.h"
#include "support/render_fixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using testing_support::expect_near;

// The shading function's results, and what it was called with.
const color FakeSpecular{0.2f, 0.4f, 0.6f};
// Differs from FakeSpecular in every channel, so the expected colours show which of the two
// results a shader used and with what weight.
const color FakeDiffuse{0.5f, 0.25f, 1};
point called_N, called_V;
// -1 means that the function has not been called. No shader here passes a negative roughness, so
// the two cases cannot be confused.
float called_roughness = -1;

// Has the signature of a shading function and keeps copies of its arguments, so a test can check
// afterwards what the shader passed.
color fake_shading(point &N, point &V, float roughness, color &diffuse)
{
    called_N = N;
    called_V = V;
    called_roughness = roughness;
    diffuse = FakeDiffuse;
    return FakeSpecular;
}

void expect_colour(const color &actual, const color &expected, float tolerance = 2e-6f)
{
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
}

// Sets the shading globals by hand, binds a shader through the Ri interface and runs it directly,
// without tracing a ray. The fixture sets them again for every test, but a loop within a test must
// restore whatever its shader changes.
class SurfaceShaderTest : public testing_support::RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        // No object is being shaded: no ambient light, no lights.
        fotrel::TraceContext &trace = fotrel::trace_context();
        trace.hit_instance = nullptr;
        trace.current_group = nullptr;
        trace.group_attributes = nullptr;
        shading::Cs = {1, 0.5f, 0.25f};
        shading::Os = {0.5f, 0.5f, 0.5f};
        shading::N = {0, 0, -1};
        shading::I = {0, 0, 1};
        shading::P = {0, 0, 4};
        // Shaders that light through this pointer get the fixed results above. Links and granite
        // show no trace of them in their expected colours.
        shading::CurrentShadingFunction = fake_shading;
        called_roughness = -1;
    }

    // shade() leaves this global pointing at the shader it bound, and it must not reach the next
    // test.
    void TearDown() override { shading::CurrentLight = nullptr; }

    // Binds the shader by name and runs it once on the context.
    void shade(const char *name, std::vector<RiParam> params = {})
    {
        // The Ri call reads parameters up to a null name. The vector is taken by value so that the
        // end mark can be added here without changing the caller's list.
        params.push_back({nullptr, nullptr});
        RiSurfaceV(name, params.data());
        const t_rayshader *surface = fotrel::render_context().attributes->surface;
        // Stops the helper before a wrong shader runs on this parameter block. ASSERT returns from
        // shade() alone, so the calling test goes on to its own checks.
        ASSERT_EQ(surface->table, fotrel::find_shader(fotrel::ShaderKind::Surface, name));
        shading::CurrentLight = surface; // as the tracer does: "shader" space is the surface's
        surface->table->shade(surface->param);
    }
};

TEST_F(SurfaceShaderTest, DefaultsAndParameterMessages)
{
    struct Case {
        const char *name;
        // A colour takes three floats, so plastic's four numbers and its specularcolor make seven.
        std::vector<float> defaults; // the block, float by float
        const char *message;
        const char *first; // the first parameter name
    };
    const Case cases[] = {
        {"constant", {}, nullptr, nullptr},
        {"normal", {}, nullptr, nullptr},
        {"matte", {1, 1}, "matteのパラメータに誤りがある", "Ka"},
        {"metal", {1, 1, 0.25f}, "メタルのパラメータに誤りがある", "Ka"},
        {"plastic", {0.5f, 0.5f, 1, 0.1f, 1, 1, 1}, "プラスチックのパラメータに誤りがある", "Ks"},
        {"links", {0.5f, 1, 0, 1, 0.1f, 0.1f, 0, 0, 0, 1, 1, 1}, "プラスチックのパラメータに誤りがある", "Kd"},
        {"show_xyz", {-1, 1, -1, 1, -1, 1}, "show_xyzのパラメータに誤りがある", "xmin"},
        {"wood",
         {0.6f, 0.4f, 0.2f, 0.1f, 10, 0.9f, 0.4f, 0.1f, 0.05f, 0.01f, 0.005f},
         "woodのパラメータに誤りがある",
         "Ks"},
        {"granite", {0.8f, 0.2f}, "みかげ石のパラメータに誤りがある", "Kd"},
        {"blue_marble", {0.4f, 0.6f, 0.1f, 0.1f, 1, 1, 1, 1}, "大理石のパラメータに誤りがある", "Ks"},
        {"glow", {2, 1}, "glowパラメータに誤りがある", "attenuation"},
    };
    // Every row of the table, in order.
    ASSERT_EQ(std::size(cases) + 1, [] {
        // Starts at 1 to count the end row too, which matches the + 1 on the other side. A shader
        // added to the table without a row here fails the test at this point.
        std::size_t n = 1;
        for (const fotrel::ShaderEntry *e = fotrel::SurfaceShaders; e->name; ++e)
            ++n;
        return n;
    }());
    // Walks the table alongside the cases, so the order of the rows is checked as well as their
    // names.
    std::size_t row = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(fotrel::SurfaceShaders[row++].name, c.name);
        RiSurfaceV(c.name, nullptr);
        const t_rayshader *surface = fotrel::render_context().attributes->surface;
        // Must hold before the block is read below, since the comparison takes as many floats from
        // it as there are defaults.
        ASSERT_EQ(surface->table->paramsize, c.defaults.size() * sizeof(float));
        // A shader has a parameter reader exactly when it has a parameter block.
        EXPECT_EQ(surface->table->setparam == nullptr, c.defaults.empty());
        const auto *block = static_cast<const float *>(surface->param);
        EXPECT_EQ(std::vector<float>(block, block + c.defaults.size()), c.defaults);
        EXPECT_TRUE(recorder.texts().empty());
        if (!c.message)
            continue;
        // A known parameter name with a null value: the shader must refuse it with its own
        // message, reported once.
        const RiParam missing[] = {{c.first, nullptr}, {nullptr, nullptr}};
        RiSurfaceV(c.name, missing);
        EXPECT_EQ(recorder.texts(), std::vector<std::string>{c.message});
        // The next row expects an empty recorder after binding its defaults.
        recorder.clear();
    }
}

TEST_F(SurfaceShaderTest, PatternedShadersTakeALowerCaseKa)
{
    // Differs from the ka defaults of all three shaders (0.2, 0.2 and 0.1), so finding it in the
    // block proves that the parameter was read.
    const float ka = 0.9f;
    for (const char *name : {"wood", "granite", "blue_marble"}) {
        SCOPED_TRACE(name);
        const RiParam upper[] = {{"Ka", &ka}, {nullptr, nullptr}}, lower[] = {{"ka", &ka}, {nullptr, nullptr}};
        const std::size_t at = std::string(name) == "granite" ? 1 : 2; // where ka lies in the block
        RiSurfaceV(name, upper);
        EXPECT_NE(static_cast<const float *>(fotrel::render_context().attributes->surface->param)[at], ka);
        RiSurfaceV(name, lower);
        EXPECT_EQ(static_cast<const float *>(fotrel::render_context().attributes->surface->param)[at], ka);
    }
    // The upper-case name is skipped without a message, not refused as an error.
    EXPECT_TRUE(recorder.texts().empty());
}

TEST_F(SurfaceShaderTest, ColoursWithoutLights)
{
    // For the exp parameter of links: opacity factor face on, factor edge on, and exponent. With
    // cosine 0.8, half_vector gives 0.2 + (1 - 0.2) · 0.8² = 0.712, and times Os 0.5 this is
    // 0.356. An exponent of 0 leaves Os as it is.
    const float zero = 0, one = 1, half_vector[3] = {1, 0.2f, 2}, flat[3] = {1, 0.2f, 0};
    const point tilted{0.6f, 0, 0.8f}; // (-I)·N = 0.8
    struct Case {
        const char *name;
        const char *shader;
        std::vector<RiParam> params;
        point I;
        // Plastic's red is Kd · Cs · diffuse + Ks · specular = 0.5 · 1 · 0.5 + 0.5 · 0.2 = 0.35,
        // with no factor Os. Glow raises the cosine to twice the attenuation: 0.8⁴ = 0.4096 by
        // default and 0.8² = 0.64 with attenuation 1. Its Oi is that factor times Os.
        color Ci, Oi;
        float roughness; // passed to the shading function; -1 when it is not called
    };
    const Case cases[] = {
        {"constant", "constant", {}, {0, 0, 1}, {0.5f, 0.25f, 0.125f}, {0.5f, 0.5f, 0.5f}, -1},
        {"normal, face on", "normal", {}, {0, 0, 1}, {0.5f, 0.25f, 0.125f}, {0.5f, 0.5f, 0.5f}, -1},
        {"normal, tilted", "normal", {}, tilted, {0.4f, 0.2f, 0.1f}, {0.5f, 0.5f, 0.5f}, -1},
        {"plastic", "plastic", {}, {0, 0, 1}, {0.35f, 0.2625f, 0.425f}, {0.5f, 0.5f, 0.5f}, 0.1f},
        {"plastic without highlight",
         "plastic",
         {{"Ks", &zero}},
         {0, 0, 1},
         {0.25f, 0.0625f, 0.125f},
         {0.5f, 0.5f, 0.5f},
         0.1f},
        {"metal ignores the opacity", "metal", {}, {0, 0, 1}, {0.2f, 0.2f, 0.15f}, {0.5f, 0.5f, 0.5f}, 0.25f},
        {"glow", "glow", {}, tilted, {0.4096f, 0.2048f, 0.1024f}, {0.2048f, 0.2048f, 0.2048f}, -1},
        {"glow with attenuation 1",
         "glow",
         {{"attenuation", &one}},
         tilted,
         {0.64f, 0.32f, 0.16f},
         {0.32f, 0.32f, 0.32f},
         -1},
        {"glow edge-on", "glow", {}, {1, 0, 0}, {0, 0, 0}, {0, 0, 0}, -1},
        {"links, default opacity", "links", {}, tilted, {0, 0, 0}, {0.5f, 0.5f, 0.5f}, -1},
        {"links, opacity by angle", "links", {{"exp", half_vector}}, tilted, {0, 0, 0}, {0.356f, 0.356f, 0.356f}, -1},
        {"links, exponent 0 keeps Os", "links", {{"exp", flat}}, tilted, {0, 0, 0}, {0.5f, 0.5f, 0.5f}, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        shading::I = c.I;
        // Cleared for every row, or a shader that makes no call would seem to have passed the
        // roughness of the row before.
        called_roughness = -1;
        shade(c.shader, c.params);
        expect_colour(shading::Ci, c.Ci);
        expect_colour(shading::Oi, c.Oi);
        EXPECT_EQ(called_roughness, c.roughness);
        if (c.roughness >= 0) {
            // The shader hands on the normal unchanged and the view vector reversed, pointing from
            // the surface to the eye.
            EXPECT_EQ(called_N, shading::N);
            EXPECT_EQ(called_V, -shading::I);
        }
    }
}

TEST_F(SurfaceShaderTest, ShowXyzMapsTheShaderSpaceBox)
{
    // Must come before shade() binds the shader, because shader space is the coordinate system
    // current at the RiSurface call.
    RiTranslate(0, 0, 4); // shader space is centred at camera (0, 0, 4)
    struct Case {
        point P;
        // Each coordinate is mapped from -1..1 to 0..1. Camera (0, 0.5, 3.5) is (0, 0.5, -0.5) in
        // shader space, which gives (0.5, 0.75, 0.25).
        color Ci;
    };
    const Case cases[] = {
        {{-1, -1, 3}, {0, 0, 0}},
        {{1, 1, 5}, {1, 1, 1}},
        {{0, 0.5f, 3.5f}, {0.5f, 0.75f, 0.25f}},
    };
    for (const Case &c : cases) {
        shading::P = c.P;
        shading::Oi = {7, 7, 7};
        shade("show_xyz");
        expect_colour(shading::Ci, c.Ci, 1e-5f);
        EXPECT_EQ(shading::Oi, color(7, 7, 7)); // not written
    }

    const float two = 2;
    // A recognisable colour, to show that a refused box leaves Ci alone. With xmin = xmax the
    // range has no width to divide by; y and z keep their defaults in the message.
    shading::Ci = {0.1f, 0.2f, 0.3f};
    shade("show_xyz", {{"xmin", &two}, {"xmax", &two}});
    EXPECT_EQ(recorder.texts(), std::vector<std::string>{"bad bounding box 2 2 -1 1 -1 1 in show_xyz()"});
    EXPECT_EQ(shading::Ci, color(0.1f, 0.2f, 0.3f));
}

TEST_F(SurfaceShaderTest, WoodRings)
{
    // Shader-space distance 0.5 from the x axis: r = 10·0.5 + noise = 5 + noise, and the ring is
    // the fractional part. Seed 77 draws 0.8138 (in the dark ring), seed 67276 draws 0 (light).
    struct Case {
        const char *name;
        std::uint32_t seed;
        // The wood colour times the incoming Cs gives the new Cs: light (0.9, 0.4, 0.1) · (1, 0.5,
        // 0.25) = (0.9, 0.2, 0.025). Ci then adds the highlight, at full weight on the dark ring
        // and at 0.7 on light wood: red is 0.9 · 0.4 · 0.5 + 0.7 · 0.6 · 0.2 = 0.264.
        color Cs, Ci;
    };
    const Case cases[] = {
        {"dark ring, white highlight", 77, {0.05f, 0.005f, 0.00125f}, {0.13f, 0.2405f, 0.3605f}},
        {"light wood, grey highlight", 67276, {0.9f, 0.2f, 0.025f}, {0.264f, 0.188f, 0.262f}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fotrel::random_generator() = fotrel::Random{c.seed};
        // The shader overwrites Cs, so without this line the second row would start from the first
        // row's tinted wood.
        shading::Cs = {1, 0.5f, 0.25f};
        shading::P = {5, 0.5f, 0};
        shade("wood");
        expect_colour(shading::Cs, c.Cs); // written back
        expect_colour(shading::Ci, c.Ci);
        EXPECT_EQ(called_roughness, 0.1f);
    }
}

TEST_F(SurfaceShaderTest, GraniteGrain)
{
    // The grain sums six fresh draws, each octave half as strong.
    fotrel::random_generator() = fotrel::Random{1234};
    // A second generator with the same seed repeats the draws the shader will make. The expected
    // sum holds as long as the shader takes its draws from the start of the sequence and in this
    // order.
    fotrel::Random draws{1234};
    float sum = 0, f = 1;
    for (int i = 0; i < 6; ++i, f *= 0.5f)
        sum += std::fabs(0.5f - float(draws.next()) / 32767.0f) * f;
    shade("granite");
    // Without lights only the constant level ka remains.
    expect_colour(shading::Ci, sum * 0.2f * color(1, 0.5f, 0.25f));
    EXPECT_EQ(shading::Oi, shading::Os);
    // Upper bound of the grain: a draw adds at most 0.5 · f, and 0.5 · (1 + 1/2 + ... + 1/32) =
    // 0.984375.
    EXPECT_LT(sum, 0.985f);
}

TEST_F(SurfaceShaderTest, BlueMarbleTurbulenceStopsAtThePixelSize)
{
    struct Case {
        const char *name;
        point P;
        // The spline colour multiplies Cs: (0.75, 0.75, 1) at the first knot and (0.3, 0.3, 0.6)
        // past the last. Near red is then 0.75 · 0.6 · 0.5 + 0.4 · 0.2 = 0.305.
        color Cs, Ci;
    };
    const Case cases[] = {
        // pixel = 1: no octave is finer than twice the pixel, the spline starts at its first knot
        {"near: no turbulence", {0, 0, 1}, {0.75f, 0.375f, 0.25f}, {0.305f, 0.21625f, 0.39f}},
        // pixel = 0.25: noise((0,0,4)) + 0.5·noise((0,0,8)) = 187/255 + 0.5·243/255, past the last knot
        {"far: full turbulence", {0, 0, 4}, {0.3f, 0.15f, 0.15f}, {0.17f, 0.1825f, 0.33f}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Put back for every row, since the shader leaves the marble's colour in Cs.
        shading::Cs = {1, 0.5f, 0.25f};
        shading::P = c.P;
        shade("blue_marble");
        expect_colour(shading::Cs, c.Cs);
        expect_colour(shading::Ci, c.Ci);
    }
}

TEST_F(SurfaceShaderTest, WithoutAShadingFunctionBlinnStandsIn)
{
    // With the fake still in place plastic would give (0.35, 0.2625, 0.425), so black shows that
    // another function ran.
    shading::CurrentShadingFunction = nullptr;
    shade("plastic");
    EXPECT_EQ(shading::Ci, color(0, 0, 0)); // blinn without lights: no light at all
}

} // namespace
