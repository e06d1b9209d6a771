// vantelo-render run on small scripts in a fresh directory.
#include "program_runner.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <random>
#include <sys/stat.h>

namespace cli_testing {
namespace {

namespace fs = std::filesystem;

// A black sphere (no surface shader is bound) in front of a background of `back`, in an image
// of `format` ("" for none).
std::string sphere_scene(const std::string &display, const std::string &back = "[0, 0, 1]",
                         const std::string &format = "64 48")
{
    // An empty `format` drops the whole Format line, which leaves the image size to the display.
    // The sphere sits 5 in front of the eye, so the middle pixel hits it and the corners see the
    // background.
    return "# a sphere in front of the background\n"
           "Begin \"scene\"\n" +
           (format.empty() ? "" : "Format " + format + " 1\n") + "PixelStep 1 1\n" + display + "\nBackColor " + back +
           "\nWorldBegin\n"
           "Translate 0 0 5\n"
           "s = Primitive \"sphere\" \"Sr\" 1\n"
           "SolidInstance s\n"
           "WorldEnd\n";
}

int count(const std::string &text, const std::string &part)
{
    // The search resumes after the end of each match, so overlapping matches count once: "aa"
    // occurs once in "aaa".
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

// The program's TMPDIR points at this directory, so anything it creates there and does not delete
// shows up here.
bool no_temporary_files(const Workspace &w) { return fs::is_empty(w.temporary()); }

bool has(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

// Every message ends its own line: no text follows on a line of its own without an end, and no
// message leaves an empty line.
bool whole_lines(const std::string &text) { return !text.empty() && text.back() == '\n' && !has(text, "\n\n"); }

// The same scene goes once through a window display and once through a file display. With -o both
// must give the same kind of PNG, so one set of pixel checks serves both.
TEST(Program, RendersASphereToAPng)
{
    const struct {
        const char *display;
        std::vector<std::string> extra;
    } cases[] = {
        {"Display \"scene\" \"window\" \"rgb\"", {"--size", "64x48"}},
        {"Display \"sphere.rgb\" \"file\" \"rgb\"", {}},
    };
    for (const auto &c : cases) {
        Workspace w;
        w.write("sphere.ray", sphere_scene(c.display));
        std::vector<std::string> args = c.extra;
        args.insert(args.end(), {"-q", "-o", "sphere.png", "sphere.ray"});
        const ProgramResult r = w.run(args);
        EXPECT_EQ(r.exit_code, 0) << c.display << "\n" << r.err;
        EXPECT_FALSE(r.sanitizer_report());
        // The text is compared whole: with -q the closing message is the one line that remains,
        // and an additional warning fails the test.
        EXPECT_EQ(r.err, "Vantelo: レンダリングを終了しました\n");
        const Picture p = read_png(w.path() / "sphere.png");
        ASSERT_EQ(p.width, 64) << c.display;
        ASSERT_EQ(p.height, 48) << c.display;
        // Two opposite corners show the background and the middle shows the black sphere. The blue
        // background keeps a sphere pixel apart from one that was never hit, and (63, 47) is the
        // last pixel of a 64 by 48 image.
        EXPECT_EQ(p.pixel(0, 0), 0x0000FFu) << c.display;
        EXPECT_EQ(p.pixel(63, 47), 0x0000FFu) << c.display;
        EXPECT_EQ(p.pixel(32, 24), 0x000000u) << c.display;
        EXPECT_TRUE(no_temporary_files(w));
    }
}

// Each run overwrites sphere.rgb, so its bytes are read back before the next one starts. The
// comparison is byte for byte, which catches even a rounding difference that depends on how the
// work is shared out.
TEST(Program, TheImageIsTheSameOnAnyNumberOfThreads)
{
    Workspace w;
    w.write("sphere.ray", sphere_scene("Display \"sphere.rgb\" \"file\" \"rgb\""));
    std::vector<std::string> images;
    for (const char *threads : {"1", "3", "0"}) {
        const ProgramResult r = w.run({"-q", "--threads", threads, "sphere.ray"});
        // ASSERT leaves the test on a failure, so the three images indexed after the loop exist.
        ASSERT_EQ(r.exit_code, 0) << r.err;
        std::ifstream in(w.path() / "sphere.rgb", std::ios::binary);
        images.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Without this check, three empty files would count as equal images.
    EXPECT_FALSE(images[0].empty());
    EXPECT_EQ(images[1], images[0]);
    EXPECT_EQ(images[2], images[0]);
    EXPECT_EQ(w.run({"--threads", "x", "sphere.ray"}).exit_code, 2);
}

// --stats counts the rays of each finished scene: one camera ray per pixel here, and nothing
// else, since nothing is lit or reflected; the same on any number of threads.
TEST(Program, StatsCountTheRaysOfEachScene)
{
    Workspace w;
    w.write("sphere.ray", sphere_scene("Display \"scene\" \"window\" \"rgb\""));
    for (const char *threads : {"1", "3"}) {
        // The expected count follows from the size: with a pixel step of 1, 64 * 48 = 3072 camera
        // rays. No other rays are cast, so the total is the same number.
        const ProgramResult r = w.run({"-q", "--stats", "--threads", threads, "--size", "64x48", "sphere.ray"});
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_TRUE(has(r.err, "vantelo-render: sphere.ray: 3072 camera rays, 3072 rays in all\n")) << r.err;
    }
    EXPECT_EQ(w.run({"--stats=1", "sphere.ray"}).exit_code, 2);
}

TEST(Program, AnErrorThatEndsTheRenderExitsOne)
{
    // 130 overlapping spheres in one union need more boundary events than a ray can merge.
    Workspace w;
    // The centres lie 0.001 apart along the view axis, so all 130 spheres fit within a depth shift
    // of 0.13. A ray through the middle therefore enters and leaves every one of them, and the
    // union has to merge all those events at once.
    w.write("crowd.ray", "Begin \"crowd\"\nFormat 16 12 1\nPixelStep 1 1\n"
                         "Display \"crowd\" \"window\" \"rgb\"\nWorldBegin\n"
                         "crowd = SolidBegin \"union\"\n"
                         "for i = 130 Primitive \"sphere\" \"Sc\" [0, 0, 5 + 0.001 * i]\n"
                         "SolidEnd\nSolidInstance crowd\nWorldEnd\n");
    const ProgramResult r = w.run({"-q", "--size", "16x12", "crowd.ray"});
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.err.find("Vantelo DLL: マージテーブルオーバフロー"), std::string::npos) << r.err;
    EXPECT_FALSE(r.sanitizer_report());
}

TEST(Program, ASyntaxErrorOnLine12IsReportedThereAndExitsOne)
{
    Workspace w;
    std::string text;
    for (int line = 1; line <= 11; ++line)
        text += "Color 1\n";
    text += "x;\n";
    w.write("demo.ray", text);
    const ProgramResult r = w.run({"demo.ray"});
    EXPECT_EQ(r.exit_code, 1);
    // rfind with start position 0 can match only at the very beginning, so this asks whether the
    // output starts with the location.
    EXPECT_EQ(r.err.rfind("demo.ray(12) :\t", 0), 0u) << r.err;
    EXPECT_EQ(count(r.err, "レンダリング"), 0) << r.err;
    EXPECT_TRUE(no_temporary_files(w));
}

// Status 2 stands for a command line or file that cannot be used, status 1 for a script that was
// read and failed. The valid a.ray shows that one good file does not make up for a missing one,
// and dir.ray has the right extension but is a directory.
TEST(Program, UsageErrorsAndUnreadableFilesExitTwo)
{
    Workspace w;
    w.write("a.ray", "Color 1\n");
    fs::create_directory(w.path() / "dir.ray");
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--bogus", "a.ray"},
        {"-o"},
        {"--size", "0x0", "a.ray"},
        {"missing.ray"},
        {"a.ray", "missing.ray"},
        {"dir.ray"},
        {"--wire", "list.rat"},
    };
    for (const auto &args : cases) {
        const ProgramResult r = w.run(args);
        EXPECT_EQ(r.exit_code, 2) << (args.empty() ? "(none)" : args[0]) << "\n" << r.err;
        EXPECT_NE(r.err, "");
    }
    EXPECT_EQ(w.run({"--help"}).exit_code, 0);
    const ProgramResult version = w.run({"--version"});
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_EQ(version.out.rfind("vantelo-render ", 0), 0u);
}

// The entries are written once without and once with the extension, and both must find their
// script. The scenes differ only in background colour, so a corner pixel tells which scene ended
// up in which numbered file.
TEST(Program, ABatchRendersItsScenesInOrder)
{
    Workspace w;
    w.write("a.ray", sphere_scene("Display \"a\" \"window\" \"rgb\"", "[0, 0, 1]"));
    w.write("b.ray", sphere_scene("Display \"b\" \"window\" \"rgb\"", "[0, 1, 0]"));
    w.write("list.rat", "# both scenes\n<< a\n<< b.ray\n");
    const ProgramResult r = w.run({"--size", "64x48", "-o", "out.png", "list.rat"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // The closing message comes once for the whole batch, not once for each scene.
    EXPECT_EQ(count(r.err, "レンダリングを終了しました"), 1) << r.err;
    EXPECT_EQ(read_png(w.path() / "out-1.png").pixel(0, 0), 0x0000FFu);
    EXPECT_EQ(read_png(w.path() / "out-2.png").pixel(0, 0), 0x00FF00u);
    EXPECT_TRUE(no_temporary_files(w));

    // A batch naming something other than a script stops there.
    w.write("bad.rat", "<< a\n<< c.txt\n<< b\n");
    const ProgramResult bad = w.run({"-q", "bad.rat"});
    EXPECT_EQ(bad.exit_code, 1);
    EXPECT_NE(bad.err.find("bad.rat: ファイルbad.rat(2)に誤りがある"), std::string::npos) << bad.err;
    EXPECT_EQ(count(bad.err, "レンダリングを終了しました"), 0) << bad.err;
}

// A wire frame casts no rays, so the rendering messages must be absent. The test counts pixels
// that are not black instead of comparing exact positions, which leaves the line drawing free to
// change in detail.
TEST(Program, TheWireDisplayDrawsWithoutRendering)
{
    Workspace w;
    w.write("wire.ray", "Begin \"any\"\nFormat 64 48 1\nDisplay \"w\" \"window\" \"rgb\"\nColor 1\nWorldBegin\n"
                        "Translate 0 0 5\ns = Primitive \"sphere\"\nSolidInstance s\nWorldEnd\n");
    const ProgramResult r = w.run({"--size", "64x48", "--wire", "-o", "wire.png", "wire.ray"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(count(r.err, "レンダリング"), 0) << r.err;
    const Picture p = read_png(w.path() / "wire.png");
    ASSERT_EQ(p.width, 64);
    int lit = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            lit += p.pixel(x, y) != 0;
    EXPECT_GT(lit, 10);
}

// The script never opens a world, so no scene is started. The short timeout matters: a program
// that waits for something to display is killed after 20 seconds, and its exit code is then -1
// instead of 1.
TEST(Program, AScriptWithNothingToRenderEndsWithStatusOne)
{
    Workspace w;
    w.write("empty.ray", "Begin \"x\"\nColor 1\n");
    const ProgramResult r = w.run({"-q", "empty.ray"}, 20);
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.err.find("nothing to render"), std::string::npos) << r.err;
}

// A model's relative file name is taken from its script's folder, wherever the program runs;
// a fault in the file ends the render with status 1 and names the file and the line.
TEST(Program, AModelFileIsFoundBesideItsScript)
{
    // The program runs in the workspace while the script and its model lie in "scenes". A bare
    // "square.mode" exists only there, so it is found only if the name is resolved against the
    // script's folder.
    Workspace w;
    fs::create_directory(w.path() / "scenes");
    const auto scene = [](const std::string &model) {
        return "Begin \"model\"\nFormat 32 24 1\nPixelStep 1 1\nDisplay \"m\" \"window\" \"rgb\"\n"
               "BackColor [0, 0, 1]\nWorldBegin\nColor [1, 1, 1]\nLightSource \"ambientlight\"\n"
               "Surface \"matte\" \"Ka\" 1\n"
               "m = Primitive \"mode\" \"name\" \"" +
               model + "\"\nSolidInstance m\nWorldEnd\n";
    };
    // The square reaches 3 to each side at depth 5: the middle pixel hits it, and the corner pixel
    // passes outside and shows the background.
    w.write("scenes/square.mode", "# a square across the view, 5 in front\n"
                                  "p (-3,-3,5), (3,-3,5), (3,3,5), (-3,3,5);\n");
    w.write("scenes/model.ray", scene("square.mode"));
    const ProgramResult r = w.run({"-q", "-o", "model.png", "scenes/model.ray"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const Picture p = read_png(w.path() / "model.png");
    EXPECT_EQ(p.pixel(16, 12), 0x191919u); // lit by the ambient light alone
    EXPECT_EQ(p.pixel(0, 0), 0x0000FFu);

    // The first polygon is well formed and the second lacks the comma before its third vertex, so
    // the reader has already accepted input when it meets the fault. The expected message gives
    // the model's name joined to the script's folder.
    w.write("scenes/broken.mode", "p (0,0,5), (1,0,5), (1,1,5);\np (0,0,5), (1,0,5) (1,1,5);\n");
    w.write("scenes/broken.ray", scene("broken.mode"));
    const ProgramResult broken = w.run({"-q", "-o", "broken.png", "scenes/broken.ray"});
    EXPECT_EQ(broken.exit_code, 1) << broken.err;
    EXPECT_TRUE(has(broken.err, "ファイルscenes/broken.mode(1)に誤りがある")) << broken.err;
    EXPECT_FALSE(broken.sanitizer_report());
}

// With -o example.png the scenes of the batch become example-1.png to example-17.png. The missing
// example-18.png pins the number of scenes, so an example added to the batch needs both numbers
// here raised. VANTELO_EXAMPLES must be a string literal, since it is joined to "/all.rat" by the
// compiler.
TEST(Program, TheExamplesRender)
{
    Workspace w;
    const ProgramResult r = w.run({"-q", "-o", "example.png", VANTELO_EXAMPLES "/all.rat"}, 120);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "Vantelo: レンダリングを終了しました\n"); // no message but the last
    // Every example in all.rat, at its own size.
    for (int scene = 1; scene <= 17; ++scene) {
        const Picture p = read_png(w.path() / ("example-" + std::to_string(scene) + ".png"));
        EXPECT_EQ(p.width, 400) << scene;
        EXPECT_EQ(p.height, 300) << scene;
    }
    EXPECT_FALSE(fs::exists(w.path() / "example-18.png"));
    EXPECT_TRUE(fs::exists(w.path() / "scene.rgb")); // the file display writes where it runs
}

// Whatever bytes a file holds, the program reports and ends: no crash, no hang, no leftovers.
TEST(Program, BadInputNeverCrashes)
{
    // The seed is fixed and the engine's output is specified by the standard, so the random files
    // hold the same bytes in every run and a failure can be repeated.
    std::mt19937 random(12345);
    std::string binary(64 * 1024, '\0');
    for (char &c : binary)
        c = static_cast<char>(random());
    std::string oversized;
    // The length is tested before each append, so the text ends with a complete line and is at
    // least 4 MiB long.
    while (oversized.size() < 4 * 1024 * 1024)
        oversized += "a = [1, 2, 3] * 2 + sin(0.5)\nColor a\n";
    // Deep nesting is a test of the stack: a parser that recursed once per parenthesis without a
    // limit could overflow it and end with a signal.
    std::string deep(100000, '(');
    const std::string scene = sphere_scene("Display \"scene\" \"window\" \"rgb\"");
    // The names matter, since the extension decides whether the bytes are read as a script or as a
    // batch. truncated.ray keeps two characters of "\"Sr\"" and so ends inside a string. nul.ray
    // passes its length because a plain literal would stop at the first zero byte: 7 characters, 3
    // zeros and 8 more make 18.
    const struct {
        const char *name;
        std::string bytes;
    } cases[] = {
        {"binary.ray", binary},
        {"binary.rat", binary},
        {"truncated.ray", scene.substr(0, scene.find("\"Sr\"") + 2)},
        {"unterminated.ray", "Begin \"x\nColor 1\n"},
        {"oversized.ray", oversized},
        {"deep.ray", "x = " + deep + "\n"},
        {"deepblocks.ray", std::string(50000, '{')},
        {"empty.ray", ""},
        {"nul.ray", std::string("Color 1\0\0\0Color 2\n", 18)},
        {"handles.ray", "p = Primitive \"sphere\"\nPrim \"sphere\" { Color 1 }\nLig p { }\nSolidInstance \"x\"\n"},
        {"memory.ray", "Begin \"pri\"\nDisplay \"x\" \"file\" \"rgb\"\nWorldBegin\nWorldEnd\n"},
        {"hugeformat.ray",
         "Format 32767 32767 1\nDisplay \"w\" \"window\" \"rgb\"\nPixelStep 64 64\nWorldBegin\nWorldEnd\n"},
        {"badformat.ray", "Format -5 0 -1\nWorldBegin\nWorldEnd\n"},
        {"binary-names.rat", "<< \xff\xfe\x01\n"},
        // Numbers that are not numbers, or too large for a pixel: NaN and infinite colours reach
        // the output, a pixel step and an aspect ratio that no image size can hold.
        {"nancolour.ray", "Format 16 12 1\nPixelStep 1 1\nDisplay \"w\" \"window\" \"rgb\"\nBackColor 0/0\n"
                          "a = 1e999999\nWorldBegin\nColor [a - a, a, -a]\nTranslate 0 0 5\n"
                          "s = Primitive \"sphere\"\nSolidInstance s\nWorldEnd\n"},
        {"nanexposure.ray", "Format 16 12 1\nPixelStep 1 1\nExposure 0/0 0/0\nDisplay \"w\" \"window\" \"rgb\"\n"
                            "WorldBegin\nWorldEnd\n"},
        {"hugestep.ray", "Format 16 12 1\nPixelStep 1e30 1\nDisplay \"w\" \"window\" \"rgb\"\nWorldBegin\nWorldEnd\n"},
        {"nanaspect.ray",
         "Format 16 12 1\nFrameAspectRatio 0/0\nDisplay \"w\" \"window\" \"rgb\"\nWorldBegin\nWorldEnd\n"},
        {"hugeaspect.ray",
         "Format 16 12 1\nFrameAspectRatio 1e30\nDisplay \"w\" \"window\" \"rgb\"\nWorldBegin\nWorldEnd\n"},
        {"longblob.ray", "Format 16 12 1\nPixelStep 1 1\nDisplay \"w\" \"window\" \"rgb\"\nWorldBegin\n"
                         "b = SolidBegin \"primitive\"\nfor i = [0, 199]\n"
                         "    Primitive \"meta\" \"Sc\" [0, 0, 5 + i * 0.01]\nSolidEnd\nSolidInstance b\nWorldEnd\n"},
    };
    // Blob elements and tori of no size, infinite or not-a-number size, or under a flat
    // transformation: each is reported (a run stops at its first renderer error) or drawn.
    const char *shapes[] = {
        "Primitive \"meta\" \"Sr\" 0/0",         "Primitive \"meta\" \"weight\" 0",
        "Primitive \"meta\" \"weight\" a",       "Primitive \"mel\" \"Ss\" [0, 1, 1]",
        "Primitive \"meta\" \"Sr\" 1e30",        "Primitive \"mel\" \"Sl\" [a, 1, 1]",
        "Primitive \"tori\" \"Ss\" [a, 0/0, 1]", "Primitive \"tori\" \"Ss\" [1e30, 1e-30, 1e30]",
        "Scale 0 1 1\nPrimitive \"mel\"",        "Scale 0 1 1\nPrimitive \"tori\"",
    };
    std::vector<std::pair<std::string, std::string>> all;
    for (const auto &c : cases)
        all.emplace_back(c.name, c.bytes);
    // Shapes are numbered by their place in the combined list: after 20 named cases the first is
    // shape-20.ray. The shared opening defines `a` as a number too large for a double, which the
    // shapes use as their infinite size.
    for (const char *shape : shapes)
        all.emplace_back("shape-" + std::to_string(all.size()) + ".ray",
                         std::string("Format 16 12 1\nPixelStep 1 1\nDisplay \"w\" \"window\" "
                                     "\"rgb\"\na = 1e999999\nWorldBegin\nTranslate 0 0 5\n") +
                             "b = SolidBegin \"primitive\"\n" + shape + "\nSolidEnd\nSolidInstance b\nWorldEnd\n");
    for (const auto &[name, bytes] : all) {
        const char *shown = name.c_str();
        // A fresh workspace for each input keeps one run's leftovers from being blamed on the
        // next.
        Workspace w;
        w.write(shown, bytes);
        const ProgramResult r = w.run({"-q", "-o", "out.png", shown}, 60);
        // This covers hangs as well as crashes, since a run that passes its 60 seconds is killed
        // and reports signal 9.
        EXPECT_EQ(r.signal, 0) << name;
        // A sanitizer fault also ends with status 1, which the next check accepts, so it has to be
        // looked for in the text. The output is cut short because bad input can produce a great
        // deal of it.
        EXPECT_FALSE(r.sanitizer_report()) << name << "\n" << r.err.substr(0, 2000);
        EXPECT_TRUE(r.exit_code == 0 || r.exit_code == 1) << name << ": exit " << r.exit_code << "\n"
                                                          << r.err.substr(0, 500);
        EXPECT_TRUE(no_temporary_files(w)) << name;
    }
}

TEST(Program, AWindowDisplayWritesTheScenesWholeImage)
{
    // Larger than the 640 x 480 window a scene starts in, then a scene without Format (the
    // window's own size), then the large one again.
    Workspace w;
    w.write("big.ray", sphere_scene("Display \"big\" \"window\" \"rgb\"", "[0, 0, 1]", "700 500"));
    w.write("plain.ray", sphere_scene("Display \"plain\" \"window\" \"rgb\"", "[0, 1, 0]", ""));
    const ProgramResult r = w.run({"-o", "big.png", "big.ray"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // Without -q the size of the written image is announced before the closing message.
    EXPECT_EQ(r.err, "big.png: 700×500\nVantelo: レンダリングを終了しました\n");
    const Picture p = read_png(w.path() / "big.png");
    ASSERT_EQ(p.width, 700);
    ASSERT_EQ(p.height, 500);
    // This pixel lies outside 640 by 480, so it is there only if the image was not cut to the
    // window's starting size.
    EXPECT_EQ(p.pixel(699, 499), 0x0000FFu);
    EXPECT_EQ(p.pixel(350, 250), 0x000000u);

    // Large, default, large: the window must drop the first scene's size for the second and grow
    // again for the third, so no size may carry over from one scene to the next.
    w.write("list.rat", "<< big\n<< plain\n<< big\n");
    const ProgramResult batch = w.run({"-q", "-o", "out.png", "list.rat"});
    EXPECT_EQ(batch.exit_code, 0) << batch.err;
    const int widths[] = {700, 640, 700}, heights[] = {500, 480, 500};
    for (int scene = 1; scene <= 3; ++scene) {
        const Picture q = read_png(w.path() / ("out-" + std::to_string(scene) + ".png"));
        EXPECT_EQ(q.width, widths[scene - 1]) << scene;
        EXPECT_EQ(q.height, heights[scene - 1]) << scene;
        // An image that could not be read has width 0, and the size checks above do not stop the
        // test. Without this guard the last pixel would be looked up at (-1, -1) in an empty
        // buffer.
        if (q.width > 0) {
            EXPECT_EQ(q.pixel(q.width - 1, q.height - 1), scene == 2 ? 0x00FF00u : 0x0000FFu) << scene;
        }
    }

    // A window whose size the command line fixed writes the part that fits, and says so.
    const ProgramResult fixed = w.run({"--size", "64x48", "-o", "part.png", "big.ray"});
    EXPECT_EQ(fixed.exit_code, 0) << fixed.err;
    EXPECT_TRUE(has(fixed.err, "holds only the top left 64×48 of the scene's 700×500 image")) << fixed.err;
    EXPECT_EQ(read_png(w.path() / "part.png").width, 64);
}

// The four names fail in different ways: a wrong extension, no extension, a folder that does not
// exist, and a name already taken by a directory. Each must give status 2 with no rendering
// message, so a long render is not lost to a bad output name.
TEST(Program, TheOutputPathIsCheckedBeforeAnythingRenders)
{
    Workspace w;
    w.write("a.ray", sphere_scene("Display \"a\" \"window\" \"rgb\""));
    fs::create_directory(w.path() / "folder.png");
    for (const char *output : {"a.jpg", "a", "missing/a.png", "folder.png"}) {
        const ProgramResult r = w.run({"-o", output, "a.ray"});
        EXPECT_EQ(r.exit_code, 2) << output << "\n" << r.err;
        EXPECT_TRUE(has(r.err, output)) << r.err;
        EXPECT_FALSE(has(r.err, "レンダリング")) << output << "\n" << r.err;
        EXPECT_TRUE(whole_lines(r.err)) << r.err;
    }
    // The extension is accepted in capitals too.
    EXPECT_EQ(w.run({"-q", "-o", "A.PNG", "a.ray"}).exit_code, 0);
}

TEST(Program, OnlyTheFirstTwentyErrorsOfAScriptArePrinted)
{
    Workspace w;
    std::string controls;
    for (int i = 0; i < 100; ++i)
        controls += "\x01\n";
    w.write("controls.ray", controls);
    const ProgramResult r = w.run({"controls.ray"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(count(r.err, "Found cntl char"), 20) << r.err;
    EXPECT_TRUE(has(r.err, "controls.ray(20) :")) << r.err;
    EXPECT_TRUE(has(r.err, "controls.ray: 80 more errors not shown\n")) << r.err;
    EXPECT_TRUE(whole_lines(r.err)) << r.err;
}

// An empty file and one with only a comment must end alike. The whole output is compared, so
// neither a closing message nor a second complaint may appear.
TEST(Program, ABatchWithoutScriptsHasNothingToRender)
{
    for (const char *batch : {"", "# only a comment\n"}) {
        Workspace w;
        w.write("list.rat", batch);
        const ProgramResult r = w.run({"list.rat"}, 20);
        EXPECT_EQ(r.exit_code, 1) << batch;
        EXPECT_EQ(r.err, "vantelo-render: list.rat: the batch names no script: nothing to render\n");
        EXPECT_TRUE(no_temporary_files(w));
    }
}

TEST(Program, ABatchEntryThatIsNotARegularFileIsRefused)
{
    Workspace w;
    w.write("a.ray", sphere_scene("Display \"a\" \"window\" \"rgb\""));
    fs::create_directory(w.path() / "folder.ray");
    // Opening a FIFO for reading blocks until a writer appears, and none does here. The program
    // must therefore look at the kind of file before it opens it, or the timeout kills it and the
    // signal check fails.
    ASSERT_EQ(mkfifo((w.path() / "pipe.ray").c_str(), 0600), 0);
    for (const char *entry : {"folder", "pipe"}) {
        // A valid script follows the refused one. The exact comparison of the output below shows
        // that the batch stops at the first entry, since no closing message may follow.
        w.write("list.rat", std::string("<< ") + entry + "\n<< a\n");
        const ProgramResult r = w.run({"-q", "list.rat"}, 20);
        EXPECT_EQ(r.signal, 0) << entry;
        EXPECT_EQ(r.exit_code, 1) << entry << "\n" << r.err;
        EXPECT_EQ(r.err, "vantelo-render: cannot read '" + std::string(entry) + ".ray': not a regular file\n");
        EXPECT_TRUE(no_temporary_files(w));
    }
}

} // namespace
} // namespace cli_testing
