// Every surface and volume shader refuses a text where it reads numbers: the shader's own
// message, and the reading stops there, keeping what it read before.
#include "render/shading/shader_tables.h"
#include "render/shading/volume/bind_shader.h"
#include "support/render_fixture.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using fotrel::ShaderKind;

class ShaderParamSortTest : public testing_support::RenderTest {
protected:
    // Binds `name` as a shader of `kind` and returns its parameter block.
    static const float *bind(ShaderKind kind, const char *name, std::vector<RiParam> params)
    {
        const t_rayshader *shader = testing_support::bind_shader(kind, name, std::move(params));
        EXPECT_EQ(shader->table, fotrel::find_shader(kind, name));
        return static_cast<const float *>(shader->param);
    }
};

struct Case {
    const char *shader;
    ShaderKind kind;
    const char *message;
    std::vector<const char *> params; // every parameter, all of them numbers
    const char *checked;              // a parameter whose value is looked for in the block
    std::size_t at;                   // where its first float lies
};

const Case Cases[] = {
    {"matte", ShaderKind::Surface, "matteのパラメータに誤りがある", {"Ka", "Kd"}, "Kd", 1},
    {"metal", ShaderKind::Surface, "メタルのパラメータに誤りがある", {"Ka", "Ks", "roughness"}, "roughness", 2},
    {"plastic",
     ShaderKind::Surface,
     "プラスチックのパラメータに誤りがある",
     {"Ks", "Kd", "Ka", "roughness", "specularcolor"},
     "specularcolor",
     4},
    {"links",
     ShaderKind::Surface,
     "プラスチックのパラメータに誤りがある",
     {"Kd", "Ka", "metal", "spc1", "spc2", "exp"},
     "spc2",
     6},
    {"show_xyz",
     ShaderKind::Surface,
     "show_xyzのパラメータに誤りがある",
     {"xmin", "xmax", "ymin", "ymax", "zmin", "zmax"},
     "zmin",
     4},
    {"wood",
     ShaderKind::Surface,
     "woodのパラメータに誤りがある",
     {"Ks", "Kd", "ka", "roughness", "ringscale", "lightwood", "darkwood"},
     "darkwood",
     8},
    {"granite", ShaderKind::Surface, "みかげ石のパラメータに誤りがある", {"Kd", "ka"}, "ka", 1},
    {"blue_marble",
     ShaderKind::Surface,
     "大理石のパラメータに誤りがある",
     {"Ks", "Kd", "ka", "roughness", "specularcolor", "txtscale"},
     "txtscale",
     7},
    {"glow", ShaderKind::Surface, "glowパラメータに誤りがある", {"attenuation", "Ka"}, "attenuation", 0},
    {"depthcue",
     ShaderKind::Interior,
     "depthcueのパラメータに誤りがある",
     {"mindistance", "maxdistance", "background"},
     "background",
     2},
    {"depthfield",
     ShaderKind::Atmosphere,
     "depthfieldのパラメータに誤りがある",
     {"mindistance", "maxdistance", "background"},
     "maxdistance",
     1},
    {"fog", ShaderKind::Exterior, "fogのパラメータに誤りがある", {"distance", "background"}, "distance", 0},
    {"hall", ShaderKind::ReduceShadow, "減衰パラメータに誤りがある", {"Ks"}, "Ks", 0},
    {"square", ShaderKind::ReduceReflect, "減衰パラメータに誤りがある", {"K0", "Ks"}, "Ks", 1},
    {"linear", ShaderKind::ReduceRefract, "減衰パラメータに誤りがある", {"K0", "Ks"}, "K0", 0},
    {"physics", ShaderKind::ReduceDiffuse, "減衰パラメータに誤りがある", {"K0", "exp", "Ks"}, "exp", 1},
    {"screen", ShaderKind::ReduceShadow, "スクリーンのパラメータに誤りがある", {"frequency", "density"}, "density", 1},
};

TEST_F(ShaderParamSortTest, EveryShaderWithParametersIsCovered)
{
    std::set<std::string> covered;
    for (const Case &c : Cases)
        covered.insert(c.shader);
    for (const fotrel::ShaderEntry *table :
         {fotrel::SurfaceShaders, fotrel::AtmosphereShaders, fotrel::InteriorShaders, fotrel::ExteriorShaders,
          fotrel::ReduceShadowShaders, fotrel::ReduceShaders})
        for (const fotrel::ShaderEntry *e = table; e->name; ++e) {
            // spotbeam is a light's atmosphere, read with the lights
            const bool reads = e->descriptor()->setparam && std::string(e->name) != "spotbeam";
            EXPECT_TRUE(!reads || covered.count(e->name)) << e->name;
        }
}

TEST_F(ShaderParamSortTest, TextForANumberReportsTheShadersMessage)
{
    // Floats and colours alike: a float parameter reads the first of the three.
    const float first[3] = {0.25f, 0.5f, 0.75f}, later[3] = {0.125f, 0.375f, 0.625f};
    const char *text = "red";
    for (const Case &c : Cases) {
        SCOPED_TRACE(c.shader);
        const float *block = bind(c.kind, c.shader, {{c.checked, first, RiValueKind::Numbers}});
        EXPECT_TRUE(recorder.texts().empty());
        EXPECT_EQ(block[c.at], first[0]);

        for (const char *name : c.params) {
            SCOPED_TRACE(name);
            block = bind(c.kind, c.shader,
                         {{c.checked, first, RiValueKind::Numbers},
                          {name, &text, RiValueKind::Text},
                          {c.checked, later, RiValueKind::Numbers}});
            EXPECT_EQ(recorder.texts(), std::vector<std::string>{c.message});
            EXPECT_EQ(block[c.at], first[0]); // read before the refusal; nothing after it is
            recorder.clear();
        }
    }
}

} // namespace
