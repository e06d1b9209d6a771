// Parameter messages of every light, and switching lights with RiIlluminate.
#include "light_fixture.h"

#include "render/shading/lights.h"

#include <string>
#include <vector>

namespace {

using LightParams = light_testing::LightTest;

// Every light with its message and the parameters it reads: numbers, and texts.
struct LightCase {
    const char *name;
    // Picks the entry point: RiVolumeLightSourceV when true, RiLightSourceV when false. Each one
    // refuses the names of the other sort, so a wrong flag yields a null light.
    bool volume;
    const char *message;
    // A name must stand in the list that matches how the light reads it. With "k0" of pointlight
    // under texts, the wrong-sort test would bind numbers to it, which is its right sort, and no
    // message would come.
    std::vector<const char *> numbers, texts;
};
const LightCase lights[] = {
    {"ambientlight", false, "周囲光源のパラメータに誤りがある", {"intensity", "lightcolor"}, {}},
    {"distantlight", false, "平行光源のパラメータに誤りがある", {"intensity", "lightcolor", "from", "to"}, {}},
    {"pointlight",
     false,
     "点光源のパラメータに誤りがある",
     {"intensity", "lightcolor", "from", "k0", "resolution"},
     {}},
    {"spotlight",
     false,
     "スポット光源のパラメータに誤りがある",
     {"intensity", "lightcolor", "from", "to", "coneangle", "conedeltaangle", "beamdistribution", "k0", "resolution"},
     {}},
    {"slideprojector",
     false,
     "ﾌﾟﾛｼﾞｪｸﾀ光源ﾊﾟﾗﾒｰﾀに誤りがある",
     {"fieldofview", "from", "to", "up", "depth"},
     {"slidename", "swrap", "twrap"}},
    {"linelight",
     false,
     "線光源のパラメータに誤りがある",
     {"intensity", "lightcolor", "left", "right", "k0", "resolution"},
     {}},
    {"planelight",
     false,
     "面光源のパラメータに誤りがある",
     {"intensity", "lightcolor", "origin", "x", "y", "k0", "resolution"},
     {}},
    {"spotvolume",
     true,
     "スポットボリュームのパラメータに誤りがある",
     {"intensity", "lightcolor", "from", "to", "coneangle", "mindistance", "maxdistance", "background"},
     {}},
    {"cylindervolume",
     true,
     "cylinderボリュームのパラメータに誤りがある",
     {"intensity", "lightcolor", "from", "Ss", "Sr", "Sc", "mindistance", "maxdistance", "background"},
     {}},
};

TEST_F(LightParams, AMissingValueReportsTheLightsMessageAndKeepsTheLight)
{
    const float intensity = 2;
    for (const LightCase &c : lights) {
        SCOPED_TRACE(c.name);
        // The recorder keeps its texts across the loop; without this the second light would be
        // compared against two messages.
        recorder.clear();
        // The unknown name carries a good value and must add no message of its own, since exactly
        // one is expected. A null value is an error, while a null name ends the list. The
        // slideprojector row lists no intensity; that light gives the same message even when made
        // without parameters.
        const RiParam params[] = {{"unknown", &intensity}, {"intensity", nullptr}, {nullptr, nullptr}};
        t_raylight *light = c.volume ? RiVolumeLightSourceV(c.name, params) : RiLightSourceV(c.name, params);
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light->on, 1);
        EXPECT_EQ(recorder.texts(), std::vector<std::string>{c.message});
        // The status reports the failure although a usable light came back, so a non-null result
        // alone doesn't mean the parameters were good.
        EXPECT_EQ(RiStatus(), -1);
    }
}

// A text where a light reads numbers, or numbers where it reads a text, as a script's binding
// marks them: the light's message, and the value is never read as the other sort.
TEST_F(LightParams, AValueOfTheWrongSortReportsTheLightsMessage)
{
    const char *text = "x";
    const float numbers[3] = {1, 1, 1};
    // Binds one wrong value per light, because reading stops at the first: in a longer list the
    // later names would go untested.
    const auto check = [&](const LightCase &c, const RiParam &wrong) {
        SCOPED_TRACE(testing::Message() << c.name << " " << wrong.name);
        recorder.clear();
        const RiParam params[] = {wrong, {nullptr, nullptr}};
        t_raylight *light = c.volume ? RiVolumeLightSourceV(c.name, params) : RiLightSourceV(c.name, params);
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(recorder.texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(RiStatus(), -1);
    };
    for (const LightCase &c : lights) {
        for (const char *name : c.numbers)
            check(c, {name, &text, RiValueKind::Text});
        for (const char *name : c.texts)
            check(c, {name, numbers, RiValueKind::Numbers});
    }
}

// The reading ends there, as at a missing value: what came before is kept, nothing after is read.
TEST_F(LightParams, AValueOfTheWrongSortEndsTheReading)
{
    const float intensity = 2;
    const char *text = "x";
    // Black shows whether reading went on: had it been taken, the light would give 0 instead of 2.
    const color black{0, 0, 0};
    const RiParam params[] = {{"intensity", &intensity, RiValueKind::Numbers},
                              {"k0", &text, RiValueKind::Text},
                              {"lightcolor", &black, RiValueKind::Numbers},
                              {nullptr, nullptr}};
    t_raylight *light = RiLightSourceV("pointlight", params);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light_at(light, {0, 0, 1}), color(2, 2, 2));
}

TEST_F(LightParams, ValuesBeforeTheMissingOneAreKept)
{
    const float intensity = 2;
    const point p{0, 0, 1};
    // The first RI_NULL is the value of k0, the second ends the list.
    t_raylight *light = RiLightSource("pointlight", "intensity", &intensity, "k0", RI_NULL, RI_NULL);
    ASSERT_NE(light, nullptr);
    // At distance 1 with k0 still 0, the intensity of 2 is divided by 1.
    EXPECT_EQ(light_at(light, p), color(2, 2, 2));
}

TEST_F(LightParams, UnknownLightNames)
{
    EXPECT_EQ(RiLightSource("PointLight", RI_NULL), nullptr);
    EXPECT_EQ(RiLightSource("spotvolume", RI_NULL), nullptr); // a volume light, not a light
    EXPECT_EQ(RiVolumeLightSource("pointlight", RI_NULL), nullptr);
    // Nothing is cleared between the calls, so the three refusals add up to three equal texts.
    EXPECT_EQ(recorder.texts(), std::vector<std::string>(3, "未登録の光源シェーダを指定した"));
}

TEST_F(LightParams, IlluminateSwitchesAVolumeLight)
{
    const float intensity = 1;
    t_raylight *light = RiVolumeLightSource("cylindervolume", "intensity", &intensity, RI_NULL);
    ASSERT_NE(light, nullptr);
    // The ray crosses the unit cylinder from x = -1 to x = 1, 4 above its lit end at z = -1, which
    // gives about 2 / 17 while the light is on.
    auto gathered = [] {
        shading::E = {-5, 0, 3};
        shading::I = {1, 0, 0};
        shading::HitEntry = 1e38f;
        // Must be reset for each run, or the colour from the lit run would remain when the light
        // is off.
        shading::Ci = {0, 0, 0};
        fotrel::run_volume_lights();
        return shading::Ci.r;
    };
    EXPECT_GT(gathered(), 0);
    RiIlluminate(light, 0);
    EXPECT_EQ(gathered(), 0);
    RiIlluminate(light, 1);
    EXPECT_GT(gathered(), 0);
}

} // namespace
