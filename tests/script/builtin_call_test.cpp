/*
 * Runs short scripts against builtin bindings and checks the text the bindings leave in calls(),
 * together with the messages sent to the error file. Scripts mostly go through run(); the tests
 * then read the recorded calls, the error list and the interpreter state s. One test installs its
 * own table and parses and executes by hand, so that one parsed program can run twice. The last
 * test checks argument forms and table rules, largely at build time.
 */
#include "script_fixture.h"

namespace {

using namespace script;
using script_testing::calls;
using script_testing::ScriptTest;

using BuiltinCallTest = ScriptTest;

struct CallCase {
    const char *script;
    const char *call; ///< what the binding received
};

TEST_F(BuiltinCallTest, FetchesArgumentsByTheRowsForm)
{
    // Whether a bracket holds only constants decides how it fills a slot: [1, 0.5] repeats its
    // last component and gives 1 0.5 0.5, while [a, 0.5] is a list and gives 1 0.5 0. Surplus
    // elements are dropped, so [a, 0, 0, 0, 9] fills three floats with 2 0 0, and a one-float slot
    // takes just the first component of [1, 2, 3].
    const CallCase cases[] = {
        // float×k: a number is extended by its last component, a bracket list pads with 0
        {"Color 1", "Color [1 1 1]"},
        {"Color [1, 0.5]", "Color [1 0.5 0.5]"},
        {"a = 1\nColor [a, 0.5]", "Color [1 0.5 0]"},
        {"a = [1, 2, 3]\nColor a", "Color [1 2 3]"},
        {"a = 2\nColor [a, 0, 0, 0, 9]", "Color [2 0 0]"},
        {"ConcatTransform [1 0 0 0  0 1 0 0  0 0 1 0  4 5 6 1]", "ConcatTransform [1 0 0 0 0 1 0 0 0 0 1 0 4 5 6 1]"},
        {"a = 2\nConcatTransform [1, a]", "ConcatTransform [1 2 0 0 0 0 0 0 0 0 0 0 0 0 0 0]"},
        // [1, 2] is folded to a number, which is extended
        {"ConcatTransform [1, 2]", "ConcatTransform [1 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2]"},
        {"Translate [1, 2, 3] 0 0", "Translate 1 0 0"},
        // integers are truncated toward zero
        {"Format 320.7, -2.7, 1.5", "Format 320 -2 1.5"},
        // a string slot takes a text or a handle
        {"l = LightSource \"pointlight\" \"intensity\" 10\nIlluminate l 0", "Illuminate <handle> 0"},
        {"Illuminate \"key\" 1", "Illuminate \"key\" 1"},
        // arguments the form does not name are not fetched
        {"ShadingRate x", "ShadingRate"},
        // parameter lists: numbers give their components, bracket lists their elements
        {"Surface \"plastic\" \"Ks\" 0.5 \"roughness\" 0.1", "Surface \"plastic\" \"Ks\" 0.5 \"roughness\" 0.1"},
        {"Surface \"paint\" \"Cs\" [1, 0, 0] \"m\" [1 2 3 4 5]", "Surface \"paint\" \"Cs\" [1 0 0] \"m\" [1 2 3 4 5]"},
        {"Surface", "Surface"},
        {"SolidBegin \"s\"", "SolidBegin \"s\""},
        {"x = sin(0)\nTranslate x 0 0", "Translate 0 0 0"},
    };
    for (const CallCase &c : cases) {
        // Without this, a script that calls nothing could pass on the record of the script before
        // it.
        calls().clear();
        ASSERT_TRUE(run(c.script)) << c.script;
        ASSERT_FALSE(calls().empty()) << c.script;
        // Only the last record is compared, so a case may call LightSource or sin first to prepare
        // its arguments.
        EXPECT_EQ(calls().back(), c.call) << c.script;
        EXPECT_TRUE(errors().empty()) << c.script << "\n" << (errors().empty() ? "" : errors()[0]);
        EXPECT_EQ(s.lex_error, 0) << c.script;
    }
}

// A handle is held in a string value whose text pointer is null, so code that reads str.text must
// allow for null. Copying l to m keeps the value a handle.
TEST_F(BuiltinCallTest, HandlesTravelAsStringValues)
{
    ASSERT_TRUE(run("l = LightSource \"pointlight\"\nm = l"));
    EXPECT_EQ(var("l"), "<handle>");
    EXPECT_EQ(var("m"), "<handle>");
    EXPECT_EQ(CHECK_VAL(s, "l")->str.text, nullptr);
}

TEST_F(BuiltinCallTest, ParameterErrorsGoToTheErrorFileAndStopLaterCalls)
{
    // Covers a missing value, a wrong type, an undefined variable, a call used as an argument, a
    // bracket list of 17 elements and a parameter name that is not a string.
    const char *bad[] = {
        "Surface \"plastic\" \"Ks\"",
        "Translate \"a\" 1 2",
        "Translate x 1 2",
        "Format \"320\" 240 1",
        "Illuminate 1 0",
        "Color WorldBegin",
        "a = 1\nColor [a, \"x\"]",
        "Surface \"a\" \"b\" WorldBegin",
        "Surface \"a\" \"b\" [1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17]",
        "Surface 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21",
        "Surface 1",
        "Surface \"plastic\" 0.5 \"Ks\"",
    };
    for (const char *script : bad) {
        calls().clear();
        // run() still succeeds, because a parameter error is found during execution. The added
        // Translate shows whether later calls are held back.
        ASSERT_TRUE(run(std::string(script) + "\nTranslate 9 9 9")) << script;
        // The search uses the bare script, not the text with the added call; otherwise the Format,
        // Illuminate and Color cases would all be taken for Translate.
        const std::string name = std::string(script).find("Surface") != std::string::npos      ? "Surface"
                                 : std::string(script).find("Translate") != std::string::npos  ? "Translate"
                                 : std::string(script).find("Format") != std::string::npos     ? "Format"
                                 : std::string(script).find("Illuminate") != std::string::npos ? "Illuminate"
                                                                                               : "Color";
        EXPECT_EQ(error_messages(), std::vector<std::string>{name + "の関数パラメータが違います"}) << script;
        EXPECT_EQ(s.lex_error, 1) << script;
        // Only the added call is ruled out, so a record made while the bad call's arguments are
        // evaluated does not fail the test.
        for (const std::string &call : calls())
            EXPECT_NE(call, "Translate 9 9 9") << script;
    }
}

TEST_F(BuiltinCallTest, ParameterErrorNamesTheCallsLine)
{
    ASSERT_TRUE(run("\n\nSurface \"plastic\" \"Ks\"\nWorldBegin\n\n"));
    EXPECT_EQ(errors(), std::vector<std::string>{"demo.ray(3) :\t\"Surface\" Surfaceの関数パラメータが違います"});
}

TEST_F(BuiltinCallTest, NineteenParameterSlotsAreAccepted)
{
    std::string script = "Surface \"s\"";
    // The shader name takes one slot and the nine name and value pairs take eighteen, which makes
    // 19.
    for (int i = 0; i < 9; ++i)
        script += " \"p" + std::to_string(i) + "\" " + std::to_string(i);
    ASSERT_TRUE(run(script));
    EXPECT_EQ(calls().size(), 1u);
    EXPECT_TRUE(errors().empty());
}

TEST_F(BuiltinCallTest, BindingMayFetchByItsOwnRules)
{
    struct Lazy {
        static T_TREE fn(BuiltinCall &call)
        {
            ArgSlot slot;
            // The form is empty, so nothing is fetched before the binding runs. When this fetch
            // fails, neither branch records a call.
            if (call.state.wire_flag == 0 && call.fetch(0, ArgShape{ArgKind::String, 0}, slot))
                calls().push_back(std::string("Begin ") + slot.str.text);
            else if (call.state.wire_flag != 0)
                calls().push_back("Begin wire");
            return value_none();
        }
    };
    static constexpr FuncRow rows[] = {{"Begin", 40, 1, form(""), Lazy::fn}};
    static_assert(builtin_table_is_valid(rows));
    load("Begin \"a.ray\"\nBegin 5");
    install_builtins(s, rows, nullptr);
    INIT_LEX(s);
    STATEMENT_LIST(s);
    // With the flag set the binding never calls fetch, so the number in "Begin 5" raises no error.
    s.wire_flag = 1;
    ACTION(s);
    EXPECT_EQ(calls(), (std::vector<std::string>{"Begin wire", "Begin wire"}));
    EXPECT_TRUE(errors().empty());
    // The same parsed program runs again. Now "a.ray" is fetched and becomes the third record,
    // while 5 fails as a string and the error is reported although the binding returns normally.
    s.wire_flag = 0;
    ACTION(s);
    EXPECT_EQ(calls().at(2), "Begin a.ray");
    EXPECT_EQ(error_messages(), std::vector<std::string>{"Beginの関数パラメータが違います"});
}

TEST(BuiltinTable, FormsDescribeTheirArguments)
{
    constexpr ArgForm fixed = form("s i f1 f16");
    static_assert(!fixed.parameter_list && fixed.size == 4);
    static_assert(fixed.args[0].kind == ArgKind::String && fixed.args[1].kind == ArgKind::Integer);
    static_assert(fixed.args[3].kind == ArgKind::Floats && fixed.args[3].floats == 16);
    static_assert(form("params").parameter_list);

    // A lambda without captures converts to a function pointer in a constant expression, which
    // lets these tables be checked by static_assert.
    constexpr auto nothing = [](BuiltinCall &) { return value_none(); };
    // Rows may not share the number in the second column, even under different names; find_builtin
    // looks rows up by that number.
    constexpr FuncRow duplicate[] = {{"a", 1, 0, form(""), nothing}, {"b", 1, 0, form(""), nothing}};
    // The form names two arguments but the third column allows one. The opposite is valid: the
    // Begin row above allows one and names none.
    constexpr FuncRow too_many[] = {{"a", 1, 1, form("f1 f1"), nothing}};
    static_assert(!builtin_table_is_valid(duplicate));
    static_assert(!builtin_table_is_valid(too_many));
    EXPECT_EQ(find_builtin(script_testing::test_builtins(), 107)->name, std::string("Translate"));
    EXPECT_EQ(find_builtin(script_testing::test_builtins(), 999), nullptr);
}

} // namespace
