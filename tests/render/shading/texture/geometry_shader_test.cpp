// The displacement, hit and meta-weight shaders: bound by name, evaluated on a prepared shading
// context, and through the tracer where they change what a ray sees.
#include "fotrel/lighting.h"
#include "fotrel/shaders.h"
#include "fotrel/sl_math.h"
#include "map_files.h"
#include "render/api/attributes.h"
#include "render/core/render_context.h"
#include "render/core/vector_math.h"
#include "render/trace/trace_context.h"
#include "support/test_shaders.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using testing_support::expect_near;
using texture_testing::Bytes;
using texture_testing::raw_map;

class GeometryShaderTest : public texture_testing::MapFileTest {
protected:
    /// A map of one texel of the colour (r, g, b), in bytes.
    const char *uniform_map(const std::string &name, unsigned char r, unsigned char g, unsigned char b)
    {
        return write(name, raw_map(1, 1, {r, g, b}));
    }
    /// A map `width` texels wide whose red or green rises from 0 at the left to 255 at the right.
    const char *ramp_map(const std::string &name, int channel, int width = 16)
    {
        Bytes pixels;
        for (int i = 0; i < width; ++i) {
            Bytes texel{0, 0, 0};
            texel[static_cast<std::size_t>(channel)] = static_cast<unsigned char>(255 * i / (width - 1));
            pixels.insert(pixels.end(), texel.begin(), texel.end());
        }
        return write(name, raw_map(width, 1, pixels));
    }

    /// The shading context of a point on the plane z = 5 facing the camera, with tangents along
    /// -x and +y, at texture coordinates (s, t).
    static void at_point(float s, float t)
    {
        using namespace shading;
        P = {0, 0, 5};
        N = {0, 0, -1};
        dPdu = {-1, 0, 0};
        dPdv = {0, 1, 0};
        Cs = {1, 1, 1};
        shading::s = s_raw = s;
        shading::t = t_raw = t;
    }
};

GraphicsState &attributes() { return *fotrel::render_context().attributes; }

short run(const t_rayshader *shader) { return shader->table->shade(shader->param); }

// Each shader's parameter list is read by the protocol: a missing value reports the shader's
// own message, spelled as the system spells it.
TEST_F(GeometryShaderTest, AMissingValueReportsTheShadersMessage)
{
    using Bind = void (*)(const char *, ...);
    struct Case {
        Bind bind;
        const char *name, *parameter, *message;
    };
    const Case cases[] = {
        {Bind(RiDisplacement), "dented", "Km", "dendedのパラメータに誤りがある"},
        {Bind(RiDisplacement), "pits", "marks", "pitsのパラメータに誤りがる"},
        {Bind(RiDisplacement), "bmap", "type", "bmapのパラメータに誤りがある"},
        {Bind(RiHit), "hitmap", "color", "ﾋｯﾄﾏｯﾌﾟﾊﾟﾗﾒｰﾀに誤りがある"},
        {Bind(RiHit), "screen", "frequency", "スクリーンのパラメータに誤りがある"},
        {Bind(RiMetaWeight), "metamap", "depth", "metamapのパラメータに誤りがある"},
        {Bind(RiMetaWeight), "metasin", "Kv", "metasinのパラメータに誤りがある"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        recorder.clear();
        c.bind(c.name, c.parameter, nullptr, RI_NULL);
        EXPECT_EQ(recorder.texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(RiStatus(), -1);
    }
    EXPECT_NE(attributes().displacement, nullptr);
    EXPECT_NE(attributes().hit, nullptr);
    EXPECT_NE(attributes().meta_weight, nullptr);
}

// A map shader without its map's name reports its message and then does nothing; one whose map
// cannot be opened reports the map library's reason and does nothing either.
TEST_F(GeometryShaderTest, MapShadersWithoutAMapDoNothing)
{
    enum Kind { Displacement, Hit, MetaWeight };
    using Bind = void (*)(const char *, ...);
    struct Case {
        Kind kind;
        const char *name, *file_parameter, *message;
    };
    const Case cases[] = {
        {Displacement, "pits", "marks", "pitsのパラメータに誤りがる"},
        {Displacement, "bmap", "mapname", "bmapのパラメータに誤りがある"},
        {Hit, "hitmap", "mapname", "ﾋｯﾄﾏｯﾌﾟﾊﾟﾗﾒｰﾀに誤りがある"},
        {MetaWeight, "metamap", "mapname", "metamapのパラメータに誤りがある"},
    };
    const char *absent = missing("absent.png");
    const float km = 0.5f;
    for (const Case &c : cases) {
        const Bind bind = c.kind == Displacement ? Bind(RiDisplacement)
                          : c.kind == Hit        ? Bind(RiHit)
                                                 : Bind(RiMetaWeight);
        for (const bool named : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (named ? " with a missing file" : " without a name"));
            recorder.clear();
            if (named) {
                bind(c.name, c.file_parameter, &absent, "Km", &km, RI_NULL);
                ASSERT_EQ(recorder.texts().size(), 1u);
                EXPECT_NE(recorder.texts()[0].find("absent.png"), std::string::npos) << recorder.texts()[0];
            } else {
                bind(c.name, "Km", &km, RI_NULL);
                EXPECT_EQ(recorder.texts(), std::vector<std::string>{c.message});
            }
            RiStatus();

            at_point(0.5f, 0.5f);
            shading::N = {0, 0.6f, -0.8f};
            shading::MetaWeight = 0.25f;
            const t_rayshader *shader = c.kind == Displacement ? attributes().displacement
                                        : c.kind == Hit        ? attributes().hit
                                                               : attributes().meta_weight;
            const short result = run(shader);
            expect_near(shading::N, {0, 0.6f, -0.8f}, 0);
            if (c.kind == Hit) {
                EXPECT_EQ(result, 1);
            }
            if (c.kind == MetaWeight) {
                EXPECT_EQ(shading::MetaWeight, 1.0f);
            }
        }
    }
}

// calculatenormal bends N by the displacement times dPdu + dPdv per component: a point whose
// normal and tangents share the y and z axes shows the dents.
void on_a_slope()
{
    using namespace shading;
    P = {0, 0, 5};
    N = {0, 0.6f, -0.8f};
    dPdu = {-1, 0, 0};
    dPdv = {0, 0.8f, 0.6f};
}

TEST_F(GeometryShaderTest, DentedBendsTheNormalByARandomDepth)
{
    RiDisplacement("dented", RI_NULL);
    std::vector<point> normals;
    for (int i = 0; i < 4; ++i) {
        on_a_slope();
        run(attributes().displacement);
        normals.push_back(shading::N);
        EXPECT_NEAR(fotrel::length(shading::N), 1, 1e-5);
        // Sunk along N by m, the point gives N + m (0, -0.48, 0.48): the normal turns to -y.
        EXPECT_EQ(shading::N.x, 0);
        EXPECT_LT(shading::N.y, 0.6f);
        EXPECT_GT(shading::N.y, 0.0f); // a dent is at most (0.5 (1 + 1/2 + ...))^3 deep
    }
    EXPECT_NE(normals[0], normals[1]); // a fresh depth at every call
    EXPECT_NE(normals[1], normals[2]);

    const float none = 0;
    RiDisplacement("dented", "Km", &none, RI_NULL);
    on_a_slope();
    run(attributes().displacement);
    expect_near(shading::N, {0, 0.6f, -0.8f});
}

// pits sinks the point by Km times the channel "type" of the map; black leaves the normal
// of the undisplaced surface.
TEST_F(GeometryShaderTest, PitsSinkThePointByTheMapsChannel)
{
    const char *black = uniform_map("black.raw", 0, 0, 0);
    const char *coloured = uniform_map("coloured.raw", 51, 153, 102); // 0.2, 0.6, 0.4
    struct Case {
        const char *map, *type;
        float depth; // Km times the channel value
    };
    const Case cases[] = {
        {black, "r", 0}, {coloured, "r", 0.2f}, {coloured, "g", 0.6f}, {coloured, "b", 0.4f}, {coloured, "max", 0.6f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        const float km = 1;
        RiDisplacement("pits", "marks", &c.map, "type", &c.type, "Km", &km, RI_NULL);
        ASSERT_TRUE(recorder.texts().empty());
        on_a_slope();
        shading::s_raw = shading::t_raw = 0.5f;
        run(attributes().displacement);
        // Sunk by d: N + d (0, -0.48, 0.48), normalised.
        point expected{0, 0.6f - 0.48f * c.depth, -0.8f + 0.48f * c.depth};
        expect_near(shading::N, fotrel::normalize(expected));
    }
}

// bmap bends N by the slope of the map's heights: where the heights rise along s, the normal
// leans back against s, as on the slope of a real bump.
TEST_F(GeometryShaderTest, BmapBendsTheNormalDownhill)
{
    const char *red_ramp = ramp_map("red.raw", 0);
    const char *green_ramp = ramp_map("green.raw", 1);
    struct Case {
        const char *map, *type;
        float km;
        bool bent;
    };
    const Case cases[] = {
        {red_ramp, "r", 0.05f, true},
        {green_ramp, "g", 0.05f, true},
        {green_ramp, "r", 0.05f, false}, // the red channel of the green ramp is flat
        {red_ramp, "r", 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " Km " << c.km);
        RiDisplacement("bmap", "mapname", &c.map, "type", &c.type, "Km", &c.km, RI_NULL);
        ASSERT_TRUE(recorder.texts().empty());
        at_point(0.5f, 0.5f);
        shading::N = {0, 0, -2}; // not unit: the shader renormalises
        run(attributes().displacement);
        EXPECT_NEAR(fotrel::length(shading::N), 1, 1e-5);
        if (c.bent) {
            // dPdu is -x: rising along s, the normal leans towards +x.
            EXPECT_GT(shading::N.x, 0.01f);
            EXPECT_NEAR(shading::N.y, 0, 1e-5);
        } else {
            EXPECT_EQ(shading::N, point(0, 0, -1));
        }
    }
}

TEST_F(GeometryShaderTest, HitmapKeepsWhereOneTintedComponentReachesAHalf)
{
    struct Case {
        unsigned char r, g, b;
        color tint;
        short kept;
    };
    const Case cases[] = {
        {102, 153, 51, {1, 1, 1}, 1},     // 0.4, 0.6, 0.2: green reaches 0.5
        {102, 102, 102, {1, 1, 1}, 0},    // 0.4 everywhere
        {255, 102, 102, {0.4f, 1, 1}, 0}, // red tinted down to 0.4
        {0, 0, 128, {1, 1, 1}, 1},        // blue just over a half
        {255, 255, 255, {0, 0, 0}, 0},    // a black tint cuts everything away
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(n);
        const char *map = uniform_map("hit" + std::to_string(n++) + ".raw", c.r, c.g, c.b);
        RiHit("hitmap", "mapname", &map, "color", &c.tint, RI_NULL);
        ASSERT_TRUE(recorder.texts().empty());
        at_point(0.5f, 0.5f);
        EXPECT_EQ(run(attributes().hit), c.kept);
    }
}

TEST_F(GeometryShaderTest, ScreenCutsTheOpenPartOfEachCell)
{
    struct Case {
        float s, t;
        short kept;
    };
    const Case defaults[] = {
        {0.01f, 0.5f, 1}, // on a bar along t: 20 s is 0.2 of its cell
        {0.5f, 0.01f, 1}, // on a bar along s
        {0.03f, 0.03f, 0}, {0.5f, 0.5f, 1}, {0.535f, 0.53f, 0}, {0.99f, 0.99f, 0},
    };
    RiHit("screen", RI_NULL);
    for (const Case &c : defaults) {
        SCOPED_TRACE(testing::Message() << c.s << ", " << c.t);
        at_point(c.s, c.t);
        EXPECT_EQ(run(attributes().hit), c.kept);
    }
    const float density = 0.5f, frequency = 2;
    RiHit("screen", "frequency", &frequency, "density", &density, RI_NULL);
    at_point(0.2f, 0.2f);
    EXPECT_EQ(run(attributes().hit), 1);
    at_point(0.3f, 0.3f);
    EXPECT_EQ(run(attributes().hit), 0);
}

TEST_F(GeometryShaderTest, MetaWeights)
{
    using std::numbers::pi;
    RiMetaWeight("metasin", RI_NULL);
    at_point(0, 0);
    run(attributes().meta_weight);
    EXPECT_EQ(shading::MetaWeight, 1.0f); // Kw

    const float km = 0.5f, kw = 2, ku = 3;
    RiMetaWeight("metasin", "Km", &km, "Kw", &kw, "Ku", &ku, RI_NULL);
    at_point(0, 0);
    run(attributes().meta_weight);
    EXPECT_EQ(shading::MetaWeight, 2.0f);
    at_point(0.25f, 0.5f);
    run(attributes().meta_weight);
    EXPECT_NEAR(shading::MetaWeight, 2 - (std::sin(pi * 0.75) + 1) * 0.5, 1e-6);

    const char *map = uniform_map("weight.raw", 51, 204, 0); // 0.2, 0.8, 0
    struct Case {
        const char *type;
        float weight;
    };
    const Case cases[] = {{"r", 0.5f * (0.2f - 0.5f) + 1}, {"g", 0.5f * (0.8f - 0.5f) + 1}, {"b", 0.75f}, {"", 1.15f}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        RiMetaWeight("metamap", "mapname", &map, "type", &c.type, "Km", &km, RI_NULL);
        ASSERT_TRUE(recorder.texts().empty());
        at_point(0.5f, 0.5f);
        run(attributes().meta_weight);
        EXPECT_NEAR(shading::MetaWeight, c.weight, 1e-5);
    }
}

// tracing

short shoot(point origin, point direction)
{
    shading::E = origin;
    shading::I = fotrel::normalize(direction);
    shading::RayDepth = 0;
    fotrel::trace_context().group_attributes = nullptr;
    return fotrel::trace(&fotrel::render_context().scene.scene_group,
                         origin == point() ? fotrel::RAY_EYE : fotrel::RAY_GENERAL);
}

// The plane z = `z` facing the camera, u along -x and v along +y.
SceneNode *wall(float z)
{
    const point normal{0, 0, -1}, along_v{0, 1, 0}, origin{0, 0, z};
    return RiPrimitive("plane", "Pn", &normal, "Pp", &along_v, "Pd", &origin, RI_NULL);
}

// Where a ray from the camera meets the wall z = 5 at (s, t) = (-x, y) of one cell.
point towards(float s, float t) { return {-s, t, 5}; }

TEST_F(GeometryShaderTest, TheTracerBendsTheNormalBeforeTheSurfaceShaderRuns)
{
    RiSurface(&testing_support::ConstantSurface, RI_NULL);
    const char *ramp = ramp_map("ramp.raw", 0);
    const char *black = uniform_map("black.raw", 0, 0, 0);
    const float km = 0.05f;
    RiAttributeBegin();
    RiDisplacement("bmap", "mapname", &ramp, "Km", &km, RI_NULL);
    RiSolidInstance(wall(5));
    RiAttributeEnd();
    ASSERT_EQ(shoot({}, towards(0.5f, 0.5f)), 1);
    EXPECT_GT(shading::N.x, 0.01f); // as on the plane of the shader's own test

    fotrel::render_context().scene.scene_group = {};
    RiDisplacement("pits", "marks", &black, RI_NULL);
    RiSolidInstance(wall(5));
    ASSERT_EQ(shoot({}, towards(0.5f, 0.5f)), 1);
    EXPECT_EQ(shading::N, point(0, 0, -1));
}

// A wall cut by the hit screen in front of a backdrop: a ray through an opening sees the
// backdrop, one on a bar sees the wall.
TEST_F(GeometryShaderTest, TheHitScreenMakesHolesRaysPassThrough)
{
    RiSurface(&testing_support::ConstantSurface, RI_NULL);
    RiAttributeBegin();
    RiColor({1, 0, 0});
    RiHit("screen", RI_NULL);
    RiSolidInstance(wall(5));
    RiAttributeEnd();
    RiColor({0, 0, 1});
    RiSolidInstance(wall(9));
    ASSERT_EQ(shoot({}, towards(0.525f, 0.525f)), 1);
    EXPECT_EQ(shading::Ci, color(0, 0, 1));
    EXPECT_NEAR(shading::P.z, 9, 1e-4);
    ASSERT_EQ(shoot({}, towards(0.505f, 0.53f)), 1);
    EXPECT_EQ(shading::Ci, color(1, 0, 0));
    EXPECT_NEAR(shading::P.z, 5, 1e-4);
}

// A lamp behind a screen lights the floor through the openings and not behind the bars.
TEST_F(GeometryShaderTest, ShadowsPassThroughHitHoles)
{
    RiRayNest(4);
    static color arrived;
    arrived = {};
    static constexpr t_rayshadertbl Gather{0, nullptr,
                                           [](void *) -> short {
                                               const point p = shading::P;
                                               shading::Oi = shading::Os;
                                               while (_illuminance(p))
                                                   arrived += shading::Cl;
                                               shading::Ci = shading::Cs;
                                               return 0;
                                           },
                                           nullptr};
    static constexpr t_rayshadertbl Opaque{0, nullptr,
                                           [](void *) -> short {
                                               shading::Cl = {0, 0, 0};
                                               return 0;
                                           },
                                           nullptr};
    static constexpr t_rayshadertbl Lamp{sizeof(point),
                                         [](void *block, ParamList &params) {
                                             const char *name;
                                             const void *value;
                                             while (params.next(name, value))
                                                 *static_cast<point *>(block) = *static_cast<const point *>(value);
                                         },
                                         [](void *) -> short {
                                             shading::Cl = {1, 1, 1};
                                             return 0;
                                         },
                                         [](void *block, const point &) {
                                             illuminate(*static_cast<point *>(block));
                                             shading::Cl = {1, 1, 1};
                                         }};
    RiSurface(&Gather, RI_NULL);
    RiReduceShadow(&Opaque, RI_NULL);
    // The lamp on the camera's side of the screen, straight behind the camera; the backdrop at
    // z = 9 is lit through the screen at z = 5 along the same lines as the camera sees it.
    const point behind{0, 0, -1e-3f};
    t_raylight *lamp = RiLightSource(&Lamp, "from", &behind, RI_NULL);
    RiAttributeBegin();
    RiHit("screen", RI_NULL);
    SceneNode *screen = wall(5);
    RiAttributeEnd();
    SceneNode *backdrop = wall(9);
    RiPrimitiveBegin(backdrop);
    RiLightBegin(lamp);
    RiSolidInstance(screen);
    RiLightEnd();
    RiPrimitiveEnd();
    struct Case {
        float s, t;
        float light;
    };
    const Case cases[] = {{0.525f, 0.525f, 1}, {0.505f, 0.53f, 0}, {0.53f, 0.505f, 0}, {0.045f, 0.54f, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.s << ", " << c.t);
        arrived = {};
        ASSERT_EQ(shoot({}, {-c.s * 9 / 5, c.t * 9 / 5, 9}), 1);
        EXPECT_NEAR(shading::P.z, 9, 1e-4);
        EXPECT_EQ(arrived, color(c.light, c.light, c.light));
    }
}

// The intervals a blob gives the ray from the origin along +z.
std::vector<float> blob_surface(SceneNode *blob)
{
    shading::E = {0, 0, 0};
    shading::I = {0, 0, 1};
    fotrel::TraceContext &context = fotrel::trace_context();
    context.merge.used = 0;
    context.metaballs.used = 0;
    std::vector<float> found;
    for (const t_csg *event = fotrel::intersect_object(blob, fotrel::RAY_EYE); event; event = event->next)
        if (event->delta > 0)
            found.insert(found.end(), {event->interval.entry, event->interval.exit});
    return found;
}

SceneNode *one_element_blob()
{
    SceneNode *blob = RiSolidBegin("primitive");
    const point centre{0, 0, 5};
    RiPrimitive("meta", "Sc", &centre, RI_NULL);
    RiSolidEnd();
    return blob;
}

TEST_F(GeometryShaderTest, MetasinChangesTheLevelOfABlob)
{
    // Without a shader W is exactly 1 whatever was left in it: the unit sphere about (0, 0, 5).
    SceneNode *plain = one_element_blob();
    shading::MetaWeight = 0.3f;
    std::vector<float> found = blob_surface(plain);
    EXPECT_EQ(shading::MetaWeight, 1.0f);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_NEAR(found[0], 4, 1e-5);
    EXPECT_NEAR(found[1], 6, 1e-5);

    // A constant W of 1/2: 1/9 (d^2 - 4)^2 = 1/2 at d^2 = 4 - sqrt(4.5).
    const float km = 0, kw = 0.5f;
    RiAttributeBegin();
    RiMetaWeight("metasin", "Km", &km, "Kw", &kw, RI_NULL);
    SceneNode *grown = one_element_blob();
    RiAttributeEnd();
    found = blob_surface(grown);
    ASSERT_EQ(found.size(), 2u);
    const double d = std::sqrt(4 - std::sqrt(4.5));
    EXPECT_NEAR(found[0], 5 - d, 1e-4);
    EXPECT_NEAR(found[1], 5 + d, 1e-4);
}

} // namespace
