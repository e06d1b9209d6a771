/*
 * Feeds the script engine truncated, random, oversized and empty input and checks that it reports
 * what is wrong and comes to an end. A parse leaves its tree in s.program and its messages in the
 * error lines; ACTION then walks the tree under the state held in s.lex_error. The random tests
 * use fixed seeds, so a failure can be repeated. The last test runs through the renderer's own
 * built-in table and checks message boxes instead of error lines.
 */
#include "script_fixture.h"

#include <chrono>
#include <random>

namespace {

using namespace script;
using script_testing::ScriptTest;

class BadInput : public ScriptTest {
protected:
    // Parses `text`, then runs whatever tree the parse left, with and without the error state,
    // so that a broken tree is walked as well; a broken loop may legitimately never end, so
    // scripts with loops are only parsed. Returns the error lines.
    std::vector<std::string> parse_and_walk(const std::string &text)
    {
        parse(text);
        // Taken before the walks, so the result holds only what the parse reported.
        const std::vector<std::string> lines = errors();
        if (has_loop(s.program))
            return lines;
        ACTION(s);
        // The first walk ran under whatever error state the parse left. Clearing it lets the
        // second walk go into the tree as if the parse had succeeded.
        s.lex_error = 0;
        ACTION(s);
        return lines;
    }

    // Searches the tree depth first and stops at the first loop keyword found.
    static bool has_loop(const T_TREE *node, int depth = 0)
    {
        // Links to the next statement count as levels too, so the limit keeps the recursion from
        // growing with the length of a script.
        if (!node || depth > 2000)
            return false;
        if (node->type == KEYWORD && (node->code == KW_FOR || node->code == KW_WHILE || node->code == KW_DO))
            return true;
        // An identifier is treated as a leaf and its links are not followed.
        if (node->type == IDENT)
            return false;
        // Every link that can lead to a statement or an expression is followed, so a loop nested
        // in a branch or a block is found as well.
        for (const T_TREE *child : {node->left, node->right, node->next, node->alt, node->init, node->cond, node->step})
            if (has_loop(child, depth + 1))
                return true;
        return false;
    }
};

TEST_F(BadInput, TruncatedScriptsAreReported)
{
    const char *truncated[] = {
        "World {\n Translate 1 2 3", "a = (1 +",      "a = \"abc", "for (i = 0;", "for i =", "if (",
        "if (a) b = 1; else",        "Translate 1 2", "a = [1, 2", "do a = 1",    "while (", "a = b ?",
        "Solid \"s\" { Prim",        "x = (t) (",     "while (1)", "a +=",
    };
    for (const char *script : truncated)
        EXPECT_FALSE(parse_and_walk(script).empty()) << script;
}

TEST_F(BadInput, BinaryScriptsAreReportedAndEnd)
{
    // The standard fixes the sequence of this generator for a given seed, so each run tests the
    // same bytes.
    std::mt19937 random(12345);
    for (int round = 0; round < 20; ++round) {
        std::string bytes(4096, '\0');
        for (char &c : bytes)
            c = static_cast<char>(random() & 0xFF);
        EXPECT_FALSE(parse_and_walk(bytes).empty()) << "round " << round;
    }
    // A string of 100 zero bytes still has length 100. It must be reported, unlike the empty
    // script, which is valid.
    EXPECT_FALSE(parse_and_walk(std::string(100, '\0')).empty());
}

TEST_F(BadInput, AScriptOfErrorsIsNotReadToItsEnd)
{
    const auto start = std::chrono::steady_clock::now();
    // Five million bad bytes stand before one good statement, so reading on to the end would be
    // noticed in the checks below.
    parse(std::string(5'000'000, '\x01') + "\na = 1");
    // The number of error lines stops at the limit instead of growing with the input.
    EXPECT_EQ(errors().size(), static_cast<std::size_t>(ErrorLinesMax));
    // The name has no entry, so the reading stopped before the last line.
    EXPECT_EQ(CHECK_VAL(s, "a"), nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(BadInput, ScrambledScriptsNeverBreakTheEngine)
{
    // pieces of the language shuffled into nonsense
    const char *pieces[] = {"a",     "=",        "1",     "(",     ")",     "[",      "]",         "{",       "}",
                            "+",     "-",        "*",     "/",     "%",     "^",      "|",         "&&",      "||",
                            "in ",   "<",        "<=",    "==",    "!",     "~",      "++",        "--",      "?",
                            ":",     ",",        ";",     "\n",    "if",    "else",   "for",       "while",   "do",
                            "break", "continue", "World", "Solid", "Lig",   "\"s\"",  "Translate", "Surface", "rand",
                            "0x1F",  ".5",       "->",    "\\\n",  "# c\n", "switch", "particle"};
    std::mt19937 random(99);
    for (int round = 0; round < 300; ++round) {
        std::string script;
        // From 1 to 60 pieces, so a script is never empty.
        const int length = 1 + static_cast<int>(random() % 60);
        // The space after each piece keeps neighbours from growing together, so that "<" followed
        // by "=" stays two tokens.
        for (int i = 0; i < length; ++i)
            script += std::string(pieces[random() % std::size(pieces)]) + " ";
        // The result is ignored, because a shuffle can happen to be a valid script.
        parse_and_walk(script);
    }
    // Nothing is compared here; the test passes when every round has returned.
    SUCCEED();
}

TEST_F(BadInput, OversizedScriptsAreCutAtTheTreeStore)
{
    std::string script;
    for (int i = 0; i < 200000; ++i)
        script += "a = 1\n";
    const auto start = std::chrono::steady_clock::now();
    // Exactly one line, although the script goes on long after the store is full: the overflow is
    // not repeated for the statements that follow.
    EXPECT_EQ(parse_and_walk(script).size(), 1u);
    EXPECT_EQ(error_messages(), std::vector<std::string>{"ツリーテブルオーバフロー"});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(BadInput, OversizedTokensAndNamesAreReported)
{
    // A text of 1,048,576 characters is too long for a token and gives one error.
    EXPECT_EQ(parse_and_walk("a = \"" + std::string(1 << 20, 'x') + "\"").size(), 1u);
    // A long number, in contrast, is no error: 100,000 digits are beyond the range of a float, and
    // the value becomes infinity.
    parse("a = " + std::string(100000, '7'));
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(tree(s.program), "(= a inf)");

    std::string many;
    // Each line brings a new name, v0 to v99, so the table of variables fills up while the
    // statements themselves stay correct.
    for (int i = 0; i < 100; ++i)
        many += "v" + std::to_string(i) + " = 1\n";
    parse(many);
    // at() throws on an empty list, so a lost message fails the test instead of reading past the
    // end.
    EXPECT_EQ(error_messages().at(0), "変数テーブルオーバフロー");
}

TEST_F(BadInput, EmptyScriptIsAnEmptyProgram)
{
    EXPECT_EQ(parse(""), nullptr);
    EXPECT_EQ(parse("\n\n# only a comment\n"), nullptr);
    EXPECT_TRUE(errors().empty());
    // The program is null here, and running it must simply do nothing.
    ACTION(s);
}

} // namespace

// Scripts that reach the renderer: the built-in table and seam of its own binding.
#include "fotrel/display.h"
#include "fotrel/frame.h"
#include "script/binding.h"

namespace {

// A number where a light reads a text, or a text where it reads a number: the light's message,
// and the run stops there instead of reading the one as the other.
TEST_F(BadInput, ALightValueOfTheWrongSortIsReported)
{
    const struct {
        const char *script;
        const char *message;
    } cases[] = {
        {"LightSource \"slideprojector\" \"slidename\" 1", "ﾌﾟﾛｼﾞｪｸﾀ光源ﾊﾟﾗﾒｰﾀに誤りがある"},
        {"LightSource \"slideprojector\" \"swrap\" 1", "ﾌﾟﾛｼﾞｪｸﾀ光源ﾊﾟﾗﾒｰﾀに誤りがある"},
        {"LightSource \"slideprojector\" \"twrap\" [1, 2, 3]", "ﾌﾟﾛｼﾞｪｸﾀ光源ﾊﾟﾗﾒｰﾀに誤りがある"},
        {"LightSource \"slideprojector\" \"slidename\" \"a.rgb\" \"from\" \"x\"", "ﾌﾟﾛｼﾞｪｸﾀ光源ﾊﾟﾗﾒｰﾀに誤りがある"},
        {"LightSource \"pointlight\" \"intensity\" \"x\"", "点光源のパラメータに誤りがある"},
        {"LightSource \"spotlight\" \"coneangle\" \"wide\"", "スポット光源のパラメータに誤りがある"},
        {"VolumeLightSource \"spotvolume\" \"background\" \"red\"", "スポットボリュームのパラメータに誤りがある"},
    };
    // The clean-up sits in a destructor so that it also runs when ASSERT_EQ leaves the test early.
    struct ReleaseRenderer {
        ~ReleaseRenderer()
        {
            RiGetDC(nullptr);
            script::reset_binding();
        }
    } release;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.script);
        RiBegin(nullptr);
        RiStatus();
        script::reset_binding();
        // The second light has a wrong value as well, so it would add a message of its own if the
        // run went on.
        load(std::string(c.script) + "\nLightSource \"pointlight\" \"intensity\" \"again\"");
        script::INIT_PARTICLE(s);
        script::INIT_LEX(s);
        script::STATEMENT_LIST(s);
        // The parse accepts these scripts; the sort of a value is checked only when the light is
        // made.
        ASSERT_EQ(s.lex_error, 0);
        // The recorded boxes pile up over the cases, so the count before the run marks where the
        // new ones begin.
        const std::size_t shown = boxes().size();
        ACTION(s);
        const std::vector<std::string> texts = boxes();
        EXPECT_EQ(std::vector<std::string>(texts.begin() + static_cast<std::ptrdiff_t>(shown), texts.end()),
                  std::vector<std::string>{c.message}); // the second light never ran
        EXPECT_EQ(s.lex_error, -1);
    }
}

} // namespace
