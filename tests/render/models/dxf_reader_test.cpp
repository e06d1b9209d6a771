// The DXF reader: what each entity makes of the source (corners, groups, the order of the
// normals steps), the layer table, every fault with its place and line, hostile bytes, the
// palette, and drawings written by another program (ezdxf).
#include "render/models/dxf_palette.h"
#include "render/models/dxf_reader.h"
#include "support/render_fixture.h"

#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using fotrel::ModelSource;
using Groups = std::vector<std::pair<int, std::string>>;
using namespace std::string_literals;

// "code\nvalue\n" for each group.
std::string dxf(const Groups &groups)
{
    std::string text;
    for (const auto &[code, value] : groups)
        text += std::to_string(code) + "\n" + value + "\n";
    return text;
}

// A drawing whose only section is ENTITIES with these groups.
std::string entities(const Groups &body)
{
    Groups all{{0, "SECTION"}, {2, "ENTITIES"}};
    all.insert(all.end(), body.begin(), body.end());
    all.push_back({0, "ENDSEC"});
    return dxf(all);
}

// A polygon mesh header with M x N vertices (x = column, y = row, z = 10), and its SEQEND.
Groups mesh(int flags, int m, int n)
{
    // Code 71 holds M, the number of rows, and 72 holds N, the number of columns. In the flags, 16
    // marks a polygon mesh and adding 1 closes it in the M direction.
    Groups g{{0, "POLYLINE"}, {66, "1"}, {70, std::to_string(flags)}, {71, std::to_string(m)}, {72, std::to_string(n)}};
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < n; ++j)
            g.insert(g.end(),
                     {{0, "VERTEX"}, {10, std::to_string(j)}, {20, std::to_string(i)}, {30, "10"}, {70, "64"}});
    // SEQEND has to stay the last group: a test puts another entity in front of it by inserting at
    // end() - 1.
    g.push_back({0, "SEQEND"});
    return g;
}

Groups face_record(std::vector<int> indices, const char *layer = "0")
{
    // Vertex flag 128 without 64 marks a face record instead of a position. The indices go under
    // codes 71 upwards, count from 1, and may be negative to hide the edge that starts there. With
    // three indices a record has six groups, a size the fault table depends on.
    Groups g{{0, "VERTEX"}, {8, layer}, {70, "128"}};
    for (std::size_t i = 0; i < indices.size(); ++i)
        g.push_back({71 + static_cast<int>(i), std::to_string(indices[i])});
    return g;
}

// A polyface header with M positions (0,0,0), (1,0,0), (2,0,0)... and room for N faces.
Groups polyface(int m, int n)
{
    // The list has 4 + 3M groups and no SEQEND, so that face records can be appended; a caller
    // that wants the polyline closed adds SEQEND itself.
    Groups g{{0, "POLYLINE"}, {70, "64"}, {71, std::to_string(m)}, {72, std::to_string(n)}};
    for (int i = 0; i < m; ++i)
        g.insert(g.end(), {{0, "VERTEX"}, {10, std::to_string(i)}, {70, "192"}});
    return g;
}

Groups operator+(Groups a, const Groups &b)
{
    // The left operand is a copy that gets extended, so a chain of sums keeps the order of the
    // drawing and leaves its operands unchanged.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The corners of polygon p as position indices.
std::vector<int> corners(const ModelSource &source, int p)
{
    // The checked access turns a bad index into a failed test instead of a read outside the array.
    const fotrel::SourcePolygon &polygon = source.polygons.at(static_cast<std::size_t>(p));
    std::vector<int> result;
    for (int i = 0; i < polygon.count; ++i) {
        const fotrel::SourceCorner &c = source.corners.at(static_cast<std::size_t>(polygon.first_corner + i));
        // A corner uses one index for both its position and its normal. Checking that here covers
        // every polygon whose corners a test looks at.
        EXPECT_EQ(c.position, c.normal);
        result.push_back(c.position);
    }
    return result;
}

// Feeds drawings held in memory to the reader and turns its reports into strings that can be
// compared. A drawing goes through a temporary file, because the reader takes an open stream; the
// file name it is given shows up in the messages.
class DxfReader : public testing_support::RenderTest {
protected:
    bool read(std::string_view bytes, ModelSource &out, const Matrix &transform = IdentityMatrix)
    {
        // A temporary file is opened in binary mode, so NUL bytes and CR LF pairs reach the reader
        // as they were written.
        std::FILE *file = std::tmpfile();
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        // A stream has to be repositioned between writing and reading, and the reader must begin
        // at the first byte.
        std::rewind(file);
        const bool ok = fotrel::read_dxf(file, "t.dxf", transform, out);
        std::fclose(file);
        return ok;
    }

    // Reads a drawing that must fail, and returns its one message.
    std::string failure(std::string_view bytes)
    {
        recorder.clear();
        ModelSource out;
        EXPECT_FALSE(read(bytes, out));
        const std::vector<std::string> texts = recorder.texts();
        // When there is not exactly one message, the count is returned as text. It cannot equal an
        // expected message, so the comparison fails and shows what happened.
        return texts.size() == 1 ? texts[0] : "(" + std::to_string(texts.size()) + " messages)";
    }

    // Builds the full report, with its tab and closing newline: place is the number of the reading
    // step that failed, and line counts the lines read up to then.
    static std::string line_error(int place, long line)
    {
        return "DXF(" + std::to_string(place) + ") :\tファイルt.dxf(" + std::to_string(line) + ")に誤りがある\n";
    }
};

TEST_F(DxfReader, ThreeDFacesAreFourCornerPolygonsOfTheirOwnOnTheRoot)
{
    Matrix shift = IdentityMatrix;
    shift[3][2] = 100; // camera space is object space moved 100 along z
    // The second face gives nothing but the x of its second corner, so its other coordinates show
    // what omitted values become.
    const std::string text = entities({{0, "3DFACE"},
                                       {8, "0"},
                                       {10, "1"},
                                       {20, "2"},
                                       {30, "3"},
                                       {11, "4"},
                                       {21, "5"},
                                       {31, "6"},
                                       {12, "7"},
                                       {22, "8"},
                                       {32, "9"},
                                       {13, "7"},
                                       {23, "8"},
                                       {33, "9"},
                                       {0, "3DFACE"},
                                       {11, "1.5"}});
    ModelSource source;
    ASSERT_TRUE(read(text, source, shift));
    EXPECT_TRUE(recorder.texts().empty());
    ASSERT_EQ(source.polygons.size(), 2u);
    // Entries of 0 or more in root are polygon indices. A face stands there by itself, without a
    // group.
    EXPECT_EQ(source.root, (std::vector<int>{0, 1}));
    EXPECT_EQ(source.normals_order, (std::vector<int>{0, 1}));
    EXPECT_TRUE(source.groups.empty());
    EXPECT_TRUE(source.parts.empty());
    // The repeated fourth corner stays: four slots each, shared with nothing.
    EXPECT_EQ(corners(source, 0), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(corners(source, 1), (std::vector<int>{4, 5, 6, 7}));
    for (const fotrel::SourcePolygon &p : source.polygons) {
        EXPECT_EQ(p.count, 4);
        // The drawing has no layer table, so layer "0" finds no part and the polygon keeps -1.
        EXPECT_EQ(p.part, -1);
        EXPECT_FALSE(p.normals_given);
    }
    // Two faces of four corners make eight slots. The third and fourth corners of the first face
    // are the same point but are not merged.
    ASSERT_EQ(source.positions.size(), 8u);
    ASSERT_EQ(source.normals.size(), 8u);
    // The transform is applied while reading: z = 3 is stored as 103.
    testing_support::expect_near(source.positions[0], {1, 2, 103});
    testing_support::expect_near(source.positions[3], {7, 8, 109});
    testing_support::expect_near(source.positions[4], {0, 0, 100}); // corners not given are 0
    testing_support::expect_near(source.positions[5], {1.5f, 0, 100});
    for (const point &n : source.normals)
        testing_support::expect_near(n, {0, 0, 0});
}

TEST_F(DxfReader, EntitiesWithNothingButEndsecIsAnEmptyModel)
{
    ModelSource source;
    // An empty section is a success, not a fault: the reader returns true with no polygons and no
    // message.
    ASSERT_TRUE(read(entities({}), source));
    EXPECT_TRUE(source.polygons.empty());
    EXPECT_TRUE(source.root.empty());
    EXPECT_TRUE(recorder.texts().empty());
}

TEST_F(DxfReader, MeshTrianglesAreMadeAtTheHeaderAndTheirNormalsStepWaitsForSeqend)
{
    struct Case {
        int flags;
        std::size_t triangles;
    } const cases[] = {{16, 12}, {17, 18}};
    // A grid of 3 rows and 4 columns has 2 * 3 cells of two triangles, which makes 12. Closing it
    // in M adds a row of three cells from the last row back to the first, which makes 18.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        ModelSource source;
        Groups body = mesh(c.flags, 3, 4);
        // A 3D face after the header but before SEQEND: its normals step runs at once, the
        // mesh's only at SEQEND.
        body.insert(body.end() - 1, {{0, "3DFACE"}, {10, "0"}});
        ASSERT_TRUE(read(entities(body), source));
        ASSERT_EQ(source.groups.size(), 1u);
        const std::vector<int> &group = source.groups[0];
        ASSERT_EQ(group.size(), c.triangles);
        // The mesh's triangles exist as soon as its header has been read and take indices 0 to
        // count - 1, so the face that follows gets the index equal to that count.
        const int face = static_cast<int>(c.triangles);
        // A negative entry in root names a group: -1 is group 0 and -2 is group 1.
        EXPECT_EQ(source.root, (std::vector<int>{-1, face}));
        // Pool entry i N + j holds vertex (row i, column j).
        ASSERT_EQ(source.positions.size(), 12u + 4u);
        // Entry 6 is 1 * 4 + 2, so it is row 1, column 2, at x = 2 and y = 1.
        testing_support::expect_near(source.positions[6], {2, 1, 10});
        // First cell, then the last cell of the grid, then (flags 17) the closing row.
        EXPECT_EQ(corners(source, group[0]), (std::vector<int>{0, 1, 5}));
        // A cell whose first corner is a gives (a, a + 1, a + N + 1) and (a, a + N + 1, a + N).
        // With N = 4 the first cell gives (0, 1, 5) and (0, 5, 4), and the last, starting at 6,
        // gives (6, 7, 11) and (6, 11, 10).
        EXPECT_EQ(corners(source, group[1]), (std::vector<int>{0, 5, 4}));
        EXPECT_EQ(corners(source, group[10]), (std::vector<int>{6, 7, 11}));
        EXPECT_EQ(corners(source, group[11]), (std::vector<int>{6, 11, 10}));
        if (c.flags == 17) {
            // The closing row joins row 2 to row 0, so the far corners wrap round: from 8 and 9
            // the cell goes to 1 and 0 rather than to 13 and 12, which would belong to the 3D
            // face.
            EXPECT_EQ(corners(source, group[12]), (std::vector<int>{8, 9, 1}));
            EXPECT_EQ(corners(source, group[13]), (std::vector<int>{8, 1, 0}));
            EXPECT_EQ(corners(source, group[16]), (std::vector<int>{10, 11, 3}));
            EXPECT_EQ(corners(source, group[17]), (std::vector<int>{10, 3, 2}));
        }
        // The face's step, then the group's list, whose head is the triangle made last.
        std::vector<int> order{face};
        // Reading the group backwards gives the expected order, and the face comes first because
        // its step did not wait for SEQEND.
        order.insert(order.end(), group.rbegin(), group.rend());
        EXPECT_EQ(source.normals_order, order);
        for (const int p : group)
            EXPECT_EQ(source.polygons[static_cast<std::size_t>(p)].part, -1);
    }
}

TEST_F(DxfReader, PolyfaceFacesUseAbsoluteIndicesAndTheirLayer)
{
    const std::string layers = dxf({{0, "SECTION"},
                                    {2, "TABLES"},
                                    {0, "TABLE"},
                                    {2, "LAYER"},
                                    {70, "2"},
                                    {0, "LAYER"},
                                    {2, "Red"},
                                    {62, "1"},
                                    {0, "LAYER"},
                                    {2, "Blue"},
                                    {62, "5"},
                                    {0, "ENDTAB"},
                                    {0, "ENDSEC"}});
    // The header has room for 3 faces, yet four records are accepted, so not every record counts
    // towards N. The first has a zero as its third index and the last has just two indices, and
    // neither makes a polygon. The zero is therefore not merely skipped, since 1, 2 and 4 would
    // have been enough for a triangle.
    const Groups body = polyface(4, 3) + face_record({1, 2, 0, 4}, "Red") + face_record({-1, 2, 3}, "Blue") +
                        face_record({4, -3, 2, 1}, "red") + face_record({1, 2}) + Groups{{0, "SEQEND"}};
    ModelSource source;
    ASSERT_TRUE(read(layers + entities(body), source));
    ASSERT_EQ(source.groups.size(), 1u);
    const std::vector<int> &group = source.groups[0];
    ASSERT_EQ(group.size(), 2u);
    // The signs are dropped and 1 is subtracted: -1, 2, 3 becomes 0, 1, 2.
    EXPECT_EQ(corners(source, group[0]), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(corners(source, group[1]), (std::vector<int>{3, 2, 1, 0}));
    // The part is the position of the layer in the table, where "Red" is 0 and "Blue" is 1.
    EXPECT_EQ(source.polygons[static_cast<std::size_t>(group[0])].part, 1);  // "Blue"
    EXPECT_EQ(source.polygons[static_cast<std::size_t>(group[1])].part, -1); // "red" is not "Red"
    // Polyface normals steps run in the order the faces were made, unlike those of a mesh, which
    // run backwards.
    EXPECT_EQ(source.normals_order, group);
    testing_support::expect_near(source.positions[3], {3, 0, 0});
}

TEST_F(DxfReader, LayerTableGivesNamesColoursAndRegisteredRecords)
{
    // This integer merely lends its address to the name. The test compares the pointer and never
    // reads a graphics state through it.
    int record = 0;
    RiRegistName("Red", &record);
    GraphicsState *const red = static_cast<GraphicsState *>(static_cast<void *>(&record));
    // The layer table announces 9 entries but holds two, so ENDTAB has to end it early. The handle
    // under code 5, the flags and the line type are extra groups that a layer entry must let pass.
    const std::string text = dxf({{0, "SECTION"},  {2, "TABLES"},     {0, "TABLE"},  {2, "LTYPE"},      {70, "1"},
                                  {0, "LTYPE"},    {2, "CONTINUOUS"}, {0, "ENDTAB"}, // not read
                                  {0, "TABLE"},    {2, "LAYER"},      {70, "9"},     {0, "LAYER"},      {5, "10"},
                                  {2, "Red"},      {70, "0"},         {62, "-3"},    {6, "CONTINUOUS"}, {0, "LAYER"},
                                  {2, "NoColour"}, {0, "ENDTAB"},     {0, "ENDSEC"}}) +
                             entities({});
    ModelSource source;
    ASSERT_TRUE(read(text, source)) << testing::PrintToString(recorder.texts());
    ASSERT_EQ(source.parts.size(), 2u);
    EXPECT_EQ(source.parts[0].name, "Red");
    // The sign is kept as read; the palette deals with negative numbers later.
    EXPECT_EQ(source.parts[0].colour_number, -3);
    EXPECT_EQ(source.parts[0].registered, red);
    EXPECT_EQ(source.parts[1].name, "NoColour");
    // A layer without a colour group gets 0, and one whose name was not registered gets a null
    // record.
    EXPECT_EQ(source.parts[1].colour_number, 0);
    EXPECT_EQ(source.parts[1].registered, nullptr);
}

TEST_F(DxfReader, LaterLayerTableReplacesTheFirstAndLongNamesStayWhole)
{
    // Forty characters, used both in the table and in the face record, so cutting the name at
    // either place would break the match or the comparison below.
    const std::string name(40, 'n');
    const std::string text = dxf({{0, "SECTION"},
                                  {2, "TABLES"},
                                  {0, "TABLE"},
                                  {2, "LAYER"},
                                  {70, "1"},
                                  {0, "LAYER"},
                                  {2, "First"},
                                  {0, "ENDTAB"},
                                  {0, "TABLE"},
                                  {2, "LAYER"},
                                  {70, "1"},
                                  {0, "LAYER"},
                                  {2, name},
                                  {0, "ENDTAB"},
                                  {0, "ENDSEC"}}) +
                             entities(polyface(3, 1) + face_record({1, 2, 3}, name.c_str()));
    ModelSource source;
    ASSERT_TRUE(read(text, source));
    // One part remains after two tables of one layer each, so the second table does not add to the
    // first.
    ASSERT_EQ(source.parts.size(), 1u);
    EXPECT_EQ(source.parts[0].name, name);
    // The face finds its layer at index 0 of the new table.
    EXPECT_EQ(source.polygons.at(0).part, 0);
}

TEST_F(DxfReader, IndentedKeywordsAreNotRecognised)
{
    ModelSource source;
    // An unknown keyword takes its own groups with it, so the x of 1 must not leak into the face
    // that follows.
    ASSERT_TRUE(read(entities({{0, " 3DFACE"}, {10, "1"}, {0, "3DFACE "}, {10, "2"}}), source));
    // The indented one is skipped; a trailing blank is cut off.
    ASSERT_EQ(source.polygons.size(), 1u);
    testing_support::expect_near(source.positions[0], {2, 0, 0});
    EXPECT_EQ(failure("0\n SECTION\n2\nENTITIES\n0\nENDSEC\n"), line_error(1, 2));
}

TEST_F(DxfReader, EachFaultIsReportedAtItsPlaceAndLine)
{
    const std::string tables = dxf({{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"}}); // 8 lines
    // Several values sit at the edge of integer arithmetic. 65536 * 65536 is 2^32, which becomes 0
    // in 32 bits, so the pool limit has to be tested without wrapping. 99999999999 does not fit an
    // int even before it is multiplied. INT_MIN has no positive counterpart, so dropping the sign
    // of a face index needs care.
    const struct Case {
        const char *what;
        std::string text;
        // A place belongs to a step of the reading, not to a kind of fault: a bad coordinate and
        // the end of the file inside a face both give 40, and the oversized pools all give 52.
        int place;
        long line;
    } cases[] = {
        {"empty file", "", 1, 0},
        {"no ENTITIES section", dxf({{0, "SECTION"}, {2, "HEADER"}, {9, "$X"}, {0, "ENDSEC"}, {0, "EOF"}}), 1, 10},
        {"code is not a number", "x\nSECTION\n", 1, 1},
        {"section name code", dxf({{0, "SECTION"}, {3, "ENTITIES"}}), 2, 3},
        {"file ends in a skipped section", dxf({{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}}), 3, 6},
        {"a group at table level", dxf({{0, "SECTION"}, {2, "TABLES"}, {2, "LAYER"}}), 10, 6},
        {"file ends inside a table", dxf({{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LTYPE"}}), 11, 8},
        {"a handle before the count", tables + dxf({{5, "2"}, {70, "1"}}), 20, 9},
        {"the count is not a number", tables + dxf({{70, "many"}}), 20, 10},
        {"a count of 0", tables + dxf({{70, "0"}, {0, "LAYER"}}), 21, 10},
        {"no LAYER after the count", tables + dxf({{70, "1"}, {0, "ENDTAB"}}), 22, 12},
        {"colour not a number", tables + dxf({{70, "1"}, {0, "LAYER"}, {2, "A"}, {62, "red"}}), 23, 16},
        {"file ends in the layer table", tables + dxf({{70, "2"}, {0, "LAYER"}, {2, "A"}}), 23, 14},
        // The count ends the table after one entry; "2 B" then stands at table level.
        {"count smaller than the entries",
         tables + dxf({{70, "1"}, {0, "LAYER"}, {2, "A"}, {0, "LAYER"}, {2, "B"}, {0, "ENDTAB"}}), 10, 18},
        {"file ends before ENDSEC", dxf({{0, "SECTION"}, {2, "ENTITIES"}, {999, "comment"}}), 30, 6},
        {"face coordinate", dxf({{0, "SECTION"}, {2, "ENTITIES"}, {0, "3DFACE"}, {10, "one"}}), 40, 8},
        {"file ends in a face", dxf({{0, "SECTION"}, {2, "ENTITIES"}, {0, "3DFACE"}, {10, "1"}}), 40, 8},
        {"header flag", entities({{0, "POLYLINE"}, {70, "?"}}), 50, 8},
        {"file ends in a header", dxf({{0, "SECTION"}, {2, "ENTITIES"}, {0, "POLYLINE"}, {71, "2"}}), 50, 8},
        {"no M or N (a plain polyline)", entities({{0, "POLYLINE"}, {70, "8"}, {0, "VERTEX"}}), 51, 9},
        {"N is 0", entities({{0, "POLYLINE"}, {70, "16"}, {71, "3"}, {72, "0"}, {0, "VERTEX"}}), 51, 13},
        {"negative M", entities({{0, "POLYLINE"}, {70, "64"}, {71, "-3"}, {72, "2"}, {0, "VERTEX"}}), 51, 13},
        {"M N beyond the pool limit",
         entities({{0, "POLYLINE"}, {70, "16"}, {71, "65536"}, {72, "65536"}, {0, "SEQEND"}}), 52, 13},
        {"M N beyond int", entities({{0, "POLYLINE"}, {70, "17"}, {71, "99999999999"}, {72, "99999999999"}, {0, "X"}}),
         52, 13},
        {"polyface pool beyond the limit",
         entities({{0, "POLYLINE"}, {70, "64"}, {71, "2000000000"}, {72, "1"}, {0, "X"}}), 52, 13},
        {"vertex before any polyline", entities({{0, "VERTEX"}, {10, "1"}, {0, "SEQEND"}}), 60, 9},
        {"vertex index", entities({{0, "POLYLINE"}, {70, "64"}, {71, "3"}, {72, "1"}, {0, "VERTEX"}, {71, "x"}}), 61,
         16},
        {"file ends in a vertex",
         dxf({{0, "SECTION"}, {2, "ENTITIES"}, {0, "POLYLINE"}, {71, "1"}, {72, "1"}, {0, "VERTEX"}}), 61, 12},
        // 2 groups start the section, 13 make the polyface, each record has 6: a record ends at
        // the code of the group that follows it, line 2 * (15 + 6 r) + 1 after record r.
        {"a face more than N",
         entities(polyface(3, 2) + face_record({1, 2, 3}) + face_record({1, 2, 3}) + face_record({3, 2, 1}) +
                  Groups{{0, "SEQEND"}}),
         62, 67},
        {"face index beyond the pool", entities(polyface(3, 2) + face_record({1, 2, 4}) + Groups{{0, "SEQEND"}}), 63,
         43},
        {"face index of INT_MIN",
         entities(polyface(3, 2) + face_record({1, 2, std::numeric_limits<int>::min()}) + Groups{{0, "SEQEND"}}), 63,
         43},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The whole message is compared, so place, file name and line must be right together, and
        // a second message would also fail.
        EXPECT_EQ(failure(c.text), line_error(c.place, c.line));
    }
}

// Bytes from outside: each drawing is read or refused with one message, never more.
TEST_F(DxfReader, HostileBytesAreSurvived)
{
    // The huge layer count must not be used as an amount to reserve, since just one entry follows.
    // The closed mesh of one row joins that row to itself, and the extra position vertex arrives
    // when the pool of two is already full. The lines of 600000 characters check that neither a
    // value nor a code depends on a fixed length.
    const struct Case {
        const char *what;
        // Literals with NUL bytes carry the s suffix, because a plain literal would be cut at its
        // first NUL. The truncated drawing keeps 22 characters, which ends it right after the code
        // 0 that should introduce ENDSEC.
        std::string text;
        // True means the drawing is read without a message, false that it is refused with exactly
        // one.
        bool reads;
    } cases[] = {
        {"NUL bytes after a code", "0\0\nSECTION\n2\nENTITIES\n0\nENDSEC\n"s, true},
        {"NUL byte as a code", "\0\nSECTION\n"s, false},
        {"NUL bytes in a keyword", "0\nSECTION\0\n2\nENTITIES\n0\nEND\0SEC\n0\nENDSEC\n"s, true},
        {"bytes after ENDSEC", entities({}) + "\0\xff\x83"s, true},
        {"truncated in a value", entities({}).substr(0, 22), false},
        {"a huge layer count",
         dxf({{0, "SECTION"},
              {2, "TABLES"},
              {0, "TABLE"},
              {2, "LAYER"},
              {70, "2147483647"},
              {0, "LAYER"},
              {2, "A"},
              {0, "ENDTAB"},
              {0, "ENDSEC"}}) +
             entities({}),
         true},
        {"a negative layer count",
         dxf({{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"}, {70, "-1"}, {0, "LAYER"}}), false},
        {"colour beyond 16 bits",
         dxf({{0, "SECTION"},
              {2, "TABLES"},
              {0, "TABLE"},
              {2, "LAYER"},
              {70, "1"},
              {0, "LAYER"},
              {62, "99999999999999999999"},
              {0, "ENDTAB"},
              {0, "ENDSEC"}}) +
             entities({}),
         true},
        {"more position vertices than the pool",
         entities(polyface(2, 1) + Groups{{0, "VERTEX"}, {10, "9"}, {70, "192"}} + face_record({1, 2, 2})), true},
        {"Shift-JIS layer name",
         dxf({{0, "SECTION"},
              {2, "TABLES"},
              {0, "TABLE"},
              {2, "LAYER"},
              {70, "1"},
              {0, "LAYER"},
              {2, "\x83\x8c\x83\x43\x83\x84\x81\x5c"},
              {0, "ENDTAB"},
              {0, "ENDSEC"}}) +
             entities(polyface(3, 1) + face_record({1, 2, 3}, "\x83\x8c\x83\x43\x83\x84\x81\x5c")),
         true},
        {"a line longer than any buffer", entities({{999, std::string(600000, 'x')}, {0, "3DFACE"}}), true},
        {"a code line longer than any buffer", std::string(600000, '7') + "\nSECTION\n", false},
        {"numbers beyond float", entities({{0, "3DFACE"}, {10, "1e999"}, {20, "-1e99999"}, {30, "1e-99999"}}), true},
        {"mesh of one row closed", entities(mesh(17, 1, 3)), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        recorder.clear();
        ModelSource source;
        EXPECT_EQ(read(c.text, source), c.reads);
        EXPECT_EQ(recorder.texts().size(), c.reads ? 0u : 1u);
        // This also runs after a refusal, so whatever polygons a failed read leaves behind must
        // still have corners inside the pool.
        for (std::size_t p = 0; p < source.polygons.size(); ++p)
            for (const int k : corners(source, static_cast<int>(p)))
                EXPECT_TRUE(k >= 0 && static_cast<std::size_t>(k) < source.positions.size());
    }
}

TEST_F(DxfReader, CrLfLineEndsReadAsLf)
{
    // The drawing mixes names, a colour, a negative index and a fraction, so a CR left on a value
    // could show in either text or numbers.
    const std::string lf =
        dxf({{0, "SECTION"},
             {2, "TABLES"},
             {0, "TABLE"},
             {2, "LAYER"},
             {70, "1"},
             {0, "LAYER"},
             {2, "Red"},
             {62, "1"},
             {0, "ENDTAB"},
             {0, "ENDSEC"}}) +
        entities(polyface(3, 1) + face_record({1, -2, 3}, "Red") + Groups{{0, "3DFACE"}, {10, "1.5"}});
    std::string crlf;
    // Each LF becomes CR LF and other characters are copied unchanged.
    for (const char c : lf)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    ModelSource a, b;
    ASSERT_TRUE(read(lf, a));
    ASSERT_TRUE(read(crlf, b)) << testing::PrintToString(recorder.texts());
    ASSERT_EQ(b.parts.size(), 1u);
    // The part index below cannot find a stray CR by itself, because a name that kept it in both
    // the table and the record would still match.
    EXPECT_EQ(b.parts[0].name, "Red");
    EXPECT_EQ(b.parts[0].colour_number, 1);
    ASSERT_EQ(b.polygons.size(), a.polygons.size());
    EXPECT_EQ(b.polygons[0].part, 0);
    EXPECT_EQ(b.root, a.root);
    ASSERT_EQ(b.positions.size(), a.positions.size());
    for (std::size_t i = 0; i < a.positions.size(); ++i)
        EXPECT_EQ(b.positions[i], a.positions[i]);
    // A fault in a CRLF file counts the same lines.
    EXPECT_EQ(failure("0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\n3DFACE\r\n10\r\nx\r\n"), line_error(40, 8));
}

TEST(DxfPalette, EntriesFollowTheNamedColoursHuesAndGreys)
{
    // From 10 to 249 the tens step the hue by 15 degrees: 10 is red, 90 is 120 degrees and so
    // green, 170 is 240 degrees and so blue. The last digit sets the shade: pairs grow darker,
    // from 255 at 0 down to 38 at 8, and an odd digit mixes the colour halfway to white, so 10 is
    // (255, 0, 0) and 11 is (255, 127, 127). Fractions are cut off, as 63.75 gives 63 for entry
    // 20.
    const struct Row {
        int index;
        int r, g, b;
    } rows[] = {
        {0, 0, 0, 0},         {1, 255, 0, 0},    {2, 255, 255, 0},     {3, 0, 255, 0},
        {4, 0, 255, 255},     {5, 0, 0, 255},    {6, 255, 0, 255},     {7, 255, 255, 255},
        {9, 255, 255, 255},   {10, 255, 0, 0},   {11, 255, 127, 127},  {12, 165, 0, 0},
        {13, 165, 82, 82},    {18, 38, 0, 0},    {19, 38, 19, 19},     {20, 255, 63, 0},
        {21, 255, 159, 127},  {90, 0, 255, 0},   {91, 127, 255, 127},  {170, 0, 0, 255},
        {240, 255, 0, 63},    {249, 38, 19, 23}, {250, 84, 84, 84},    {254, 220, 220, 220},
        {255, 255, 255, 255}, {-3, 0, 255, 0},   {256, 255, 255, 255}, {-2147483647 - 1, 255, 255, 255},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.index);
        // A negative number takes the colour of its absolute value, so -3 is the green of 3.
        // Numbers outside the table, 256 and the smallest int, give white; the latter cannot
        // simply be negated.
        const fotrel::PaletteColour c = fotrel::dxf_palette(row.index);
        EXPECT_EQ(c.r, row.r);
        EXPECT_EQ(c.g, row.g);
        EXPECT_EQ(c.b, row.b);
    }
}

// Drawings written by ezdxf (make_dxf.py beside them): R12 with its HEADER, the tables with
// handles in every entry, BLOCKS, and the entities with handles and layers.
TEST_F(DxfReader, ReadsDrawingsOfAnotherWriter)
{
    // The folder is found from the path of this source file as it was compiled, so the source tree
    // must still be reachable when the test runs.
    const std::filesystem::path folder = std::filesystem::path(__FILE__).parent_path() / "../../data/models";
    const auto read_file = [&](const char *name, ModelSource &out) {
        std::FILE *file = std::fopen((folder / name).string().c_str(), "rb");
        // ASSERT_NE would return without a value, which a lambda returning bool does not allow, so
        // the null stream is reported here and then tested separately.
        EXPECT_NE(file, nullptr) << name;
        if (!file)
            return false;
        const bool ok = fotrel::read_dxf(file, name, IdentityMatrix, out);
        std::fclose(file);
        return ok;
    };

    ModelSource faces;
    ASSERT_TRUE(read_file("ezdxf_faces.dxf", faces)) << testing::PrintToString(recorder.texts());
    // The writer puts two layers of its own first, so the drawing's own layers start at index 2.
    ASSERT_EQ(faces.parts.size(), 4u);
    EXPECT_EQ(faces.parts[2].name, "Red");
    EXPECT_EQ(faces.parts[2].colour_number, 1);
    EXPECT_EQ(faces.parts[3].name, "Grey");
    EXPECT_EQ(faces.parts[3].colour_number, 252);
    EXPECT_EQ(faces.root, (std::vector<int>{0, 1, 2}));
    // Three faces with four slots each. Position 7 is therefore the last corner of the second face
    // and position 8 the first corner of the third.
    ASSERT_EQ(faces.positions.size(), 12u);
    testing_support::expect_near(faces.positions[2], {1, 1, 5});
    testing_support::expect_near(faces.positions[7], {2, 2, 6});
    testing_support::expect_near(faces.positions[8], {-1, -1, 7});

    ModelSource meshes;
    ASSERT_TRUE(read_file("ezdxf_mesh.dxf", meshes)) << testing::PrintToString(recorder.texts());
    // Both entities are polylines, so root holds two groups and no single polygons.
    EXPECT_EQ(meshes.root, (std::vector<int>{-1, -2}));
    ASSERT_EQ(meshes.groups.size(), 2u);
    // A mesh of 3 by 4 vertices gives 12 triangles, while the cube keeps its 6 faces as polygons
    // of four corners.
    ASSERT_EQ(meshes.groups[0].size(), 12u);
    ASSERT_EQ(meshes.groups[1].size(), 6u);
    // Row 2, column 3 is entry 2 * 4 + 3 = 11, the last position of the mesh.
    testing_support::expect_near(meshes.positions[11], {3, 2, 16}); // vertex (2, 3)
    const int cube_layer = 2;                                       // after "0" and "Defpoints"
    ASSERT_EQ(meshes.parts.at(cube_layer).name, "Cube");
    EXPECT_EQ(meshes.parts[cube_layer].colour_number, 3);
    for (const int p : meshes.groups[1]) {
        EXPECT_EQ(meshes.polygons[static_cast<std::size_t>(p)].part, cube_layer);
        EXPECT_EQ(meshes.polygons[static_cast<std::size_t>(p)].count, 4);
    }
    // ezdxf lists the cube's corners as its faces first use them, after the mesh's 12
    // positions: the bottom face (0,0,0), (0,1,0), (1,1,0), (1,0,0) takes the first four.
    EXPECT_EQ(corners(meshes, meshes.groups[1][0]), (std::vector<int>{12, 13, 14, 15}));
    // The pool runs on through the drawing, so the cube's vertex number 1 becomes index 12, number
    // 2 becomes 13 and number 7 becomes 18.
    testing_support::expect_near(meshes.positions[13], {0, 1, 0});
    testing_support::expect_near(meshes.positions[18], {1, 1, 1});
}

} // namespace
