/*
 * Feeds small texts through a temporary file to the VNI reader and checks either the tables and
 * triangles it builds or the exact line error it reports. The fixture keeps the last parse result
 * in one member that each read replaces, while messages gather in the recorder until they are
 * cleared. Successful cases follow indices from the clauses to the stored corners, including the
 * running counter that hands out normals. The later tables of cases pair malformed or
 * hostile-looking input with the place and line of its error, or with the number of triangles that
 * must survive.
 */
#include "render/models/vni_reader.h"

#include "fotrel/transform.h"
#include "render/core/matrix.h"
#include "support/render_fixture.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using fotrel::ModelSource;
using fotrel::VniError;
using testing_support::expect_near;

// Tests call read first and then look at source, which describes the latest call alone. The
// recorder is not emptied by read, so a test that loops over cases clears it itself.
class VniReader : public testing_support::RenderTest {
protected:
    // Reads `text` as the file "t.vni"; the messages it shows are in `recorder`.
    bool read(const std::string &text, const Matrix &transform = IdentityMatrix)
    {
        std::FILE *file = std::tmpfile();
        EXPECT_NE(file, nullptr);
        std::fwrite(text.data(), 1, text.size(), file);
        std::rewind(file);
        // A fresh source keeps the tables of an earlier read out of this one; several tests read
        // more than once and then check sizes and indices.
        source = ModelSource{};
        const bool ok = fotrel::read_vni(file, "t.vni", transform, source);
        std::fclose(file);
        return ok;
    }

    static std::string line_error(VniError place, long line)
    {
        return "CVNI(" + std::to_string(static_cast<int>(place)) + ") :\tファイルt.vni(" + std::to_string(line) +
               ")に誤りがある\n";
    }

    // The corners' indices of one table, triangle by triangle.
    std::vector<int> corner_normals() const
    {
        std::vector<int> normals;
        for (const fotrel::SourceCorner &corner : source.corners)
            normals.push_back(corner.normal);
        return normals;
    }

    // Filled by read, and possibly only in part when read returns false.
    ModelSource source;
};

// Tables of one triangle's worth, for the cases that are about something else.
const std::string Tables = "vertex { number 3 0 0 0 1 0 0 0 1 0 }\nnormal { number 6 }\n";

// Braces with nothing between them are a valid file, in contrast to an empty text, which is an
// error for want of the opening brace.
TEST_F(VniReader, EmptyFileHasNoTriangles)
{
    EXPECT_TRUE(read("{ }"));
    EXPECT_TRUE(source.polygons.empty());
    EXPECT_TRUE(source.root.empty());
    EXPECT_TRUE(recorder.texts().empty());
}

TEST_F(VniReader, ReadsEveryTableAndTheTrianglesInFileOrder)
{
    // Only the address of this int matters: it stands in for a graphics state record and is
    // compared, not used as one. It is registered before the read so that the name can be found;
    // "blue" is left unregistered to get a null record.
    int red = 0;
    RiRegistName("red", &red);
    Matrix transform = IdentityMatrix;
    transform[0][0] = 2;  // x doubled: normals' x halved
    transform[3][2] = 10; // moved 10 along z
    // The shell announces three triangles but holds two, and the normal table announces eight
    // entries but gives two; both are accepted. The clauses in, out, vf and smooth have to be read
    // past without disturbing the triangle.
    const std::string text = "{\n"
                             "attribute { number 2 red blue }\n"
                             "vertex { number 4 0 0 0  1 0 0  0 1 0  1 1 0 }\n"
                             "normal { number 8  1 0 1  0 0 1 }\n"
                             "uvw { number 2 0.25 0.5 0  1 1 1 }\n"
                             "rgb { number 1 1 0.5 0 }\n"
                             "shell part { number 3 attribute blue\n"
                             "  { vertex 0 1 2 normal 0 1 -1 uvw 0 1 -1 rgb -1 0 -1 }\n"
                             "  { vertex 1 3 2 attribute red in 1 2 3 out 4 5 6 vf { 1 { 2 } } smooth }\n"
                             "}\n"
                             "}\n";
    ASSERT_TRUE(read(text, transform));
    EXPECT_TRUE(recorder.texts().empty());

    ASSERT_EQ(source.positions.size(), 4u);
    expect_near(source.positions[3], {2, 1, 10});
    ASSERT_EQ(source.normals.size(), 8u); // filled out to the table's number with zeros
    expect_near(source.normals[0], eyenormal({1, 0, 1}, transform.m));
    // Normals go through the inverse transpose, so doubling x turns 1 into 0.5. The result is not
    // brought back to unit length.
    EXPECT_EQ(source.normals[0], (point{0.5f, 0, 1}));
    EXPECT_EQ(source.normals[7], (point{}));
    EXPECT_EQ(source.uvws[0], (point{0.25f, 0.5f, 0}));
    EXPECT_EQ(source.colours[0], (color{1, 0.5f, 0}));

    ASSERT_EQ(source.parts.size(), 2u);
    EXPECT_EQ(source.parts[0].name, "red");
    EXPECT_EQ(source.parts[0].registered, reinterpret_cast<GraphicsState *>(&red));
    EXPECT_EQ(source.parts[1].name, "blue");
    EXPECT_EQ(source.parts[1].registered, nullptr);

    ASSERT_EQ(source.polygons.size(), 2u);
    EXPECT_EQ(source.root, (std::vector<int>{0, 1}));
    EXPECT_EQ(source.normals_order, (std::vector<int>{0, 1}));
    const fotrel::SourcePolygon &first = source.polygons[0], &second = source.polygons[1];
    EXPECT_EQ(first.first_corner, 0);
    EXPECT_EQ(first.count, 3);
    EXPECT_TRUE(first.normals_given);
    // The shell's attribute is the default for its triangles, and an attribute within a triangle
    // takes its place for that triangle only.
    EXPECT_EQ(first.part, 1); // the shell's attribute
    EXPECT_EQ(second.first_corner, 3);
    EXPECT_FALSE(second.normals_given);
    EXPECT_EQ(second.part, 0); // its own

    ASSERT_EQ(source.corners.size(), 6u);
    // Explicit indices do not advance the normal counter. In the first triangle 0 and 1 are
    // explicit, so -1 draws normal 0 from the counter although corner 0 uses it already; the
    // second triangle then draws 1, 2 and 3.
    const int expected[6][4] = {
        // position, normal, colour, uvw
        {0, 0, -1, 0},  {1, 1, 0, 1},   {2, 0, -1, -1}, // the negative normal takes the first unused
        {1, 1, -1, -1}, {3, 2, -1, -1}, {2, 3, -1, -1}, // no normal clause: the next three
    };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const fotrel::SourceCorner &corner = source.corners[static_cast<std::size_t>(i)];
        EXPECT_EQ(corner.position, expected[i][0]);
        EXPECT_EQ(corner.normal, expected[i][1]);
        EXPECT_EQ(corner.colour, expected[i][2]);
        EXPECT_EQ(corner.uvw, expected[i][3]);
    }
}

TEST_F(VniReader, KeywordsAreReadInAnyCase)
{
    EXPECT_TRUE(read("{ VERTEX { NUMBER 3 0 0 0 1 0 0 0 1 0 } Normal { Number 3 }\n"
                     "Shell s { nUmBeR 1 { Vertex 0 1 2 NORMAL 2 1 0 } } }"));
    ASSERT_EQ(source.polygons.size(), 1u);
    EXPECT_TRUE(source.polygons[0].normals_given);
    // The reversed order shows that the clause was obeyed: had the keyword been missed, the
    // counter would have given 0, 1, 2.
    EXPECT_EQ(corner_normals(), (std::vector<int>{2, 1, 0}));
}

TEST_F(VniReader, NegativeNormalIndicesTakeTheNextUnusedNormals)
{
    ASSERT_TRUE(read("{ " + Tables +
                     "shell s { number 3 { vertex 0 1 2 normal -1 -1 -1 } { vertex 0 1 2 normal -1 -1 -1 } }\n}"));
    // Each -1 draws one normal and the counter runs on across triangles, so the second one starts
    // at 3.
    EXPECT_EQ(corner_normals(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_TRUE(source.polygons[1].normals_given);

    // Without a clause the triangle takes three: six normals serve two triangles, not three.
    EXPECT_TRUE(read("{ " + Tables + "shell s { number 3 { vertex 0 1 2 } { vertex 2 1 0 } } }"));
    EXPECT_EQ(corner_normals(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    // The first two triangles use up normals 0 to 5 and the third finds none. Its line is 3
    // because the shared tables end two lines and the shell's text one more.
    EXPECT_FALSE(read("{ " + Tables + "shell s { number 3 { vertex 0 1 2 } { vertex 2 1 0 }\n{ vertex 0 1 2 } } }"));
    EXPECT_EQ(recorder.texts(), (std::vector<std::string>{line_error(VniError::NormalsExhausted, 3)}));
}

TEST_F(VniReader, UvwAndRgbIndicesMayLeaveACornerWithout)
{
    // Any negative index means the corner has no entry, as -5 shows. Unlike normals, these clauses
    // have no counter to draw from.
    ASSERT_TRUE(read("{ " + Tables + "rgb { number 2 1 0 0 0 1 0 } uvw { number 1 1 1 1 }\n" +
                     "shell s { number 1 { vertex 0 1 2 rgb -1 0 1 uvw 0 -5 -1 } } }"));
    ASSERT_EQ(source.corners.size(), 3u);
    EXPECT_EQ(source.corners[0].colour, -1);
    EXPECT_EQ(source.corners[1].colour, 0);
    EXPECT_EQ(source.corners[2].colour, 1);
    EXPECT_EQ(source.corners[0].uvw, 0);
    EXPECT_EQ(source.corners[1].uvw, -1);

    // Without the table the clause has no effect, whatever its indices.
    ASSERT_TRUE(read("{ " + Tables + "shell s { number 1 { vertex 0 1 2 rgb 7 8 9 } } }"));
    EXPECT_EQ(source.corners[0].colour, -1);
}

TEST_F(VniReader, SkipsOneBalancedBlockForAnUnknownWord)
{
    // The skipped block holds what would be errors if it were read.
    ASSERT_TRUE(read("{ extra { vertex { } shell { { } } }\n" + Tables +
                     "shell s { number 1 material { { x } } { vertex 0 1 2 } } }"));
    // The unknown word is met both at the top level and inside a shell. The vertex block within
    // the skipped one must add nothing, leaving the three positions of the real table.
    EXPECT_EQ(source.polygons.size(), 1u);
    EXPECT_EQ(source.positions.size(), 3u);
}

TEST_F(VniReader, CommentsAndTheEndMark)
{
    // '#' and "//" run to the end of the line (whose newline still counts); a '/' before any
    // other character ends the input, here before the closing brace.
    EXPECT_TRUE(read("{ # } \n vertex // { \n { number 1 0 0 0 } }/ trailing words"));
    EXPECT_EQ(source.positions.size(), 1u);
    EXPECT_FALSE(read("{ # comment\n// comment\n /* } */"));
    EXPECT_EQ(recorder.texts(), (std::vector<std::string>{line_error(VniError::UnexpectedEnd, 2)}));
}

TEST_F(VniReader, ALaterTableSectionIsIndexedFromItsOwnStart)
{
    // The second vertex section is appended after the first three positions, so index 0 in the
    // shell means position 3. The normal counter likewise restarts at 6, the start of the new
    // normal section.
    ASSERT_TRUE(read("{ " + Tables + "vertex { number 3 5 5 5 6 6 6 7 7 7 } normal { number 3 }\n" +
                     "shell s { number 1 { vertex 0 1 2 } } }"));
    ASSERT_EQ(source.positions.size(), 6u);
    EXPECT_EQ(source.corners[0].position, 3);
    EXPECT_EQ(corner_normals(), (std::vector<int>{6, 7, 8}));
}

TEST_F(VniReader, ATriangleBeforeTheShellsNumberStopsWithoutAMessage)
{
    // The shell's number has to come before its first triangle. This failure is silent, so a
    // caller must go by the return value and not by the messages.
    EXPECT_FALSE(read("{ " + Tables + "shell s { { vertex 0 1 2 } } }"));
    EXPECT_TRUE(recorder.texts().empty());
}

TEST_F(VniReader, EachFailureIsALineErrorWhereItIsFound)
{
    const std::string shell = "shell s { number 1\n";
    // Near neighbours differ by what runs out. A triangle without a normal clause that lacks three
    // free normals gives NormalsExhausted, while a -1 drawn after the counter has passed the sixth
    // normal gives NormalCounterPastEnd. The value 1e39 is refused because it exceeds the range of
    // a float, and the vertex index 3 because three vertices allow only 0 to 2.
    const struct {
        std::string text;
        VniError place;
        long line;
    } cases[] = {
        {"vertex { }", VniError::NotStartingBrace, 0},
        {"", VniError::NotStartingBrace, 0},
        {"{\n" + Tables, VniError::UnexpectedEnd, 3},
        {"{ 12 }", VniError::SectionExpected, 0},
        {"{ vertex number 1 }", VniError::MissingBrace, 0},
        {"{ vertex {\n 3 0 0 0 } }", VniError::MissingNumberKeyword, 1},
        {"{ vertex { number x } }", VniError::NumberExpected, 0},
        {"{ vertex { number 1 0 0 0\n normal } }", VniError::NumberExpected, 1},
        {"{ vertex { number 1\n 1.2.3 0 0 } }", VniError::UnreadableNumber, 1},
        {"{ vertex { number 1 1e39 0 0 } }", VniError::UnreadableNumber, 0},
        {"{ vertex { number -1 } }", VniError::TableCountOutOfRange, 0},
        {"{ normal { number 2000000000 } }", VniError::TableCountOutOfRange, 0},
        {"{ vertex { number 1 0 0 0\n 1 1 1 } }", VniError::TooManyEntries, 1},
        {"{ attribute { number 1 a\n b } }", VniError::TooManyEntries, 1},
        {"{ vertex { number 2 0 0 0 1 1\n } }", VniError::ShortEntry, 1},
        {"{ attribute { number 2 a 5 } }", VniError::NameExpected, 0},
        {"{ attribute { number 1 " + std::string(300, 'a') + " } }", VniError::NameTooLong, 0},
        {"{ vertex { number 0 }\n shell s { } }", VniError::ShellBeforeTables, 1},
        {"{ " + Tables + "shell { } }", VniError::ShellNameMissing, 2},
        {"{ " + Tables + "shell s { attribute { } }", VniError::ShellAttributeMisplaced, 2},
        {"{ " + Tables + "shell s { number x } }", VniError::ShellNumberMisplaced, 2},
        {"{ " + Tables + "shell s { number 0 } }", VniError::ShellNumberBelowOne, 2},
        {"{ " + Tables + "shell s { number 2000000000 } }", VniError::ShellNumberTooLarge, 2},
        {"{ " + Tables + "shell s { 3 } }", VniError::ShellStrayNumber, 2},
        {"{ " + Tables + shell + "{ vertex 0 1 2 }\n{ vertex 0 1 2 } } }", VniError::TooManyTriangles, 4},
        {"{ " + Tables + shell + "{ vertex 0 1 2 { } } } }", VniError::TriangleStrayBlock, 3},
        {"{ " + Tables + shell + "{ vertex 0 1 2 attribute } } }", VniError::TriangleAttributeMisplaced, 3},
        {"{ attribute { number 1 a } " + Tables + shell + "{ attribute b vertex 0 1 2 } } }",
         VniError::UnknownAttribute, 3},
        {"{ " + Tables + shell + "{ vertex 0 1\n 3 } } }", VniError::IndexOutOfRange, 4},
        {"{ " + Tables + shell + "{ vertex 0 -1 2 } } }", VniError::IndexOutOfRange, 3},
        {"{ " + Tables + shell + "{ vertex 0 1 2 normal 0 6 0 } } }", VniError::IndexOutOfRange, 3},
        {"{ " + Tables + "rgb { number 1 0 0 0 }" + shell + "{ vertex 0 1 2 rgb 0 1 0 } } }", VniError::IndexOutOfRange,
         3},
        {"{ " + Tables + "shell s { number 3 { vertex 0 1 2 normal -1 -1 -1 } { vertex 0 1 2 normal -1 -1 -1 }\n" +
             "{ vertex 0 1 2 normal 0 0 -1 } } }",
         VniError::NormalCounterPastEnd, 3},
        {"{ " + Tables + shell + "{ normal 0 1 2\n } } }", VniError::TriangleWithoutVertex, 4},
        {"{ " + Tables + shell + "{ vertex 0 1 2 vf\n 1 } } }", VniError::MissingBrace, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        recorder.clear();
        EXPECT_FALSE(read(c.text));
        // Comparing the whole list also proves that reading stops at the first error, with no
        // second message after it.
        EXPECT_EQ(recorder.texts(), (std::vector<std::string>{line_error(c.place, c.line)}));
    }
}

TEST_F(VniReader, SurvivesBytesFromOutside)
{
    // A negative value cannot be mistaken for a count; 0 is a valid outcome, a file read without
    // triangles.
    constexpr int Refused = -1;
    // Built by length, since a literal holding only a zero byte would be added to the text as an
    // empty string.
    const std::string nul(1, '\0');
    // A reader that took the bytes one at a time would see the '}' as the end of the attribute
    // block, so the two bytes have to be kept together.
    const std::string name = "\x83\x7d\x83\x65\x83\x8a\x83\x41\x83\x8b"; // Shift-JIS, with a '}' trail byte
    // The 200000 nested braces must be skipped without running out of stack, and the index 1e30
    // refused though it does not fit an int.
    const struct {
        const char *what;
        std::string text;
        int triangles; // read, or Refused
    } cases[] = {
        {"CRLF line ends", "{\r\n" + Tables + "shell s {\r\n number 1 { vertex 0 1 2 }\r\n}\r\n}\r\n", 1},
        {"NUL bytes separate",
         "{" + nul + "vertex" + nul + "{ number 3 0 0 0 1 0 0 0 1 0 }" + nul +
             "normal { number 3 } shell s { number 1 { vertex 0 1 2 } } }",
         1},
        {"a Shift-JIS name",
         "{ attribute { number 1 " + name + " } " + Tables + "shell s { number 1 { attribute " + name +
             " vertex 0 1 2 } } }",
         1},
        {"a deeply nested skipped block", "{ deep " + std::string(200000, '{') + std::string(200000, '}') + " }", 0},
        {"a very long unknown word", "{ " + std::string(100000, 'w') + " { } }", 0},
        {"a very long number", "{ vertex { number 1 0." + std::string(1000, '0') + "1 0 0 } }", Refused},
        {"a huge index", "{ " + Tables + "shell s { number 1 { vertex 0 1 1e30 } } }", Refused},
        {"truncated in a table", "{ vertex { number 3 0 0 0 1", Refused},
        {"truncated in a skipped block", "{ x { { }", Refused},
        {"truncated in a triangle", "{ " + Tables + "shell s { number 1 { vertex 0 1 2", Refused},
        {"binary bytes", std::string("\xff\xfe{\x01\x80}", 6), Refused},
        {"signs without digits", "{ vertex { number 1 - + . } }", Refused},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        recorder.clear();
        const bool ok = read(c.text);
        EXPECT_EQ(ok, c.triangles != Refused);
        // Success must be silent and a refusal must give exactly one message; which one is left
        // open here.
        EXPECT_EQ(recorder.texts().size(), ok ? 0u : 1u);
        // Refused turned into a size_t would be a huge number, so the count is compared only after
        // a successful read.
        if (ok) {
            EXPECT_EQ(source.polygons.size(), static_cast<std::size_t>(c.triangles));
        }
    }
    ASSERT_TRUE(read("{ attribute { number 1 " + name + " } }"));
    // The name is kept byte for byte, without conversion to another encoding.
    EXPECT_EQ(source.parts[0].name, name);
}

} // namespace
