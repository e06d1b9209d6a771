// The run control: batch tokens, the render command over scripts and batches, the error check
// and the rendering loop.
#include "binding_fixture.h"

#include "script/batch_reader.h"
#include "script/run_control.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <sys/resource.h>

namespace script_testing {
namespace {

using script::BatchToken;
using script::RunControl;

// The text as a script source that hands it out piece by piece.
script::RunControl::TextSource text_source(const std::string &text)
{
    // The text is captured by reference and must outlive the source; the offset lives in the
    // closure, so a source can be read through once. With a 16-byte buffer, a text of 20 bytes
    // comes out as 16, then 4, then 0 for the end.
    return [&text, offset = std::size_t{0}](char *buffer, std::size_t size) mutable -> long {
        const std::size_t n = std::min(size, text.size() - offset);
        std::memcpy(buffer, text.data() + offset, n);
        offset += n;
        return static_cast<long>(n);
    };
}

struct TokenCase {
    const char *text;
    std::vector<std::string> tokens; ///< "w:word@line" or "n:value@line"
};

std::string token_text(const BatchToken &t)
{
    char value[32];
    // "%g" drops trailing zeros, so 0.5 prints as "n:0.5" and a whole number without a point.
    std::snprintf(value, sizeof value, "%g", t.number);
    return (t.kind == BatchToken::Word ? "w:" + t.text : std::string("n:") + value) + "@" + std::to_string(t.line);
}

TEST(BatchReader, TokenRules)
{
    // A comment starts at "#" or "//" where a token could begin; inside a word both are text, as
    // in y#z and a//b, and a single slash starts a word. A sign always begins a number, so -abc is
    // the number 0 and its letters are consumed with it. 0.00001 also reads as 0.
    const TokenCase cases[] = {
        {"<< a\n<< b.ray\n", {"w:<<@1", "w:a@1", "w:<<@2", "w:b.ray@2"}},
        {"  \t<<\x01"
         "a\r\n",
         {"w:<<@1", "w:a@1"}}, // control characters separate
        {"# a comment << x\n// another\n<< y#z # a comment", {"w:<<@3", "w:y#z@3"}},
        {"/x a//b", {"w:/x@1", "w:a//b@1"}},
        {"12 -3 +0.5 .25 0.00001 -abc", {"n:12@1", "n:-3@1", "n:0.5@1", "n:0.25@1", "n:0@1", "n:0@1"}},
        {"\n\n\xe7\x90\x83.ray", {"w:\xe7\x90\x83.ray@3"}}, // bytes above 0x7F are text
        {"", {}},
        {"#", {}},
    };
    for (const TokenCase &c : cases) {
        std::FILE *fp = std::tmpfile();
        std::fputs(c.text, fp);
        // Switching a stream from writing to reading needs a reposition, and the reader has to
        // start at the first byte.
        std::rewind(fp);
        // Lines start at 1 here, and the reader advances the count through the reference from call
        // to call.
        int line = 1;
        std::vector<std::string> tokens;
        for (BatchToken t; (t = script::read_batch_token(fp, line)).kind != BatchToken::End;)
            tokens.push_back(token_text(t));
        std::fclose(fp);
        EXPECT_EQ(tokens, c.tokens) << c.text;
    }
}

TEST(BatchReader, AnOverlongWordIsMarkedAndCut)
{
    std::FILE *fp = std::tmpfile();
    // Ten characters too many. They are consumed with the word, so the next read gives "next" and
    // not the leftover x's.
    const std::string word(script::BatchWordMax + 10, 'x');
    std::fputs((word + " next").c_str(), fp);
    std::rewind(fp);
    int line = 1;
    const BatchToken t = script::read_batch_token(fp, line);
    EXPECT_TRUE(t.too_long);
    EXPECT_EQ(t.text.size(), script::BatchWordMax);
    EXPECT_EQ(script::read_batch_token(fp, line).text, "next");
    std::fclose(fp);
}

TEST(RunControlNames, RayExtension)
{
    // Letter case does not matter, but the extension must end the path: ".ray" in a directory name
    // or before ".txt" does not count.
    EXPECT_TRUE(script::has_ray_extension("demo.ray"));
    EXPECT_TRUE(script::has_ray_extension("dir/DEMO.RAY"));
    EXPECT_FALSE(script::has_ray_extension("demo.rat"));
    EXPECT_FALSE(script::has_ray_extension("demo"));
    EXPECT_FALSE(script::has_ray_extension("dir.ray/demo"));
    EXPECT_FALSE(script::has_ray_extension("demo.ray.txt"));
}

class RunControlTest : public BindingTest {
protected:
    // events() stores `this` in its callbacks, so the fixture must stay where it is while control
    // exists.
    RunControlTest() : control(s, events()) {}

    script::RunEvents events()
    {
        script::RunEvents e;
        e.error_list = [this](const std::string &file, const std::string &script) {
            // The file has to be read inside the callback, because it is deleted by the time
            // render returns.
            std::FILE *fp = std::fopen(file.c_str(), "rb");
            char line[512];
            while (fp && std::fgets(line, sizeof line, fp))
                error_lines.push_back(line);
            if (fp)
                std::fclose(fp);
            // Noted even if the file cannot be opened, so a test can still see which script
            // failed.
            error_scripts.push_back(script);
        };
        e.scene_ended = [this](const std::string &script, bool finished) {
            ended.push_back(file_name(script) + (finished ? "" : " stopped"));
        };
        e.nothing_to_render = [this](const std::string &script) { ended.push_back(file_name(script) + " empty"); };
        return e;
    }

    // The test directory's path varies, so the expected texts use just the last component.
    static std::string file_name(const std::string &path) { return std::filesystem::path(path).filename().string(); }

    /// A tiny scene rendered to a file display in the test directory.
    std::string scene(const std::string &name) const
    {
        // The picture is 4 by 2 pixels. Its file is named after the scene, so two scenes in one
        // batch do not overwrite each other.
        return "Begin \"x\"\nFormat 4 2 1\nPixelStep 1 1\nDisplay \"" + (dir_.path() / (name + ".rgb")).string() +
               "\" \"file\" \"rgb\"\nWorldBegin\nWorldEnd\n";
    }

    /// Runs the render command on `name`, whose text is `text`, to its end.
    bool render(const std::string &name, const std::string &text)
    {
        const std::string path = dir_.write(name, text);
        const auto source = text_source(text);
        const bool started = control.render(path, source);
        control.run_to_end();
        // Tells whether the render was started, not how it ended; for that the tests look at
        // `ended` and the tally.
        return started;
    }

    // Keeps just the two closing messages, finished and interrupted, so that other boxes do not
    // disturb the count.
    std::vector<std::string> finished_boxes() const
    {
        std::vector<std::string> texts;
        for (const std::string &text : boxes())
            if (text == "レンダリングを終了しました" || text == "レンダリングを中断しました")
                texts.push_back(text);
        return texts;
    }

    // Declared before control, so they are built first and destroyed last and the callbacks can
    // write to them throughout its life.
    std::vector<std::string> error_lines, error_scripts, ended;
    RunControl control;
};

TEST_F(RunControlTest, ABatchRendersItsScenesInOrderAndReportsTheEndOnce)
{
    dir_.write("a.ray", scene("a"));
    dir_.write("b.ray", scene("b"));
    // The first entry leaves out the extension and still finds a.ray.
    EXPECT_TRUE(render("list.rat", "# two scenes\n<< a\n<< b.ray\n"));
    EXPECT_EQ(ended, (std::vector<std::string>{"a.ray", "b.ray"}));
    // The closing message belongs to the batch, not to its scenes, while the tally below counts
    // scenes.
    EXPECT_EQ(finished_boxes(), std::vector<std::string>{"レンダリングを終了しました"});
    EXPECT_EQ(control.tally().finished, 2);
    EXPECT_EQ(control.tally().failed, 0);
    EXPECT_FALSE(control.in_batch());
    EXPECT_EQ(s.rat_f, 0);
    EXPECT_EQ(dir_.files("Ray"), std::vector<std::string>{}); // the temporary copies are gone
}

TEST_F(RunControlTest, BatchErrorsEndTheBatchAtTheirLine)
{
    dir_.write("a.ray", scene("a"));
    dir_.write("b.ray", scene("b"));
    const struct {
        const char *batch;
        const char *message; ///< with the batch's path before "(" and after "ファイル"
        int line;
    } cases[] = {
        {"<< a\n<< c.txt\n<< b\n", "に誤りがある\n", 2},
        {"<< a\n\n12\n<< b\n", "に誤りがある\n", 3},
        {"<< a\n<<\n", "に誤りがある\n", 2},
    };
    for (const auto &c : cases) {
        // The three cases share one fixture, so the notes of the previous case are dropped first.
        ended.clear();
        clear_boxes();
        render("list.rat", c.batch);
        const std::string batch = (dir_.path() / "list.rat").string();
        // Scene a has rendered before the fault is found: the batch is read entry by entry, not
        // checked beforehand.
        EXPECT_EQ(ended, std::vector<std::string>{"a.ray"}) << c.batch;
        // back() on an empty list is undefined, so the test has to stop here if no box appeared.
        ASSERT_FALSE(boxes().empty());
        EXPECT_EQ(boxes().back(), "ファイル" + batch + "(" + std::to_string(c.line) + ")" + c.message) << c.batch;
        EXPECT_TRUE(finished_boxes().empty()) << c.batch;
        EXPECT_FALSE(control.in_batch());
    }
}

TEST_F(RunControlTest, AMissingScriptOrAFailedScriptEndsTheBatch)
{
    dir_.write("a.ray", scene("a"));
    dir_.write("bad.ray", "Color 1\nColor (\n");
    render("list.rat", "<< a\n<< missing\n<< a\n");
    // The second "<< a" would have added another entry if the batch had gone on past the missing
    // script.
    EXPECT_EQ(ended, std::vector<std::string>{"a.ray"});
    EXPECT_EQ(boxes().back(), "ﾌｧｲﾙが見つかりません");

    ended.clear();
    render("list.rat", "<< bad\n<< a\n");
    EXPECT_TRUE(ended.empty());
    // The missing script of the first batch produced no error list, so the one entry comes from
    // bad.ray.
    ASSERT_EQ(error_scripts.size(), 1u);
    EXPECT_EQ(file_name(error_scripts[0]), "bad.ray");
    EXPECT_EQ(control.run_state(), 0);
}

TEST_F(RunControlTest, ASyntaxErrorIsListedAtItsLineAndNothingRenders)
{
    std::string text;
    for (int line = 1; line <= 11; ++line)
        text += "Color 1\n";
    text += "x;\n"; // line 12: a bare variable is no statement
    EXPECT_FALSE(render("demo.ray", text));
    ASSERT_FALSE(error_lines.empty());
    const std::string demo = (dir_.path() / "demo.ray").string();
    // rfind with position 0 is a "starts with" test. The line must name the script's own path, not
    // the temporary copy that was parsed.
    EXPECT_EQ(error_lines[0].rfind(demo + "(12) :\t", 0), 0u) << error_lines[0];
    EXPECT_TRUE(ended.empty());
    // Listing the errors also clears the error state, so the next render starts without it.
    EXPECT_EQ(s.lex_error, 0);
    EXPECT_TRUE(s.lex_name.empty());
    EXPECT_EQ(dir_.files("Ray"), std::vector<std::string>{}); // copy and error file deleted
}

TEST_F(RunControlTest, AScriptThatNeverEndsItsWorldDoesNotRenderForever)
{
    // The script itself runs, so the command reports a start; the rendering loop then finds that
    // no world was ended and gives up. That counts as a failure in the tally.
    EXPECT_TRUE(render("demo.ray", "Begin \"x\"\nColor 1\n"));
    EXPECT_EQ(ended, std::vector<std::string>{"demo.ray empty"});
    EXPECT_EQ(control.run_state(), 0);
    EXPECT_EQ(control.tally().failed, 1);
}

TEST_F(RunControlTest, StoppingShowsTheInterruptedMessageAndResumeFinishes)
{
    const std::string text = scene("a");
    const std::string path = dir_.write("demo.ray", text);
    const auto source = text_source(text);
    ASSERT_TRUE(control.render(path, source));
    // Called directly rather than through the helper, so the stop arrives before the first step of
    // the loop.
    control.stop();
    control.run_to_end();
    EXPECT_EQ(finished_boxes(), std::vector<std::string>{"レンダリングを中断しました"});
    // The stopped scene is still held, so it goes on without the script being read again, and the
    // same name is noted twice: first stopped, then finished.
    EXPECT_TRUE(control.restart());
    control.run_to_end();
    EXPECT_EQ(ended, (std::vector<std::string>{"demo.ray stopped", "demo.ray"}));
    EXPECT_EQ(finished_boxes().back(), "レンダリングを終了しました");

    // A finished render has nothing to resume: the command refuses instead of stepping forever.
    EXPECT_FALSE(control.restart());
    EXPECT_EQ(control.run_state(), 0);
}

TEST_F(RunControlTest, AScriptCopyThatCannotBeWrittenIsReported)
{
    // The temporary directory takes 16 bytes and no more, as a full disk would.
    const std::string text = scene("big") + std::string(4000, '#') + "\n";
    // Written in full before the limit is lowered, so what fails is the copy made by render.
    const std::string path = dir_.write("big.ray", text);
    const auto source = text_source(text);
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Ignoring the signal turns the oversized write into an ordinary error return, where the
    // default action would end the test program.
    const auto saved_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool started = control.render(path, source);
    // Restored before the checks, so that their own output is not held to 16 bytes.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, saved_handler);
    EXPECT_FALSE(started);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_NE(boxes()[0].find("ファイルの書込みに失敗した"), std::string::npos) << boxes()[0];
    EXPECT_EQ(control.tally().failed, 1);
    EXPECT_EQ(dir_.files("Ray"), std::vector<std::string>{}); // nothing half-written is left
}

// The run control with the events a host may take beyond the ones above, each noted in `said`.
class RunControlHostTest : public BindingTest {
protected:
    RunControlHostTest() : control(s, events()) {}

    script::RunEvents events()
    {
        script::RunEvents e;
        // The return value answers whether the script should be run once more before rendering;
        // the counter shows how often the question was asked.
        e.scene_prepared = [this](const std::string &) {
            ++prepared;
            return run_again;
        };
        e.scene_ended = [this](const std::string &script, bool finished) {
            said.push_back(file_name(script) + (finished ? "" : " stopped"));
        };
        e.nothing_to_render = [this](const std::string &script) {
            // Indexed by the value of nothing_reason(), so the texts must stay in the order of
            // that enumeration and cover its values.
            const char *why[] = {"world not ended", "nothing to trace", "empty batch"};
            said.push_back(file_name(script) + " " + why[static_cast<int>(control.nothing_reason())]);
        };
        e.unreadable = [this](const std::string &script, const std::string &why) {
            said.push_back(file_name(script) + ": " + why);
        };
        return e;
    }

    static std::string file_name(const std::string &path) { return std::filesystem::path(path).filename().string(); }

    /// Runs the render command on `name`, whose text is `text`, and steps it a bounded number of
    /// times: a render that never ends leaves the run state at 1.
    void render(const std::string &name, const std::string &text)
    {
        const std::string path = dir_.write(name, text);
        const auto source = text_source(text);
        control.render(path, source);
        // idle() returns true while there is more to do. The helper steps it itself instead of
        // calling run_to_end(), which would hang on a render that does not end.
        for (int step = 0; step < 1000 && control.idle(); ++step) {
        }
    }

    int count_boxes(const std::string &part) const
    {
        // Held in one local because begin and end must come from the same vector.
        const std::vector<std::string> texts = boxes();
        return static_cast<int>(
            std::count_if(texts.begin(), texts.end(), [&](const std::string &t) { return t.find(part) != t.npos; }));
    }

    std::vector<std::string> said;
    int prepared = 0;
    bool run_again = false;
    RunControl control;
};

TEST_F(RunControlHostTest, ARenderThatCanNeverProgressEndsWithItsReason)
{
    const std::string display = "Display \"" + (dir_.path() / "done.raw").string() + "\" \"file\" \"rgb\"";
    const std::string world = "Format 4 2 1\nPixelStep 1 1\nWorldBegin\nWorldEnd\n";
    const struct {
        const char *name;
        std::string script;
        const char *said;
    } cases[] = {
        {"wire Begin", "Begin \"wire\"\n" + display + "\n" + world, "demo.ray nothing to trace"},
        {"append to a complete image", "Begin \"x\"\n" + display + " \"access\" \"a\"\n" + world,
         "demo.ray nothing to trace"},
        {"world never ended", "Begin \"x\"\n" + display + "\nColor 1\n", "demo.ray world not ended"},
    };
    for (const auto &c : cases) {
        // Written anew for each case, since an earlier one may have changed it. With all 24 bytes
        // present, the append case has no pixel left to trace.
        dir_.write("done.raw", std::string(24, '\x40')); // 4 x 2 pixels of 3 bytes: complete
        said.clear();
        clear_boxes();
        // The tally runs on across the cases, so the check below compares against this starting
        // value.
        const int failed = control.tally().failed;
        render("demo.ray", c.script);
        EXPECT_EQ(control.run_state(), 0) << c.name;
        EXPECT_EQ(said, std::vector<std::string>{c.said}) << c.name;
        EXPECT_EQ(control.tally().failed, failed + 1) << c.name;
        // This piece occurs in both closing messages, so neither "finished" nor "interrupted" may
        // appear.
        EXPECT_EQ(count_boxes("レンダリング"), 0) << c.name;
    }
}

TEST_F(RunControlHostTest, ABatchGoesOnAfterAScriptWithNothingToTrace)
{
    dir_.write("wire.ray", "Begin \"wire\"\nDisplay \"" + (dir_.path() / "w.raw").string() +
                               "\" \"file\" \"rgb\"\nWorldBegin\nWorldEnd\n");
    dir_.write("a.ray", "Begin \"x\"\nFormat 4 2 1\nDisplay \"" + (dir_.path() / "a.raw").string() +
                            "\" \"file\" \"rgb\"\nWorldBegin\nWorldEnd\n");
    render("list.rat", "<< wire\n<< a\n");
    // Having nothing to trace does not end a batch, unlike a missing script or one with syntax
    // errors. The second scene renders and the closing message appears once.
    EXPECT_EQ(said, (std::vector<std::string>{"wire.ray nothing to trace", "a.ray"}));
    EXPECT_EQ(count_boxes("レンダリングを終了しました"), 1);
    EXPECT_FALSE(control.in_batch());
}

TEST_F(RunControlHostTest, ABatchWithoutScriptsHasNothingToRender)
{
    render("list.rat", "# no scripts here\n");
    // A batch of comments alone gets its own reason and counts as one failure, so the user is not
    // told that a render finished.
    EXPECT_EQ(said, std::vector<std::string>{"list.rat empty batch"});
    EXPECT_EQ(control.tally().failed, 1);
    EXPECT_EQ(count_boxes("レンダリング"), 0);
    EXPECT_EQ(dir_.files("Ray"), std::vector<std::string>{});
}

TEST_F(RunControlHostTest, ABatchEntryThatIsNotARegularFileEndsTheBatch)
{
    // The entry exists and has the right extension, so it passes the search for the file and is
    // refused when it is opened as a script.
    std::filesystem::create_directory(dir_.path() / "folder.ray");
    dir_.write("a.ray", "Begin \"x\"\nFormat 4 2 1\nDisplay \"" + (dir_.path() / "a.raw").string() +
                            "\" \"file\" \"rgb\"\nWorldBegin\nWorldEnd\n");
    render("list.rat", "<< folder\n<< a\n");
    EXPECT_EQ(said, std::vector<std::string>{"folder.ray: not a regular file"});
    // The "not found" box would be wrong here; the host gets the reason through `unreadable`
    // instead. a.ray is not reached.
    EXPECT_EQ(count_boxes("ﾌｧｲﾙが見つかりません"), 0);
    EXPECT_FALSE(control.in_batch());
    EXPECT_EQ(control.tally().failed, 1);
}

TEST_F(RunControlHostTest, AScriptAskedToRunAgainRunsOnceMoreFromItsStart)
{
    // The assignment reports a run-time error each time the script runs.
    const std::string text = "x = \"text\"\nx = 1\nBegin \"x\"\nFormat 4 2 1\nPixelStep 1 1\nDisplay \"" +
                             (dir_.path() / "a.raw").string() + "\" \"file\" \"rgb\"\nWorldBegin\nWorldEnd\n";
    render("demo.ray", text);
    const int once = count_boxes("左辺値の型が違う");
    // A count of zero would let the doubled comparison below pass without showing anything.
    EXPECT_GT(once, 0);
    EXPECT_EQ(prepared, 1);

    clear_boxes();
    said.clear();
    // Only `prepared`, the boxes and `said` are reset, so the second part counts from zero on the
    // same control.
    prepared = 0;
    run_again = true;
    render("demo.ray", text);
    EXPECT_EQ(prepared, 1); // the second run is not asked again
    // Twice the errors of a single run shows that the script was executed from its first line both
    // times.
    EXPECT_EQ(count_boxes("左辺値の型が違う"), 2 * once);
    EXPECT_EQ(said, std::vector<std::string>{"demo.ray"}); // one render, finished
    // 4 x 2 pixels of 3 bytes: the picture was written once, not appended for the repeated run.
    EXPECT_EQ(std::filesystem::file_size(dir_.path() / "a.raw"), 24u);
}

} // namespace
} // namespace script_testing
