// The reflectance models over light of known direction and colour: N = V = +z, so each light's
// cosines and half vector follow from its direction alone.
#include "fotrel/reflectance.h"
#include "render/shading/reflectance/light_source.h"
#include "support/render_fixture.h"

#include <cmath>
#include <vector>

namespace {

using fotrel::LightSource;
using testing_support::expect_near;

// One step of light: what the iterator returns and what it leaves in the shading globals. A kind
// of 0 must not be put in a list, because step() uses 0 to say that the lights have run out.
struct Contribution {
    short kind;
    point L;
    color Cl;
};

// Delivers a fixed list of contributions, as the lighting iterator would.
struct ScriptedLights {
    std::vector<Contribution> list;
    // Index of the contribution to deliver next. Nothing rewinds it, so an object serves a single
    // pass and the tests build a new one for every model call.
    std::size_t next = 0;

    // The result carries a bare pointer to this object, so the object must stay in place and
    // outlive the model call that draws from it.
    LightSource source() { return {step, this}; }

    static short step(void *state)
    {
        auto &self = *static_cast<ScriptedLights *>(state);
        // Tested before the read, so an empty list ends at once and leaves L and Cl as they were.
        if (self.next == self.list.size())
            return 0;
        const Contribution &c = self.list[self.next++];
        // The light travels through the globals; the return value tells the model just what kind
        // it is.
        shading::L = c.L;
        shading::Cl = c.Cl;
        return c.kind;
    }
};

const point Normal{0, 0, 1};
const point Viewer{0, 0, 1};
// The three channels differ, so a model that mixes up or drops a channel cannot match a scaled
// Lamp.
const color Lamp{1, 0.5f, 0.25f};

// Light directions (not normalised: the models normalise L themselves).
const float Sin60 = std::sqrt(3.0f) / 2;
const point Above{0, 0, 2};
// Length 3, with N·L = 1.5 / 3 = 0.5. The half vector towards the viewer lies 30° from N, which
// gives the highlight rows their cos 30° = 0.8660254.
const point At60{3 * Sin60, 0, 1.5f};   // 60° from N in the xz plane
const point At60Across{0, Sin60, 0.5f}; // 60° from N in the yz plane
const point At80{std::sin(80 * 3.14159265f / 180), 0, std::cos(80 * 3.14159265f / 180)};
const point Behind{0, 0, -1};            // straight behind, along -V
const point BehindAt37{1.2f, 0, -1.6f};  // behind, (0.6, 0, -0.8)
const point BehindAt60{Sin60, 0, -0.5f}; // behind, 60° off the axis

// Checks that actual is k times base in every channel. The tables can therefore give one factor
// for a result instead of three numbers.
void expect_scaled(const color &actual, const color &base, float k, const char *what)
{
    SCOPED_TRACE(what);
    EXPECT_NEAR(actual.r, k * base.r, 2e-6f);
    EXPECT_NEAR(actual.g, k * base.g, 2e-6f);
    EXPECT_NEAR(actual.b, k * base.b, 2e-6f);
}

class ReflectanceTest : public testing_support::RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        shading::I = -Viewer;
        shading::Oi = {1, 1, 1};
        shading::eta = 1.5f;
        shading::dPdu = {1, 0, 0};
        shading::dPdv = {0, 1, 0};
        // Lobe widths along dPdu and dPdv. They differ so that the anisotropic rows can tell the
        // two directions apart: at 60° along u the factor is 0.8660254, along v 0.4948717.
        shading::IsotropicPair[0] = 1;
        shading::IsotropicPair[1] = 0.5f;
    }

    // Grey opacity for the next model call. A light in front is then weighted by o and a light
    // behind by 1 - o.
    static void opacity(float o) { shading::Oi = {o, o, o}; }
};

using Model = color (*)(LightSource, const point &, const point &, float, color &);

// Fits anisotropic_from to the Model signature so that it can share the tables. The roughness is
// dropped, and for that reason the rows in HighlightModels pass 0 for it.
color anisotropic_model(LightSource lights, const point &N, const point &V, float, color &diffuse)
{
    return fotrel::anisotropic_from(lights, N, V, diffuse);
}

TEST_F(ReflectanceTest, DiffuseWeighsEachLightByItsCosineAndTheOpacity)
{
    struct Case {
        const char *name;
        float opacity;
        short kind;
        point L;
        // Opacity times cosine in front, (1 - opacity) times cosine behind. The last row gives (1
        // - 0.5) · 0.5 = 0.25.
        float expected; // times the lamp colour
    };
    const Case cases[] = {
        {"overhead", 1, ILLUMINANCE_LIGHT, Above, 1},
        {"at 60 degrees", 1, ILLUMINANCE_LIGHT, At60, 0.5f},
        {"a reflected ray counts", 1, ILLUMINANCE_MIRROR, Above, 1},
        {"diffuse inter-reflection does not", 1, ILLUMINANCE_DIFFUSE, Above, 0},
        {"behind an opaque surface", 1, ILLUMINANCE_LIGHT, Behind, 0},
        {"in front of a half-transparent surface", 0.5f, ILLUMINANCE_LIGHT, At60, 0.25f},
        {"behind a half-transparent surface", 0.5f, ILLUMINANCE_LIGHT, BehindAt60, 0.25f},
    };
    for (const Case &c : cases) {
        // Must come before the model runs, since opacity reaches it through shading::Oi and not as
        // an argument.
        opacity(c.opacity);
        ScriptedLights lights{{{c.kind, c.L, Lamp}}};
        expect_scaled(fotrel::diffuse_from(lights.source(), Normal), Lamp, c.expected, c.name);
    }
}

TEST_F(ReflectanceTest, HighlightModels)
{
    struct Case {
        const char *name;
        Model model;
        // The models read this number differently. The specular and blinn rows use it as an
        // inverse exponent: 0.5 at 60° gives cos²30° = 0.75. Phong takes it as the exponent
        // itself: 2 gives 0.5² = 0.25.
        float roughness;
        float opacity;
        float eta;
        short kind;
        point L;
        // Blinn's mask at 80° is 2 · cos 80° = 0.3473, so 0.5868241 falls to 0.2038019. With eta
        // 1.5 the Fresnel share head on is 0.04: cook at opacity 0.5 gives 0.5 + 0.5 · 0.04 = 0.52
        // in front and 0.5 · 0.96 = 0.48 behind. For the bent light, cook's two results are both
        // 0.6888 times those of specular.
        float specular, diffuse; // times the lamp colour
    };
    const Case cases[] = {
        {"specular overhead", fotrel::specular_from, 0.5f, 1, 1.5f, ILLUMINANCE_LIGHT, Above, 1, 1},
        {"specular at 60 degrees", fotrel::specular_from, 0.5f, 1, 1.5f, ILLUMINANCE_LIGHT, At60, 0.75f, 0.5f},
        {"specular at 80 degrees", fotrel::specular_from, 0.5f, 1, 1.5f, ILLUMINANCE_LIGHT, At80, 0.5868241f,
         0.1736482f},
        {"blinn masks the grazing light", fotrel::blinn_from, 0.5f, 1, 1.5f, ILLUMINANCE_LIGHT, At80, 0.2038019f,
         0.1736482f},
        {"blinn at 60 degrees is unmasked", fotrel::blinn_from, 0.5f, 1, 1.5f, ILLUMINANCE_LIGHT, At60, 0.75f, 0.5f},
        {"cook on an opaque surface is blinn", fotrel::cook_from, 0.5f, 1, 1.5f, ILLUMINANCE_LIGHT, At80, 0.2038019f,
         0.1736482f},
        {"cook adds the reflected share", fotrel::cook_from, 0.5f, 0.5f, 1.5f, ILLUMINANCE_LIGHT, Above, 0.52f, 0.52f},
        {"cook passes the transmitted share", fotrel::cook_from, 0.5f, 0.5f, 1.5f, ILLUMINANCE_LIGHT, Behind, 0.48f,
         0.48f},
        {"cook bends light from behind", fotrel::cook_from, 0.5f, 0.5f, 1.5f, ILLUMINANCE_LIGHT, BehindAt37, 0.0162071f,
         0.27552f},
        {"specular bends light from behind", fotrel::specular_from, 0.5f, 0.5f, 1.5f, ILLUMINANCE_LIGHT, BehindAt37,
         0.0235294f, 0.4f},
        {"no refraction passes light from straight behind", fotrel::specular_from, 0.5f, 0.5f, 1, ILLUMINANCE_LIGHT,
         Behind, 0.5f, 0.5f},
        {"no refraction, light behind off the axis", fotrel::specular_from, 0.5f, 0.5f, 1, ILLUMINANCE_LIGHT,
         BehindAt60, 0, 0.25f},
        {"behind an opaque surface", fotrel::blinn_from, 0.5f, 1, 1, ILLUMINANCE_LIGHT, Behind, 0, 0},
        {"diffuse inter-reflection goes to the highlight", fotrel::blinn_from, 0.5f, 1, 1.5f, ILLUMINANCE_DIFFUSE, At60,
         0.5f, 0},
        {"a reflected ray is lit like a light", fotrel::blinn_from, 0.5f, 1, 1.5f, ILLUMINANCE_MIRROR, At60, 0.75f,
         0.5f},
        {"phong overhead", fotrel::phong_from, 2, 1, 1.5f, ILLUMINANCE_LIGHT, Above, 1, 1},
        {"phong at 60 degrees", fotrel::phong_from, 2, 1, 1.5f, ILLUMINANCE_LIGHT, At60, 0.25f, 0.5f},
        {"phong passes light from behind without a highlight", fotrel::phong_from, 2, 0.5f, 1.5f, ILLUMINANCE_LIGHT,
         Behind, 0, 0.5f},
        {"anisotropic along u", anisotropic_model, 0, 1, 1.5f, ILLUMINANCE_LIGHT, At60, 0.8660254f, 0.5f},
        {"anisotropic along v is rougher", anisotropic_model, 0, 1, 1.5f, ILLUMINANCE_LIGHT, At60Across, 0.4948717f,
         0.5f},
        {"anisotropic adds the reflected share", anisotropic_model, 0, 0.5f, 1.5f, ILLUMINANCE_LIGHT, Above, 0.52f,
         0.52f},
        {"anisotropic transmits without the Fresnel share", anisotropic_model, 0, 0.5f, 1.5f, ILLUMINANCE_LIGHT, Behind,
         0.5f, 0.5f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        opacity(c.opacity);
        // Set for every row, because the rows without refraction need 1 and the value would
        // otherwise carry over to the next row.
        shading::eta = c.eta;
        ScriptedLights lights{{{c.kind, c.L, Lamp}}};
        // Starts from a value no row expects, so a model that adds to diffuse, or leaves it
        // unwritten when no light counts, fails.
        color diffuse{9, 9, 9};
        const color specular = c.model(lights.source(), Normal, Viewer, c.roughness, diffuse);
        expect_scaled(specular, Lamp, c.specular, "specular");
        expect_scaled(diffuse, Lamp, c.diffuse, "diffuse");
    }
}

TEST_F(ReflectanceTest, LightsAddAndTheirWeightedColourIsLeftInCl)
{
    opacity(0.5f);
    ScriptedLights lights{{{ILLUMINANCE_LIGHT, Above, Lamp}, {ILLUMINANCE_LIGHT, At60, {1, 1, 1}}}};
    color diffuse;
    const color specular = fotrel::specular_from(lights.source(), Normal, Viewer, 0.5f, diffuse);
    // The overhead lamp weighs 0.5 · 1 and the white light 0.5 · 0.5 = 0.25. In the highlight the
    // white light weighs 0.5 · 0.75 = 0.375.
    expect_near(point(diffuse.r, diffuse.g, diffuse.b), {0.5f * 1 + 0.25f, 0.5f * 0.5f + 0.25f, 0.5f * 0.25f + 0.25f});
    expect_near(point(specular.r, specular.g, specular.b), {0.5f + 0.375f, 0.25f + 0.375f, 0.125f + 0.375f});
    // What remains is the last light's colour times the opacity, (1, 1, 1) · 0.5. The cosine is
    // not in it, or it would read 0.25.
    EXPECT_EQ(shading::Cl, color(0.5f, 0.5f, 0.5f));
}

TEST_F(ReflectanceTest, SumsSaturateAtFour)
{
    struct Case {
        const char *name;
        std::vector<Contribution> lights;
        // Specular and diffuse agree in these rows because an overhead light seen head on has
        // cosine 1 and highlight 1 at full opacity.
        color specular, diffuse;
    };
    const Case cases[] = {
        {"both results are clamped",
         {{ILLUMINANCE_LIGHT, Above, {10, 10, 10}}, {ILLUMINANCE_LIGHT, Above, {1, 2, 3}}},
         {4, 4, 4},
         {4, 4, 4}},
        // One saturated channel stops diffuse inter-reflection from adding to any channel...
        {"inter-reflection stops at one saturated channel",
         {{ILLUMINANCE_LIGHT, Above, {5, 0, 0}}, {ILLUMINANCE_DIFFUSE, Above, {1, 1, 1}}},
         {4, 0, 0},
         {4, 0, 0}},
        // ...while highlights stop only once every channel is saturated.
        {"highlights stop only when every channel is saturated",
         {{ILLUMINANCE_LIGHT, Above, {5, 0, 0}}, {ILLUMINANCE_LIGHT, Above, {1, 1, 1}}},
         {4, 1, 1},
         {4, 1, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedLights lights{c.lights};
        color diffuse;
        // Exact comparison works here: the weights are 1 and the sums are small whole numbers,
        // which floats hold without rounding.
        EXPECT_EQ(fotrel::specular_from(lights.source(), Normal, Viewer, 0.5f, diffuse), c.specular);
        EXPECT_EQ(diffuse, c.diffuse);
    }
}

TEST_F(ReflectanceTest, AViewAlongTheSurfaceHasNoHighlight)
{
    // N·V = 0 with the light exactly behind along -V: the masking term would divide 0 by 0.
    opacity(0.5f);
    // Without refraction the light is not bent on its way through and stays exactly opposite the
    // viewer, so L + V is the zero vector.
    shading::eta = 1;
    const point along{1, 0, 0};
    const Model models[] = {fotrel::blinn_from, fotrel::cook_from, anisotropic_model};
    for (Model model : models) {
        ScriptedLights lights{{{ILLUMINANCE_LIGHT, {-1, 0, 0}, Lamp}}};
        color diffuse;
        // A NaN from 0/0 compares unequal to 0, so this check also catches a missing guard.
        // Diffuse is 0 as well, since N·L = 0.
        EXPECT_EQ(model(lights.source(), Normal, along, 0.5f, diffuse), color(0, 0, 0));
        EXPECT_EQ(diffuse, color(0, 0, 0));
    }
}

TEST_F(ReflectanceTest, LinksLobes)
{
    struct Case {
        const char *name;
        // Each lobe is a weight, a width along u and a width along v. With H at 30° from N, a lobe
        // gives weight · cos 30° / (cos²30° + sin²30° / width²). Widths of 0.1 give 0.8660254 /
        // (0.75 + 25) = 0.0336321; the second lobe gives 0.5 · 0.8660254 / (0.75 + 6.25) =
        // 0.0618590.
        color lobe1, lobe2;
        point L;
        float specular, diffuse;
    };
    const Case cases[] = {
        {"one lobe overhead", {1, 0.1f, 0.1f}, {0, 0, 0}, Above, 1, 1},
        {"one lobe at 60 degrees", {1, 0.1f, 0.1f}, {0, 0, 0}, At60, 0.0336321f, 0.5f},
        {"a second lobe adds", {1, 0.1f, 0.1f}, {0.5f, 0.2f, 0.2f}, At60, 0.0336321f + 0.0618590f, 0.5f},
        {"a second lobe of weight 0 is left out", {1, 0.1f, 0.1f}, {0, 0.2f, 0.2f}, At60, 0.0336321f, 0.5f},
        {"an anisotropic lobe along u", {1, 0.5f, 1}, {0, 0, 0}, At60, 0.4948717f, 0.5f},
        {"an anisotropic lobe along v", {1, 0.5f, 1}, {0, 0, 0}, At60Across, 0.8660254f, 0.5f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedLights lights{{{ILLUMINANCE_LIGHT, c.L, Lamp}}};
        color diffuse;
        // Opacity is still the 1 from SetUp, so the expected factors hold no transparency share.
        expect_scaled(fotrel::links_from(lights.source(), Normal, Viewer, c.lobe1, c.lobe2, diffuse), Lamp, c.specular,
                      "specular");
        expect_scaled(diffuse, Lamp, c.diffuse, "diffuse");
    }
}

// Arriving light is summed without a cosine, from both sides and with diffuse inter-reflection
// included: (5, 5, 5) + (1, 0, 0) = (6, 5, 5). Seen from the front, 1 - 0.25 = 0.75 of it passes.
TEST_F(ReflectanceTest, ThroughPassesTheTransparentShare)
{
    opacity(0.25f);
    const std::vector<Contribution> arriving{{ILLUMINANCE_LIGHT, Above, {5, 5, 5}},
                                             {ILLUMINANCE_DIFFUSE, Behind, {1, 0, 0}}};
    ScriptedLights from_behind{arriving};
    EXPECT_EQ(fotrel::through_from(from_behind.source(), Normal), color(4.5f, 3.75f, 3.75f)); // not clamped

    shading::I = Viewer; // N·I > 0: the opaque share
    // The first object has used up its list, so the second view needs a new one. The share is now
    // 0.25, and 6 · 0.25 = 1.5.
    ScriptedLights from_front{arriving};
    EXPECT_EQ(fotrel::through_from(from_front.source(), Normal), color(1.5f, 1.25f, 1.25f));
}

TEST_F(ReflectanceTest, Fresnel)
{
    struct Case {
        const char *name;
        point I;
        // Kr is the reflected share. Head on it is ((1.5 - 1) / (1.5 + 1))² = 0.04. With eta 0.5
        // at 60° the refracted sine would be 0.866 / 0.5 = 1.73, above 1, so no light gets through
        // and Kr is 1.
        float eta, Kr;
    };
    const Case cases[] = {
        {"no change of medium", {0, 0, -1}, 1, 0},
        {"glass, head on", {0, 0, -1}, 1.5f, 0.04f},
        {"glass at 60 degrees", {Sin60, 0, -0.5f}, 1.5f, 0.0891867f},
        {"total reflection", {Sin60, 0, -0.5f}, 0.5f, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        point in = c.I, n = Normal;
        // Neither share can be negative, so -1 left in place would show that fresnel had not
        // written its result.
        float Kr = -1, Kt = -1;
        fresnel(in, n, c.eta, Kr, Kt);
        EXPECT_NEAR(Kr, c.Kr, 1e-6f);
        EXPECT_NEAR(Kt, 1 - c.Kr, 1e-6f);
    }

    // The longer overload also returns the directions. At eta 1.5 the refracted sine is 0.6 / 1.5
    // = 0.4, so a refracted ray exists, and both directions must equal those of reflect() and
    // refract() exactly.
    point in{0.6f, 0, -0.8f}, n = Normal, R, T;
    float Kr, Kt;
    fresnel(in, n, 1.5f, Kr, Kt, R, T);
    EXPECT_EQ(R, reflect(in, n));
    EXPECT_EQ(T, refract(in, n, 1.5f));
}

} // namespace
