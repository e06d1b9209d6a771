// The volume, attenuation and imager shaders on a shading context set by hand.
#include "fotrel/shaders.h"
#include "render/core/render_context.h"
#include "render/shading/shader_tables.h"
#include "render/shading/volume/bind_shader.h"
#include "support/render_fixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using fotrel::ShaderKind;

// The tolerance is absolute and applies to each channel separately, so a caller with larger
// values, such as hues in degrees, passes a wider one.
void expect_colour(const color &actual, const color &expected, float tolerance = 2e-6f)
{
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
}

// Walks the table up to the entry whose name is null, so a table without that end entry would be
// read past its last element.
std::vector<std::string> names(const fotrel::ShaderEntry *table)
{
    std::vector<std::string> list;
    for (; table->name; ++table)
        list.emplace_back(table->name);
    return list;
}

class VolumeShaderTest : public testing_support::RenderTest {
protected:
    // The base SetUp comes first because the lines after it change the render context. The
    // backcolor has to be set before a test binds a volume shader, since the shader captures it at
    // binding.
    void SetUp() override
    {
        RenderTest::SetUp();
        fotrel::render_context().options.near_clip = 0; // depth is the distance from E
        RiBackColor(Background);
    }

    // Binds `name` as a shader of `kind` and returns the instance.
    const t_rayshader *bind(ShaderKind kind, const char *name, std::vector<RiParam> params = {})
    {
        return testing_support::bind_shader(kind, name, std::move(params));
    }

    // Binds the shader and runs it once on the shading context as the test left it, so inputs such
    // as Ci, P or L must be set before the call. The table comparison makes sure the named shader
    // was bound and not something left from before. A failed ASSERT leaves only this helper; the
    // calling test goes on.
    void run(ShaderKind kind, const char *name, std::vector<RiParam> params = {})
    {
        const t_rayshader *shader = bind(kind, name, std::move(params));
        ASSERT_NE(shader, nullptr);
        ASSERT_EQ(shader->table, fotrel::find_shader(kind, name));
        shader->table->shade(shader->param);
    }

    static constexpr color Background{0, 0, 1};
};

TEST_F(VolumeShaderTest, TablesInSearchOrder)
{
    using List = std::vector<std::string>;
    EXPECT_EQ(names(fotrel::AtmosphereShaders), (List{"depthcue", "fog", "depthfield", "spotbeam"}));
    EXPECT_EQ(names(fotrel::InteriorShaders), (List{"depthcue", "fog"}));
    EXPECT_EQ(names(fotrel::ExteriorShaders), (List{"depthcue", "fog"}));
    EXPECT_EQ(names(fotrel::ReduceShadowShaders), (List{"hall", "square", "linear", "physics", "screen"}));
    EXPECT_EQ(names(fotrel::ReduceShaders), (List{"hall", "square", "linear", "physics"}));
    EXPECT_EQ(names(fotrel::ImagerShaders), (List{"hsv"}));

    // The shadow screen is found only as a shadow attenuation.
    bind(ShaderKind::ReduceReflect, "screen");
    EXPECT_EQ(recorder.texts(), std::vector<std::string>{"未登録の面シェーダを指定した"});
    // The recorder keeps its messages until cleared, and the next check compares the whole list.
    recorder.clear();
    bind(ShaderKind::Interior, "depthfield");
    EXPECT_EQ(recorder.texts(), std::vector<std::string>{"未登録の内部ボリュームシェーダを指定した"});
}

TEST_F(VolumeShaderTest, DefaultsAndParameterMessages)
{
    struct Case {
        ShaderKind kind;
        const char *name;
        std::vector<float> defaults; // the block, float by float
        const char *message;
        // The parameter that is passed with a null value to provoke the message.
        const char *first;
    };
    // The volume shaders' background defaults to the backcolor when they are bound.
    const Case cases[] = {
        {ShaderKind::Atmosphere, "depthcue", {0, 1, 0, 0, 1}, "depthcueのパラメータに誤りがある", "mindistance"},
        {ShaderKind::Atmosphere, "depthfield", {0, 1, 0, 0, 1}, "depthfieldのパラメータに誤りがある", "maxdistance"},
        {ShaderKind::Exterior, "fog", {1e38f, 0, 0, 1}, "fogのパラメータに誤りがある", "distance"},
        {ShaderKind::ReduceShadow, "hall", {0.5f}, "減衰パラメータに誤りがある", "Ks"},
        {ShaderKind::ReduceReflect, "linear", {1, 0.5f}, "減衰パラメータに誤りがある", "K0"},
        {ShaderKind::ReduceRefract, "square", {1, 0.5f}, "減衰パラメータに誤りがある", "Ks"},
        {ShaderKind::ReduceDiffuse, "physics", {1, 1, 0.5f}, "減衰パラメータに誤りがある", "exp"},
        {ShaderKind::ReduceShadow, "screen", {20, 0.25f}, "スクリーンのパラメータに誤りがある", "density"},
        {ShaderKind::Imager, "hsv", {}, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const t_rayshader *shader = bind(c.kind, c.name);
        ASSERT_NE(shader, nullptr);
        // The size is settled before the block is read as floats below: five defaults for depthcue
        // mean 5 * sizeof(float) bytes. A mismatch ends the test here, so the copy cannot run past
        // the block.
        ASSERT_EQ(shader->table->paramsize, c.defaults.size() * sizeof(float));
        if (c.defaults.empty()) {
            EXPECT_EQ(shader->param, nullptr);
            EXPECT_EQ(shader->table->setparam, nullptr);
        } else {
            const auto *block = static_cast<const float *>(shader->param);
            EXPECT_EQ(std::vector<float>(block, block + c.defaults.size()), c.defaults);
        }
        EXPECT_TRUE(recorder.texts().empty());
        // hsv takes no parameters, so there is no bad value to report.
        if (!c.message)
            continue;
        bind(c.kind, c.name, {{c.first, nullptr}});
        EXPECT_EQ(recorder.texts(), std::vector<std::string>{c.message});
        recorder.clear();
    }

    // A background given in the list replaces the captured one; a later backcolor does not
    // change a bound shader.
    const float grey[3] = {0.5f, 0.5f, 0.5f};
    // The fog block holds the distance at index 0 and the background at 1 to 3; in depthcue two
    // distances come first, which puts the background at 2 to 4.
    const auto *fog = static_cast<const float *>(bind(ShaderKind::Atmosphere, "fog", {{"background", grey}})->param);
    EXPECT_EQ(std::vector<float>(fog + 1, fog + 4), (std::vector<float>{0.5f, 0.5f, 0.5f}));
    const auto *cue = static_cast<const float *>(bind(ShaderKind::Interior, "depthcue")->param);
    // Changed only after depthcue was bound, so its block must still hold the blue set in SetUp.
    RiBackColor({1, 1, 1});
    EXPECT_EQ(std::vector<float>(cue + 2, cue + 5), (std::vector<float>{0, 0, 1}));
}

TEST_F(VolumeShaderTest, FadesWithDistance)
{
    // RiParam holds pointers to values, so these locals must outlive every bind in the loop below.
    const float two = 2, three = 3, four = 4, five = 5, seven = 7, ten = 10, zero = 0;
    const color red{1, 0, 0};
    struct Case {
        const char *name;
        const char *shader;
        std::vector<RiParam> params;
        float distance; // of P from E along the ray
        float f;        // expected share of the background
    };
    // Fog covers 1 - exp(-depth / distance): at depth 10 of 10 that is about 0.632, at depth 5
    // about 0.393.
    const float e1 = float(1 - std::exp(-1.0)), e05 = float(1 - std::exp(-0.5));
    // depthcue rises linearly over its range: depth 3 in 2 to 4 gives (3 - 2) / (4 - 2) = 0.5.
    // depthfield measures from mindistance to either side: depth 4 with 5 and 7 gives |4 - 5| / (7
    // - 5) = 0.5, and depth 9 gives 2, limited to 1. Fog jumps to full cover just past its
    // distance. An empty depthcue range and a zero fog distance, which would divide by zero, both
    // expect the plain background.
    const Case cases[] = {
        {"depthcue at depth 0 keeps Ci", "depthcue", {}, 0, 0},
        {"depthcue halfway", "depthcue", {}, 0.5f, 0.5f},
        {"depthcue beyond the range", "depthcue", {}, 2, 1},
        {"depthcue before its range", "depthcue", {{"mindistance", &two}, {"maxdistance", &four}}, 1, 0},
        {"depthcue inside its range", "depthcue", {{"mindistance", &two}, {"maxdistance", &four}}, 3, 0.5f},
        {"depthcue of an empty range", "depthcue", {{"mindistance", &three}, {"maxdistance", &three}}, 1, 1},
        {"depthfield in front", "depthfield", {{"mindistance", &five}, {"maxdistance", &seven}}, 4, 0.5f},
        {"depthfield at its depth", "depthfield", {{"mindistance", &five}, {"maxdistance", &seven}}, 5, 0},
        {"depthfield behind", "depthfield", {{"mindistance", &five}, {"maxdistance", &seven}}, 6, 0.5f},
        {"depthfield far behind", "depthfield", {{"mindistance", &five}, {"maxdistance", &seven}}, 9, 1},
        {"fog at its distance", "fog", {{"distance", &ten}}, 10, e1},
        {"fog just beyond", "fog", {{"distance", &ten}}, 10.01f, 1},
        {"fog at half its distance", "fog", {{"distance", &ten}}, 5, e05},
        {"fog by default", "fog", {}, 100, 0},
        {"fog of no distance", "fog", {{"distance", &zero}}, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // An eye away from the origin shows that depth is taken from E to P and not from the
        // length of P.
        shading::E = {1, 2, 3};
        shading::P = shading::E + point(0, 0, c.distance);
        // Red over a blue background shares no channel, so the result reads directly as 1 - f in
        // red and f in blue. Ci is reset for each case because the shader overwrites it.
        shading::Ci = red;
        run(ShaderKind::Atmosphere, c.shader, c.params);
        expect_colour(shading::Ci, {1 - c.f, 0, c.f}, 1e-6f);
    }
}

TEST_F(VolumeShaderTest, AttenuationOverTheRayLength)
{
    const float one = 1, zero = 0, three = 3;
    struct Case {
        const char *name;
        ShaderKind kind;
        const char *shader;
        std::vector<RiParam> params;
        float length; // |L|
        float k;      // Cl = k·Ci
    };
    // With Ks 0.5 and K0 1, linear gives Ks / (K0 + |L|), so length 3 yields 0.5 / 4 = 0.125;
    // square gives 0.5 / (1 + 9) = 0.05, and physics with exponent 3 at length 2 gives 0.5 / (1 +
    // 8). hall ignores the length. In the last case K0 + |L| is zero, and the factor is then Ks
    // alone.
    const Case cases[] = {
        {"hall halves", ShaderKind::ReduceReflect, "hall", {}, 7, 0.5f},
        {"hall with Ks 1 passes", ShaderKind::ReduceShadow, "hall", {{"Ks", &one}}, 7, 1},
        {"linear over length 1", ShaderKind::ReduceRefract, "linear", {}, 1, 0.25f},
        {"linear over length 3", ShaderKind::ReduceDiffuse, "linear", {}, 3, 0.125f},
        {"square over length 3", ShaderKind::ReduceReflect, "square", {}, 3, 0.05f},
        {"physics with exponent 3", ShaderKind::ReduceShadow, "physics", {{"exp", &three}}, 2, 0.5f / 9},
        {"no falloff at no distance", ShaderKind::ReduceShadow, "linear", {{"K0", &zero}}, 0, 0.5f},
    };
    const color arriving{1, 0.5f, 0.25f};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        shading::Os = {0.3f, 0.3f, 0.3f};
        // A value no case expects, so the check on Oi passes only if the shader really copied Os.
        shading::Oi = {9, 9, 9};
        shading::Ci = arriving;
        // (0, 0.6, -0.8) has length 1, so |L| equals c.length, while the slant makes a shader that
        // reads a single component fail.
        shading::L = c.length * point(0, 0.6f, -0.8f);
        run(c.kind, c.shader, c.params);
        expect_colour(shading::Cl, c.k * arriving);
        EXPECT_EQ(shading::Oi, shading::Os);
    }
}

TEST_F(VolumeShaderTest, ShadowScreenHolesAndBars)
{
    // 20 cells per unit; the first quarter of each cell along s or t is a bar.
    struct Case {
        float s, t;
        bool hole;
    };
    // A cell is 1 / 20 = 0.05 wide and its bar 0.25 * 0.05 = 0.0125. So 0.02 lies beyond the bar
    // and 0.01 on it; one coordinate on a bar is enough to block. The edge at 0.0125 counts as
    // hole.
    const Case cases[] = {{0.02f, 0.02f, true}, {0.01f, 0.02f, false}, {0.02f, 0.01f, false}, {0.0125f, 0.0125f, true}};
    shading::Cs = {0.2f, 0.4f, 0.6f};
    shading::Os = {0.5f, 0.5f, 0.5f};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "s " << c.s << " t " << c.t);
        shading::s = c.s;
        shading::t = c.t;
        run(ShaderKind::ReduceShadow, "screen");
        // A hole lets white light through with zero opacity; a bar is fully opaque and takes the
        // surface colour. Os is 0.5, so copying it would fail either way.
        EXPECT_EQ(shading::Oi, c.hole ? color(0, 0, 0) : color(1, 1, 1));
        EXPECT_EQ(shading::Cl, c.hole ? color(1, 1, 1) : shading::Cs);
    }
}

TEST_F(VolumeShaderTest, HsvImager)
{
    struct Case {
        color rgb, hsv;
    };
    // Hue is in degrees, saturation and value run from 0 to 1. For (0.5, 0.25, 0) the value is
    // 0.5, the saturation (0.5 - 0) / 0.5 = 1 and the hue 60 * 0.25 / 0.5 = 30. Magenta must come
    // out as 300, not -60. Grey has no hue and black would also divide by a zero maximum; both
    // expect zeros there.
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 1}},   {{0, 1, 0}, {120, 1, 1}},          {{0, 0, 1}, {240, 1, 1}},
        {{1, 0, 1}, {300, 1, 1}}, {{1, 0.5f, 0}, {30, 1, 1}},        {{0.5f, 0.5f, 0.5f}, {0, 0, 0.5f}},
        {{0, 0, 0}, {0, 0, 0}},   {{0.5f, 0.25f, 0}, {30, 1, 0.5f}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.rgb.r << " " << c.rgb.g << " " << c.rgb.b);
        // The imager works in place: it reads RGB from Ci and leaves hue, saturation and value in
        // r, g and b.
        shading::Ci = c.rgb;
        run(ShaderKind::Imager, "hsv");
        expect_colour(shading::Ci, c.hsv, 1e-5f);
    }
}

} // namespace
