/*
 * Parses small scripts and compares the resulting tree, written as prefix text, or the error lines
 * with what is expected. The fixture's parse() loads a source and builds the tree in the node
 * store of `s`, and tree() turns it into text. Variables met on the way enter the table that
 * CHECK_VAL reads, so a missing name shows that parsing stopped before it. The last tests push the
 * node store and the nesting depth to their limits.
 */
#include "script_fixture.h"

namespace {

using namespace script;
using script_testing::ScriptTest;

using Parser = ScriptTest;

struct TreeCase {
    const char *source;
    // A node prints as its operator followed by its operands, so a + b is "(+ a b)". Several
    // statements are joined in braces, a single one stands bare, and "_" marks an absent loop
    // condition.
    const char *tree;
};

// The accepted grammar, grouped by construct. A case must also leave the error file empty, so a
// correct tree with a stray message still fails.
TEST_F(Parser, BuildsTrees)
{
    // Right recursion changes results: 10 - 3 - 2 is 10 - (3 - 2), which is 9, and 8 / 4 / 2 is 8
    // / (4 / 2), which is 4. The word in takes the whole right side, so b in c && d groups as b in
    // (c && d), unlike ==. A built-in called without parentheses does the same: sin 1 + 2 is sin
    // 3. Up to three constants in brackets fold to one vector value; a variable or a fourth
    // element keeps a vector node. Nested blocks are merged into the surrounding list.
    const TreeCase cases[] = {
        // every two-operand level is right-recursive
        {"a = b - c - d", "(= a (- b (- c d)))"},
        {"a = b / c / d", "(= a (/ b (/ c d)))"},
        {"a = b * c + d", "(= a (+ (* b c) d))"},
        {"a = b << c + d", "(= a (<< b (+ c d)))"},
        {"a = b < c == d", "(= a (== (< b c) d))"},
        {"a = b <= c", "(= a (<= b c))"},
        {"a = b ^ c | d", "(= a (| (^ b c) d))"},
        {"a = b || c && d", "(= a (|| b (&& c d)))"},
        {"a = b == c && d", "(= a (&& (== b c) d))"},
        {"a = b in c && d", "(= a (in b (&& c d)))"},
        {"a = b ? c : d", "(= a (? b c d))"},
        {"a = b = c", "(= a (= b c))"},
        // folding with the interpreter's own arithmetic
        {"a = 10 - 3 - 2", "(= a 9)"},
        {"a = 2 * 3 + 1", "(= a 7)"},
        {"a = 8 / 4 / 2", "(= a 4)"},
        {"a = 3 in [1, 5]", "(= a 1)"},
        {"a = -5", "(= a -5)"},
        {"a = !0", "(= a 1)"},
        {"a = ~5", "(= a -6)"},
        {"a = -b", "(= a (u- b))"},
        {"a = +b", "(= a b)"},
        // bracket lists
        {"c = [1, 2, 3]", "(= c [1 2 3])"},
        {"c = [1 2\n 3]", "(= c [1 2 3])"},
        {"c = [x, 2, 3]", "(= c (vector (value x) 2 3))"},
        {"c = [1, 2, 3, 4]", "(= c (vector 1 2 3 4))"},
        {"c = [-1, 2 * 2]", "(= c [-1 4])"},
        // compound assignment is rewritten
        {"a += b", "(= a (+ a b))"},
        {"a <<= b", "(= a (<< a b))"},
        {"a %= 2", "(= a (% a 2))"},
        {"a = 1\na++\n--a", "{(= a 1); (post+ a); (pre- a)}"},
        // calls, with and without parentheses
        {"WorldBegin", "(WorldBegin)"},
        {"Translate 1 2 3", "(Translate 1 2 3)"},
        {"Translate(1, 2, 3)", "(Translate 1 2 3)"},
        {"Translate 1, -2, 3", "(Translate 1 -2 3)"},
        {"Surface \"plastic\" \"Ks\" x", "(Surface \"plastic\" \"Ks\" (value x))"},
        {"x = sin 1 + 2", "(= x (sin 3))"},
        {"x = rand() + 1", "(= x (+ (rand) 1))"},
        // casts are told from parenthesised names by what follows
        {"x = (t) b", "(= x (cast t b))"},
        {"x = (b) + 1", "(= x (+ b 1))"},
        // statements
        {"a = b, c = d", "{(= a b); (= c d)}"},
        {";; a = 1;", "(= a 1)"},
        {"{ a = 1; { b = 2 } c = 3 }", "{(= a 1); (= b 2); (= c 3)}"},
        {"if (a) b = 1; else c = 2", "(if a (= b 1) else (= c 2))"},
        {"if a < b\n c = 1\nelse\n c = 2", "(if (< a b) (= c 1) else (= c 2))"},
        {"if (a) { b = 1 }\nelse { b = 2 }", "(if a (= b 1) else (= b 2))"},
        {"for (i = 0; i < 3; i++) a = i", "(for (= i 0) (< i 3) (post+ i) (= a i))"},
        {"for (;;) break", "(for {} _ {} (break))"},
        {"for i = 10 a = i", "(for i 10 (= a i))"},
        {"for i = [0, 10, 5] { a = i }", "(for i [0 10 5] (= a i))"},
        {"while (a) { b = 1; c = 2 }", "(while a {(= b 1); (= c 2)})"},
        {"do a = 1; while (b)", "(do b (= a 1))"},
        {"do {\n a = 1\n}\nwhile (b)\nc = 2", "{(do b (= a 1)); (= c 2)}"},
        {"particle a = 1", "(particle (= a 1))"},
        {"while (1) { continue; break\n goto\n return }", "(while 1 {(continue); (break); (goto); (return)})"},
        // block keywords stand as statements
        {"World { WorldBegin }", "(World (WorldBegin))"},
        {"World {}", "(World {})"},
        {"Solid \"ball\" { Translate 1 2 3 }", "(Solid \"ball\" (Translate 1 2 3))"},
        {"Prim \"ball\"\n  Translate 1 2 3\nTranslate 4 5 6", "{(Prim \"ball\" (Translate 1 2 3)); (Translate 4 5 6)}"},
        {"att Trans Lig l {}", "(att (Trans (Lig l {})))"},
        {"a = 1\nWorld {}\n++a\nx = World {}", "{(= a 1); (World {}); (pre+ a); (= x (World {}))}"},
        // the top-level list ends at a token that cannot begin a statement
        {"a = 1\n}\nb = 2", "(= a 1)"},
        {"a = 1\nelse b = 2", "(= a 1)"},
    };
    for (const TreeCase &c : cases) {
        EXPECT_EQ(tree(parse(c.source)), c.tree) << c.source;
        // Only the first error line is shown, and it is read just when there is one.
        EXPECT_TRUE(errors().empty()) << c.source << "\n" << (errors().empty() ? "" : errors()[0]);
    }
}

TEST_F(Parser, FirstConstantAssignmentFixesTheDimension)
{
    // The first constant decides and later ones do not change it: a stays 1 after a three-element
    // vector, and c stays 3 after c = 1. Assigning x to b is not constant, so b takes 2 from [1,
    // 2]. x is merely read and stays 0.
    parse("a = 5\na = [1, 2, 3]\nb = x\nb = [1, 2]\nc = [1, 2, 3]\nc = 1");
    EXPECT_EQ(CHECK_VAL(s, "a")->count, 1);
    EXPECT_EQ(CHECK_VAL(s, "b")->count, 2);
    EXPECT_EQ(CHECK_VAL(s, "c")->count, 3);
    EXPECT_EQ(CHECK_VAL(s, "x")->count, 0);
}

struct MessageCase {
    const char *source;
    // Compared as a whole, so an extra follow-up message fails the case as well.
    std::vector<std::string> lines; ///< the error file
};

TEST_F(Parser, ReportsErrorsWithTheirLine)
{
    const MessageCase cases[] = {
        {"x;", {"demo.ray(1) :\t シンタックス・エラー"}},
        {"\"text\";", {"demo.ray(1) :\t シンタックス・エラー"}},
        {"\n\n5\n", {"demo.ray(4) :\t シンタックス・エラー"}},
        {"Format 320 240", {"demo.ray(1) :\t パラメータ数が違います"}},
        {"Format(320, 240);", {"demo.ray(1) :\t パラメータ数が違います"}},
        {"a = 1\nswitch (a) {}", {"demo.ray(2) :\t\"switch\" サポートしていません"}},
        {"a = 1\nb = a->c;",
         {"demo.ray(2) :\t サポートしていません", "demo.ray(2) :\t\"c\" シンタックス・エラー",
          "demo.ray(2) :\t シンタックス・エラー"}},
        {"a = &b;", {"demo.ray(1) :\t サポートしていなません"}},
        {"3 = a;", {"demo.ray(1) :\t 左辺値でない"}},
        {"b++;", {"demo.ray(1) :\t Lvalue required"}},
        {"++3;", {"demo.ray(1) :\t Lvalue required"}},
        {"a = b (1);", {"demo.ray(1) :\t 未定義関数シンボル"}},
        {"a = (1;", {"demo.ray(1) :\t シンタックス・エラー"}},
        {"a = [1, 2;", {"demo.ray(1) :\t シンタックス・エラー"}},
        {"a = 1 2", {"demo.ray(1) :\t\"2\" シンタックス・エラー", "demo.ray(1) :\t シンタックス・エラー"}},
        {"a = b & c;",
         {"demo.ray(1) :\t シンタックス・エラー", "demo.ray(1) :\t サポートしていなません",
          "demo.ray(1) :\t シンタックス・エラー"}},
        {"a = /b;", {"demo.ray(1) :\t シンタックス・エラー"}},
        {"a = 1 ? 2;", {"demo.ray(1) :\t シンタックス・エラー"}},
        {"for (i = 0 i < 3) a = 1;",
         {"demo.ray(1) :\t\"i\" シンタックス・エラー", "demo.ray(1) :\t シンタックス・エラー"}},
        {"for i = b a = 1;", {"demo.ray(1) :\t\"a\" シンタックス・エラー"}},
        {"while a) b = 1;", {"demo.ray(1) :\t\"a\" シンタックス・エラー"}},
        {"do a = 1;\nb = 2;", {"demo.ray(2) :\t\"b\" シンタックス・エラー"}},
        {"{ a = 1;", {"demo.ray(1) :\t シンタックス・エラー"}},
    };
    for (const MessageCase &c : cases) {
        parse(c.source);
        EXPECT_EQ(errors(), c.lines) << c.source;
    }
}

TEST_F(Parser, StatementsBeforeASwitchRemain)
{
    // The unsupported statement ends the list but keeps what came before it. b is not even entered
    // as a variable, since nothing after the switch is parsed.
    EXPECT_EQ(tree(parse("a = 1\nswitch (a) {}\nb = 2")), "(= a 1)");
    EXPECT_EQ(CHECK_VAL(s, "b"), nullptr);
    EXPECT_EQ(s.lex_error, 1);
}

TEST_F(Parser, TreeStoreHoldsEightHundredNineteenNodes)
{
    // each "a = 1" takes two nodes; "a++" takes one
    std::string script;
    for (int i = 0; i < 409; ++i)
        script += "a = 1\n";
    // 409 assignments take 818 nodes and the increment takes the last one, 819.
    parse(script + "a++\n");
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(s.tree_count, TreeNodeCount);

    // The second a++ finds no free node. The overflow is reported once and stops the parse, so c
    // does not reach the variable table.
    parse(script + "a++\na++\nb = 2\nc = 3\n");
    EXPECT_EQ(error_messages(), std::vector<std::string>{"ツリーテブルオーバフロー"});
    EXPECT_EQ(CHECK_VAL(s, "c"), nullptr);
}

TEST_F(Parser, FoldedOperandsGoBackToTheStore)
{
    // "a = 1 + 1" folds to one constant: the two operand nodes are reused
    std::string script;
    for (int i = 0; i < 400; ++i)
        script += "a = 1 + 1\n";
    parse(script);
    EXPECT_TRUE(errors().empty());
    // The 400 assignments keep two nodes each, 800 in all, and the margin of three covers nodes
    // held while a sum is being folded. If the operands were not given back, four nodes each would
    // make 1600, far past the store's 819.
    EXPECT_LE(s.tree_count, 803);
}

TEST_F(Parser, NestingBeyondWhatTheParserFollowsIsReported)
{
    const std::string deep_parens = "a = " + std::string(5000, '(') + "1" + std::string(5000, ')');
    const std::string deep_blocks = std::string(5000, '{') + std::string(5000, '}');
    std::string deep_unary = "a = ";
    // The space keeps the tokenizer from joining two signs into the step operator ++.
    for (int i = 0; i < 5000; ++i)
        deep_unary += "+ ";
    deep_unary += "1";
    // Parentheses, blocks and unary signs recurse along different paths, so the depth limit has to
    // hold on all three. Exactly one message is expected, with no follow-ups as the nested calls
    // return.
    for (const std::string &script : {deep_parens, deep_blocks, deep_unary}) {
        parse(script);
        EXPECT_EQ(error_messages(), std::vector<std::string>{"入れ子が深すぎる"});
    }
}

} // namespace
