// A program outside the tree that uses the installed renderer library.
#include <fotrel/fotrel.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Messages in the order they were reported. Each group of checks clears the list before provoking
// errors, so that it can compare the exact contents.
std::vector<std::string> shown;
int failures = 0;

// Installed by main as the message box handler, so errors land in the list instead of a box.
// Caption and text are joined with a colon, which is why the expected strings start with the
// caption.
int record(const char *caption, const char *text, unsigned)
{
    shown.push_back(std::string(caption) + ": " + text);
    return IDOK;
}

// A failed check is counted and the run goes on; main turns the count into the exit status.
void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "client: %s\n", what);
        ++failures;
    }
}

// The tolerance is absolute and applies to each coordinate separately. A NaN coordinate makes the
// comparison false.
bool near(const point &a, const point &b)
{
    return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f && std::fabs(a.z - b.z) < 1e-5f;
}

// Declared ahead of its definition because check_scene needs its address before the shader
// functions appear. A const object needs extern for that.
extern const t_rayshadertbl light_shader;

void check_scene()
{
    RiBegin(nullptr);
    shown.clear();
    // The two spheres are centred 1 apart with the default radius of 1, so they overlap and the
    // intersection is not empty.
    SceneNode *lens = RiSolidBegin("intersection");
    const point left{-0.5f, 0, 5}, right{0.5f, 0, 5};
    RiPrimitive("sphere", "Sc", &left, RI_NULL);
    RiPrimitive("sphere", "Sc", &right, RI_NULL);
    RiSolidEnd();
    check(lens != nullptr, "solid of spheres");
    check(RiRegistName("lens", lens) != nullptr && RiGetName("lens") == lens, "named handle");

    t_raylight *light = RiLightSource(&light_shader, RI_NULL);
    RiPrimitiveBegin(lens);
    check(RiLightBegin(light) != nullptr, "light group");
    RiLightEnd();
    check(RiReflectBegin(lens) != nullptr, "reflect group");
    RiReflectEnd();
    check(RiRefractBegin(lens) != nullptr, "refract group");
    RiRefractEnd();
    check(RiDiffuseBegin(lens) != nullptr, "diffuse group");
    RiDiffuseEnd();
    RiPrimitiveEnd();
    check(shown.empty(), "a well-ordered scene reports nothing");

    // The primitive block is closed by now, so each of these three calls is out of place.
    // Comparing the whole list checks the wording, the order and that nothing else was reported.
    RiReflectBegin(lens);
    RiLightEnd();
    RiRadiosity(2, 1);
    const std::vector<std::string> expected{"Vantelo DLL: RiPrimitiveBeginの前にRiReflectBeginを指定した",
                                            "Vantelo DLL: RiLightBeginの前にRiLightEndを指定した",
                                            "Vantelo DLL: RiRadiosityの指定場所が無効です"};
    check(shown == expected, "order errors");
    // Reading the status also resets it, so the errors provoked here are not left for a later
    // reader.
    RiStatus();
}

struct Params {
    float ka;
};

// The default is stored first, so a list without Ka, or with a null value for it, leaves 1. Other
// names are skipped.
void set_params(void *block, ParamList &list)
{
    const char *name;
    const void *value;
    static_cast<Params *>(block)->ka = 1;
    while (list.next(name, value))
        if (std::string(name) == "Ka" && value)
            static_cast<Params *>(block)->ka = *static_cast<const float *>(value);
}

short shade_surface(void *block)
{
    shading::Ci = color(1, 1, 1) * static_cast<Params *>(block)->ka;
    return 0;
}

// The vector runs from the surface to a light at (0, 10, 0): a surface point (0, 0, 5) gives (0,
// 10, -5).
void light_vector(void *, const point &surface) { shading::L = point(0, 10, 0) - surface; }

const t_rayshadertbl surface_shader{sizeof(Params), set_params, shade_surface, nullptr};
// Shares its parameters and shading function with the surface table; only the last entry, the
// light vector, differs.
const t_rayshadertbl light_shader{sizeof(Params), set_params, shade_surface, light_vector};

void check_shaders_and_lights()
{
    RiBegin(nullptr);
    shown.clear();
    const float ka = 0.25f;
    GraphicsState *attributes = RiAttributeBegin();
    RiSurface(&surface_shader, "Ka", &ka, RI_NULL);
    check(attributes->surface && attributes->surface->table == &surface_shader, "surface by descriptor");
    // The shader is called directly through the attribute state, without rendering, and must do so
    // before RiAttributeEnd. White times the bound Ka of 0.25 shows that the parameter reached the
    // block.
    attributes->surface->table->shade(attributes->surface->param);
    check(shading::Ci == color(0.25f, 0.25f, 0.25f), "the bound shader's parameters");
    RiAttributeEnd();
    t_raylight *light = RiLightSource(&light_shader, RI_NULL);
    check(light && light->on == 1, "light by descriptor");
    RiIlluminate(light, 0);
    check(light->on == 0, "light switched off");
    RiSurface("no such shader", RI_NULL);
    check(shown.size() == 1 && shown[0] == "Vantelo DLL: 未登録の面シェーダを指定した", "unknown shader");
    RiStatus();
}

void check_sphere_operations()
{
    RiBegin(nullptr);
    const t_rayprimitivetbl *sphere = find_primitive_kind("sphere");
    check(sphere != nullptr, "sphere descriptor");
    if (!sphere)
        return;
    // The caller owns the instance memory, and the descriptor gives its size. create must fill it
    // before the other functions use it.
    std::vector<unsigned char> instance(sphere->size);
    const point centre{0, 0, 5};
    const RiParam params[] = {{"Sc", &centre}, {nullptr, nullptr}};
    ParamList list(params);
    sphere->create(instance.data(), list);
    // Along +z, a sphere of radius 1 centred at distance 5 is entered at 4 and left at 6. The two
    // distances are packed into a point so that near can compare them.
    shading::I = point(0, 0, 1);
    check(sphere->intersect_eye(instance.data()) == 2 &&
              near(point(shading::HitEntry, shading::HitExit, 0), point(4, 6, 0)),
          "sphere interval");
    // This is the entry point found above; the outward normal there faces back along the ray, (0,
    // 0, -1).
    shading::P = point(0, 0, 4);
    sphere->normal(instance.data());
    check(near(shading::N, point(0, 0, -1)), "sphere normal");
    sphere->mapping(instance.data());
    check(std::fabs(shading::v) < 1e-5f && std::fabs(shading::u - 0.5f) < 1e-5f, "sphere mapping");
}

} // namespace

int main()
{
    SetMessageBoxHandler(record);
    RiBegin(nullptr);

    // A translation made before RiWorldBegin becomes part of the world to camera transformation,
    // so z = 3 arrives as 13.
    RiTranslate(0, 0, 10);
    RiWorldBegin();
    check(near(transform("world", "camera", point(1, 2, 3)), point(1, 2, 13)), "world to camera");

    GraphicsState *attributes = RiAttributeBegin();
    check(attributes != nullptr, "attribute push");
    RiColor(color(1, 0, 0));
    RiTranslate(5, 0, 0);
    // The name must outlive the attribute block that defined it. The result is (5, 0, 0) because
    // the camera's shift of 10 is not part of world space.
    RiCoordinateSystem("object5");
    RiAttributeEnd();
    check(near(transform("object5", "world", point(0, 0, 0)), point(5, 0, 0)), "named space after pop");

    // A zero scale on x makes the matrix singular, so naming this space reports that there is no
    // inverse.
    RiScale(0, 1, 1);
    RiCoordinateSystem("flat");
    check(shown.size() == 1 && shown[0] == "Vantelo DLL: 逆行列が有りません", "singular matrix message");
    // The operands run left to right: the first call returns the error and resets it, the second
    // finds 0.
    check(RiStatus() == -1 && RiStatus() == 0, "status after the singular matrix");

    RiBegin(nullptr);
    shown.clear();
    // The same name is given 33 times and exactly one overflow is expected, so a repeated name
    // counts towards the limit too.
    for (int i = 0; i < 33; ++i)
        RiCoordinateSystem("space");
    check(shown.size() == 1 && shown[0] == "Vantelo DLL: 名前付座標系のバッファオーバーフロー",
          "named-space overflow message");
    check(RiStatus() == -1, "status after the overflow");

    check_scene();
    check_shaders_and_lights();
    check_sphere_operations();

    if (failures == 0)
        std::puts("client: ok");
    return failures == 0 ? 0 : 1;
}
