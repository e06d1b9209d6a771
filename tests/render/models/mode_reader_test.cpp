// The mode file reader: polygons, dropped corners, given normals, and every line error.
#include "render/models/mode_reader.h"
#include "support/render_fixture.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using ModeReaderTest = testing_support::RenderTest;

// Outcome of one parse. A failed read returns its source too, so a test has to check ok before it
// relies on the contents.
struct Read {
    bool ok;
    fotrel::ModelSource source;
};

Read read(const std::string &text, const Matrix &transform = IdentityMatrix)
{
    std::FILE *file = std::tmpfile();
    // Written by size rather than as a C string, so zero bytes inside the text reach the reader.
    std::fwrite(text.data(), 1, text.size(), file);
    // Without the rewind the reader would start at the end of what was just written and find
    // nothing.
    std::rewind(file);
    Read result{};
    result.ok = fotrel::read_mode(file, "model.mode", transform, result.source);
    std::fclose(file);
    return result;
}

TEST_F(ModeReaderTest, PolygonsKeepTheirDistinctCorners)
{
    const Read r = read("# a triangle whose last corner closes it, a polygon of two corners, a quad\n"
                        "p (0,0,0), (1,0,0), (1,1,0), (0,0,0);\n"
                        "p (0,0,0), (0,0,0), (1,0,0);\n"
                        "p (0, 0, 1), (2, 0, 1), (2, 0.00002, 1), (2, 2, 1), (0, 2, 1);\n");
    // Three polygons go in and two come out: the triangle's fourth corner repeats its first, and
    // the second statement has only two distinct corners, so it is left out without failing the
    // read.
    ASSERT_TRUE(r.ok);
    const fotrel::ModelSource &s = r.source;
    ASSERT_EQ(s.polygons.size(), 2u);
    EXPECT_EQ(s.polygons[0].count, 3);
    EXPECT_EQ(s.polygons[1].count, 4); // the corner within 5e-5 of the one before is dropped
    EXPECT_FALSE(s.polygons[0].normals_given);
    EXPECT_EQ(s.root, (std::vector<int>{0, 1}));
    EXPECT_EQ(s.normals_order, (std::vector<int>{0, 1}));
    // Each polygon has positions and normals of its own.
    ASSERT_EQ(s.positions.size(), 7u);
    // Corners 0 to 2 are the triangle's and 3 to 6 the quad's. Corner 5 is therefore the quad's
    // third, (2, 2, 1), because the near-duplicate took no place.
    EXPECT_EQ(s.corners[3].position, 3);
    EXPECT_EQ(s.positions[s.corners[5].position], point(2, 2, 1));
    EXPECT_EQ(s.normals[3], point(0, 0, 0));
}

TEST_F(ModeReaderTest, GivenNormalsAndTheTransformation)
{
    Matrix moved = IdentityMatrix;
    moved[3][2] = 5;
    // Six numbers in a vertex are a position and a normal, three a position alone. One vertex with
    // a normal is enough to set normals_given; the others keep a zero normal.
    const Read r = read("p (0, 0, 0, 0, 0, -1), (1, 0, 0), (0, 1, 0.00001);", moved);
    ASSERT_TRUE(r.ok);
    const fotrel::ModelSource &s = r.source;
    ASSERT_EQ(s.polygons.size(), 1u);
    EXPECT_TRUE(s.polygons[0].normals_given);
    EXPECT_EQ(s.positions[0], point(0, 0, 5));
    EXPECT_EQ(s.positions[2], point(0, 1, 5)); // a coordinate below 5e-5 is 0
    // The move along z shifts positions but leaves the normal's direction as it was.
    EXPECT_EQ(s.normals[0], point(0, 0, -1));
    EXPECT_EQ(s.normals[1], point(0, 0, 0));
}

TEST_F(ModeReaderTest, LineErrorsNameTheReaderTheFileAndTheLine)
{
    struct Case {
        const char *name, *text;
        long line;
    };
    const Case cases[] = {
        {"a statement that is not p", "\n\nq (0,0,0);", 2},
        {"a vertex without its parenthesis", "p 0,0,0);", 0},
        {"coordinates not separated by commas", "p (0 0 0), (1,0,0), (0,1,0);", 0},
        {"a missing coordinate", "p (0,0,), (1,0,0), (0,1,0);", 0},
        {"a vertex not closed", "p (0,0,0, (1,0,0), (0,1,0);", 0},
        {"a normal cut short", "p (0,0,0,1,0), (1,0,0), (0,1,0);", 0},
        {"vertices not separated", "p (0,0,0) (1,0,0), (0,1,0);", 0},
        {"a list not ended", "p (0,0,0), (1,0,0), (0,1,0)\n", 1},
        {"a coordinate that is not finite", "p (0,0,0), (1,0,0), (0,nan,0);", 0},
        {"a coordinate too large for a double", "# x\r\np (0,0,0), (1e999,0,0), (0,1,0);", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        recorder.clear();
        EXPECT_FALSE(read(c.text).ok);
        ASSERT_EQ(recorder.texts().size(), 1u);
        const std::string text = recorder.texts()[0];
        EXPECT_EQ(text.rfind("MODE(", 0), 0u) << text;
        EXPECT_NE(text.find(":\tファイルmodel.mode(" + std::to_string(c.line) + ")に誤りがある\n"), std::string::npos)
            << text;
    }
}

TEST_F(ModeReaderTest, SeventeenDistinctCornersAreMoreThanAPolygonHolds)
{
    // Points (i, i * i) such as (1, 1), (2, 4) and (3, 9) never coincide, so no corner is dropped
    // and the count reaches 17.
    std::string text = "p ";
    for (int i = 0; i < 17; ++i)
        text += (i ? ", (" : "(") + std::to_string(i) + ", " + std::to_string(i * i) + ", 0)";
    text += ";";
    EXPECT_FALSE(read(text).ok);
    EXPECT_EQ(recorder.texts(), std::vector<std::string>{"modeの領域を確保できません"});
    recorder.clear();
    // Sixteen are fine.
    EXPECT_TRUE(read(text.substr(0, text.rfind(", (")) + ";").ok);
    EXPECT_TRUE(recorder.messages().empty());
}

TEST_F(ModeReaderTest, ControlBytesSeparateTokens)
{
    // The text has 30 bytes; length 31 adds the literal's closing zero, which must be accepted
    // after the semicolon too.
    const Read r = read(std::string("p\0(0,0,0),\r\n(1,0,0),\t(0,1,0);\x01", 31));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.source.polygons.size(), 1u);
    EXPECT_TRUE(read("").ok);
    EXPECT_TRUE(read("# only a comment").ok);
}

} // namespace
