// Calling a light's operations directly, as the illuminance loop does, on a chosen surface point.
#pragma once

#include "fotrel/fotrel.h"
#include "support/render_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace light_testing {

class LightTest : public testing_support::RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        shading::reset_context();
    }

    /// The light vector for the surface point p (also made the shading context's P).
    static point light_vector(t_raylight *light, const point &p)
    {
        shading::P = p;
        light->table->lightvector(light->param, p);
        return shading::L;
    }
    /// Runs the light's shader; returns its again flag.
    static short shade(t_raylight *light)
    {
        shading::CurrentLight = light;
        return light->table->shade(light->param);
    }
    /// The light arriving at p from a light without extent.
    static color light_at(t_raylight *light, const point &p)
    {
        light_vector(light, p);
        shade(light);
        return shading::Cl;
    }
};

inline void expect_near(const color &actual, const color &expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
}

} // namespace light_testing
