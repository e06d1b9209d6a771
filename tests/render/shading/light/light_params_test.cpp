// Parameter messages of every light, and switching lights with RiIlluminate.
#include "light_fixture.h"

#include "render/shading/lights.h"

namespace {

using LightParams = light_testing::LightTest;

TEST_F(LightParams, AMissingValueReportsTheLightsMessageAndKeepsTheLight)
{
    struct Case {
        const char *name;
        bool volume;
        const char *message;
    };
    const Case cases[] = {
        {"ambientlight", false, "周囲光源のパラメータに誤りがある"},
        {"distantlight", false, "平行光源のパラメータに誤りがある"},
        {"pointlight", false, "点光源のパラメータに誤りがある"},
        {"spotlight", false, "スポット光源のパラメータに誤りがある"},
        {"slideprojector", false, "ﾌﾟﾛｼﾞｪｸﾀ光源ﾊﾟﾗﾒｰﾀに誤りがある"},
        {"linelight", false, "線光源のパラメータに誤りがある"},
        {"planelight", false, "面光源のパラメータに誤りがある"},
        {"spotvolume", true, "スポットボリュームのパラメータに誤りがある"},
        {"cylindervolume", true, "cylinderボリュームのパラメータに誤りがある"},
    };
    const float intensity = 2;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        recorder.clear();
        const RiParam params[] = {{"unknown", &intensity}, {"intensity", nullptr}, {nullptr, nullptr}};
        t_raylight *light = c.volume ? RiVolumeLightSourceV(c.name, params) : RiLightSourceV(c.name, params);
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light->on, 1);
        EXPECT_EQ(recorder.texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(RiStatus(), -1);
    }
}

TEST_F(LightParams, ValuesBeforeTheMissingOneAreKept)
{
    const float intensity = 2;
    const point p{0, 0, 1};
    t_raylight *light = RiLightSource("pointlight", "intensity", &intensity, "k0", RI_NULL, RI_NULL);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light_at(light, p), color(2, 2, 2));
}

TEST_F(LightParams, UnknownLightNames)
{
    EXPECT_EQ(RiLightSource("PointLight", RI_NULL), nullptr);
    EXPECT_EQ(RiLightSource("spotvolume", RI_NULL), nullptr); // a volume light, not a light
    EXPECT_EQ(RiVolumeLightSource("pointlight", RI_NULL), nullptr);
    EXPECT_EQ(recorder.texts(), std::vector<std::string>(3, "未登録の光源シェーダを指定した"));
}

TEST_F(LightParams, IlluminateSwitchesAVolumeLight)
{
    const float intensity = 1;
    t_raylight *light = RiVolumeLightSource("cylindervolume", "intensity", &intensity, RI_NULL);
    ASSERT_NE(light, nullptr);
    auto gathered = [] {
        shading::E = {-5, 0, 3};
        shading::I = {1, 0, 0};
        shading::HitEntry = 1e38f;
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
