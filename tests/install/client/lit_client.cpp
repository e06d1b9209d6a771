// A program outside the tree that renders lit scenes through the installed library: spheres lit
// by a point light of its own (bound through the table form), shaded by the built-in surfaces,
// with shadows, a reflection, a refraction, fog and the hsv imager; each effect is checked by
// comparing pixels of renders with and without it.
#include <fotrel/fotrel.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int Width = 80, Height = 60;
int failures = 0;

void check(bool ok, const std::string &what)
{
    if (!ok) {
        std::fprintf(stderr, "lit client: %s\n", what.c_str());
        ++failures;
    }
}

// A white point light at a position given as its parameter, falling off with the square.
struct Lamp {
    point from;
};
void lamp_setparam(void *block, ParamList &params)
{
    const char *name;
    const void *value;
    static_cast<Lamp *>(block)->from = point(-3, 4, 0);
    while (params.next(name, value))
        if (std::string(name) == "from" && value)
            static_cast<Lamp *>(block)->from = *static_cast<const point *>(value);
}
void lamp_vector(void *block, const point &)
{
    illuminate(static_cast<Lamp *>(block)->from);
    shading::Cl = color(1, 1, 1);
}
short lamp_shade(void *)
{
    const float d2 =
        static_cast<float>(shading::L.x * shading::L.x + shading::L.y * shading::L.y + shading::L.z * shading::L.z);
    shading::Cl = color(1, 1, 1) * (30 / d2);
    return 0;
}
const t_rayshadertbl lamp{sizeof(Lamp), lamp_setparam, lamp_shade, lamp_vector};

// The same lamp with a light-vector function that sets L alone and leaves Cl black: the header
// says such a light is passed over.
void bare_vector(void *block, const point &) { illuminate(static_cast<Lamp *>(block)->from); }
const t_rayshadertbl bare_lamp{sizeof(Lamp), lamp_setparam, lamp_shade, bare_vector};

struct Image {
    std::vector<unsigned char> rgb;
    int r(int x, int y) const { return rgb[(y * Width + x) * 3]; }
    int g(int x, int y) const { return rgb[(y * Width + x) * 3 + 1]; }
    int b(int x, int y) const { return rgb[(y * Width + x) * 3 + 2]; }
    int sum(int x, int y) const { return r(x, y) + g(x, y) + b(x, y); }
    // The brightest pixel of the ball in the middle.
    int brightest() const
    {
        int best = 0;
        for (int y = 20; y < 40; ++y)
            for (int x = 30; x < 50; ++x)
                best = std::max(best, sum(x, y));
        return best;
    }
};

struct Options {
    RtShadingFunction shading = nullptr;
    bool plastic = false, shadow_caster = false, mirror = false, glass = false, fog = false, hsv = false;
    bool bare_lamp = false;
};

// A sphere at (0, 0, 6) above a floor, lit from the upper left; a second, red sphere at
// (2.2, 0, 6) beside it.
Image render(const Options &o)
{
    Image image{std::vector<unsigned char>(Width * Height * 3, 0)};
    RiBegin(nullptr);
    RiFormat(Width, Height, 1);
    RiPixelStep(1, 1);
    RiRayNest(2);
    RiDisplay(reinterpret_cast<const char *>(image.rgb.data()), "mem", "rgb", RI_NULL);
    if (o.hsv)
        RiImager("hsv", RI_NULL);
    RiWorldBegin();
    RiBackColor(color(0.1f, 0.1f, 0.3f));
    if (o.fog) {
        const float distance = 4;
        RiAtmosphere("fog", "distance", &distance, RI_NULL);
    }
    const point from{-3, 4, 0};
    t_raylight *light = RiLightSource(o.bare_lamp ? &bare_lamp : &lamp, "from", &from, RI_NULL);

    RiAttributeBegin();
    if (o.shading)
        RiShading(o.shading);
    if (o.plastic || o.glass) {
        const float ks = 1;
        RiSurface("plastic", "Ks", &ks, RI_NULL);
    }
    if (o.mirror) {
        const float ks = 1;
        RiSurface("metal", "Ks", &ks, RI_NULL);
    }
    if (o.glass)
        RiOpacity(color(0.2f, 0.2f, 0.2f));
    const point centre{0, 0, 6};
    SceneNode *ball = RiPrimitive("sphere", "Sc", &centre, RI_NULL);
    RiAttributeEnd();

    RiAttributeBegin();
    RiColor(color(1, 0, 0));
    const point beside{o.glass ? 0.0f : 2.2f, 0, o.glass ? 9.0f : 6.0f};
    SceneNode *red = RiPrimitive("sphere", "Sc", &beside, RI_NULL);
    RiAttributeEnd();

    const point below{0, -1, 0};
    SceneNode *floor = RiPrimitive("plane", "Pd", &below, RI_NULL);

    RiPrimitiveBegin(ball);
    RiLightBegin(light);
    RiLightEnd();
    if (o.mirror) {
        RiReflectBegin(ball);
        RiSolidInstance(red);
        RiReflectEnd();
    }
    if (o.glass) {
        RiRefractBegin(ball);
        RiSolidInstance(red);
        RiRefractEnd();
    }
    RiPrimitiveEnd();
    RiPrimitiveBegin(red);
    RiLightBegin(light);
    RiLightEnd();
    RiPrimitiveEnd();
    RiPrimitiveBegin(floor);
    RiLightBegin(light);
    if (o.shadow_caster)
        RiSolidInstance(ball);
    RiLightEnd();
    RiPrimitiveEnd();
    RiWorldEnd();
    while (RiRayExec(1) == 0) {
    }
    return image;
}

} // namespace

int main()
{
    const Image plain = render({});
    // Diffuse shading: the upper left of the ball faces the light, the lower right does not.
    check(plain.sum(37, 27) > plain.sum(43, 33) + 30, "diffuse shading falls off away from the light");

    // What a light-vector function leaves in Cl decides whether the light is gathered at all.
    Options bare;
    bare.bare_lamp = true;
    const Image unlit = render(bare);
    check(plain.sum(37, 27) > 100, "the lamp lights the ball");
    check(unlit.sum(37, 27) < plain.sum(37, 27) / 2, "a light that leaves Cl black in its light vector is passed over");

    // A highlight from each shading function: brighter than the diffuse surface anywhere.
    const struct {
        const char *name;
        RtShadingFunction function;
    } functions[] = {
        {"blinn", blinn}, {"phong", phong}, {"specular", specular}, {"cook", cook}, {"anisotropic", anisotropic}};
    for (const auto &f : functions) {
        Options o;
        o.plastic = true;
        o.shading = f.function;
        check(render(o).brightest() > plain.brightest(), std::string("a highlight with ") + f.name);
    }

    // Shadows come only from the light group's instances.
    Options shadowed;
    shadowed.shadow_caster = true;
    const Image dark = render(shadowed);
    int darker = 0;
    for (int y = Height / 2; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            darker += dark.sum(x, y) + 20 < plain.sum(x, y);
    check(darker > 10, "the ball shadows the floor when it is one of the floor light's instances");

    // One bounce of reflection: the metal ball shows the red one.
    Options mirror;
    mirror.mirror = true;
    const Image reflecting = render(mirror);
    int reddish = 0;
    for (int y = 20; y < 40; ++y)
        for (int x = 40; x < 50; ++x)
            reddish += reflecting.r(x, y) > reflecting.g(x, y) + 40;
    check(reddish > 0, "the metal ball reflects the red ball");

    // Refraction: a red ball behind the glass one shows through it.
    Options glass;
    glass.glass = true;
    const Image through = render(glass);
    check(through.r(40, 30) > through.g(40, 30) + 40, "the red ball shows through the glass ball");

    // Fog: the far floor takes the background colour.
    Options foggy;
    foggy.fog = true;
    const Image fogged = render(foggy);
    check(fogged.sum(40, 31) != plain.sum(40, 31), "fog changes the distant floor");

    // The hsv imager turns the red ball's (1, 0, 0)-ish colour into hue 0, full saturation.
    Options hsv;
    hsv.hsv = true;
    const Image converted = render(hsv);
    check(converted.g(55, 28) > 200 && converted.r(55, 28) < 30, "the hsv imager converts the red ball");

    if (failures == 0)
        std::puts("lit client: ok");
    return failures == 0 ? 0 : 1;
}
