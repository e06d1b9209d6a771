// A program outside the tree that uses the installed library's colour conversion and binds a
// texture shader and a painter shader by name: a checker on a wall facing the camera, and the
// same wall painted by the painter that stamps each pixel's own colour.
#include <fotrel/fotrel.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int Width = 64, Height = 48;
int failures = 0;

void check(bool ok, const std::string &what)
{
    if (!ok) {
        std::fprintf(stderr, "shader client: %s\n", what.c_str());
        ++failures;
    }
}

bool near(const color &a, const color &b)
{
    return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b) < 1e-4f;
}

// A white wall across the view, shown in its own colour by the constant surface; with `checker`
// a checker texture of 4 squares per unit of its mapping, with `painter` the painter of that name.
std::vector<unsigned char> render(bool checker, const char *painter)
{
    std::vector<unsigned char> rgb(Width * Height * 3, 0);
    RiBegin(nullptr);
    RiFormat(Width, Height, 1);
    RiPixelStep(1, 1);
    RiDisplay(reinterpret_cast<const char *>(rgb.data()), "mem", "rgb", RI_NULL);
    if (painter)
        RiPainter(painter, RI_NULL);
    RiWorldBegin();
    RiSurface("constant", RI_NULL);
    RiColor(color(1, 1, 1));
    if (checker) {
        const float frequency = 2;
        const color black{0, 0, 0};
        RiTexture("checker", "frequency", &frequency, "blackcolor", &black, RI_NULL);
    }
    const point facing{0, 0, -1}, at{0, 0, 4};
    const float period = 8;
    RiSolidInstance(RiPrimitive("plane", "Pn", &facing, "Pd", &at, "du", &period, "dv", &period, RI_NULL));
    RiWorldEnd();
    while (RiRayExec(1) == 0) {
    }
    return rgb;
}

} // namespace

int main()
{
    color red{1, 0, 0};
    check(near(transform("rgb", "hsv", red), color(0, 1, 1)), "red is hue 0, full saturation and value");
    color yiq = transform("rgb", "YIQ", red);
    check(near(transform("YIQ", "rgb", yiq), red), "YIQ converts back to the same red");

    const std::vector<unsigned char> plain = render(false, nullptr), checked = render(true, nullptr);
    check(std::set<unsigned char>(plain.begin(), plain.end()) == std::set<unsigned char>{255},
          "the plain wall is white");
    std::set<unsigned char> values(checked.begin(), checked.end());
    check(values.count(0) && values.count(255), "the checker shows black and white squares");
    int changes = 0;
    for (int x = 1; x < Width; ++x)
        changes += checked[(Height / 2 * Width + x) * 3] != checked[(Height / 2 * Width + x - 1) * 3];
    check(changes >= 2, "the squares alternate along a row");

    // The painter that stamps each pixel in its own colour paints the same checker; only pixels
    // near the squares' edges may differ, where the two renders' jittered samples fall otherwise.
    const std::vector<unsigned char> painted = render(true, "beta");
    const auto at = [&](const std::vector<unsigned char> &image, int x, int y) { return image[(y * Width + x) * 3]; };
    int inside = 0, different = 0;
    const auto uniform_around = [&](int x, int y) {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (at(checked, x + dx, y + dy) != at(checked, x, y))
                    return false;
        return true;
    };
    for (int y = 2; y + 2 < Height; ++y)
        for (int x = 2; x + 2 < Width; ++x) {
            const unsigned char value = at(checked, x, y);
            if (!uniform_around(x, y))
                continue;
            ++inside;
            different += at(painted, x, y) != value;
        }
    check(inside > Width * Height / 3 && different == 0, "the painter paints every pixel in its rendered colour");
    if (failures == 0)
        std::printf("shader client: colour conversion, a texture and a painter by name work\n");
    return failures == 0 ? 0 : 1;
}
