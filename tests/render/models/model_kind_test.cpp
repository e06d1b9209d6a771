// The polygon model kinds from files: parameters, file opening, the facing rules, normals,
// tangents, wire frame and the errors that discard the primitive.
#include "render/geometry/primitive_rays.h"
#include "render/models/polygon_model.h"
#include "support/render_fixture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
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

// A DXF drawing of one layer "Red" (colour 1) and one polyface triangle on it, 5 ahead.
std::string red_triangle_dxf()
{
    std::string text;
    for (const char *line :
         {"0",  "SECTION",  "2",  "TABLES", "0",  "TABLE",  "2",  "LAYER",  "70", "1",       "0",  "LAYER",
          "2",  "Red",      "62", "1",      "0",  "ENDTAB", "0",  "ENDSEC", "0",  "SECTION", "2",  "ENTITIES",
          "0",  "POLYLINE", "8",  "Red",    "70", "64",     "71", "3",      "72", "1",       "0",  "VERTEX",
          "10", "-1",       "20", "-1",     "30", "5",      "70", "192",    "0",  "VERTEX",  "10", "1",
          "20", "-1",       "30", "5",      "70", "192",    "0",  "VERTEX", "10", "0",       "20", "1",
          "30", "5",        "70", "192",    "0",  "VERTEX", "8",  "Red",    "70", "128",     "71", "1",
          "72", "2",        "73", "3",      "0",  "SEQEND", "0",  "ENDSEC"})
        text += std::string(line) + "\n";
    return text;
}

SceneNode *model_of(const char *kind, const std::string &path, const char *mode = nullptr)
{
    const char *name = path.c_str();
    std::vector<RiParam> params{{"name", &name, RiValueKind::Text}};
    if (mode)
        params.push_back({"mode", &mode, RiValueKind::Text});
    params.push_back({nullptr, nullptr});
    return RiPrimitiveV(kind, params.data());
}

// The hit of the camera ray along +z, shaded as far as the normal.
void shade_centre(SceneNode *node)
{
    aim({0, 0, 0}, {0, 0.01f, 1});
    shading::HitPart = nullptr;
    shading::HitAttribute = nullptr;
    ASSERT_EQ(node->descriptor->intersect_eye(node->instance), 2);
    shading::P = shading::E + shading::HitEntry * shading::I;
    shading::Cs = {0.5f, 0.5f, 0.5f};
    node->descriptor->normal(node->instance);
}

TEST_F(ModelKindTest, DxfLayersGiveColourRecordAndWireColour)
{
    ModelFiles files;
    const std::string path = files.write("red.dxf", red_triangle_dxf());
    GraphicsState *record = RiAttributeBegin();
    RiAttributeEnd();
    RiRegistName("Red", record);
    SceneNode *node = model_of("dxf", path);
    ASSERT_NE(node, nullptr);
    shade_centre(node);
    EXPECT_EQ(shading::Cs, color(1, 0, 0));
    EXPECT_EQ(shading::HitAttribute, record);
    // Without colours in "mode" the surface keeps its colour; the record still applies.
    SceneNode *plain = model_of("dxf", path, "N");
    shade_centre(plain);
    EXPECT_EQ(shading::Cs, color(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(shading::HitAttribute, record);

    struct ColourDrawer : SegmentDrawer {
        float colour[3] = {0, 0, 0};
        int draw(int, const WireSegment *) override { return 1; }
        void set_colour(float r, float g, float b) override { colour[0] = r, colour[1] = g, colour[2] = b; }
    } drawer;
    node->descriptor->wire(node->instance, node->node_matrix, drawer);
    EXPECT_EQ(drawer.colour[0], 255);
    EXPECT_EQ(drawer.colour[1], 0);
}

TEST_F(ModelKindTest, VniCornersGiveColourAndTextureCoordinates)
{
    ModelFiles files;
    const std::string path = files.write("corners.vni", "{ vertex { number 3  -1 -1 5  1 -1 5  0 1 5 }\n"
                                                        "normal { number 3  0 0 -1  0 0 -1  0 0 -1 }\n"
                                                        "uvw { number 3  0 0 0  1 0 0  0 1 0 }\n"
                                                        "rgb { number 2  1 0 0  0 0 1 }\n"
                                                        "shell s { number 1 { vertex 0 1 2 normal 0 1 2 "
                                                        "uvw 0 1 2 rgb 0 1 -1 } } }\n");
    SceneNode *node = model_of("vni", path);
    ASSERT_NE(node, nullptr);
    shade_centre(node);
    // At (0, 0.05, 5) the weights are 0.2375 of V0 (red), 0.2375 of V1 (blue) and 0.525 of V2,
    // which has no colour and takes the surface's (grey).
    const color Cs = shading::Cs;
    EXPECT_NEAR(Cs.r, 0.2375f + 0.525f * 0.5f, 1e-5);
    EXPECT_NEAR(Cs.g, 0.525f * 0.5f, 1e-5);
    EXPECT_NEAR(Cs.b, 0.2375f + 0.525f * 0.5f, 1e-5);
    ASSERT_EQ(node->descriptor->mapping(node->instance), 1);
    EXPECT_NEAR(shading::u, 0.2375f, 1e-5);
    EXPECT_NEAR(shading::v, 0.525f, 1e-5);
    // Without U in "mode" there are no texture coordinates.
    SceneNode *plain = model_of("vni", path, "NC");
    shade_centre(plain);
    EXPECT_EQ(plain->descriptor->mapping(plain->instance), 0);
}

// Through the hierarchy a ray finds what the plain walk finds, by every facing rule, for camera
// rays and for rays from anywhere: the same polygon, entry and exit. The model mixes a soup of
// triangles, triangles given twice (crossings at exactly the same distance, where the walk keeps
// the first it meets) and a sheet of quads sharing their edges, with rays aimed at its corners.
TEST_F(ModelKindTest, TheHierarchyFindsWhatThePlainWalkFinds)
{
    ModelFiles files;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> spread(-2, 2);
    const auto corner = [](float x, float y, float z) {
        return "(" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(z) + ")";
    };
    std::string soup;
    for (int i = 0; i < 300; ++i) {
        const float x = spread(random), y = spread(random), z = 6 + spread(random);
        const std::string triangle =
            "p " + corner(x, y, z) + ", " +
            corner(x + spread(random) / 2, y + spread(random) / 2, z + spread(random) / 2) + ", " +
            corner(x + spread(random) / 2, y + spread(random) / 2, z + spread(random) / 2) + ";\n";
        soup += triangle;
        if (i % 5 == 0)
            soup += triangle;
    }
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j) {
            const float x0 = 0.25f * float(i) - 1.5f, y0 = 0.25f * float(j) - 1.5f;
            const auto z = [](float x, float y) { return 7 + 0.3f * x * y; };
            soup += "p " + corner(x0, y0, z(x0, y0)) + ", " + corner(x0 + 0.25f, y0, z(x0 + 0.25f, y0)) + ", " +
                    corner(x0 + 0.25f, y0 + 0.25f, z(x0 + 0.25f, y0 + 0.25f)) + ", " +
                    corner(x0, y0 + 0.25f, z(x0, y0 + 0.25f)) + ";\n";
        }
    const std::string path = files.write("soup.mode", soup);
    std::uniform_int_distribution<int> grid(0, 12);
    for (const char *turn : {"both", "left", "right", "force"}) {
        SCOPED_TRACE(turn);
        SceneNode *node = model(path, turn);
        ASSERT_NE(node, nullptr);
        auto &instance = *static_cast<fotrel::ModelInstance *>(node->instance);
        auto &polygon_model = const_cast<fotrel::PolygonModel &>(*instance.model);
        ASSERT_NE(polygon_model.hierarchy, nullptr);
        const fotrel::GroupAccel *hierarchy = polygon_model.hierarchy;
        int hits = 0;
        for (int k = 0; k < 6000; ++k) {
            const bool from_eye = k % 2 == 0;
            const point origin = from_eye ? point() : point(spread(random), spread(random), spread(random) * 2);
            point towards{spread(random), spread(random), 6 + spread(random)};
            if (k % 3 == 0) { // a corner of the sheet's quads
                const float x = 0.25f * float(grid(random)) - 1.5f, y = 0.25f * float(grid(random)) - 1.5f;
                towards = {x, y, 7 + 0.3f * x * y};
            }
            aim(origin, towards - origin);
            short found[2];
            float entries[2], exits[2];
            void *parts[2];
            for (int walk = 0; walk < 2; ++walk) {
                polygon_model.hierarchy = walk == 0 ? hierarchy : nullptr;
                shading::HitPart = nullptr;
                found[walk] = fotrel::intersect_model(instance, from_eye);
                entries[walk] = shading::HitEntry;
                exits[walk] = shading::HitExit;
                parts[walk] = shading::HitPart;
            }
            polygon_model.hierarchy = hierarchy;
            ASSERT_EQ(found[0], found[1]) << k;
            if (found[0]) {
                ++hits;
                EXPECT_EQ(entries[0], entries[1]) << k;
                EXPECT_EQ(exits[0], exits[1]) << k;
                EXPECT_EQ(parts[0], parts[1]) << k;
            }
        }
        EXPECT_GT(hits, 1500);
    }
}

} // namespace
