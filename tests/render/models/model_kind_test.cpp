// The polygon model kinds from files: parameters, file opening, the facing rules, normals,
// tangents, wire frame and the errors that discard the primitive.
#include "render/geometry/primitive_rays.h"
#include "render/models/polygon_model.h"
#include "support/render_fixture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using primitive_testing::aim;
using primitive_testing::expect_intervals;
using primitive_testing::intersect;
using testing_support::expect_near;
using ModelKindTest = testing_support::RenderTest;
namespace fs = std::filesystem;

constexpr float Far = 1e38f;

// A unit cube between z = 4 and z = 5, faces wound counter-clockwise seen from outside.
const char *const Cube = "p (0,0,4), (0,1,4), (1,1,4), (1,0,4);\n"
                         "p (0,0,5), (1,0,5), (1,1,5), (0,1,5);\n"
                         "p (0,0,4), (1,0,4), (1,0,5), (0,0,5);\n"
                         "p (0,1,4), (0,1,5), (1,1,5), (1,1,4);\n"
                         "p (0,0,4), (0,0,5), (0,1,5), (0,1,4);\n"
                         "p (1,0,4), (1,1,4), (1,1,5), (1,0,5);\n";

class ModelFiles {
public:
    ModelFiles() : folder_(fs::temp_directory_path() / ("models-" + std::to_string(::getpid())))
    {
        fs::create_directories(folder_);
    }
    ~ModelFiles() { fs::remove_all(folder_); }
    std::string write(const std::string &name, const std::string &text) const
    {
        std::ofstream(folder_ / name, std::ios::binary) << text;
        return (folder_ / name).string();
    }

private:
    fs::path folder_;
};

SceneNode *model(const std::string &path, const char *turn = nullptr, const char *interpolate = nullptr)
{
    const char *name = path.c_str();
    std::vector<RiParam> params{{"name", &name, RiValueKind::Text}};
    if (turn)
        params.push_back({"turn", &turn, RiValueKind::Text});
    if (interpolate)
        params.push_back({"interpolate", &interpolate, RiValueKind::Text});
    params.push_back({nullptr, nullptr});
    return RiPrimitiveV("mode", params.data());
}

TEST_F(ModelKindTest, FacingRulesChooseTheInterval)
{
    ModelFiles files;
    const std::string cube = files.write("cube.mode", Cube);
    struct Case {
        const char *turn;
        float entry, exit;
    };
    // The model lists the polygons in the reverse of the file's order: the far face (z = 5)
    // is tested first. "right" and "force" record whatever crosses first as their one record;
    // "force" keeps a second only when it is farther than the first found.
    const Case cases[] = {
        {"both", 4, 5}, {"left", 4, Far}, {"right", -Far, 4}, {"force", 4, Far}, {"sideways", 4, Far}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.turn);
        SceneNode *node = model(cube, c.turn);
        ASSERT_NE(node, nullptr);
        expect_intervals(node, {{"through the cube", {0.5f, 0.5f, 0}, {0, 0, 1}, 2, c.entry, c.exit}});
    }
}

TEST_F(ModelKindTest, CameraRaysAndOtherRaysMeetTheCube)
{
    ModelFiles files;
    SceneNode *node = model(files.write("cube.mode", Cube), "both");
    ASSERT_NE(node, nullptr);
    expect_intervals(node, {
                               {"straight through", {0.5f, 0.5f, 0}, {0, 0, 1}, 2, 4, 5},
                               {"from inside", {0.5f, 0.5f, 4.5f}, {0, 0, 1}, 2, -Far, 0.5f},
                               {"beside it", {1.5f, 0.5f, 0}, {0, 0, 1}, 0, 0, 0},
                               {"away from it", {0.5f, 0.5f, 0}, {0, 0, -1}, 0, 0, 0},
                           });
}

TEST_F(ModelKindTest, OneSidedPolygonWithTurnRight)
{
    ModelFiles files;
    SceneNode *node = model(files.write("quad.mode", "p (-1,-1,5), (1,-1,5), (1,1,5), (-1,1,5);"), "right");
    ASSERT_NE(node, nullptr);
    expect_intervals(node, {{"camera ray", {0, 0, 0}, {0, 0, 1}, 2, -Far, 5}});
}

TEST_F(ModelKindTest, NormalsAndTangents)
{
    ModelFiles files;
    // A quad folded along its diagonal: the corner normals differ from the plane's.
    const std::string folded = files.write("folded.mode", "p (0,0,5), (0,1,5), (1,1,5.5), (1,0,5);");
    SceneNode *flat = model(folded, nullptr, "constant");
    SceneNode *smooth = model(folded, nullptr, "smooth");
    ASSERT_NE(flat, nullptr);
    ASSERT_NE(smooth, nullptr);
    for (SceneNode *node : {flat, smooth}) {
        aim({0.2f, 0.3f, 0}, {0, 0, 1});
        shading::HitPart = nullptr;
        ASSERT_EQ(intersect(node), 2);
        shading::P = shading::E + shading::HitEntry * shading::I;
        node->descriptor->normal(node->instance);
        EXPECT_NEAR(fotrel::length(shading::N), 1, 1e-5);
        node->descriptor->derivatives(node->instance, node->node_matrix);
        expect_near(shading::dPdu, {0, 1, 0});
    }
    // The constant rule gives the plane's normal; the corners' blend leans elsewhere.
    aim({0.2f, 0.3f, 0}, {0, 0, 1});
    intersect(flat);
    flat->descriptor->normal(flat->instance);
    const point plane = shading::N;
    const auto &polygon = *static_cast<const fotrel::ModelPolygon *>(shading::HitPart);
    expect_near(plane, polygon.normal);
    intersect(smooth);
    smooth->descriptor->normal(smooth->instance);
    EXPECT_GT(fotrel::length(shading::N - plane), 1e-3);
}

TEST_F(ModelKindTest, VnpNamesOpenTheirVniTwin)
{
    ModelFiles files;
    files.write("shape.VNI", Cube);
    const std::string asked = files.write("shape.vnp", "not a model");
    EXPECT_NE(model(asked), nullptr);
    EXPECT_TRUE(recorder.messages().empty());
}

TEST_F(ModelKindTest, ErrorsDiscardThePrimitive)
{
    ModelFiles files;
    EXPECT_EQ(model(files.write("bad.mode", "p (0,0,0), (1,0,0);\nq")), nullptr);
    EXPECT_EQ(recorder.texts().back().rfind("MODE(", 0), 0u);
    RiStatus();
    EXPECT_EQ(model("/nonexistent/x.mode"), nullptr);
    EXPECT_EQ(recorder.texts().back(), "ファイル\"/nonexistent/x.mode\"が見つからない");
    RiStatus();
    // A null value, or a number where a text belongs, for any of the three kinds.
    const float number = 1;
    const RiParam null_name[] = {{"name", nullptr}, {nullptr, nullptr}};
    const RiParam number_turn[] = {{"turn", &number, RiValueKind::Numbers}, {nullptr, nullptr}};
    for (const char *kind : {"mode", "dxf", "vni"})
        for (const RiParam *params : {null_name, number_turn}) {
            SCOPED_TRACE(kind);
            EXPECT_EQ(RiPrimitiveV(kind, params), nullptr);
            EXPECT_EQ(recorder.texts().back(), "modeのパラメータに誤りがある");
            RiStatus();
        }
}

TEST_F(ModelKindTest, EmptyModelsAreMissedAndWireEveryEdge)
{
    ModelFiles files;
    SceneNode *empty = model(files.write("empty.mode", "# nothing\n"));
    ASSERT_NE(empty, nullptr);
    aim({0, 0, 0}, {0, 0, 1});
    EXPECT_EQ(intersect(empty), 0);
    SceneNode *cube = model(files.write("cube.mode", Cube));
    EXPECT_EQ(primitive_testing::wire_of(cube).size(), 4u); // the drawer keeps the last polygon's edges
}

} // namespace
