// Binding shaders and lights by name and by descriptor, and the parameter-list protocol.
#include "fotrel/shaders.h"
#include "render/api/transform.h"
#include "render/core/render_context.h"
#include "render/params/param_table.h"
#include "render/shading/lights.h"
#include "render/shading/shader_binding.h"
#include "support/render_fixture.h"

#include <functional>

namespace {

using ShaderTest = testing_support::RenderTest;

// A shader of the test's own: two floats and a colour.
struct TestParams {
    float ka, kd;
    color tint;
};

// The defaults are part of the tests: a bind that passes no "Kd" must leave 0.5 in the block, and
// one that passes nothing must leave "Ka" at 1.
constexpr fotrel::ParamRow<TestParams> TestRows[] = {
    fotrel::param<&TestParams::ka>("Ka", 1),
    fotrel::param<&TestParams::kd>("Kd", 0.5f),
    fotrel::param<&TestParams::tint>("tint", {0, 0, 0}),
};

// Fills a block from the name/value list by way of TestRows. The text is the message recorded when
// reading the list fails, as with a null value. The cast holds because the tables that name this
// function give sizeof(TestParams) as their block size.
void test_setparam(void *block, ParamList &params)
{
    fotrel::read_settings(params, "テストのパラメータに誤りがある", TestRows, *static_cast<TestParams *>(block));
}

// Shared by the whole file and not reset by the fixture, so a test that counts calls sets this to
// 0 just before the calls it counts.
int shade_calls = 0;
float shaded_ka = 0;
// Records that it ran and which "Ka" it saw. It reads a TestParams, so it must not run on a null
// block.
short test_shade(void *block)
{
    ++shade_calls;
    shaded_ka = static_cast<TestParams *>(block)->ka;
    return 0;
}

void test_lightvector(void *, const point &) {}

constexpr t_rayshadertbl TestShader{sizeof(TestParams), test_setparam, test_shade, nullptr};
// Differs from TestShader only in having a light vector function. The lights test expects it in
// the `lights` list, while NoParams, which has none, goes to `ambient_lights`.
constexpr t_rayshadertbl TestLight{sizeof(TestParams), test_setparam, test_shade, test_lightvector};
// With size 0 there are no parameters to store, so `param` stays null unless the shader kind needs
// room for a matrix. Tests using this table look only at the binding and never at TestParams
// values.
constexpr t_rayshadertbl NoParams{0, nullptr, test_shade, nullptr};

// Requires a bound shader whose table has a TestParams block. The parameters sit at the start of
// `param`, even for kinds that also keep a matrix in it.
const TestParams &params_of(const t_rayshader *shader) { return *static_cast<const TestParams *>(shader->param); }

// Follows the context's pointer on every call, so a check made after RiBegin or another bind reads
// the state that is current then.
GraphicsState &attributes() { return *fotrel::render_context().attributes; }

TEST_F(ShaderTest, TableFormsBindIntoTheirSlot)
{
    struct Case {
        const char *name;
        std::function<void()> bind;
        // A pointer to member, so that one loop body can check whichever slot the case's call
        // should have filled.
        t_rayshader *GraphicsState::*slot;
    };
    // Differs from the default of 1, so finding it in the block proves that the pair was read. It
    // is exact in binary, which allows a comparison for equality.
    const float ka = 0.25f;
    const Case cases[] = {
        {"surface", [&] { RiSurface(&TestShader, "Ka", &ka, RI_NULL); }, &GraphicsState::surface},
        {"displacement", [&] { RiDisplacement(&TestShader, "Ka", &ka, RI_NULL); }, &GraphicsState::displacement},
        {"atmosphere", [&] { RiAtmosphere(&TestShader, "Ka", &ka, RI_NULL); }, &GraphicsState::atmosphere},
        {"interior", [&] { RiInterior(&TestShader, "Ka", &ka, RI_NULL); }, &GraphicsState::interior},
        {"exterior", [&] { RiExterior(&TestShader, "Ka", &ka, RI_NULL); }, &GraphicsState::exterior},
        {"hit", [&] { RiHit(&TestShader, "Ka", &ka, RI_NULL); }, &GraphicsState::hit},
        {"reduce shadow", [&] { RiReduceShadow(&TestShader, "Ka", &ka, RI_NULL); }, &GraphicsState::reduce_shadow},
        {"reduce reflect", [&] { RiReduceReflect(&TestShader, "Ka", &ka, RI_NULL); }, &GraphicsState::reduce_reflect},
        {"reduce refract", [&] { RiReduceRefract(&TestShader, "Ka", &ka, RI_NULL); }, &GraphicsState::reduce_refract},
        {"reduce diffuse", [&] { RiReduceDiffuse(&TestShader, "Ka", &ka, RI_NULL); }, &GraphicsState::reduce_diffuse},
        {"mapping", [&] { RiMappingCoordinates(&TestShader, "Ka", &ka, RI_NULL); },
         &GraphicsState::mapping_coordinates},
        {"meta weight", [&] { RiMetaWeight(&TestShader, "Ka", &ka, RI_NULL); }, &GraphicsState::meta_weight},
        {"background", [&] { RiBackGround(&TestShader, "Ka", &ka, RI_NULL); }, &GraphicsState::background},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new RiBegin, so its checks do not rest on the binding or
        // messages of the case before.
        RiBegin(nullptr);
        c.bind();
        const t_rayshader *shader = attributes().*(c.slot);
        ASSERT_NE(shader, nullptr);
        EXPECT_EQ(shader->table, &TestShader);
        EXPECT_EQ(params_of(shader).ka, 0.25f);
        EXPECT_EQ(params_of(shader).kd, 0.5f); // the default
        EXPECT_TRUE(recorder.messages().empty());
    }
}

TEST_F(ShaderTest, SurfaceAndDisplacementCarryTheShaderSpace)
{
    // The translation has to come before the bind, because the shader keeps the space that is
    // current when it is bound.
    RiTranslate(3, 0, 0);
    RiSurfaceV(&NoParams, nullptr);
    const t_rayshader *surface = attributes().surface;
    ASSERT_NE(surface->space, nullptr);
    EXPECT_NE(surface->param, nullptr); // room for the matrix even without parameters
    // `space` leads from eye to shader coordinates: the shader's origin lies at (3, 0, 0) for the
    // eye, so that point maps to (0, 0, 0).
    testing_support::expect_near(eyetransform({3, 0, 0}, *surface->space), {0, 0, 0});
    // transform() finds the "shader" space through CurrentLight, so the surface is made current
    // for this one call and cleared again afterwards. (3, 1, 0) less the translation is (0, 1, 0).
    shading::CurrentLight = surface;
    testing_support::expect_near(transform("shader", {3, 1, 0}), {0, 1, 0});
    shading::CurrentLight = nullptr;

    // A hit shader carries no space, so with an empty parameter block nothing is left to allocate
    // and both pointers stay null.
    RiHitV(&NoParams, nullptr);
    EXPECT_EQ(attributes().hit->space, nullptr);
    EXPECT_EQ(attributes().hit->param, nullptr);
}

TEST_F(ShaderTest, VolumeShadersCaptureTheBackgroundColour)
{
    RiBackColor({0.1f, 0.2f, 0.3f});
    RiAtmosphereV(&NoParams, nullptr);
    EXPECT_EQ(fotrel::render_context().shaders.captured_background, color(0.1f, 0.2f, 0.3f));
    // Without a second colour the last check would pass even if RiHitV captured the background
    // again.
    RiBackColor({0.9f, 0.9f, 0.9f});
    RiHitV(&NoParams, nullptr); // not a volume kind
    EXPECT_EQ(fotrel::render_context().shaders.captured_background, color(0.1f, 0.2f, 0.3f));
}

TEST_F(ShaderTest, ParameterProtocol)
{
    const float ka = 0.1f, kd = 0.2f;
    const color tint{1, 0, 0};
    // An unknown name between known ones is skipped; a later pair overrides an earlier one.
    RiSurface(&TestShader, "Ka", &ka, "nonsense", &kd, "tint", &tint, "Ka", &kd, RI_NULL);
    // The last "Ka" was given the address of `kd`, hence 0.2 and not 0.1.
    EXPECT_EQ(params_of(attributes().surface).ka, 0.2f);
    EXPECT_EQ(params_of(attributes().surface).tint, tint);
    EXPECT_TRUE(recorder.messages().empty());

    // A null value stops the list; what was read stays and the shader stays bound.
    RiSurface(&TestShader, "Ka", &ka, "Kd", nullptr, "tint", &tint, RI_NULL);
    EXPECT_EQ(recorder.texts(), std::vector<std::string>{"テストのパラメータに誤りがある"});
    // The second bind starts from the defaults and not from the first bind's values: "Ka" was read
    // before the null, while "Kd" stays 0.5 and "tint", which comes after it, stays black instead
    // of the earlier red.
    EXPECT_EQ(params_of(attributes().surface).ka, 0.1f);
    EXPECT_EQ(params_of(attributes().surface).kd, 0.5f);
    EXPECT_EQ(params_of(attributes().surface).tint, color());
    EXPECT_EQ(RiStatus(), -1);
}

TEST_F(ShaderTest, UnknownNamesReportTheirKindsMessageAndKeepTheBinding)
{
    struct Case {
        std::function<void()> bind;
        const char *message;
    };
    // Names are matched by case: "Plastic" is unknown although "plastic" is a surface shader.
    // Several kinds share a text, such as surface, reduce shadow and reduce reflect, so the
    // message alone does not identify the kind.
    const Case cases[] = {
        {[] { RiSurface("Plastic", RI_NULL); }, "未登録の面シェーダを指定した"},
        {[] { RiDisplacement("x", RI_NULL); }, "未登録の変位シェーダを指定した"},
        {[] { RiDeformation("x", RI_NULL); }, "未登録の変形シェーダを指定した"},
        {[] { RiTexture("x", RI_NULL); }, "未登録のTextureシェーダを指定した"},
        {[] { RiImager("x", RI_NULL); }, "未登録のイメージシェーダを指定した"},
        {[] { RiPainter("x", RI_NULL); }, "未登録のペイントシェーダを指定した"},
        {[] { RiAtmosphere("x", RI_NULL); }, "未登録の周囲シェーダを指定した"},
        {[] { RiInterior("x", RI_NULL); }, "未登録の内部ボリュームシェーダを指定した"},
        {[] { RiExterior("x", RI_NULL); }, "未登録の外部ボリュームシェーダを指定した"},
        {[] { RiHit("x", RI_NULL); }, "未登録のヒットシェーダを指定した"},
        {[] { RiReduceShadow("x", RI_NULL); }, "未登録の面シェーダを指定した"},
        {[] { RiReduceReflect("screen", RI_NULL); }, "未登録の面シェーダを指定した"},
        {[] { RiReduceRefract("x", RI_NULL); }, "未登録の屈折減衰ェーダを指定した"},
        {[] { RiReduceDiffuse("x", RI_NULL); }, "未登録の拡散減衰ェーダを指定した"},
        {[] { RiMappingCoordinates("x", RI_NULL); }, "未登録のマッピング座標シェーダを指定した"},
        {[] { RiMetaWeight("x", RI_NULL); }, "未登録のメタシェーダを指定した"},
        {[] { RiBackGround("x", RI_NULL); }, "未登録の背景シェーダを指定した"},
        {[] { RiLightSource("x", RI_NULL); }, "未登録の光源シェーダを指定した"},
        {[] { RiVolumeLightSource("x", RI_NULL); }, "未登録の光源シェーダを指定した"},
    };
    // Gives the failing surface call something to lose; the pointer compared after the loop shows
    // that the same instance is still bound.
    RiSurfaceV(&TestShader, nullptr);
    t_rayshader *bound = attributes().surface;
    for (const Case &c : cases) {
        recorder.clear();
        c.bind();
        EXPECT_EQ(recorder.texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(RiStatus(), -1);
    }
    EXPECT_EQ(attributes().surface, bound);
    EXPECT_EQ(fotrel::render_context().shaders.imager, nullptr);
    EXPECT_EQ(attributes().textures, nullptr);
}

TEST_F(ShaderTest, TexturesListMostRecentFirstAndEmpty)
{
    const float ka[3] = {1, 2, 3};
    for (const float &k : ka) {
        // The array form ends at a row with a null name, the counterpart of RI_NULL in the
        // argument lists.
        const RiParam params[] = {{"Ka", &k}, {nullptr, nullptr}};
        fotrel::bind(fotrel::ShaderKind::Texture, &TestShader, params);
    }
    std::vector<float> listed;
    // New textures are linked in at the head, so following `next` from 3 leads to 2 and then 1.
    for (const t_rayshader *texture = attributes().textures; texture; texture = texture->next)
        listed.push_back(params_of(texture).ka);
    EXPECT_EQ(listed, (std::vector<float>{3, 2, 1}));
    RiTexture();
    EXPECT_EQ(attributes().textures, nullptr);
    // The array form without a name, as a script's `Texture` alone calls it, empties it too.
    fotrel::bind(fotrel::ShaderKind::Texture, &TestShader, nullptr);
    // The list must hold something first, or the check that the nameless call empties it would
    // prove nothing.
    ASSERT_NE(attributes().textures, nullptr);
    const RiParam none[] = {{nullptr, nullptr}};
    // The cast makes the null a shader name and not a table.
    RiTextureV(static_cast<const char *>(nullptr), none);
    EXPECT_EQ(attributes().textures, nullptr);
    EXPECT_EQ(recorder.texts().size(), 0u);
}

TEST_F(ShaderTest, DeformationRunsOnceAtBinding)
{
    shade_calls = 0;
    const float ka = 7;
    RiDeformation(&TestShader, "Ka", &ka, RI_NULL);
    EXPECT_EQ(shade_calls, 1);
    // 7 and not the default 1: the parameters are read before the shader runs, and it runs within
    // the bind call itself.
    EXPECT_EQ(shaded_ka, 7);
}

TEST_F(ShaderTest, ImagerAndPainterUseTheGlobalSlots)
{
    RiPainterV(&TestShader, nullptr);
    // This reference is used again after RiBegin, which clears the pointers inside the state but
    // leaves the state object where it is.
    fotrel::ShaderState &shaders = fotrel::render_context().shaders;
    EXPECT_EQ(shaders.painter, &shaders.painter_slot);
    EXPECT_EQ(shaders.painter_slot.table, &TestShader);
    EXPECT_EQ(params_of(shaders.painter).ka, 1);
    RiBegin(nullptr);
    EXPECT_EQ(shaders.painter, nullptr);
}

TEST_F(ShaderTest, LightsGoToTheirListsSwitchAndVolumeLightsRun)
{
    t_raylight *ambient = RiLightSource(&NoParams, RI_NULL);
    t_raylight *point_light = RiLightSource(&TestLight, RI_NULL);
    t_raylight *volume = RiVolumeLightSource(&TestShader, RI_NULL);
    t_raylight *second_volume = RiVolumeLightSource(&TestShader, RI_NULL);
    fotrel::ShaderState &shaders = fotrel::render_context().shaders;
    // Each kind has its own list, and the newest light is its head, so `volume` is reached through
    // `second_volume`.
    EXPECT_EQ(shaders.ambient_lights, ambient);
    EXPECT_EQ(shaders.lights, point_light);
    EXPECT_EQ(shaders.volume_lights, second_volume);
    EXPECT_EQ(second_volume->next_light(), volume);
    for (t_raylight *light : {ambient, point_light, volume})
        EXPECT_EQ(light->on, 1);
    EXPECT_EQ(params_of(point_light).kd, 0.5f);

    shade_calls = 0;
    fotrel::run_volume_lights();
    // Both volume lights are on, giving 2 calls; with `volume` switched off the next run adds only
    // 1, giving 3.
    EXPECT_EQ(shade_calls, 2);
    RiIlluminate(volume, 0);
    EXPECT_EQ(volume->on, 0);
    fotrel::run_volume_lights();
    EXPECT_EQ(shade_calls, 3);
    RiIlluminate(nullptr, 1); // no light: nothing to switch
    // Cleared before RiBegin empties the lists, so that no light of this scene stays current.
    shading::CurrentLight = nullptr;

    RiBegin(nullptr);
    EXPECT_EQ(shaders.lights, nullptr);
    EXPECT_EQ(shaders.volume_lights, nullptr);
}

TEST_F(ShaderTest, MemoryShortageLeavesThePreviousBinding)
{
    RiSurfaceV(&TestShader, nullptr);
    t_rayshader *bound = attributes().surface;
    // The 40 spare bytes must cover a shader instance but not the instance plus its block. A
    // change to the size of either can move the failure to another allocation.
    fotrel::render_context().blocks.set_limit(fotrel::render_context().blocks.bytes_in_use() + 40);
    RiSurfaceV(&TestShader, nullptr); // the instance fits, its block does not
    // A limit of 0 means no limit, as the successful light bind at the end shows.
    fotrel::render_context().blocks.set_limit(0);
    EXPECT_EQ(attributes().surface, bound);
    ASSERT_EQ(recorder.messages().size(), 1u);
    // rfind with position 0 tests for a prefix only, which leaves the size that follows in the
    // message open.
    EXPECT_EQ(recorder.texts()[0].rfind("\nGlobalAlloc error size = ", 0), 0u);
    EXPECT_EQ(RiLightSource(&TestLight, RI_NULL) != nullptr, true);
}

} // namespace
