// The texture and mapping-coordinate shaders.
#include "fotrel/primitive.h"
#include "fotrel/render.h"
#include "fotrel/scene.h"
#include "fotrel/shaders.h"
#include "fotrel/texture.h"
#include "map_files.h"
#include "mipmap/mipmap.h"
#include "render/api/attributes.h"
#include "render/shading/random.h"
#include "render/shading/shader_tables.h"
#include "render/shading/texture/map_binding.h"
#include "support/recording_display.h"
#include "support/test_shaders.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

namespace {

using fotrel::current_attributes;
using testing_support::expect_near;
using texture_testing::Bytes;
using texture_testing::raw_map;

using TextureShaders = texture_testing::MapFileTest;
using MappingShaders = texture_testing::MapFileTest;
using TextureList = texture_testing::MapFileTest;

void expect_colour(const color &actual, const color &expected, float tolerance = 1e-5f)
{
    expect_near(point(actual.r, actual.g, actual.b), point(expected.r, expected.g, expected.b), tolerance);
}

// A raw map of one colour, 2 x 2 texels.
Bytes uniform_map(unsigned char r, unsigned char g, unsigned char b)
{
    return raw_map(2, 2, {r, g, b, r, g, b, r, g, b, r, g, b});
}

// The most recent texture of the current record.
const t_rayshader &last_texture()
{
    const t_rayshader *head = current_attributes().textures;
    EXPECT_NE(head, nullptr);
    return *head;
}

// Runs a bound shader on the shading context as it stands.
void shade(const t_rayshader &shader) { shader.table->shade(shader.param); }

color blend() { return {shading::TextureBlend[0], shading::TextureBlend[1], shading::TextureBlend[2]}; }

// binding

TEST_F(TextureShaders, TableHoldsTheFiveShadersAndNamesAreExact)
{
    for (const char *name : {"texture", "environment", "show_st", "checker", "screen"})
        EXPECT_NE(fotrel::find_shader(fotrel::ShaderKind::Texture, name), nullptr) << name;
    EXPECT_TRUE(recorder.texts().empty());

    RiTexture("checker", RI_NULL);
    RiTexture("Checker", RI_NULL); // case counts
    RiTexture("screen", RI_NULL);
    ASSERT_EQ(recorder.texts(), std::vector<std::string>{"未登録のTextureシェーダを指定した"});
    const t_rayshader &head = last_texture();
    EXPECT_EQ(head.table, fotrel::find_shader(fotrel::ShaderKind::Texture, "screen"));
    ASSERT_NE(head.next, nullptr);
    EXPECT_EQ(head.next->table, fotrel::find_shader(fotrel::ShaderKind::Texture, "checker"));
    EXPECT_EQ(head.next->next, nullptr);
}

TEST_F(TextureShaders, MissingValueReportsEachShadersMessage)
{
    struct Case {
        const char *shader, *parameter, *message;
    };
    const Case cases[] = {
        {"texture", "Km", "textureのパラメータに誤りがある"},
        {"environment", "offset", "environmentのパラメータに誤りがある"},
        {"checker", "blackcolor", "checkerパラメータに誤りがある"},
        {"screen", "density", "スクリーンのパラメータに誤りがある"},
    };
    for (const Case &c : cases) {
        recorder.clear();
        const float frequency = 3;
        RiTexture(c.shader, "frequency", &frequency, c.parameter, nullptr, RI_NULL);
        EXPECT_EQ(recorder.texts(), std::vector<std::string>{c.message}) << c.shader;
        EXPECT_EQ(last_texture().table, fotrel::find_shader(fotrel::ShaderKind::Texture, c.shader)); // still bound
        RiStatus();
    }
    // the value read before the bad pair stays
    const auto *checker = static_cast<const float *>(current_attributes().textures->next->param);
    EXPECT_EQ(checker[0], 3);
}

TEST_F(TextureShaders, MapTextureWithoutMapReportsAndChangesNothing)
{
    const char *map = missing("none.raw");
    RiTexture("texture", RI_NULL);                      // no mapname
    RiTexture("environment", "mapname", &map, RI_NULL); // a map that is not there
    const std::vector<std::string> texts = recorder.texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "textureのパラメータに誤りがある");
    EXPECT_NE(texts[1].find("none.raw"), std::string::npos) << texts[1]; // the map library's reason
    EXPECT_LT(texts[1].size(), std::size_t(MapErrorSize));

    shading::Cs = {0.3f, 0.4f, 0.5f};
    shading::Os = {1, 1, 1};
    for (const t_rayshader *texture = current_attributes().textures; texture; texture = texture->next) {
        shade(*texture);
        expect_colour(shading::Ci, {0, 0, 0});
        expect_colour(shading::Oi, {0, 0, 0});
        expect_colour(blend(), {0, 0, 0}); // so the list leaves Cs and Os as they are
    }
}

// texture

TEST_F(TextureShaders, FlagChoosesWhatTheMapGives)
{
    const char *map = write("colour.raw", uniform_map(51, 102, 153));
    const color c{0.2f, 0.4f, 0.6f};
    const color cs{0.5f, 0.5f, 0.5f}, os{0.9f, 0.8f, 0.7f};
    struct Case {
        const char *flag;
        bool colour, opacity;
    };
    const Case cases[] = {
        {"t", true, false}, {"o", false, true}, {"to", true, true},
        {"ot", true, true}, {"", false, false}, {"xyz", false, false},
    };
    for (const Case &k : cases) {
        const float km = 2;
        RiTexture("texture", "flag", &k.flag, "Km", &km, "mapname", &map, RI_NULL);
        shading::Cs = cs;
        shading::Os = os;
        shading::s_raw = 0.3f;
        shading::t_raw = 0.6f;
        shade(last_texture());
        expect_colour(shading::Ci, k.colour ? 2 * c : cs);
        expect_colour(shading::Oi, k.opacity ? 2 * c : os);
        expect_colour(blend(), {1, 1, 1});
    }
    EXPECT_TRUE(recorder.texts().empty());
}

TEST_F(TextureShaders, TextureReadsTheMapAtTheRawCoordinatesWithItsWrap)
{
    // two texels side by side: red on the left (s < 0.5), green on the right
    const char *map = write("two.raw", raw_map(2, 1, {255, 0, 0, 0, 255, 0}));
    const char *black = "black", *periodic = "periodic";
    const float a[3] = {0.25f, 0.5f, 0.75f};
    RiTexture("texture", "mapname", &map, "swrap", &black, "twrap", &periodic, "A", a, RI_NULL);
    const t_rayshader &texture = last_texture();
    shading::t_raw = 0.5f;
    shading::s = shading::t = 0.9f; // the wrapped values are not what the map reads
    shading::s_raw = 0.1f;
    shade(texture);
    expect_colour(shading::Ci, {1, 0, 0});
    expect_colour(blend(), {0.25f, 0.5f, 0.75f});
    shading::s_raw = 0.9f;
    shade(texture);
    expect_colour(shading::Ci, {0, 1, 0});
    shading::s_raw = 1.1f; // black outside 0..1
    shade(texture);
    expect_colour(shading::Ci, {0, 0, 0});
}

// environment

TEST_F(TextureShaders, EnvironmentLooksAlongTheReflectedRayMovedByTheOffset)
{
    // the top row (t = 0) is what lies along -z, the bottom row what lies along +z
    const char *map = write("sky.raw", raw_map(1, 2, {255, 0, 0, 0, 0, 255}));
    RiTexture("environment", "mapname", &map, RI_NULL);
    const t_rayshader &plain = last_texture();
    const point behind{0, 0, -3};
    RiTexture("environment", "mapname", &map, "offset", &behind, RI_NULL);
    const t_rayshader &moved = last_texture();

    shading::I = {0, 0, 1};
    shading::N = {0, 0, -1}; // reflected straight back, along -z
    shade(plain);
    expect_colour(shading::Ci, {1, 0, 0});
    shading::I = {0, 0, -1};
    shading::N = {0, 0, 1}; // reflected along +z
    shade(plain);
    expect_colour(shading::Ci, {0, 0, 1});
    shade(moved); // (0, 0, 1) + (0, 0, -3) looks along -z again
    expect_colour(shading::Ci, {1, 0, 0});
    expect_colour(shading::Oi, shading::Os);
}

// show_st, checker, screen

TEST_F(TextureShaders, ShowStGivesTheWrappedCoordinates)
{
    RiTexture("show_st", RI_NULL);
    shading::s = 0.25f;
    shading::t = 0.75f;
    shading::s_raw = 7;
    shading::Os = {0.5f, 0.6f, 0.7f};
    shade(last_texture());
    expect_colour(shading::Ci, {0.25f, 0.75f, 0});
    expect_colour(shading::Oi, {0.5f, 0.6f, 0.7f});
    expect_colour(blend(), {1, 1, 1});
}

TEST_F(TextureShaders, CheckerAlternatesEveryHalfCell)
{
    const color blue{0, 0, 1}, half{0.5f, 0.5f, 0.5f};
    RiTexture("checker", "blackcolor", &blue, "A", &half, RI_NULL);
    const t_rayshader &checker = last_texture();
    // frequency 10: cells 0.1 wide, squares 0.05 wide
    struct Case {
        float s, t;
        bool surface;
    };
    const Case cases[] = {
        {0.01f, 0.01f, true},  {0.06f, 0.01f, false}, {0.06f, 0.06f, true},
        {0.01f, 0.06f, false}, {0.03f, 0.05f, true}, // fs = 0.3, ft = 0.5: the edge belongs to the surface's square
        {0.11f, 0.11f, true},  {0.91f, 0.46f, false},
    };
    shading::Cs = {0.9f, 0.8f, 0.7f};
    shading::Os = {1, 1, 1};
    for (const Case &c : cases) {
        shading::s = c.s;
        shading::t = c.t;
        shade(checker);
        expect_colour(shading::Ci, c.surface ? shading::Cs : blue);
        expect_colour(shading::Oi, shading::Os);
        expect_colour(blend(), half);
    }
}

TEST_F(TextureShaders, ScreenHolesAreThreeQuartersOfEachSide)
{
    RiTexture("screen", RI_NULL);
    const t_rayshader &screen = last_texture();
    shading::Cs = {0.2f, 0.3f, 0.4f};
    // one cell of frequency 20 is 0.05 wide: sample it on a 40 x 40 grid of cell centres
    int holes = 0;
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 40; ++j) {
            shading::s = 0.05f * (float(i) + 0.5f) / 40 + 0.5f;
            shading::t = 0.05f * (float(j) + 0.5f) / 40;
            shade(screen);
            const bool hole = shading::Oi.r == 0;
            holes += hole;
            expect_colour(shading::Ci, hole ? color(1, 1, 1) : shading::Cs);
            expect_colour(shading::Oi, hole ? color(0, 0, 0) : color(1, 1, 1));
        }
    EXPECT_EQ(holes, 30 * 30);
    expect_colour(blend(), {1, 1, 1});
}

// the texture list in a render: a sphere in the middle of a small image

// Ci = Os, to see the opacity the textures left.
short show_opacity(void *)
{
    shading::Ci = shading::Os;
    shading::Oi = {1, 1, 1};
    return 0;
}
constexpr t_rayshadertbl ShowOpacity{0, nullptr, show_opacity, nullptr};

// The colour at the middle of a render, 0..255 a channel; `textures` binds what the sphere wears.
std::array<int, 3> rendered_middle(const t_rayshadertbl &surface, const color &cs, const color &os,
                                   const std::function<void()> &textures, const point &pole = {0, 0, 1})
{
    fotrel::random_generator() = fotrel::Random{}; // the same jitter in every render
    RiBegin(nullptr);
    testing_support::RecordingDisplay &display = testing_support::record_display(32, 32);
    RiPixelStep(1, 1);
    RiWorldBegin();
    RiAttributeBegin();
    RiColor(cs);
    RiOpacity(os);
    RiSurface(&surface, RI_NULL);
    textures();
    const point centre{0, 0, 5};
    const float radius = 2;
    SceneNode *ball = RiPrimitive("sphere", "Sc", &centre, "Sr", &radius, "Sp", &pole, RI_NULL);
    RiAttributeEnd();
    RiSolidInstance(ball);
    RiWorldEnd();
    while (RiRayExec(1) == 0) {
    }
    return {display.at(16, 16, 0), display.at(16, 16, 1), display.at(16, 16, 2)};
}

void expect_pixel(const std::array<int, 3> &actual, const std::array<int, 3> &expected)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[std::size_t(i)], expected[std::size_t(i)], 1) << "channel " << i;
}

TEST_F(TextureList, MostRecentTextureIsAppliedFirst)
{
    const color blue{0, 0, 1};
    const float one = 1;
    const auto bind = [&] {
        RiTextureCoordinates(0.25f, 0.75f, 0.25f, 0.75f, 0.25f, 0.75f, 0.25f, 0.75f);
        RiTexture("checker", "frequency", &one, "blackcolor", &blue, RI_NULL); // T1
        RiTexture("show_st", RI_NULL);                                         // T2, runs first
    };
    // show_st makes Cs (0.25, 0.75, 0); (0.25, 0.75) lies on a black square of the checker
    expect_pixel(rendered_middle(testing_support::ConstantSurface, {1, 1, 1}, {1, 1, 1}, bind), {0, 0, 255});
    EXPECT_TRUE(recorder.texts().empty());
}

TEST_F(TextureList, WeightsLayTheTextureOverTheSurface)
{
    const char *map = write("colour.raw", uniform_map(51, 102, 153));
    const char *none = "";
    const color half{0.5f, 0.5f, 0.5f};
    const color cs{0.4f, 0.2f, 0.1f}, os{0.6f, 0.4f, 0.2f};
    // flag "" gives Ci = Cs and Oi = Os: with weights 0.5 both grow by half
    const auto own = [&] { RiTexture("texture", "flag", &none, "mapname", &map, "A", &half, RI_NULL); };
    expect_pixel(rendered_middle(testing_support::ConstantSurface, cs, os, own), {153, 77, 38});
    expect_pixel(rendered_middle(ShowOpacity, cs, os, own), {230, 153, 77});
    // the map's colour replaces Cs, Os stays
    const auto mapped = [&] { RiTexture("texture", "mapname", &map, RI_NULL); };
    expect_pixel(rendered_middle(testing_support::ConstantSurface, cs, os, mapped), {51, 102, 153});
    expect_pixel(rendered_middle(ShowOpacity, cs, os, mapped), {153, 102, 51});
    // a texture without its map leaves the surface alone
    const auto broken = [&] {
        RiTexture("texture", "A", &half, RI_NULL);
        RiStatus(); // collect the message, or the sphere would not be made
    };
    expect_pixel(rendered_middle(testing_support::ConstantSurface, cs, os, broken), {102, 51, 26});
}

// mapping coordinates

// The bound mapping shader run at the point p.
void map_at(const point &p)
{
    const t_rayshader *mapping = current_attributes().mapping_coordinates;
    ASSERT_NE(mapping, nullptr);
    shading::P = p;
    shade(*mapping);
}

TEST_F(MappingShaders, PlaneMapsAlongItsAxesOverItsPeriods)
{
    const float two = 2;
    const point origin{1, 2, 3};
    RiMappingCoordinates("plane", "du", &two, "Pd", &origin, RI_NULL);
    map_at(origin + point(-1, 0, 0)); // one unit along the first texture axis (-1, 0, 0)
    EXPECT_NEAR(shading::u, 0.5f, 1e-6f);
    EXPECT_NEAR(shading::v, 0, 1e-6f);
    map_at(origin + point(0, 5, 3)); // the second axis (0, 0, 1); off the plane counts nothing
    EXPECT_NEAR(shading::u, 0, 1e-6f);
    EXPECT_NEAR(shading::v, 3, 1e-6f);
}

TEST_F(MappingShaders, SphereMapsTheDirectionFromItsCentre)
{
    const point centre{0, 0, 5};
    const float radius = 2;
    RiMappingCoordinates("sphere", "Sc", &centre, "Sr", &radius, RI_NULL);
    struct Case {
        point offset;
        float u, v;
    };
    const Case cases[] = {
        {{0, 0, 7}, 0.5f, 1},     // over the pole, far outside the sphere
        {{0, 0, -0.1f}, 0.5f, 0}, // the opposite end, inside it
        {{3, 0, 0}, 1, 0.5f},     // along the equator axis: one turn minus nothing
        {{0, 9, 0}, 0.25f, 0.5f}, // a quarter turn on the side of pole x equator
        {{0, -1, 0}, 0.75f, 0.5f},
    };
    for (const Case &c : cases) {
        map_at(centre + c.offset);
        EXPECT_NEAR(shading::u, c.u, 1e-5f) << c.offset.x << "," << c.offset.y << "," << c.offset.z;
        EXPECT_NEAR(shading::v, c.v, 1e-5f);
    }
}

TEST_F(MappingShaders, CylinderMapsAroundItsAxis)
{
    const point size{1, 1, 4};
    RiMappingCoordinates("cylinder", "Ss", &size, RI_NULL);
    map_at({1, 0, 0});
    EXPECT_NEAR(shading::u, 1, 1e-5f);
    EXPECT_NEAR(shading::v, 0, 1e-5f);
    map_at({0, 1, 2}); // a quarter turn, half the height of the extent 4
    EXPECT_NEAR(shading::u, 0.25f, 1e-5f);
    EXPECT_NEAR(shading::v, 0.5f, 1e-5f);
}

TEST_F(MappingShaders, BindingUsesThePrimitivesParametersAndMessages)
{
    struct Case {
        const char *shader, *parameter, *message;
    };
    const Case cases[] = {
        {"plane", "Pn", "planeのパラメータに誤りがある"},
        {"sphere", "Sr", "球のパラメータに誤りがある"},
        {"cylinder", "Ss", "二次曲面のパラメータに誤りがある"},
    };
    for (const Case &c : cases) {
        recorder.clear();
        RiMappingCoordinates(c.shader, c.parameter, nullptr, RI_NULL);
        EXPECT_EQ(recorder.texts(), std::vector<std::string>{c.message});
        const t_rayshader *bound = current_attributes().mapping_coordinates;
        ASSERT_NE(bound, nullptr);
        EXPECT_EQ(bound->table, fotrel::find_shader(fotrel::ShaderKind::MappingCoordinates, c.shader));
        EXPECT_EQ(bound->table->paramsize, find_primitive_kind(c.shader)->size);
        RiStatus();
    }
    recorder.clear();
    RiMappingCoordinates("disk", RI_NULL);
    EXPECT_EQ(recorder.texts(), std::vector<std::string>{"未登録のマッピング座標シェーダを指定した"});
}

TEST_F(MappingShaders, RenderedTextureFollowsTheMappingShader)
{
    // show_st through a sphere mapping whose pole points up, on a sphere whose own pole points
    // away from the camera: the image is that of a sphere with its own pole up. The middle of
    // the image sees a point of the equator, v = 0.5.
    const point up{0, 1, 0}, centre{0, 0, 5};
    const auto mapped = [&] {
        RiMappingCoordinates("sphere", "Sp", &up, "Sc", &centre, RI_NULL);
        RiTexture("show_st", RI_NULL);
    };
    const auto own = [] { RiTexture("show_st", RI_NULL); };
    const color white{1, 1, 1};
    const std::array<int, 3> seen = rendered_middle(testing_support::ConstantSurface, white, white, mapped);
    const std::array<int, 3> pole_up = rendered_middle(testing_support::ConstantSurface, white, white, own, up);
    expect_pixel(seen, pole_up);
    const std::array<int, 3> pole_away = rendered_middle(testing_support::ConstantSurface, white, white, own);
    EXPECT_GT(std::abs(seen[1] - pole_away[1]), 100); // v is near 0 at the pole
    EXPECT_NEAR(seen[1], 128, 10);                    // within the pixel's offset from the centre
    EXPECT_EQ(seen[2], 0);
}

// maps read from many threads at once

class MapThreads : public texture_testing::MapFileTest {
protected:
    // A map of 16 x 8 texels that all differ.
    const char *varied_map()
    {
        Bytes texels;
        for (int i = 0; i < 16 * 8; ++i)
            for (int k = 0; k < 3; ++k)
                texels.push_back(static_cast<unsigned char>((i * 37 + k * 91) % 256));
        return write("varied.raw", raw_map(16, 8, texels));
    }
};

struct Sample {
    color colour;
    point bump;
    float u, v;
};

std::vector<Sample> sample_map(Map &map)
{
    std::vector<Sample> samples;
    const point n{0, 0, 1}, du{1, 0, 0}, dv{0, 1, 0};
    for (int i = 0; i < 400; ++i) {
        const float s = float(i % 20) * 0.073f - 0.2f, t = float(i / 20) * 0.061f - 0.1f;
        const color base{0.1f, 0.2f, 0.3f};
        const point d{s - 0.5f, t - 0.5f, 0.3f};
        Sample sample{};
        map.MapSetMode(MapColor, MapPeriodic, MapClamp);
        sample.colour = map.MapLookup(s, t, &base);
        sample.bump = map.MapBump(s, t, &n, &du, &dv);
        map.MapDirection(&d, &sample.u, &sample.v);
        samples.push_back(sample);
    }
    return samples;
}

bool same(const std::vector<Sample> &a, const std::vector<Sample> &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const Sample &x = a[i], &y = b[i];
        if (x.colour.r != y.colour.r || x.colour.g != y.colour.g || x.colour.b != y.colour.b || x.bump.x != y.bump.x ||
            x.bump.y != y.bump.y || x.bump.z != y.bump.z || x.u != y.u || x.v != y.v)
            return false;
    }
    return true;
}

TEST_F(MapThreads, ConcurrentLookupsMatchOneThread)
{
    Map *map = GetMapManager()->OpenMap(varied_map(), 0.5f);
    ASSERT_NE(map, nullptr);
    const std::vector<Sample> reference = sample_map(*map);
    EXPECT_GT(reference[21].colour.r, 0);
    constexpr int Threads = 8;
    std::vector<std::vector<Sample>> results(Threads);
    std::vector<std::thread> workers;
    for (int k = 0; k < Threads; ++k)
        workers.emplace_back([&, k] {
            for (int round = 0; round < 5; ++round)
                results[std::size_t(k)] = sample_map(*map);
        });
    for (std::thread &worker : workers)
        worker.join();
    for (int k = 0; k < Threads; ++k)
        EXPECT_TRUE(same(results[std::size_t(k)], reference)) << "thread " << k;
}

TEST_F(MapThreads, TextureShaderGivesEachThreadItsOwnResult)
{
    const char *map = varied_map();
    RiTexture("texture", "mapname", &map, RI_NULL);
    const t_rayshader &texture = last_texture();
    // each thread shades its own coordinates on its own shading context
    const auto run = [&](int offset) {
        std::vector<color> colours;
        for (int i = 0; i < 300; ++i) {
            shading::s_raw = float((i + offset) % 300) / 300;
            shading::t_raw = float((i * 7 + offset) % 300) / 300;
            shading::Cs = {0, 0, 0};
            shade(texture);
            colours.push_back(shading::Ci);
        }
        return colours;
    };
    std::vector<std::vector<color>> reference, results(6);
    for (int k = 0; k < 6; ++k)
        reference.push_back(run(k * 50));
    std::vector<std::thread> workers;
    for (int k = 0; k < 6; ++k)
        workers.emplace_back([&, k] { results[std::size_t(k)] = run(k * 50); });
    for (std::thread &worker : workers)
        worker.join();
    for (int k = 0; k < 6; ++k)
        for (std::size_t i = 0; i < results[std::size_t(k)].size(); ++i) {
            const color &a = results[std::size_t(k)][i], &b = reference[std::size_t(k)][i];
            ASSERT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b) << "thread " << k << " sample " << i;
        }
}

} // namespace
