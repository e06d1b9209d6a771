// How a run of vantelo-render ends when it cannot end by itself: Ctrl-C during a script that
// loops for ever or during a long render, and renders that can never make progress.
#include "program_runner.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace cli_testing {
namespace {

namespace fs = std::filesystem;

bool has(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

// True once `file` exists and holds at least `bytes` bytes.
std::function<bool()> file_reaches(const fs::path &file, std::uintmax_t bytes)
{
    return [file, bytes] {
        std::error_code ignored;
        return fs::exists(file, ignored) && fs::file_size(file, ignored) >= bytes;
    };
}

TEST(Stopping, CtrlCStopsAScriptThatLoopsForEverAfterItsBegin)
{
    // The first world opens mark.rgb, so that the test knows Begin has run; then a second Begin
    // and a loop that never ends.
    Workspace w;
    w.write("loop.ray", "Begin \"first\"\nFormat 1 1 1\nDisplay \"mark.rgb\" \"file\" \"rgb\"\nWorldBegin\nWorldEnd\n"
                        "Begin \"second\"\ni = 0\nwhile (1) { i = i + 1 }\n");
    const ProgramResult r = w.run_interrupted({"-q", "loop.ray"}, file_reaches(w.path() / "mark.rgb", 0), 30);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_TRUE(has(r.err, "スクリプトの実行を中止しました")) << r.err;
    EXPECT_FALSE(has(r.err, "Vantelo DLL")) << r.err;
    EXPECT_TRUE(fs::is_empty(w.temporary())); // the script's temporary copy is gone
}

TEST(Stopping, CtrlCDuringARenderStopsItAndWritesNoImage)
{
    // Large enough that its render is far from done when its first lines arrive.
    Workspace w;
    w.write("slow.ray", "Begin \"slow\"\nFormat 4000 3000 1\nPixelStep 1 1\nPixelSamples 8 8\n"
                        "Display \"slow.rgb\" \"file\" \"rgb\"\nWorldBegin\n"
                        "LightSource \"ambientlight\" \"intensity\" 0.3\n"
                        "for i = 40 { s = Primitive \"sphere\" \"Sc\" [0.01 * i, 0, 5 + 0.01 * i] \"Sr\" 1\n"
                        "SolidInstance s }\nWorldEnd\n");
    const ProgramResult r =
        w.run_interrupted({"--threads", "1", "-o", "slow.png", "slow.ray"}, file_reaches(w.path() / "slow.rgb", 1), 60);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_TRUE(has(r.err, "Vantelo: レンダリングを中断しました\n")) << r.err;
    EXPECT_FALSE(has(r.err, "レンダリングを終了しました")) << r.err;
    EXPECT_FALSE(has(r.err, "Vantelo DLL")) << r.err;
    EXPECT_FALSE(fs::exists(w.path() / "slow.png"));
    // Where the render can be resumed from.
    EXPECT_TRUE(has(r.err, "'slow.rgb'")) << r.err;
    EXPECT_TRUE(has(r.err, "'slow.ipr'")) << r.err;
    EXPECT_TRUE(fs::is_empty(w.temporary()));
}

TEST(Stopping, ARenderThatCanNeverProgressEnds)
{
    const std::string world = "WorldBegin\nTranslate 0 0 5\ns = Primitive \"sphere\"\nSolidInstance s\nWorldEnd\n";
    const struct {
        const char *name;
        std::string script;
    } cases[] = {
        {"wire Begin", "Begin \"wire\"\nFormat 4 2 1\nDisplay \"w\" \"window\" \"rgb\"\n" + world},
        {"append to a complete image",
         "Begin \"x\"\nFormat 4 2 1\nPixelStep 1 1\nDisplay \"done.raw\" \"file\" \"rgb\" \"access\" \"a\"\n" + world},
        {"WorldEnd without Begin", "WorldBegin\nWorldEnd\n"},
    };
    for (const auto &c : cases) {
        Workspace w;
        w.write("done.raw", std::string(24, '\x40')); // 4 x 2 pixels of 3 bytes: complete
        w.write("scene.ray", c.script);
        const ProgramResult r = w.run({"-q", "-o", "scene.png", "scene.ray"}, 20);
        EXPECT_EQ(r.signal, 0) << c.name;
        EXPECT_EQ(r.exit_code, 1) << c.name << "\n" << r.err;
        EXPECT_TRUE(has(r.err, "scene.ray: ")) << c.name << "\n" << r.err;
        EXPECT_TRUE(has(r.err, "nothing to render\n")) << c.name << "\n" << r.err;
        EXPECT_FALSE(has(r.err, "レンダリングを終了しました")) << c.name << "\n" << r.err;
        EXPECT_FALSE(fs::exists(w.path() / "scene.png")) << c.name;
    }
}

TEST(Stopping, ABatchGoesOnAfterAScriptWithNothingToTrace)
{
    Workspace w;
    w.write("wire.ray", "Begin \"wire\"\nDisplay \"w\" \"window\" \"rgb\"\nWorldBegin\nWorldEnd\n");
    w.write("scene.ray", "Begin \"x\"\nFormat 4 2 1\nDisplay \"w\" \"window\" \"rgb\"\nWorldBegin\nWorldEnd\n");
    w.write("list.rat", "<< wire\n<< scene\n");
    const ProgramResult r = w.run({"-q", "-o", "out.png", "list.rat"}, 20);
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_TRUE(has(r.err, "wire.ray: ")) << r.err;
    EXPECT_TRUE(has(r.err, "Vantelo: レンダリングを終了しました\n")) << r.err;
    EXPECT_EQ(read_png(w.path() / "out-1.png").width, 4); // the second scene, the first one finished
}

} // namespace
} // namespace cli_testing
