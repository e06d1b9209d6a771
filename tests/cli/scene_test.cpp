// Whole scenes rendered by vantelo-render, checked on the picture a user would look at.
#include "program_runner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace cli_testing {
namespace {

// Renders `script` (saved as scene.ray) to scene.png with the window display at `size`.
Picture render(const std::string &script, const std::string &size = "32x24", ProgramResult *result = nullptr)
{
    Workspace w;
    w.write("scene.ray", script);
    const ProgramResult r = w.run({"-q", "--size", size, "-o", "scene.png", "scene.ray"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_FALSE(r.sanitizer_report()) << r.err;
    if (result)
        *result = r;
    return read_png(w.path() / "scene.png");
}

int grey(const Picture &p, int x, int y) { return static_cast<int>(p.pixel(x, y) & 0xFF); }

int brightness(const Picture &p, int x, int y)
{
    const unsigned c = p.pixel(x, y);
    return static_cast<int>((c >> 16) + ((c >> 8) & 0xFF) + (c & 0xFF));
}

// Pixels brighter or darker than each of their eight neighbours by more than `margin` (the sum
// of the three channels): the speckle a wrongly started secondary ray leaves.
int isolated_pixels(const Picture &p, int margin)
{
    int count = 0;
    for (int y = 1; y + 1 < p.height; ++y)
        for (int x = 1; x + 1 < p.width; ++x) {
            const int c = brightness(p, x, y);
            bool above = true, below = true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    if (dx == 0 && dy == 0)
                        continue;
                    const int n = brightness(p, x + dx, y + dy);
                    above = above && c > n + margin;
                    below = below && c < n - margin;
                }
            count += above || below;
        }
    return count;
}

// A wall facing the camera, lit by an ambient light of 0.2 and a distant light of 0.3 from
// behind the camera. `casters` goes into the distant light's group.
std::string lit_wall(const std::string &surface, const std::string &casters)
{
    return "Begin \"wall\"\n"
           "Format 32 24 1\n"
           "PixelStep 1 1\n"
           "RayNest 2\n"
           "Display \"wall\" \"window\" \"rgb\"\n"
           "WorldBegin\n"
           "    LightSource \"ambientlight\" \"intensity\" 0.2\n"
           "    sun = LightSource \"distantlight\" \"intensity\" 0.3 \"from\" [0, 0, 0] \"to\" [0, 0, 1]\n"
           "    att {\n"
           "        far = Primitive \"sphere\" \"Sc\" [100, 100, -100] \"Sr\" 1\n"
           "    }\n"
           "    att {\n"
           "        Surface " +
           surface +
           "\n"
           "        wall = Primitive \"plane\" \"Pn\" [0, 0, -1] \"Pd\" [0, 0, 10]\n"
           "    }\n"
           "    Prim wall {\n"
           "        Lig sun {\n" +
           casters +
           "        }\n"
           "    }\n"
           "WorldEnd\n";
}

TEST(Scene, AmbientLightStaysWhereAShadowRayWasTraced)
{
    const struct {
        const char *surface;
        int expected; // ambient 0.2 plus the diffuse part of 0.3, in 8 bits
    } surfaces[] = {{"\"matte\"", 127}, {"\"plastic\" \"Ks\" 0", 89}};
    for (const auto &s : surfaces)
        for (const char *casters : {"", "            SolidInstance far\n"}) {
            SCOPED_TRACE(std::string(s.surface) + (*casters ? " with a shadow caster" : " without one"));
            const Picture p = render(lit_wall(s.surface, casters));
            ASSERT_EQ(p.width, 32);
            EXPECT_EQ(grey(p, 16, 12), s.expected);
        }
}

// A glass and a mirror ball, each reflecting (and the glass refracting) both, seen from 300
// units away through a narrow lens against a plain background: every pixel of the balls is
// smooth shading, so any speckle is a secondary ray that started on the wrong side.
constexpr const char *DistantBalls = R"(Begin "far"
Format 96 72 1
PixelStep 1 1
Display "far" "window" "rgb"
BackColor [0.3, 0.5, 0.8]
RayNest 4
Projection "perspective" "fov" 1.2
PlaceCamera [0, 0, -300] [0, 0, 1] 0
Shading "specular"
WorldBegin
    LightSource "ambientlight" "intensity" 0.3
    key = LightSource "distantlight" "from" [-1, 1, -1] "to" [0, 0, 0]
    att {
        Color [0.95, 0.95, 1]
        Opacity 0.15
        Refract 1.5
        Surface "plastic" "Ks" 0.8
        glass = Primitive "sphere" "Sc" [-1.5, 0, 0] "Sr" 1.4
    }
    att {
        Color [0.85, 0.85, 0.9]
        Surface "metal" "Ks" 0.9
        mirror = Primitive "sphere" "Sc" [1.5, 0, 0] "Sr" 1.4
    }
    Prim glass {
        Lig key {
            SolidInstance mirror
        }
        Refl glass {
            SolidInstance mirror
            SolidInstance glass
        }
        Refr glass {
            SolidInstance mirror
            SolidInstance glass
        }
    }
    Prim mirror {
        Lig key {
            SolidInstance glass
        }
        Refl mirror {
            SolidInstance mirror
            SolidInstance glass
        }
    }
WorldEnd
)";

TEST(Scene, GlassAndMirrorsSeenFromFarAwayHaveNoSpeckle)
{
    const Picture p = render(DistantBalls, "96x72");
    ASSERT_EQ(p.width, 96);
    EXPECT_NE(p.pixel(26, 36), p.pixel(2, 2)); // both balls are there
    EXPECT_NE(p.pixel(70, 36), p.pixel(2, 2));
    EXPECT_EQ(isolated_pixels(p, 24), 0);
}

// One flat ellipsoid minus 997 small spheres sunk into its top, seen along its top from 2000
// units away: every camera ray passes close to a long row of the spheres. `bound` goes before
// the solid.
std::string long_difference(const std::string &bound)
{
    return "Begin \"holes\"\n"
           "Format 96 72 1\n"
           "PixelStep 1 1\n"
           "Display \"holes\" \"window\" \"rgb\"\n"
           "BackColor [0.3, 0.5, 0.8]\n"
           "Projection \"perspective\" \"fov\" 0.3\n"
           "PlaceCamera [0, 20, -2000] [0, -0.01, 1] 0\n"
           "WorldBegin\n"
           "    LightSource \"ambientlight\" \"intensity\" 0.2\n"
           "    l1 = LightSource \"pointlight\" \"from\" [-6, 8, 2] \"intensity\" 8\n"
           "    att {\n"
           "        Color [0.6, 0.6, 0.5]\n"
           "        floor = Primitive \"plane\" \"Pd\" [0, -1, 0]\n"
           "    }\n"
           "    att {\n"
           "        Color [0.8, 0.4, 0.2]\n"
           "        Surface \"plastic\" \"Ks\" 0.5\n" +
           bound +
           "        slab = SolidBegin \"difference\"\n"
           "            Primitive \"ellipsoid\" \"Sc\" [0, -0.5, 4] \"Ss\" [3, 0.3, 3]\n"
           "            n = 0\n"
           "            for i = [0, 35]\n"
           "                for j = [0, 35] {\n"
           "                    x = (i - 17.5) * 0.15\n"
           "                    z = (j - 17.5) * 0.15\n"
           "                    if (n < 997 && x * x + z * z < 7.3) {\n"
           "                        c = [0, 0, 0]\n"
           "                        c = x * [1, 0, 0] + (z * [0, 0, 1] + [0, -0.22, 4])\n"
           "                        Primitive \"sphere\" \"Sc\" c \"Sr\" 0.06\n"
           "                        n = n + 1\n"
           "                    }\n"
           "                }\n"
           "        SolidEnd\n"
           "    }\n"
           "    Prim slab {\n"
           "        Lig l1 {\n"
           "            SolidInstance slab\n"
           "        }\n"
           "    }\n"
           "    Prim floor {\n"
           "        Lig l1 {\n"
           "            SolidInstance slab\n"
           "        }\n"
           "        Refl floor {\n"
           "            SolidInstance slab\n"
           "        }\n"
           "    }\n"
           "WorldEnd\n";
}

TEST(Scene, ALongDifferenceRendersTheSameWithAndWithoutABound)
{
    ProgramResult plain_run, bounded_run;
    const Picture plain = render(long_difference(""), "96x72", &plain_run);
    const Picture bounded =
        render(long_difference("        Bound [-3.1, 3.1, -0.9, -0.1, 0.9, 7.1]\n"), "96x72", &bounded_run);
    EXPECT_EQ(plain_run.err.find("マージテーブルオーバフロー"), std::string::npos) << plain_run.err;
    EXPECT_EQ(bounded_run.err.find("マージテーブルオーバフロー"), std::string::npos) << bounded_run.err;
    ASSERT_EQ(plain.width, 96);
    EXPECT_EQ(plain.rgb, bounded.rgb);
    EXPECT_NE(plain.pixel(48, 36), plain.pixel(48, 2)); // the slab is in the middle of the picture
}

TEST(Scene, TextureAloneIsACallThatEmptiesTheTextureList)
{
    ProgramResult r;
    const Picture p = render("Begin \"t\"\n"
                             "Format 32 24 1\n"
                             "PixelStep 1 1\n"
                             "Display \"t\" \"window\" \"rgb\"\n"
                             "BackColor [0, 0, 1]\n"
                             "WorldBegin\n"
                             "    Texture\n"
                             "    Translate 0 0 5\n"
                             "    s = Primitive \"sphere\"\n"
                             "    SolidInstance s\n"
                             "WorldEnd\n",
                             "32x24", &r);
    EXPECT_EQ(r.err.find("関数パラメータが違います"), std::string::npos) << r.err;
    ASSERT_EQ(p.width, 32);
    EXPECT_EQ(p.pixel(0, 0), 0x0000FFu);
    EXPECT_NE(p.pixel(16, 12), 0x0000FFu);
}

} // namespace
} // namespace cli_testing
