// A program outside the tree that uses the installed metaball library: it solves a quartic with
// quarticroot, and renders a blob of two elements and a torus through the renderer into a
// 64 x 48 memory image, checking where the red objects show against the black background.
#include <blobra/blobra.h>
#include <fotrel/fotrel.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <utility>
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
    return image;
}

void expect(const char *scene, const std::vector<unsigned char> &image,
            std::initializer_list<std::pair<int, int>> inside, std::initializer_list<std::pair<int, int>> outside)
{
    auto red_at = [&](int x, int y) { return image[static_cast<std::size_t>((y * Width + x) * 3)] == 255; };
    for (auto [x, y] : inside)
        if (!red_at(x, y)) {
            std::fprintf(stderr, "blob client: %s: (%d, %d) should show the object\n", scene, x, y);
            ++failures;
        }
    for (auto [x, y] : outside)
        if (red_at(x, y)) {
            std::fprintf(stderr, "blob client: %s: (%d, %d) should show the background\n", scene, x, y);
            ++failures;
        }
}

} // namespace

int main()
{
    double coefficients[5] = {24, -50, 35, -10, 1}, roots[4];
    const short count = quarticroot(coefficients, roots);
    if (count != 4 || std::fabs(roots[0] - 1) > 1e-9 || std::fabs(roots[3] - 4) > 1e-9) {
        std::fprintf(stderr, "blob client: (t-1)(t-2)(t-3)(t-4) gave %d roots\n", count);
        ++failures;
    }

    // Two default elements 1.6 apart, 5 ahead: one blob that covers the middle between them.
    expect("blob", render([] {
               SceneNode *blob = RiSolidBegin("primitive");
               const point left{-0.8f, 0, 5}, right{0.8f, 0, 5};
               RiPrimitive("meta", "Sc", &left, RI_NULL);
               RiPrimitive("meta", "Sc", &right, RI_NULL);
               RiSolidEnd();
               RiSolidInstance(blob);
           }),
           {{32, 24}, {38, 24}}, {{45, 24}, {32, 10}});

    // A torus seen along its axis: the ring shows, its hole does not.
    expect("torus", render([] {
               RiTransformBegin();
               RiTranslate(0, 0, 6);
               const point radii{2, 0.5f, 0.5f};
               RiSolidInstance(RiPrimitive("tori", "Ss", &radii, RI_NULL));
               RiTransformEnd();
           }),
           {{39, 24}, {25, 24}}, {{32, 24}, {46, 24}});

    if (failures == 0)
        std::printf("blob client: ok\n");
    return failures == 0 ? 0 : 1;
}
