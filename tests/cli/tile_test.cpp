// Tiles rendered apart and merged, and batch entries rendered alone, against the whole render.
#include "program_runner.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace cli_testing {
namespace {

namespace fs = std::filesystem;

// Writes scene and batch scripts into a Workspace, runs the command line program there, and judges
// it by exit codes, message text and the image files it leaves. The helpers build the inputs:
// random_scene and write_batch produce script text, and tile_names the output names. Images are
// compared as whole files, not as decoded pixels, so everything stored beside the pixels must
// agree too. A reference render comes before the comparisons that read it, and the tests share no
// state beyond the helpers.
std::string bytes_of(const fs::path &file)
{
    // A file that cannot be opened reads as an empty string, so two missing images would compare
    // equal; the exit code checks around the comparisons guard against that.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool has(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

// The parts of random_scene that vary, pasted into the script as they stand: step holds just the
// numbers ("2 3" becomes "PixelStep 2 3"), while crop and display are whole script lines.
struct SceneShape {
    const char *begin;   // the render mode: "anti" samples every pixel beyond its corners
    const char *step;    // PixelStep
    const char *crop;    // a CropWindow line, or ""
    const char *display; // the Display line
};

// A scene whose pixels draw pseudo-random numbers: the panel light's samples are jittered, and
// in "anti" mode each pixel takes jittered samples besides its four corners.
std::string random_scene(const SceneShape &shape)
{
    // The crop line follows Format, so it can also carry a second Format that replaces the 48 x 36
    // one; an empty crop leaves just a blank line.
    return std::string("Begin \"") + shape.begin + "\"\nFormat 48 36 1\nPixelStep " + shape.step +
           "\nPixelSamples 1 3\n" + shape.crop + "\n" + shape.display +
           "\nBackColor [0.2, 0.3, 0.5]\n"
           "Projection \"perspective\" \"fov\" 40\n"
           "PlaceCamera [0, 3, -3] [0, -0.35, 1] 0\n"
           "WorldBegin\n"
           "LightSource \"ambientlight\" \"intensity\" 0.1\n"
           "panel = LightSource \"planelight\" \"origin\" [-3.5, 5, 4] \"x\" [-0.5, 5, 4] \"y\" [-3.5, 5, 7] "
           "\"intensity\" 7 \"resolution\" 3\n"
           "Surface \"plastic\"\n"
           "ball = Primitive \"sphere\" \"Sc\" [-1.3, 0, 8.5] \"Sr\" 1\n"
           "floor = Primitive \"disk\" \"Sc\" [0, -1, 8] \"Sn\" [0, -1, 0] \"Sp\" [0, 1, 0] \"Sr\" 6\n"
           "shadows = LightBegin panel\nSolidInstance ball\nLightEnd\n"
           "Prim ball { LightInstance shadows }\n"
           "Prim floor { LightInstance shadows }\n"
           "WorldEnd\n";
}

std::vector<std::string> tile_names(int count, const std::string &prefix)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back(prefix + std::to_string(i) + ".png");
    return names;
}

TEST(Tiles, MergedTilesAreTheWholeImageOnAnyThreads)
{
    // The cases mix both modes, even and uneven pixel steps, and window and file displays. The
    // crop edges fall between pixels (0.13 of 48 columns is 6.24), and 5 tiles divide neither 48
    // nor 36 evenly.
    const struct {
        SceneShape shape;
        int tiles;
    } cases[] = {
        {{"anti", "1 1", "", "Display \"w\" \"window\" \"rgb\""}, 4},
        {{"scene", "2 3", "CropWindow 0.1 0.85 0.2 0.95", "Display \"w\" \"window\" \"rgb\""}, 6},
        {{"anti", "3 2", "CropWindow 0.13 0.77 0.21 0.9", "Display \"soft.rgb\" \"file\" \"rgb\""}, 5},
        {{"scene", "1 1", "", "Display \"soft.pic\" \"file\" \"rgb\""}, 16},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.shape.begin) + " step " + c.shape.step + " " + c.shape.crop + " " + c.shape.display);
        // A new workspace for each case, because the cases reuse names such as whole.png and an
        // image left by an earlier case could hide a failure.
        Workspace w;
        w.write("soft.ray", random_scene(c.shape));
        ASSERT_EQ(w.run({"-q", "--threads", "1", "-o", "whole.png", "soft.ray"}).exit_code, 0);
        // The scene's random numbers matter: the single-step reference draws them differently.
        ASSERT_EQ(w.run({"-q", "--exact", "-o", "exact.png", "soft.ray"}).exit_code, 0);
        // Were these two equal, the picture would not depend on how the random numbers are drawn,
        // and tiles that drew the wrong ones could still match the whole.
        ASSERT_NE(bytes_of(w.path() / "exact.png"), bytes_of(w.path() / "whole.png"));

        // The whole image was made on one thread, so the round with 4 also shows that the thread
        // count does not change the bytes.
        for (const char *threads : {"1", "4"}) {
            SCOPED_TRACE(std::string("threads ") + threads);
            // The thread count is part of the name, so a tile of the first round cannot stand in
            // for one the second round failed to write.
            const std::vector<std::string> tiles = tile_names(c.tiles, std::string("t") + threads + "-");
            for (int i = 0; i < c.tiles; ++i) {
                const ProgramResult r =
                    w.run({"-q", "--threads", threads, "--tile", std::to_string(i) + "/" + std::to_string(c.tiles),
                           "-o", tiles[static_cast<std::size_t>(i)], "soft.ray"});
                ASSERT_EQ(r.exit_code, 0) << r.err;
            }
            // The first name after --merge is the output; the names after it are the tiles.
            std::vector<std::string> merge = {"-q", "--merge", std::string("merged") + threads + ".png"};
            merge.insert(merge.end(), tiles.rbegin(), tiles.rend()); // in any order
            const ProgramResult r = w.run(merge);
            ASSERT_EQ(r.exit_code, 0) << r.err;
            EXPECT_EQ(bytes_of(w.path() / (std::string("merged") + threads + ".png")),
                      bytes_of(w.path() / "whole.png"));
        }
        // A file display's tiles write files of their own beside the scene's.
        if (has(c.shape.display, "soft.rgb")) {
            // Only the five-tile case displays to soft.rgb. Tiles count from 0, so tile 4 of 5 is
            // its last.
            EXPECT_TRUE(fs::exists(w.path() / "soft.tile4of5.rgb"));
            EXPECT_TRUE(fs::exists(w.path() / "soft.tile4of5.ipr"));
        }
    }
}

TEST(Tiles, MergeRefusesTilesThatDoNotMakeOneImage)
{
    Workspace w;
    // No Format: the image is the render window's, whose size --size sets.
    const std::string scene = "Begin \"s\"\nPixelStep 1 1\nDisplay \"w\" \"window\" \"rgb\"\n"
                              "BackColor [0.2, 0.4, 0.6]\nWorldBegin\nTranslate 0 0 5\n"
                              "s = Primitive \"sphere\" \"Sr\" 1\nSolidInstance s\nWorldEnd\n";
    w.write("a.ray", scene);
    // Draws the same picture from different text under another name, so a merge can tell its tiles
    // from a.ray's only by what they record of their scene.
    w.write("b.ray", "# another scene\n" + scene);
    w.write("not.png", "not an image\n");
    // An ASSERT inside a lambda leaves only the lambda: a failed render marks the test as failed,
    // but the test body goes on.
    auto render = [&w](const std::vector<std::string> &args) {
        std::vector<std::string> all = {"-q", "--size", "40x30"};
        all.insert(all.end(), args.begin(), args.end());
        ASSERT_EQ(w.run(all).exit_code, 0) << args.back();
    };
    for (int i = 0; i < 4; ++i)
        render({"--tile", std::to_string(i) + "/4", "-o", "t" + std::to_string(i) + ".png", "a.ray"});
    // The first half of the image covers the area of t0.png, which makes the overlap case.
    render({"--tile", "0/2", "-o", "half.png", "a.ray"});
    render({"--tile", "3/4", "-o", "b3.png", "b.ray"});
    render({"-o", "whole.png", "a.ray"});
    // Run directly because the render helper fixes the size at 40x30; only the size sets this tile
    // apart from t3.png.
    ASSERT_EQ(w.run({"-q", "--size", "48x36", "--tile", "3/4", "-o", "big3.png", "a.ray"}).exit_code, 0);
    // A tile whose text chunk asks for far more bytes than the file holds (1.6 GB).
    std::string huge = bytes_of(w.path() / "t3.png");
    const std::size_t text = huge.find("tEXt");
    ASSERT_NE(text, std::string::npos);
    // A PNG chunk starts with a 4-byte big-endian length, then its type, so the length sits just
    // before "tEXt". The new one is 1,667,563,614, still under PNG's limit of 2^31 - 1, so it is
    // the file's end that refutes it. The explicit 4 keeps the zero byte, where a plain C string
    // would stop.
    huge.replace(text - 4, 4, std::string("\x63\x65\x00\x5e", 4));
    w.write("huge.png", huge);

    const struct {
        std::vector<std::string> tiles;
        // 1 when the files can be read but do not make one image, 2 when one of them cannot be
        // read.
        int status;
        const char *message;
    } cases[] = {
        {{"t0.png", "t1.png", "t2.png"}, 1, "(tile 3 of 4 missing)"},
        {{"t0.png", "t1.png", "t2.png", "t3.png", "half.png"}, 1, "'t0.png' and 'half.png' overlap"},
        {{"t0.png", "t1.png", "t2.png", "t3.png", "t1.png"}, 1, "'t1.png' and 't1.png' are the same tile"},
        {{"t0.png", "t1.png", "t2.png", "b3.png"}, 1, "'b3.png' is a tile of another scene ('b.ray') than 't0.png'"},
        {{"t0.png", "t1.png", "t2.png", "big3.png"}, 1, "'big3.png' is a tile of a 48×36 image, 't0.png' of a 40×30"},
        {{"t0.png", "whole.png"}, 1, "'whole.png' is not a tile"},
        {{"t0.png", "not.png"}, 2, "cannot read 'not.png': not a PNG file"},
        {{"t0.png", "huge.png"}, 2, "cannot read 'huge.png': damaged (a chunk runs past the end of the file)"},
        {{"t0.png", "gone.png"}, 2, "cannot read 'gone.png'"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> args = {"--merge", "m.png"};
        args.insert(args.end(), c.tiles.begin(), c.tiles.end());
        const ProgramResult r = w.run(args);
        EXPECT_EQ(r.exit_code, c.status);
        EXPECT_TRUE(has(r.err, c.message)) << r.err;
        EXPECT_FALSE(fs::exists(w.path() / "m.png"));
    }
    // Nothing half-written is left beside the image that was refused.
    for (const auto &entry : fs::directory_iterator(w.path()))
        EXPECT_FALSE(has(entry.path().filename().string(), "m.png")) << entry.path();
    // The same four tiles do merge, so the refusals above came from the company they were in.
    // Without -q the summary is printed, on the error stream.
    const ProgramResult r = w.run({"--merge", "m.png", "t3.png", "t2.png", "t1.png", "t0.png"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(has(r.err, "m.png: 40×30, from 4 tiles"));
    EXPECT_EQ(bytes_of(w.path() / "m.png"), bytes_of(w.path() / "whole.png"));
}

TEST(Tiles, MoreTilesThanTheImageCanTakeAreRefused)
{
    Workspace w;
    // A second Format, in place of a crop window, makes the image 4 x 3.
    w.write("tiny.ray", random_scene({"scene", "1 1", "Format 4 3 1", "Display \"w\" \"window\" \"rgb\""}));
    // 7 tiles fit neither 4 columns nor 3 lines.
    const ProgramResult r = w.run({"-q", "--tile", "2/7", "-o", "t.png", "tiny.ray"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(has(r.err, "tiny.ray: --tile 2/7: the scene's 4×3 image")) << r.err;
    EXPECT_TRUE(has(r.err, "cannot be cut into 7 tiles")) << r.err;
    EXPECT_FALSE(fs::exists(w.path() / "t.png"));
}

// A batch of three scenes that differ in their background, in a folder of its own.
void write_batch(const Workspace &w)
{
    fs::create_directories(w.path() / "film" / "scenes");
    // Each scene has a background of its own, so rendering the wrong entry cannot give matching
    // bytes.
    const char *backs[] = {"[1, 0, 0]", "[0, 1, 0]", "[0, 0, 1]"};
    const char *names[] = {"title.ray", "scenes/one.ray", "scenes/two.ray"};
    for (int i = 0; i < 3; ++i)
        w.write(std::string("film/") + names[i], std::string("Begin \"s\"\nFormat 24 18 1\nPixelStep 1 1\n"
                                                             "Display \"w\" \"window\" \"rgb\"\nBackColor ") +
                                                     backs[i] +
                                                     "\nWorldBegin\nTranslate 0 0 5\n"
                                                     "s = Primitive \"sphere\" \"Sr\" 1\nSolidInstance s\nWorldEnd\n");
    // Names are relative to the batch's folder and may omit ".ray". Comments, blank lines and
    // words without "<<" add no entry, so this text yields exactly three.
    w.write("film/all.rat", "# the film\n<< title   // the opening\n\n<< scenes/one.ray\nskipped words\n"
                            "<< scenes/two\n");
}

TEST(Entries, ListNumbersTheBatchsScriptsAndStopsAtItsError)
{
    Workspace w;
    write_batch(w);
    ProgramResult r = w.run({"--list", "film/all.rat"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "0\tfilm/title.ray\n1\tfilm/scenes/one.ray\n2\tfilm/scenes/two.ray\n");

    w.write("broken.rat", "<< a\n<< b.ray\n\n<< c.txt\n<< d\n");
    r = w.run({"--list", "broken.rat"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "0\ta.ray\n1\tb.ray\n");
    EXPECT_TRUE(has(r.err, "ファイルbroken.rat(4)に誤りがある")) << r.err;
    // An entry before the error renders as the batch would render it; one after does not.
    r = w.run({"--entry", "3", "broken.rat"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(has(r.err, "ファイルbroken.rat(4)に誤りがある")) << r.err;
}

TEST(Entries, AnEntryRendersAsTheWholeBatchRendersIt)
{
    Workspace w;
    write_batch(w);
    // Writes out-1.png to out-3.png: file names count scenes from 1 while --entry counts from 0,
    // hence the k + 1 below.
    ASSERT_EQ(w.run({"-q", "-o", "out.png", "film/all.rat"}).exit_code, 0);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const ProgramResult r = w.run({"-o", "entry.png", "--entry", std::to_string(k), "film/all.rat"});
        EXPECT_EQ(r.exit_code, 0) << r.err;
        // Named as the whole batch names that scene.
        const std::string name = "-" + std::to_string(k + 1) + ".png";
        EXPECT_TRUE(has(r.err, "entry" + name + ": 24×18")) << r.err;
        EXPECT_EQ(bytes_of(w.path() / ("entry" + name)), bytes_of(w.path() / ("out" + name)));
    }
    // The tiles of an entry make its image too.
    for (const char *tile : {"0/2", "1/2"}) {
        // tile[0] is the digit before the slash, and entry 1 adds "-2" to the name, so "0/2"
        // writes part0-2.png.
        const ProgramResult r =
            w.run({"-q", "--entry", "1", "--tile", tile, "-o", std::string("part") + tile[0] + ".png", "film/all.rat"});
        ASSERT_EQ(r.exit_code, 0) << r.err;
    }
    ASSERT_EQ(w.run({"-q", "--merge", "one.png", "part0-2.png", "part1-2.png"}).exit_code, 0);
    EXPECT_EQ(bytes_of(w.path() / "one.png"), bytes_of(w.path() / "out-2.png"));

    // One past the last entry, the nearest number that must be refused.
    const ProgramResult r = w.run({"--entry", "3", "film/all.rat"});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_TRUE(has(r.err, "film/all.rat: the batch has 3 entries (0 to 2): there is no entry 3")) << r.err;
}

} // namespace
} // namespace cli_testing
