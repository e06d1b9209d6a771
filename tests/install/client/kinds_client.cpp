// A program outside the tree that renders each analytic primitive kind through the installed
// library, alone and in CSG with spheres, into a 64 x 48 memory image, and checks where the red
// object shows against the black background.
#include <fotrel/fotrel.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int Width = 64, Height = 48;
int failures = 0;

short red_surface(void *)
{
    shading::Ci = color(1, 0, 0);
    shading::Oi = color(1, 1, 1);
    return 0;
}
const t_rayshadertbl red{0, nullptr, red_surface, nullptr};

// Renders the objects the scene function makes and instances; returns the red channel.
std::vector<unsigned char> render(const std::function<void()> &scene)
{
    std::vector<unsigned char> image(Width * Height * 3, 0);
    RiBegin(nullptr);
    RiFormat(Width, Height, 1);
    RiPixelStep(1, 1);
    RiDisplay(reinterpret_cast<const char *>(image.data()), "mem", "rgb", RI_NULL);
    RiWorldBegin();
    RiSurface(&red, RI_NULL);
    scene();
    RiWorldEnd();
    while (RiRayExec(1) == 0) {
    }
    std::vector<unsigned char> reds;
    for (int i = 0; i < Width * Height; ++i)
        reds.push_back(image[i * 3]);
    return reds;
}

bool is_red(const std::vector<unsigned char> &reds, int x, int y) { return reds[y * Width + x] == 255; }

void expect(const std::string &scene, const std::vector<unsigned char> &reds,
            std::initializer_list<std::pair<int, int>> inside, std::initializer_list<std::pair<int, int>> outside)
{
    for (auto [x, y] : inside)
        if (!is_red(reds, x, y)) {
            std::fprintf(stderr, "kinds client: %s: (%d, %d) should show the object\n", scene.c_str(), x, y);
            ++failures;
        }
    for (auto [x, y] : outside)
        if (is_red(reds, x, y)) {
            std::fprintf(stderr, "kinds client: %s: (%d, %d) should show the background\n", scene.c_str(), x, y);
            ++failures;
        }
}

SceneNode *sphere(point centre, float radius = 1)
{
    return RiPrimitive("sphere", "Sc", &centre, "Sr", &radius, RI_NULL);
}

} // namespace

int main()
{
    // A floor one unit below the eye: the lower half of the image.
    expect("floor plane", render([] {
               const point below{0, -1, 0};
               RiSolidInstance(RiPrimitive("plane", "Pd", &below, RI_NULL));
           }),
           {{32, 40}, {2, 46}}, {{32, 8}, {2, 2}});

    // A cut keeps the half of the sphere on the side away from its normal (+x): the left half.
    expect("cut clipping a sphere", render([] {
               SceneNode *half = RiSolidBegin("intersection");
               sphere({0, 0, 5});
               const point normal{1, 0, 0}, through{0, 0, 5};
               RiPrimitive("cut", "Pn", &normal, "Pd", &through, RI_NULL);
               RiSolidEnd();
               RiSolidInstance(half);
           }),
           {{28, 24}}, {{36, 24}});

    // The lens between two overlapping spheres: narrower than either sphere.
    expect("lens", render([] {
               SceneNode *lens = RiSolidBegin("intersection");
               sphere({-0.5f, 0, 5});
               sphere({0.5f, 0, 5});
               RiSolidEnd();
               RiSolidInstance(lens);
           }),
           {{31, 24}, {32, 24}}, {{26, 24}, {37, 24}});

    // A cone standing upright 5 ahead, apex one unit above its centre: wide below, narrow above.
    expect("cone", render([] {
               RiTransformBegin();
               RiTranslate(0, 0, 6);
               _RiRotX(-1.5707963f);
               RiSolidInstance(RiPrimitive("cone", RI_NULL));
               RiTransformEnd();
           }),
           {{31, 30}, {25, 40}}, {{20, 22}});

    // A cylinder along y, capped above and below by two cutdisks.
    expect("capped cylinder", render([] {
               SceneNode *can = RiSolidBegin("intersection");
               RiTransformBegin();
               RiTranslate(0, 0, 6);
               _RiRotX(-1.5707963f);
               RiPrimitive("cylinder", RI_NULL);
               RiTransformEnd();
               const point top{0, 1, 6}, up{0, 1, 0}, bottom{0, -1, 6}, down{0, -1, 0};
               RiPrimitive("cutdisk", "Sc", &top, "Sn", &up, RI_NULL);
               RiPrimitive("cutdisk", "Sc", &bottom, "Sn", &down, RI_NULL);
               RiSolidEnd();
               RiSolidInstance(can);
           }),
           {{32, 24}, {32, 28}}, {{32, 4}, {32, 44}, {20, 24}});

    // Two triangles make a square in the middle of the view.
    expect("triangle mesh", render([] {
               const point a{-1, -1, 5}, b{1, -1, 5}, c{1, 1, 5}, d{-1, 1, 5};
               RiSolidInstance(RiPrimitive("triangle", "P1", &a, "P2", &b, "P3", &c, RI_NULL));
               RiSolidInstance(RiPrimitive("triangle", "P1", &a, "P2", &c, "P3", &d, RI_NULL));
           }),
           {{28, 21}, {35, 27}, {32, 24}}, {{20, 24}, {44, 24}, {32, 10}});

    // A sphere carved out of a box.
    expect("box minus sphere", render([] {
               SceneNode *carved = RiSolidBegin("difference");
               const float box[6] = {-1, 1, -1, 1, 4, 6};
               RiPrimitive("bound", "bound", box, RI_NULL);
               sphere({0, 0, 4}, 0.9f);
               RiSolidEnd();
               RiSolidInstance(carved);
           }),
           {{32, 24}, {26, 19}}, {{10, 24}});

    if (failures == 0)
        std::puts("kinds client: ok");
    return failures == 0 ? 0 : 1;
}
