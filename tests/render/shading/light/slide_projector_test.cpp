// The slide projector: its slide frame and the map library's lookups.
#include "light_fixture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using light_testing::expect_near;
using testing_support::expect_near;

// A 2 x 2 raw slide: red, green in the top row; blue, white below.
class SlideProjector : public light_testing::LightTest {
protected:
    void SetUp() override
    {
        LightTest::SetUp();
        char pattern[] = "/tmp/slide_testXXXXXX";
        directory = mkdtemp(pattern);
        path = directory + "/slide.raw";
        const unsigned char bytes[] = {2, 0, 2, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes), sizeof bytes);
    }
    void TearDown() override { std::filesystem::remove_all(directory); }

    // A projector at the origin along +z whose slide covers 90 degrees.
    t_raylight *projector(const char *name)
    {
        const float fov = 90;
        const point from{0, 0, 0}, to{0, 0, 1};
        return RiLightSource("slideprojector", "slidename", &name, "fieldofview", &fov, "from", &from, "to", &to,
                             RI_NULL);
    }

    std::string directory, path;
};

TEST_F(SlideProjector, ProjectsEachTexelOntoItsQuarter)
{
    t_raylight *light = projector(path.c_str());
    ASSERT_NE(light, nullptr);
    EXPECT_TRUE(recorder.texts().empty());
    // The slide's x axis runs along -x and its y axis along -y of the camera.
    expect_near(light_at(light, {0.5f, 0.5f, 1}), {1, 0, 0}, 1e-3f);
    expect_near(light_at(light, {-0.5f, 0.5f, 1}), {0, 1, 0}, 1e-3f);
    expect_near(light_at(light, {0.5f, -0.5f, 1}), {0, 0, 1}, 1e-3f);
    expect_near(light_at(light, {-1.5f, -1.5f, 3}), {1, 1, 1}, 1e-3f); // farther along the same ray
    expect_near(shading::L, {1.5f, 1.5f, -3});
    expect_near(light_at(light, {0, 3, 1}), {0, 0, 0}); // outside the cone to the corners
}

TEST_F(SlideProjector, WithoutASlideTheLightIsDark)
{
    t_raylight *unnamed = RiLightSource("slideprojector", RI_NULL);
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(recorder.texts(), std::vector<std::string>{"ﾌﾟﾛｼﾞｪｸﾀ光源ﾊﾟﾗﾒｰﾀに誤りがある"});
    recorder.clear();
    const std::string missing = directory + "/none.raw";
    t_raylight *light = projector(missing.c_str());
    ASSERT_NE(light, nullptr);
    ASSERT_EQ(recorder.texts().size(), 1u); // the map library's own reason
    EXPECT_FALSE(recorder.texts()[0].empty());
    EXPECT_EQ(RiStatus(), -1);
    EXPECT_EQ(light_at(light, {0, 0, 1}), color(0, 0, 0));
}

// The projector's default position is a point of camera space; a given one is of the current space.
TEST_F(SlideProjector, OnlyAGivenPositionIsCarriedIntoCameraSpace)
{
    RiTranslate(0, 1, 0);
    const point from{8, -4, 10};
    t_raylight *given = RiLightSource("slideprojector", "from", &from, RI_NULL);
    t_raylight *defaulted = RiLightSource("slideprojector", RI_NULL);
    RiIdentity(nullptr);
    ASSERT_NE(given, nullptr);
    ASSERT_NE(defaulted, nullptr);
    expect_near(light_vector(given, {0, 0, 0}), {8, -3, 10});
    expect_near(light_vector(defaulted, {0, 0, 0}), {8, -4, 10});
}

} // namespace
