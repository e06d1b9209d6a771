// Area lights through the illuminance loop: every sample arrives once, shadow rays included.
#include "light_fixture.h"

#include "render/core/render_context.h"
#include "render/trace/trace_context.h"

namespace {

int arrivals = 0;
color arrived;
short gather(void *)
{
    using namespace shading;
    Oi = Os;
    const point p = P;
    // Bounded, so that a light that never says it is done fails the test instead of hanging it.
    for (int calls = 0; calls < 100; ++calls) {
        const short kind = _illuminance(p);
        if (!kind)
            break;
        if (kind == ILLUMINANCE_LIGHT) {
            ++arrivals;
            arrived += Cl;
        }
    }
    Ci = Cs;
    return 0;
}
constexpr t_rayshadertbl Gather{0, nullptr, gather, nullptr};

class AreaLightScene : public light_testing::LightTest {
protected:
    // A unit sphere at (0, 0, 5) lit by `light`; a small ball far to the side is the light
    // group's only shadow caster, so every sample traces a shadow ray that reaches the light.
    void light_the_sphere(t_raylight *light)
    {
        RiRayNest(4);
        RiSurface(&Gather, RI_NULL);
        const point centre{0, 0, 5}, aside{20, 0, 5};
        const float radius = 1, small = 0.1f;
        SceneNode *target = RiPrimitive("sphere", "Sc", &centre, "Sr", &radius, RI_NULL);
        SceneNode *caster = RiPrimitive("sphere", "Sc", &aside, "Sr", &small, RI_NULL);
        RiPrimitiveBegin(target);
        RiLightBegin(light);
        RiSolidInstance(caster);
        RiLightEnd();
        RiPrimitiveEnd();
    }
    // Shoots the eye ray towards the sphere's near pole.
    static void shoot()
    {
        arrivals = 0;
        arrived = {};
        shading::E = {0, 0, 0};
        shading::I = {0, 0, 1};
        shading::RayDepth = 0;
        fotrel::trace_context().group_attributes = nullptr;
        fotrel::trace(&fotrel::render_context().scene.scene_group, fotrel::RAY_EYE);
    }
};

TEST_F(AreaLightScene, EverySampleOfALineLightArrivesOnce)
{
    const point left{-1, 0, 0}, right{1, 0, 0}; // 4 units in front of the lit pole
    light_the_sphere(RiLightSource("linelight", "left", &left, "right", &right, RI_NULL));
    shoot();
    EXPECT_EQ(arrivals, 4);
    EXPECT_NEAR(arrived.r, 0.217f, 0.01f); // one light at distance 4, seen partly along its length
    EXPECT_EQ(shading::LightSample, 0);
}

TEST_F(AreaLightScene, EverySampleOfAPlaneLightArrivesOnce)
{
    const float three = 3;
    const point origin{-1, -1, 0}, x{1, -1, 0}, y{-1, 1, 0}; // face on to the lit pole
    light_the_sphere(RiLightSource("planelight", "origin", &origin, "x", &x, "y", &y, "resolution", &three, RI_NULL));
    shoot();
    EXPECT_EQ(arrivals, 9);
    EXPECT_NEAR(arrived.r, 0.24f, 0.02f);
}

} // namespace
