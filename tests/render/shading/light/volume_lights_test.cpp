// The volume lights and spotbeam: the light gathered along the part of a ray inside the volume.
#include "light_fixture.h"

#include "render/core/render_context.h"
#include "render/shading/light/light_kinds.h"

#include <cmath>
#include <numbers>

namespace {

using light_testing::expect_near;
using VolumeLights = light_testing::LightTest;

// Traces nothing: sets the ray and its hit distance, then runs the light's shader on Ci = 0.
float gathered(t_raylight *light, point origin, point direction, float hit = 1e38f)
{
    shading::E = origin;
    shading::I = direction;
    shading::HitEntry = hit;
    shading::HitExit = hit + 1;
    shading::Ci = {0, 0, 0};
    light->table->shade(light->param);
    EXPECT_EQ(shading::HitEntry, hit); // the hit distances are left as they were
    EXPECT_EQ(shading::HitExit, hit + 1);
    return shading::Ci.r;
}

TEST_F(VolumeLights, SpotVolumeGathersAlongTheRayInsideTheCone)
{
    const float intensity = 1;
    t_raylight *light = RiVolumeLightSource("spotvolume", "intensity", &intensity, RI_NULL); // +z, 30 degrees
    ASSERT_NE(light, nullptr);
    const float r = float(5 * std::tan(std::numbers::pi / 6)); // the cone's radius at z = 5
    const float entry_distance2 = r * r + 25;
    struct Case {
        const char *what;
        point origin, direction;
        float hit, expected;
    };
    const Case cases[] = {
        {"across the cone", {-10, 0, 5}, {1, 0, 0}, 1e38f, 2 * r / entry_distance2},
        {"ends inside", {-10, 0, 5}, {1, 0, 0}, 10, (10 - (10 - r)) / entry_distance2},
        {"ends before the cone", {-10, 0, 5}, {1, 0, 0}, 5, 0},
        {"starts inside", {0, 0, 5}, {1, 0, 0}, 1e38f, r / 25},
        {"behind the light", {-10, 0, -5}, {1, 0, 0}, 1e38f, 0},
        {"past the cone", {-10, 0, 5}, {0, 1, 0}, 1e38f, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(gathered(light, c.origin, c.direction, c.hit), c.expected, 1e-5f);
    }
}

TEST_F(VolumeLights, SpotVolumeFollowsFromAndTo)
{
    const float intensity = 1, angle = 10;
    const point from{0, 0, 0}, to{1, 0, 0};
    RiTranslate(0, 2, 0); // the light sits at (0, 2, 0) in camera space
    t_raylight *light = RiVolumeLightSource("spotvolume", "intensity", &intensity, "from", &from, "to", &to,
                                            "coneangle", &angle, RI_NULL);
    RiIdentity(nullptr);
    ASSERT_NE(light, nullptr);
    const float r = float(4 * std::tan(10 * std::numbers::pi / 180));
    EXPECT_NEAR(gathered(light, {4, -3, 0}, {0, 1, 0}), 2 * r / (16 + r * r), 1e-5f);
    EXPECT_EQ(gathered(light, {4, -3, 5}, {0, 1, 0}), 0);
}

TEST_F(VolumeLights, CylinderVolumeIsLitFromItsFromSide)
{
    t_raylight *light = RiVolumeLightSource("cylindervolume", RI_NULL); // x^2 + y^2 = 1, lit from z = -1
    ASSERT_NE(light, nullptr);
    // Enters at (-1, 0, 3), 4 above the light; 2 units inside; default intensity 0.1.
    EXPECT_NEAR(gathered(light, {-5, 0, 3}, {1, 0, 0}), 0.1f * 2 / 17, 1e-6f);
    EXPECT_EQ(gathered(light, {-5, 0, -3}, {1, 0, 0}), 0);

    const point radii{2, 1, 1}, centre{0, 0, 5};
    const float size = 0.5f;
    t_raylight *narrow = RiVolumeLightSource("cylindervolume", "Ss", &radii, "Sr", &size, "Sc", &centre, RI_NULL);
    ASSERT_NE(narrow, nullptr); // |x| <= 1 on the x axis; lit from (0, 0, -1) towards z
    EXPECT_NEAR(gathered(narrow, {-5, 0, 3}, {1, 0, 0}), 0.1f * 2 / 17, 1e-6f);
}

TEST_F(VolumeLights, SpotBeamFadesThenAddsTheCone)
{
    const float far = 10;
    const color background{1, 0, 0};
    RiAtmosphere(fotrel::spotbeam_shader(), "maxdistance", &far, "background", &background, RI_NULL);
    t_rayshader *beam = fotrel::render_context().attributes->atmosphere;
    ASSERT_NE(beam, nullptr);
    const float near = fotrel::render_context().options.near_clip;
    shading::E = {0, 0, 0};
    shading::I = {0, 1, 0}; // outside the cone along +z: only the depth cue
    shading::P = {0, 5 + near, 0};
    shading::HitEntry = 5;
    shading::Ci = {0, 0, 1};
    beam->table->shade(beam->param);
    expect_near(shading::Ci, {0.5f, 0, 0.5f});

    shading::E = {-10, 0, 5};
    shading::I = {1, 0, 0};
    shading::P = {-10 + near, 0, 5}; // depth 0: the colour stays, the cone's light is added
    shading::HitEntry = 1e38f;
    shading::Ci = {0, 0, 0};
    beam->table->shade(beam->param);
    const float r = float(5 * std::tan(std::numbers::pi / 6));
    expect_near(shading::Ci, color(1, 1, 1) * (0.1f * 2 * r / (r * r + 25)));
}

} // namespace
