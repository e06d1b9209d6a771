/*
 * Runs small scripts and checks the variables, builtin calls and message boxes they leave behind.
 * The table-driven tests compare one variable's printed value per script, while others compare
 * calls() to prove evaluation order and the begin and end records of blocks. Run-time errors in
 * expressions and statements show up as boxes and let the script go on. A failed renderer call
 * instead sets s.lex_error to -1 and keeps later builtins from running, without a box.
 */
#include "script_fixture.h"

namespace {

using namespace script;
using script_testing::calls;
using script_testing::ScriptTest;

using Interpreter = ScriptTest;

// The value is compared as printed text: several components appear in brackets, strings in quotes,
// and a variable without a value as "undefined".
struct ValueCase {
    const char *script;
    const char *variable;
    const char *value;
};

TEST_F(Interpreter, EvaluatesExpressions)
{
    // Right recursion makes x - y - z equal 10 - (3 - 2) = 9 and x / y / z equal 8 / (4 / 2) = 4.
    // The 16-bit operators clamp their operands instead of wrapping: 100000 becomes 32767, and
    // 32767 ^ 1 is 32766. An ordering comparison must hold for every component, so [2, 3] > [1, 5]
    // is 0. Dimensions are settled before execution, which is why "a = b" ahead of "b = [4, 5]"
    // already stores two zeros.
    const ValueCase cases[] = {
        // right-recursive at run time as well
        {"x = 10\ny = 3\nz = 2\na = x - y - z", "a", "9"},
        {"x = 8\ny = 4\nz = 2\na = x / y / z", "a", "4"},
        {"x = 2\na = x * 3 + 1", "a", "7"},
        // shorter operands are extended by their last component
        {"a = [1, 2, 3]\nb = a * 2", "b", "[2 4 6]"},
        {"a = [1, 2, 3]\nb = a + [1, 1]", "b", "[2 3 4]"},
        {"a = [1, 2, 3]\nb = 2 - a", "b", "[1 0 -1]"},
        // % and ^ are dot and cross products on three components, 16-bit integer operations otherwise
        {"a = [1, 0, 0]\nb = [0, 1, 0]\nc = a ^ b", "c", "[0 0 1]"},
        {"a = [1, 2, 3]\nb = [1, 1, 1]\nc = a % b", "c", "6"},
        {"x = 7\na = x % 3", "a", "1"},
        {"x = 6\na = x ^ 3", "a", "5"},
        {"x = [7, 9]\na = x % [2, 4]", "a", "[1 1]"},
        {"x = 1\na = x << 3 | 1", "a", "9"},
        {"x = -16\na = x >> 2", "a", "-4"},
        {"x = 100000\na = x ^ 1", "a", "32766"},
        {"x = 0\na = 7 % x", "a", "0"},
        {"x = 0\na = 1 / x", "a", "inf"},
        // comparisons give 1 or 0
        {"p = [1, 2]\na = p == [1, 3]", "a", "0"},
        {"p = [1, 2]\na = p != [1, 3]", "a", "1"},
        {"p = [2, 3]\na = p > [1, 5]", "a", "0"},
        {"p = [2, 3]\na = p >= [2, 3]", "a", "1"},
        {"p = [2, 3]\na = p <= [1, 3]", "a", "0"},
        {"x = 1\na = x in [1, 5]", "a", "1"},
        {"x = 5\na = x in [1, 5]", "a", "1"},
        {"x = 5.5\na = x in [1, 5]", "a", "0"},
        {"x = [0, 0, 1]\na = x && 1", "a", "1"},
        {"x = 0\na = x || [0, 2]", "a", "1"},
        // one-operand operators
        {"x = [1, -2]\na = -x", "a", "[-1 2]"},
        {"x = 0\na = !x", "a", "1"},
        {"x = [0, 3]\na = !x", "a", "0"},
        {"x = 5\na = ~x", "a", "-6"},
        // the conditional evaluates the chosen branch
        {"x = 1\na = x ? 2 : 3", "a", "2"},
        {"x = 0\na = x ? 2 : 3", "a", "3"},
        // steps: prefix gives the new value, postfix the old one
        {"i = 1\na = i++", "a", "1"},
        {"i = 1\na = ++i", "a", "2"},
        {"i = [1, 2]\ni--", "i", "[0 1]"},
        // a dimension is fixed by the first constant assignment
        {"a = 5\na = [1, 2, 3]", "a", "1"},
        {"a = [1, 2]\na = 7", "a", "[7 7]"},
        {"a = b\nb = [4, 5]", "a", "[0 0]"},
        {"b = [4, 5]\na = b\n", "a", "[4 5]"},
        {"a = (x) 3", "a", "3"},
        {"a = 1, b = a + 1", "b", "2"},
        {"s = \"name\"\nt = s", "t", "\"name\""},
    };
    for (const ValueCase &c : cases) {
        ASSERT_TRUE(run(c.script)) << c.script << "\n" << (errors().empty() ? "" : errors()[0]);
        EXPECT_EQ(var(c.variable), c.value) << c.script;
        // A correct value is not enough: an expression that also raised a run-time message would
        // fail here.
        EXPECT_TRUE(boxes().empty()) << c.script << "\n" << (boxes().empty() ? "" : boxes()[0]);
    }
}

TEST_F(Interpreter, RunsControlStatements)
{
    // An if on [0, 1] takes the else branch, although && counts [0, 0, 1] as true, so the two
    // tests are not interchangeable. In the for loop with continue, i stays 0 for two extra turns,
    // because the step is skipped while s is 1 and 2; the five normal turns then bring s to 7.
    // Counted loops include their end value, so [0, 10, 5] adds 0, 5 and 10. A step that is zero
    // or points away from the end gives no turns at all.
    const ValueCase cases[] = {
        {"a = 0\nif (a) b = 1; else b = 2", "b", "2"},
        {"a = [0, 1]\nif a b = 1; else b = 2", "b", "2"},
        {"n = 0\nwhile (1) { n = n + 1\n if (n == 4) break }", "n", "4"},
        {"n = 0\nwhile (n < 10) { n = n + 1\n if (n > 2) continue\n m = n }", "m", "2"},
        // continue in a do loop skips the condition
        {"n = 0\ndo { n = n + 1\n if (n < 3) continue\n } while (0)", "n", "3"},
        {"n = 0\ndo n = n + 1; while (n < 5)", "n", "5"},
        // continue in a for loop skips the step expression
        {"s = 0\nfor (i = 0; i < 5; i++) { s = s + 1\n if (s < 3) continue }", "s", "7"},
        {"s = 0\nfor (i = 0, j = 10; i < 3; i++, j--) s = s + j", "s", "27"},
        {"s = 0\nfor (i = 0; i < 9; i++) { if (i == 3) break\n s = s + i }", "s", "3"},
        // the counted for: N, [from, to], [from, to, step]
        {"s = 0\nfor i = 10 s = s + i", "s", "55"},
        {"s = 0\nfor i = [2, 5] s = s + i", "s", "14"},
        {"s = 0\nfor i = [0, 10, 5] s = s + i", "s", "15"},
        {"s = 0\nfor i = [0, 10, 5] { if (i > 0) break\n s = s + 1 }", "s", "1"},
        {"s = 0\nfor i = [1, 5, 0] s = s + 1", "s", "0"},
        {"s = 0\nfor i = [1, 5, -1] s = s + 1", "s", "0"},
        // a jump with no loop around it goes nowhere
        {"a = 1\nbreak\ncontinue\nb = 2", "b", "2"},
        {"a = 1\ngoto\nreturn\nparticle a = 5", "a", "1"},
        {"n = 0\nwhile (n < 3) { n = n + 1\n for i = 5 { break }\n }", "n", "3"},
    };
    for (const ValueCase &c : cases) {
        ASSERT_TRUE(run(c.script)) << c.script << "\n" << (errors().empty() ? "" : errors()[0]);
        EXPECT_EQ(var(c.variable), c.value) << c.script;
        EXPECT_TRUE(boxes().empty()) << c.script;
    }
}

// A script that loops for ever is stopped through the host's question: every loop and list
// ends, the statements after the loop do not run, and the run counts as failed.
TEST_F(Interpreter, AHostStopsAnEndlessLoop)
{
    int asked = 0;
    // The host is asked once per 256 loop turns, counted across all nested loops together. The
    // third answer is the first false one.
    s.keep_running = [&asked] { return ++asked < 3; };
    // The result is not asserted, since a stopped run counts as failed.
    run("n = 0\nafter = 0\nwhile (1) { for i = 5 { do { n = n + 1 } while (1) } }\nafter = 1");
    // The count stays at 3, so the host is not asked again while the three nested loops unwind.
    EXPECT_EQ(asked, 3);
    EXPECT_TRUE(s.run_stopped);
    EXPECT_EQ(s.lex_error, -1);
    EXPECT_EQ(var("after"), "0");
    // 3 x 256 turns: one each for the while and the for, the last one stopped before its body.
    EXPECT_EQ(var("n"), "765");

    // The next run starts afresh; a host that lets it go on changes nothing.
    s.keep_running = [] { return true; };
    s.lex_error = 0;
    // A thousand turns pass the 256 mark, so the new host function really is asked. The test does
    // not reset run_stopped itself; the new run has to do that.
    ASSERT_TRUE(run("n = 0\nwhile (n < 1000) n = n + 1\nafter = 2"));
    EXPECT_FALSE(s.run_stopped);
    EXPECT_EQ(var("n"), "1000");
    EXPECT_EQ(var("after"), "2");
}

// && and || do not short-circuit, so rand is called even when the left operand already settles the
// result. In rand() - sin(1) the record of sin comes first, which matters for any operand with a
// side effect.
TEST_F(Interpreter, EvaluatesBothOperandsRightOneFirst)
{
    ASSERT_TRUE(run("a = 0\nb = a && rand()\nc = 1 || rand()\nx = rand() - sin(1)"));
    EXPECT_EQ(var("b"), "0");
    EXPECT_EQ(var("c"), "1");
    EXPECT_EQ(calls(), (std::vector<std::string>{"rand", "rand", "sin 1", "rand"}));
}

// The boxes are the complete list in order, so an extra or repeated message fails the case as
// well.
struct MessageCase {
    const char *script;
    std::vector<std::string> boxes;
};

TEST_F(Interpreter, ReportsRunTimeErrorsAndGoesOn)
{
    // The number in the text depends on the operation that failed: + gives 622, < gives 630 and >=
    // gives 635. After a type mismatch the string is still stored, so the ++a that follows meets a
    // string and raises a second box.
    const MessageCase cases[] = {
        {"a = b + 1", {"..\\ANIME\\ACTION(622) :\t実行エラー 変数値が未定義"}},
        {"a = b < 1", {"..\\ANIME\\ACTION(630) :\t実行エラー 変数値が未定義"}},
        {"a = b >= 1", {"..\\ANIME\\ACTION(635) :\t実行エラー 変数値が未定義"}},
        {"a = \"x\" + 1", {"..\\ANIME\\ACTION(622) :\t実行エラー 数字以外で比較をした"}},
        {"a = 5\na = \"x\"", {"..\\ANIME\\ACTION(62) :\t実行エラー 左辺値の型が違う"}},
        // the later constant assignment fixed a's dimension in the text: both stores are reported
        {"a = \"x\"\na = 5",
         {"..\\ANIME\\ACTION(62) :\t実行エラー 左辺値の型が違う",
          "..\\ANIME\\ACTION(62) :\t実行エラー 左辺値の型が違う"}},
        {"b = 1\nc = [b, 2, 3]", {"..\\ANIME\\ACTION(65) :\t実行エラー 左辺値が変な場所にある"}},
        {"c = WorldBegin", {"..\\ANIME\\ACTION(65) :\t実行エラー 左辺値が変な場所にある"}},
        {"a = 1\na = \"x\"\n++a",
         {"..\\ANIME\\ACTION(62) :\t実行エラー 左辺値の型が違う",
          "..\\ANIME\\ACTION(601) :\t実行エラー 数字以外で比較をした"}},
        {"a = 1\na = \"x\"\na++",
         {"..\\ANIME\\ACTION(62) :\t実行エラー 左辺値の型が違う",
          "..\\ANIME\\ACTION(612) :\t実行エラー 数字以外で比較をした"}},
        {"Start 1 {}\nSolid {}\nPrim 2 {}",
         {"..\\ANIME\\ACTION(520) :\t実行エラー Beginエラー", "..\\ANIME\\ACTION(529) :\t実行エラー Solidエラー",
          "..\\ANIME\\ACTION(538) :\t実行エラー Primエラー"}},
        {"Diff 1 {}\nLig 1 {}\nRefl 1 {}\nRefr 1 {}",
         {"..\\ANIME\\ACTION(547) :\t実行エラー Diffエラー", "..\\ANIME\\ACTION(554) :\t実行エラー Ligエラー",
          "..\\ANIME\\ACTION(561) :\t実行エラー Reflエラー", "..\\ANIME\\ACTION(568) :\t実行エラー Refrエラー"}},
    };
    for (const MessageCase &c : cases) {
        // A recorder made inside the loop holds only the boxes of the current case.
        testing_support::MessageRecorder recorder;
        ASSERT_TRUE(run(c.script)) << c.script;
        EXPECT_EQ(recorder.texts(), c.boxes) << c.script;
        for (const testing_support::RecordedMessage &box : recorder.messages()) {
            EXPECT_EQ(box.caption, "Vantelo");
            EXPECT_EQ(box.style, MB_OK | MB_ICONEXCLAMATION);
        }
    }
}

TEST_F(Interpreter, AStringReplacesANumberAfterTheReport)
{
    // The mismatched string is reported and then stored, whereas [b, 2], which contains a
    // variable, cannot be assigned and leaves c undefined. The assignment to d shows that the
    // script went on after both.
    ASSERT_TRUE(run("a = 5\na = \"x\"\nb = 1\nc = [b, 2]\nd = 3"));
    EXPECT_EQ(var("a"), "\"x\"");
    EXPECT_EQ(var("c"), "undefined");
    EXPECT_EQ(var("d"), "3");
}

// count nested counted loops around "n = n + 1"
std::string nested_loops(int count)
{
    // For a count of 2 this gives "n = 0", "for i0 = 1", "for i1 = 1", "n = n + 1", one per line.
    // Each loop is the body of the one before it and runs once, so n ends as 1 if every loop could
    // be entered.
    std::string script = "n = 0\n";
    for (int i = 0; i < count; ++i)
        script += "for i" + std::to_string(i) + " = 1\n";
    return script + "n = n + 1\n";
}

TEST_F(Interpreter, JumpStackHoldsTwentyOneResumptionPoints)
{
    // Each active counted loop occupies one entry, so this depth fills the stack exactly.
    ASSERT_TRUE(run(nested_loops(JumpStackSize)));
    EXPECT_EQ(var("n"), "1");
    EXPECT_TRUE(boxes().empty());

    // One loop more finds no free entry. The innermost statement is never reached and n stays 0,
    // yet run() still succeeds after the single box.
    ASSERT_TRUE(run(nested_loops(JumpStackSize + 1)));
    EXPECT_EQ(var("n"), "0");
    EXPECT_EQ(boxes(),
              std::vector<std::string>{"..\\ANIME\\ACTION(318) :\t実行エラー ジャンプテーブルがオーバフローした"});
    // The loops that did get an entry must give it back after the overflow too.
    EXPECT_EQ(s.jump_depth, 0);
}

TEST_F(Interpreter, BlockKeywordsBracketTheirBodies)
{
    // Empty bodies are not treated alike: World {} and Prim "ball" {} leave no record, while Lig,
    // Diff and Refr send their pair around an empty body. Start sends a begin without an end.
    // Solid still sends its pair here, because its body holds a statement even though that
    // statement records nothing.
    ASSERT_TRUE(run("Start \"scene\" { WorldBegin }\n"
                    "World { Translate 1 2 3 }\n"
                    "World {}\n"
                    "att { Trans { Solid \"ball\" { Prim \"ball\" {} } } }\n"
                    "l = LightSource \"pointlight\"\n"
                    "Lig l {}\n"
                    "Diff l {}\nRefl \"r\" { WorldBegin }\nRefr l {}\n"));
    EXPECT_EQ(calls(), (std::vector<std::string>{
                           "begin Start \"scene\"",
                           "WorldBegin",
                           "begin World",
                           "Translate 1 2 3",
                           "end World",
                           "begin Att",
                           "begin Trans",
                           "begin Solid \"ball\"",
                           "end Solid",
                           "end Trans",
                           "end Att",
                           "LightSource \"pointlight\"",
                           "begin Lig <handle>",
                           "end Lig",
                           "begin Diff <handle>",
                           "end Diff",
                           "begin Refl \"r\"",
                           "WorldBegin",
                           "end Refl",
                           "begin Refr <handle>",
                           "end Refr",
                       }));
}

TEST_F(Interpreter, ABlockWithABadNameRunsItsBodyWithoutThePair)
{
    testing_support::MessageRecorder recorder;
    // A number is not a valid name, so one box appears and neither "begin Solid" nor "end Solid"
    // is sent, but the body is executed.
    ASSERT_TRUE(run("Solid 5 { WorldBegin }"));
    EXPECT_EQ(calls(), std::vector<std::string>{"WorldBegin"});
    EXPECT_EQ(recorder.texts().size(), 1u);
}

TEST_F(Interpreter, BreakLeavesABlockAtOnce)
{
    // The break leaves the block and the loop together: the second WorldBegin is skipped and no
    // "end World" is sent.
    ASSERT_TRUE(run("while (1) { World { WorldBegin\n break\n WorldBegin } }"));
    EXPECT_EQ(calls(), (std::vector<std::string>{"begin World", "WorldBegin"}));
}

TEST_F(Interpreter, RendererErrorStopsLaterBuiltinsButNotTheScript)
{
    // After Fail, neither the plain call nor the block reaches a binding. The loop still adds 1 +
    // 2 + 3 = 6, and x gets no value because rand is not called.
    ASSERT_TRUE(run("Fail\nWorldBegin\nWorld { Translate 1 2 3 }\nn = 0\nfor i = 3 n = n + i\nx = rand()"));
    EXPECT_EQ(calls(), std::vector<std::string>{"Fail"});
    EXPECT_EQ(s.lex_error, -1);
    EXPECT_EQ(var("n"), "6");
    EXPECT_EQ(var("x"), "undefined");
    // Neither the error file nor a box reports the failure; s.lex_error is the only sign of it
    // checked here.
    EXPECT_TRUE(errors().empty());
    EXPECT_TRUE(boxes().empty());
}

TEST_F(Interpreter, RendererErrorInABlockCallStopsTheRun)
{
    // This status lives outside the fixture, so it is cleared to keep an earlier script's failure
    // from counting here.
    script_testing::pending_status = 0;
    // Parsing is kept apart from ACTION and must leave lex_error at 0, which proves that the -1
    // below comes from execution.
    ASSERT_TRUE(parse("World { Fail\n WorldBegin }\nTranslate 1 2 3") && !s.lex_error);
    ACTION(s);
    // The rest of the block, its "end World" and the Translate after it are all held back.
    EXPECT_EQ(calls(), (std::vector<std::string>{"begin World", "Fail"}));
    EXPECT_EQ(s.lex_error, -1);
}

TEST_F(Interpreter, VariablesStartFreshEachRun)
{
    ASSERT_TRUE(run("a = 3"));
    // a keeps no value from the first run, so a + 1 reads an undefined variable and raises the one
    // box counted below.
    ASSERT_TRUE(run("b = a + 1"));
    EXPECT_EQ(var("a"), "undefined");
    EXPECT_EQ(boxes().size(), 1u);
}

} // namespace
