// The lighting iterator on small scenes: direct light, shadows, reflections, sampling.
#include "fotrel/lighting.h"
#include "fotrel/shaders.h"
#include "platform/abort_point.h"
#include "render/core/render_context.h"
#include "render/core/vector_math.h"
#include "render/trace/trace_context.h"
#include "support/render_fixture.h"

namespace {

using testing_support::expect_near;
using LightingTest = testing_support::RenderTest;

// A light of colour (1, 1, 1) at a position given as its parameter.
struct LampParams {
    point from;
};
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
void lamp_setparam(void *block, ParamList &params)
{
    const char *name;
    const void *value;
    while (params.next(name, value))
        static_cast<LampParams *>(block)->from = *static_cast<const point *>(value);
}
constexpr t_rayshadertbl Lamp{sizeof(LampParams), lamp_setparam, lamp_shade, lamp_vector};

// Sums what arrives, by kind, into Ci; counts the contributions.
int contributions = 0;
color arrived_light, arrived_mirror;
short gather_shade(void *)
{
    using namespace shading;
    Oi = Os;
    const point p = P;
    while (short kind = _illuminance(p)) {
        ++contributions;
        if (kind == ILLUMINANCE_LIGHT)
            arrived_light += Cl;
        else
            arrived_mirror += Cl;
    }
    Ci = Cs;
    return 0;
}
constexpr t_rayshadertbl Gather{0, nullptr, gather_shade, nullptr};

// A reduce-shadow shader for an opaque occluder: nothing gets through.
short block_light(void *)
{
    shading::Cl = {0, 0, 0};
    return 0;
}
constexpr t_rayshadertbl Blocker{0, nullptr, block_light, nullptr};

// An attenuation that passes on what the ray saw unchanged.
short pass_on(void *)
{
    shading::Cl = shading::Ci;
    return 0;
}
constexpr t_rayshadertbl PassOn{0, nullptr, pass_on, nullptr};

SceneNode *ball(point centre, float radius = 1) { return RiPrimitive("sphere", "Sc", &centre, "Sr", &radius, RI_NULL); }

void reset_sums()
{
    contributions = 0;
    arrived_light = arrived_mirror = color();
}

short shoot(point origin, point direction)
{
    shading::E = origin;
    shading::I = fotrel::normalize(direction);
    shading::RayDepth = 0;
    fotrel::trace_context().group_attributes = nullptr;
    return fotrel::trace(&fotrel::render_context().scene.scene_group,
                         origin == point() ? fotrel::RAY_EYE : fotrel::RAY_GENERAL);
}

class LitScene : public LightingTest {
protected:
    void SetUp() override
    {
        LightingTest::SetUp();
        RiRayNest(4);
        RiSurface(&Gather, RI_NULL);
        RiReduceShadow(&Blocker, RI_NULL);
        RiReduceReflect(&PassOn, RI_NULL);
        const point above{0, 10, 5};
        lamp = RiLightSource(&Lamp, "from", &above, RI_NULL);
        target = ball({0, 0, 5});
        occluder = ball({0, 4, 5}, 0.5f);
    }
    t_raylight *lamp;
    SceneNode *target, *occluder;
};

TEST_F(LitScene, LightReachesTheFacingSideOnly)
{
    RiPrimitiveBegin(target);
    RiLightBegin(lamp);
    RiLightEnd();
    RiPrimitiveEnd();
    reset_sums();
    ASSERT_EQ(shoot({0, 0, 0}, {0, 0.15f, 1}), 1); // near the top of the sphere
    EXPECT_EQ(contributions, 1);
    EXPECT_EQ(arrived_light, color(1, 1, 1));
    reset_sums();
    ASSERT_EQ(shoot({0, 0, 0}, {0, -0.15f, 1}), 1); // the underside faces away
    EXPECT_EQ(contributions, 0);
}

TEST_F(LitScene, InstancesOfTheLightGroupCastShadows)
{
    RiPrimitiveBegin(target);
    RiLightBegin(lamp);
    RiSolidInstance(occluder);
    RiLightEnd();
    RiPrimitiveEnd();
    reset_sums();
    ASSERT_EQ(shoot({0, 0, 0}, {0, 0.15f, 1}), 1);
    EXPECT_EQ(contributions, 1);
    EXPECT_EQ(arrived_light, color(0, 0, 0)); // the occluder blocks it
    reset_sums();
    ASSERT_EQ(shoot({0, 0, 0}, {0.17f, 0.1f, 1}), 1); // beside the occluder's shadow
    EXPECT_EQ(arrived_light, color(1, 1, 1));
}

TEST_F(LitScene, WithoutLightGroupsNoDirectLight)
{
    RiSolidInstance(target);
    reset_sums();
    ASSERT_EQ(shoot({0, 0, 0}, {0, 0.15f, 1}), 1);
    EXPECT_EQ(contributions, 0);
}

TEST_F(LitScene, ReflectionDepthLimitAndStateRestore)
{
    // Two spheres facing each other: the target reflects the mirror, which reflects the target.
    SceneNode *mirror = ball({0, 0, 10});
    RiPrimitiveBegin(target);
    RiReflectBegin(target);
    RiSolidInstance(mirror);
    RiRayNest(1);
    RiReflectEnd();
    RiPrimitiveEnd();
    RiPrimitiveBegin(mirror);
    RiReflectBegin(mirror);
    RiSolidInstance(target);
    RiReflectEnd();
    RiPrimitiveEnd();
    reset_sums();
    ASSERT_EQ(shoot({0, 0, 0}, {0, 0, 1}), 1);
    // The target's reflection hits the mirror; the mirror's own reflect group would need depth 2.
    EXPECT_EQ(contributions, 1);
    expect_near(shading::P, {0, 0, 4}); // the primary hit's state is back
    expect_near(shading::N, {0, 0, -1});
    expect_near(shading::I, {0, 0, 1});
    EXPECT_EQ(shading::RayDepth, 0);
    EXPECT_EQ(shading::shading_stack().level, 0);
}

TEST_F(LitScene, RadiositySamplesAGridPerLevel)
{
    SceneNode *mirror = ball({0, 0, -5}, 3); // behind the camera: every reflected ray hits it
    RiPrimitiveBegin(target);
    RiReflectBegin(target);
    RiSolidInstance(mirror);
    RiRadiosity(4, 10); // a narrow spread: every sample hits the mirror
    RiReflectEnd();
    RiPrimitiveEnd();
    reset_sums();
    ASSERT_EQ(shoot({0, 0, 0}, {0, 0, 1}), 1);
    EXPECT_EQ(contributions, 16); // 4 x 4 samples at the first level
    // Each brings the mirror's colour (1, 1, 1) weighted by 1/16.
    EXPECT_NEAR(arrived_mirror.r, 1, 1e-5f);
}

TEST_F(LitScene, TransparentSurfacesTakeLightFromBehind)
{
    RiAttributeBegin();
    RiOpacity({0, 0, 0});
    SceneNode *glass = ball({0, 0, 5});
    RiAttributeEnd();
    RiPrimitiveBegin(glass);
    RiLightBegin(lamp);
    RiLightEnd();
    RiPrimitiveEnd();
    reset_sums();
    ASSERT_EQ(shoot({0, 0, 0}, {0, 0.15f, 1}), 1); // facing the light: skipped
    EXPECT_EQ(contributions, 0);
    reset_sums();
    ASSERT_EQ(shoot({0, 0, 0}, {0, -0.15f, 1}), 1); // the light is behind this side
    EXPECT_EQ(contributions, 1);
}

TEST_F(LitScene, AtTheDepthLimitARefractionCompositesWhatTheRayFoundItself)
{
    // Glass in front of a blue ball. A reflection (its group is newer, so it comes first) and a
    // shadow ray trace other rays after the hit and before the refraction is composited.
    RiAttributeBegin();
    RiColor({1, 1, 1});
    RiOpacity({0.5f, 0.5f, 0.5f});
    SceneNode *glass = ball({0, 0, 5});
    RiAttributeEnd();
    RiAttributeBegin();
    RiColor({0, 0, 1});
    SceneNode *back = ball({0, 0, 9});
    RiAttributeEnd();
    RiAttributeBegin();
    RiColor({1, 0, 0});
    SceneNode *behind_camera = ball({0, 0, -5}, 3);
    RiAttributeEnd();
    RiPrimitiveBegin(glass);
    RiRefractBegin(glass);
    RiRayNest(-1); // past its depth limit at once: composited, not traced
    RiSolidInstance(back);
    RiRefractEnd();
    RiReflectBegin(glass);
    RiSolidInstance(behind_camera);
    RiReflectEnd();
    RiPrimitiveEnd();
    RiPrimitiveBegin(back);
    RiPrimitiveEnd();
    reset_sums();
    ASSERT_EQ(shoot({0, 0, 0}, {0, 0, 1}), 1);
    EXPECT_EQ(contributions, 2);
    // The reflection brings red; the glass's far side (white, half opaque) and the blue ball
    // behind it are composited.
    expect_near(point{arrived_mirror.r, arrived_mirror.g, arrived_mirror.b}, point{1, 0, 0} + point{0.5f, 0.5f, 1});
}

// What the shading of a hit reads besides the per-ray block: texture coordinates and blend
// weights, the hit's records, and what ambient(), depth() and calculatenormal() give.
struct HitSnapshot {
    float u, v, s, t, s_raw, t_raw, blend, meta_weight, isotropic;
    GraphicsState *attributes;
    SceneNode *solid;
    RtShadingFunction shading_function;
    short depth_level;
    color ambient;
    float depth;
    point normal;

    static HitSnapshot take()
    {
        namespace sh = shading;
        return {sh::u,
                sh::v,
                sh::s,
                sh::t,
                sh::s_raw,
                sh::t_raw,
                sh::TextureBlend[0],
                sh::MetaWeight,
                sh::IsotropicPair[0],
                sh::CurrentAttributes,
                sh::CurrentSolid,
                sh::CurrentShadingFunction,
                sh::RayDepth,
                ::ambient(),
                ::depth(sh::P),
                calculatenormal(sh::P + sh::N)};
    }
};

HitSnapshot before_loop, after_loop;

// At the primary hit: coordinates of its own, then the whole lighting loop. At every other hit:
// different values everywhere, as another object's mapping and shading would leave them.
short snapshot_shade(void *)
{
    using namespace shading;
    Oi = Os;
    Ci = Cs;
    if (RayDepth > 0) {
        u = v = s = t = s_raw = t_raw = 0.9f;
        TextureBlend[0] = MetaWeight = IsotropicPair[0] = 0.9f;
        (void)::ambient();
        return 0;
    }
    u = 0.1f, v = 0.2f, s = 0.3f, t = 0.4f, s_raw = 1.3f, t_raw = 1.4f;
    TextureBlend[0] = 0.5f, MetaWeight = 0.6f, IsotropicPair[0] = 0.7f;
    before_loop = HitSnapshot::take();
    const point p = P;
    while (_illuminance(p))
        ++contributions;
    after_loop = HitSnapshot::take();
    return 0;
}
constexpr t_rayshadertbl Snapshot{0, nullptr, snapshot_shade, nullptr};

TEST_F(LightingTest, SecondaryRaysLeaveTheShadingOfTheirCallerAsTheyFoundIt)
{
    // A ball lit by an ambient light and by a lamp above it, whose group holds one shadow
    // caster, beside the light's path (the shadow ray misses) or on it; the ball reflects a
    // ball behind the camera. Every surface runs the snapshot shader.
    const struct {
        const char *name;
        point caster;
    } cases[] = {{"shadow ray misses", {5, 0, 5}}, {"shadow ray hits", {0, 4, 5}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RiBegin(nullptr);
        RiRayNest(2);
        RiLightSource("ambientlight", RI_NULL);
        RiSurface(&Snapshot, RI_NULL);
        RiReduceShadow(&PassOn, RI_NULL);
        const point above{0, 10, 5};
        t_raylight *lamp = RiLightSource(&Lamp, "from", &above, RI_NULL);
        SceneNode *target = ball({0, 0, 5});
        SceneNode *caster = ball(c.caster, 0.5f);
        SceneNode *behind_camera = ball({0, 0, -5}, 3);
        RiPrimitiveBegin(target);
        RiLightBegin(lamp);
        RiSolidInstance(caster);
        RiLightEnd();
        RiReflectBegin(target);
        RiSolidInstance(behind_camera);
        RiReflectEnd();
        RiPrimitiveEnd();
        reset_sums();
        ASSERT_EQ(shoot({0, 0, 0}, {0, 0.15f, 1}), 1);
        EXPECT_EQ(contributions, 2); // the reflection and the lamp
        EXPECT_GT(before_loop.ambient.r, 0);
        EXPECT_EQ(after_loop.ambient, before_loop.ambient);
        EXPECT_EQ(after_loop.u, before_loop.u);
        EXPECT_EQ(after_loop.v, before_loop.v);
        EXPECT_EQ(after_loop.s, before_loop.s);
        EXPECT_EQ(after_loop.t, before_loop.t);
        EXPECT_EQ(after_loop.s_raw, before_loop.s_raw);
        EXPECT_EQ(after_loop.t_raw, before_loop.t_raw);
        EXPECT_EQ(after_loop.blend, before_loop.blend);
        EXPECT_EQ(after_loop.meta_weight, before_loop.meta_weight);
        EXPECT_EQ(after_loop.isotropic, before_loop.isotropic);
        EXPECT_EQ(after_loop.attributes, before_loop.attributes);
        EXPECT_EQ(after_loop.solid, before_loop.solid);
        EXPECT_EQ(after_loop.shading_function, before_loop.shading_function);
        EXPECT_EQ(after_loop.depth_level, 0);
        EXPECT_EQ(after_loop.depth, before_loop.depth);
        expect_near(after_loop.normal, before_loop.normal, 0);
    }
}

// A surface that fails, through the abort handler, when a secondary ray reaches it.
short failing_shade(void *)
{
    shading::Oi = shading::Os;
    if (shading::RayDepth > 0)
        RiErrorAbort(0, 0, "failing shader");
    const point p = shading::P;
    while (_illuminance(p))
        ++contributions;
    return 0;
}
constexpr t_rayshadertbl Failing{0, nullptr, failing_shade, nullptr};

TEST_F(LightingTest, AShaderThatAbortsInASecondaryRayLeavesTheTraceContextAsItWas)
{
    RiRayNest(2);
    RiSurface(&Failing, RI_NULL);
    SceneNode *target = ball({0, 0, 5});
    SceneNode *behind_camera = ball({0, 0, -5}, 3);
    RiPrimitiveBegin(target);
    RiReflectBegin(target);
    RiSolidInstance(behind_camera);
    RiReflectEnd();
    RiPrimitiveEnd();
    fotrel::TraceContext &context = fotrel::trace_context();
    SceneGroup *group_before = context.current_group;
    bool aborted = false;
    try {
        platform::AbortPoint armed;
        shoot({0, 0, 0}, {0, 0, 1});
    } catch (const platform::RenderStepAbort &) {
        aborted = true;
    }
    ASSERT_TRUE(aborted);
    EXPECT_EQ(shading::RayDepth, 0);
    EXPECT_EQ(shading::shading_stack().level, 0);
    EXPECT_EQ(shading::ior_stack().count, 0);
    EXPECT_EQ(context.current_group, group_before);
    EXPECT_EQ(context.group_attributes, nullptr);
    EXPECT_EQ(recorder.texts().size(), 1u);
}

TEST(Illuminate, ConesAndAxes)
{
    shading::P = {0, 0, 0};
    EXPECT_EQ(illuminate({0, 5, 0}), 1);
    expect_near(shading::L, {0, 5, 0});
    // A spot at (0, 5, 0) shining down (-y) with a 30 degree half-angle.
    EXPECT_EQ(illuminate({0, 5, 0}, {0, -1, 0}, 0.5236f), 1);
    EXPECT_EQ(illuminate({4, 5, 0}, {0, -1, 0}, 0.5236f), 0);  // 38.7 degrees off the axis
    EXPECT_EQ(illuminate({0, -5, 0}, {0, -1, 0}, 0.5236f), 0); // behind the spot
    EXPECT_EQ(illuminate({4, 5, 0}, {0, -1, 0}, 2.0f), 1);     // wide: only the side counts
    shading::L = {0, 1, 0};
    EXPECT_EQ(solar(), 1);
    EXPECT_EQ(solar({0, -1, 0}, 0.1f), 1);
    EXPECT_EQ(solar({1, 0, 0}, 0.1f), 0);
}

} // namespace
