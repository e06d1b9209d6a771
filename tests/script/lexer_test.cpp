/*
 * Feeds short script texts to the tokenizer and checks the tokens, line counts, messages and table
 * limits that come out. Most tests load a text into the fixture's state `s`, then pull tokens with
 * GET_STRING, which returns a character or code and leaves the token in `s.str`. Errors gather in
 * a temporary error file named by `s.lex_name`, which the checks read back before it is deleted.
 * The later tests fill the name and variable tables to their last entry and one beyond. Where a
 * test changes the environment or a process limit, it puts the old value back before it ends.
 */
#include "script_fixture.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>

namespace {

using namespace script;
using script_testing::ScriptTest;

// A type outside the list gives "?", so an unexpected token shows up as a text mismatch in the
// comparison.
const char *class_name(int type)
{
    switch (type) {
    case PUNCT: return "P";
    case OPERATOR: return "O";
    case NUMBER: return "N";
    case ASSIGN: return "A";
    case COMPARE: return "C";
    case COMPARE_EQ: return "CE";
    case STEP: return "S";
    case IDENT: return "I";
    case KEYWORD: return "K";
    case FUNCTION: return "F";
    case STRING: return "STR";
    }
    return "?";
}

// Sets (or, with a null value, removes) an environment variable for its lifetime.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const char *value) : name_(name)
    {
        // The old value is copied into old_ before the change, because setenv and unsetenv may
        // invalidate the pointer getenv returned.
        const char *old = std::getenv(name);
        // Kept apart from old_ so that a variable that was set but empty is restored as empty, not
        // removed.
        had_ = old != nullptr;
        if (had_)
            old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Held as a pointer, not a copy, so the name must outlive the object; the tests pass literals.
    const char *name_;
    bool had_;
    std::string old_;
};

class Lexer : public ScriptTest {
protected:
    // Every token of `source` as "class text", numbers as "N value", keywords and built-ins as
    // "K code" / "F code/argc", joined by '|'.
    std::string tokens(std::string_view source)
    {
        load(source);
        std::string out;
        // The bound turns a tokenizer that does not reach EOF into a long wrong string instead of
        // a hang.
        for (int guard = 0; guard < 1000; ++guard) {
            if (GET_STRING(s) == EOF)
                break;
            if (!out.empty())
                out += "|";
            out += class_name(s.str.type);
            char buffer[200];
            switch (s.str.type) {
            case NUMBER: std::snprintf(buffer, sizeof buffer, " %g", static_cast<double>(s.str.number)); break;
            case KEYWORD: std::snprintf(buffer, sizeof buffer, " %d", s.str.code); break;
            case FUNCTION:
                // For a built-in the token's number carries the argument count, so Surface prints
                // as "F 74/99".
                std::snprintf(buffer, sizeof buffer, " %d/%g", s.str.code, static_cast<double>(s.str.number));
                break;
            case PUNCT:
                // A newline is printed as a backslash and an n, which keeps the expected strings
                // on one line; other punctuation falls through to its own text.
                if (s.str.text[0] == '\n') {
                    std::snprintf(buffer, sizeof buffer, " \\n");
                    break;
                }
                [[fallthrough]];
            default: std::snprintf(buffer, sizeof buffer, " %s", s.str.text); break;
            }
            out += buffer;
        }
        return out;
    }
};

struct TokenCase {
    const char *source;
    const char *tokens;
};

TEST_F(Lexer, SplitsSourceIntoTokens)
{
    // Edge cases worth knowing: hex values wrap at 16 bits (0xffff is 65535, 0x10000 is 0); "3e"
    // has no exponent digits, so it splits into 3 and the name e; "09" splits into 0 and 9 because
    // 9 is no octal digit. The word in is a comparison before a space or tab but a plain name
    // before "[". A comment vanishes while its newline stays a token, and a backslash before a
    // newline removes that newline.
    const TokenCase cases[] = {
        {"a+b", "I a|O +|I b"},
        {"a.b a{ a} a\"b\" a#b a\\b", "I a.b|I a{|I a}|I a\"b\"|I a#b|I a\\b"},
        {"0x1F 017 0.5 .5 0 0X1f 0xffff 0x10000", "N 31|N 15|N 0.5|N 0.5|N 0|N 31|N 65535|N 0"},
        {"12.5e2 3e 1e+x 09", "N 1250|N 3|I e|N 1|I e|O +|I x|N 0|N 9"},
        {"x in y", "I x|C in|I y"},
        {"int index in\tx in[", "I int|I index|C in|I x|I in|P ["},
        {"FOR for For WHILE Start att ATT", "K 1|K 1|K 1|K 2|K 20|K 29|K 29"},
        {"WorldBegin worldbegin WORLDBEGIN Surface", "F 41/0|F 41/0|F 41/0|F 74/99"},
        {"<<= >>= << >> <= >= < > == != = !", "A <<=|A >>=|O <<|O >>|CE <=|CE >=|C <|C >|C ==|C !=|A =|O !"},
        {"-> -- -= - ++ += + * *= / /= % %= ~", "P ->|S --|A -=|O -|S ++|A +=|O +|O *|A *=|O /|A /=|O %|A %=|O ~"},
        {"& && &= ^ ^= | || |=", "O &|C &&|A &=|O ^|A ^=|O ||C |||A |="},
        {"( ) [ ] { } , ; : ?", "P (|P )|P [|P ]|P {|P }|P ,|P ;|P :|P ?"},
        {"a(b)c-d", "I a|P (|I b|P )|I c|O -|I d"},
        {"\"a b\" \"\" \"x#y//z\" \"\xe6\x97\xa5\x95\x5c\"", "STR a b|STR |STR x#y//z|STR \xe6\x97\xa5\x95\x5c"},
        {"a # note \xe3\x81\x82\nb // more\nc", "I a|P \\n|I b|P \\n|I c"},
        {"a \\\n b", "I a|I b"},
        {"a / b", "I a|O /|I b"},
    };
    for (const TokenCase &c : cases) {
        EXPECT_EQ(tokens(c.source), c.tokens) << c.source;
        EXPECT_TRUE(errors().empty()) << c.source;
    }
}

struct CodeCase {
    const char *source;
    int type;
    int code;
    int ch; ///< the character GET_STRING returns
};

TEST_F(Lexer, GivesEachTokenItsCodeAndCharacter)
{
    // Operators that bind equally share a code, and looser ones have higher codes: * is 3, + is 4,
    // == is 7, || is 12. The returned value is the token's first character, except for keywords
    // and built-ins, which return their code: "case" gives 10, Translate 107.
    const CodeCase cases[] = {
        {"(", PUNCT, 1, '('},       {"->", PUNCT, 1, '-'},
        {",", PUNCT, 14, ','},      {";", PUNCT, 14, ';'},
        {":", PUNCT, 13, ':'},      {"?", PUNCT, 13, '?'},
        {"*", OPERATOR, 3, '*'},    {"%", OPERATOR, 3, '%'},
        {"+", OPERATOR, 4, '+'},    {"<<", OPERATOR, 5, '<'},
        {">>", OPERATOR, 5, '>'},   {"&", OPERATOR, 8, '&'},
        {"^", OPERATOR, 9, '^'},    {"|", OPERATOR, 10, '|'},
        {"!", OPERATOR, 2, '!'},    {"~", OPERATOR, 2, '~'},
        {"7", NUMBER, 2, '7'},      {"<<=", ASSIGN, 14, '<'},
        {"=", ASSIGN, 14, '='},     {"==", COMPARE, 7, '='},
        {"!=", COMPARE, 7, '!'},    {"<", COMPARE, 6, '<'},
        {"&&", COMPARE, 11, '&'},   {"||", COMPARE, 12, '|'},
        {"in ", COMPARE, 105, 'i'}, {"<=", COMPARE_EQ, 6, '<'},
        {">=", COMPARE_EQ, 6, '>'}, {"++", STEP, 2, '+'},
        {"--", STEP, 2, '-'},       {"case", KEYWORD, 10, 10},
        {"Refr", KEYWORD, 28, 28},  {"Translate", FUNCTION, 107, 107},
        {"zeta", IDENT, 0, 'z'},
    };
    for (const CodeCase &c : cases) {
        load(c.source);
        const int ch = GET_STRING(s);
        EXPECT_EQ(s.str.type, c.type) << c.source;
        EXPECT_EQ(s.str.code, c.code) << c.source;
        EXPECT_EQ(ch, c.ch) << c.source;
        // The source must be used up by one token, so "<<=" may not come back as "<<" and "=".
        EXPECT_EQ(GET_STRING(s), EOF) << c.source;
    }
}

TEST_F(Lexer, CountsLinesThroughJoinsStringsAndComments)
{
    // Five newlines come before z: the joined line, the end of b, one inside the string, one after
    // the comment and one blank line. s.line counts from 0, so it ends at 5, while messages print
    // one more.
    load("a \\\n b\n\"x\ny\" # c\n\nz");
    while (GET_STRING(s) != EOF && !(s.str.type == IDENT && s.str.text[0] == 'z')) {
    }
    EXPECT_EQ(s.line, 5);
}

TEST_F(Lexer, ReadsCarriageReturnLineFeedAsOneNewline)
{
    // The three CR LF pairs count as three lines, also when joined by a backslash or inside a
    // string, where the pair becomes a single \n. The lone CR at the end gives no token and no
    // line.
    EXPECT_EQ(tokens("a \\\r\n b\r\n\"x\r\ny\"\r"), "I a|I b|P \\n|STR x\ny");
    EXPECT_EQ(s.line, 3);
}

TEST_F(Lexer, SkipsAByteOrderMarkAtTheStart)
{
    // The mark is skipped at the very start only; the second one is reported byte by byte, hence
    // three messages. The literal is split because a \x escape would take the following "a" as
    // another hex digit.
    EXPECT_EQ(tokens("\xEF\xBB\xBF"
                     "a \xEF\xBB\xBF"),
              "I a");
    EXPECT_EQ(error_messages().size(), 3u);
    // Two bytes of the mark are not enough to skip, so both are reported. The count starts afresh
    // because tokens() loads a new source.
    EXPECT_EQ(tokens("\xEF\xBB"), "");
    EXPECT_EQ(error_messages().size(), 2u);
}

TEST_F(Lexer, ReportsControlCharactersAndKeepsThem)
{
    // The control byte inside a name is reported yet stays in the name, while the bytes after "="
    // are reported and give no token.
    EXPECT_EQ(tokens("a\x01"
                     "b x = \xe3\x81\x82"),
              "I a\x01"
              "b|I x|A =");
    EXPECT_EQ(error_messages(), (std::vector<std::string>{"Found cntl char \"1\"\n", "Found cntl char \"e3\"\n",
                                                          "Found cntl char \"81\"\n", "Found cntl char \"82\"\n"}));
}

TEST_F(Lexer, ErrorLineNamesFileLineAndToken)
{
    load("\n\n\n\n\n\n\n\n\n\n\nfoo 2.5 +");
    while (GET_STRING(s) != EOF && s.str.type != IDENT) {
    }
    SYNTAX_ERR(s, nullptr);
    GET_STRING(s);
    SYNTAX_ERR(s, "message");
    GET_STRING(s);
    SYNTAX_ERR(s, nullptr);
    EXPECT_EQ(errors(),
              (std::vector<std::string>{"demo.ray(12) :\t\"foo\" シンタックス・エラー",
                                        "demo.ray(12) :\t\"2.5\" message", "demo.ray(12) :\t シンタックス・エラー"}));
    // Three reports still give 1: this is a flag, not a count.
    EXPECT_EQ(s.lex_error, 1);
    delete_error_file(s);
    EXPECT_EQ(s.lex_error, 0);
    EXPECT_TRUE(s.lex_name.empty());
}

TEST_F(Lexer, EndOfInputInsideAStringIsASyntaxErrorAndStops)
{
    load("a = \"never closed\n");
    int count = 0;
    while (GET_STRING(s) != EOF)
        ++count;
    // The tokens are a and "="; the open string swallows the rest, newline included, and yields
    // EOF.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(error_messages(), std::vector<std::string>{"シンタックス・エラー"});
}

TEST_F(Lexer, TextsLongerThanTheTokenAreCutAndReported)
{
    const std::string long_text(200, 'q');
    // A string and a name of 200 characters are both cut to TextMax, with one message apiece.
    load("\"" + long_text + "\" " + long_text);
    GET_STRING(s);
    EXPECT_EQ(std::string(s.str.text), long_text.substr(0, TextMax));
    GET_STRING(s);
    EXPECT_EQ(s.str.type, IDENT);
    EXPECT_EQ(std::strlen(s.str.text), static_cast<std::size_t>(TextMax));
    EXPECT_EQ(error_messages(), (std::vector<std::string>{"文字列が長すぎる", "文字列が長すぎる"}));
}

TEST_F(Lexer, GetReturnAndGetCommandReportEndOfInput)
{
    load("\n\n\nx");
    EXPECT_EQ(GET_COMMAND(s), 'x');
    EXPECT_TRUE(errors().empty());
    // GET_COMMAND skipped the three newlines silently to reach x, but a missing line end after x
    // is an error.
    EXPECT_EQ(GET_RETURN(s), EOF);
    EXPECT_EQ(error_messages(), std::vector<std::string>{"シンタックス・エラー"});
}

TEST_F(Lexer, TokenStackHoldsTenTokensLastInFirstOut)
{
    load("");
    T_STRING token{};
    token.type = NUMBER;
    for (int i = 0; i < TokenStackSize + 1; ++i) {
        token.number = static_cast<float>(i);
        // One push more than the stack holds: the last token is reported and dropped, and those
        // below it stay intact.
        UNGET_STRING(s, '0' + i, token);
    }
    EXPECT_EQ(error_messages(), std::vector<std::string>{"文字列スタックがオーバフローしました"});
    for (int i = TokenStackSize - 1; i >= 0; --i) {
        // A pushed token returns the character it was pushed with and restores its number, ahead
        // of the source text.
        EXPECT_EQ(GET_STRING(s), '0' + i);
        EXPECT_EQ(s.str.number, static_cast<float>(i));
    }
    EXPECT_EQ(GET_STRING(s), EOF);
}

TEST_F(Lexer, ResetReleasesThePoolAndTheErrorFile)
{
    // The stray 2 is a syntax error, which creates the error file that the reset has to delete.
    load("a = \"text\"\nb = 1 2");
    STATEMENT_LIST(s);
    // Left unfreed on purpose so that the reset has a live block to release; the next line covers
    // one already freed.
    void *block = MAlloc(s, 10);
    MFree(s, MAlloc(s, 20));
    ASSERT_FALSE(s.lex_name.empty());
    const std::string name = s.lex_name;
    reset_state(s);
    EXPECT_EQ(s.alloc_list, nullptr);
    EXPECT_EQ(s.lex_error, 0);
    EXPECT_EQ(s.val_count, 0);
    EXPECT_EQ(s.tree_block, nullptr);
    EXPECT_EQ(std::fopen(name.c_str(), "r"), nullptr);
    (void)block;
    // A reset state must accept a new script as a fresh one would.
    load("c = 3");
    EXPECT_EQ(tree(STATEMENT_LIST(s)), "(= c 3)");
}

// At namespace scope because the seam's callback captures nothing and so cannot reach a local of
// the test.
bool display_released = false;

TEST_F(Lexer, ErrorFileThatCannotBeMadeEndsTheProgram)
{
    static constexpr RendererSeam seam{nullptr, nullptr, nullptr, [] { display_released = true; }};
    load("a = 1");
    install_builtins(s, {}, &seam);
    display_released = false;
    {
        // The directory does not exist, so the error file cannot be created. The inner block
        // restores TMPDIR before the checks that follow.
        ScopedEnv tmpdir("TMPDIR", "/nonexistent/directory");
        EXPECT_THROW(SYNTAX_ERR(s, nullptr), FatalExit);
    }
    EXPECT_EQ(boxes(), std::vector<std::string>{"エラー表示領域を確保できません"});
    EXPECT_TRUE(display_released);
    EXPECT_EQ(s.alloc_list, nullptr);
}

TEST_F(Lexer, ErrorFileThatCannotBeWrittenIsDeletedAndEndsTheProgram)
{
    load("a = 1");
    // The first report must succeed: it creates the file, which is then already longer than the
    // one-byte limit set below.
    SYNTAX_ERR(s, "first");
    const std::string name = s.lex_name;
    rlimit old_limit{};
    getrlimit(RLIMIT_FSIZE, &old_limit);
    // Going over the file size limit raises SIGXFSZ, which would kill the process; when ignored,
    // the write fails with an error instead.
    auto *old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old_limit;
    // Lowering the soft limit alone lets an unprivileged process raise it again afterwards.
    small.rlim_cur = 1;
    setrlimit(RLIMIT_FSIZE, &small);
    bool thrown = false;
    try {
        SYNTAX_ERR(s, "second");
    } catch (const FatalExit &) {
        thrown = true;
    }
    // The limit is lifted before the checks, since a failure message written to a redirected
    // output file would hit it too.
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_TRUE(thrown);
    EXPECT_EQ(boxes(), std::vector<std::string>{"エラーファイルの書込みに失敗した"});
    EXPECT_EQ(s.lex_error, 0);
    EXPECT_TRUE(s.lex_name.empty());
    EXPECT_EQ(std::fopen(name.c_str(), "r"), nullptr);
}

TEST(NameTable, HashIgnoresCaseAndTakesBytesAsSigned)
{
    EXPECT_EQ(name_bucket("a"), 97u);
    // 97 * 32 + 98 is 3202, and 3202 mod 111 is 94.
    EXPECT_EQ(name_bucket("ab"), (97u * 32 + 98) % 111);
    EXPECT_EQ(name_bucket("WorldBegin"), name_bucket("worldbegin"));
    // 0xE3 is -29 as a signed byte: (2^32 - 29) mod 111
    EXPECT_EQ(name_bucket("\xe3"), 89u);
}

TEST_F(Lexer, VariablesAreFoundWithoutRegardToCaseAndDiscardedByTheNextReset)
{
    load("");
    // GET_VAL creates the variable on first use and later returns the same entry; CHECK_VAL just
    // looks it up. A count of 0 means that no dimension has been fixed yet.
    T_TREE *x = GET_VAL(s, "Width");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->type, IDENT);
    EXPECT_EQ(x->code, STORE_FLOAT);
    EXPECT_EQ(x->count, 0);
    EXPECT_EQ(GET_VAL(s, "WIDTH"), x);
    EXPECT_EQ(CHECK_VAL(s, "width"), x);
    EXPECT_EQ(CHECK_VAL(s, "height"), nullptr);
    // Keywords share the name table with variables but do not count as variables.
    EXPECT_EQ(CHECK_VAL(s, "for"), nullptr);
    INIT_LEX(s);
    EXPECT_EQ(CHECK_VAL(s, "width"), nullptr);
    EXPECT_EQ(s.val_count, 0);
}

TEST_F(Lexer, VariableTableHoldsSixtyFourVariables)
{
    load("");
    for (int i = 0; i < VariableCount; ++i)
        ASSERT_NE(GET_VAL(s, "v" + std::to_string(i)), nullptr);
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(GET_VAL(s, "one_more"), nullptr);
    EXPECT_EQ(error_messages(), std::vector<std::string>{"変数テーブルオーバフロー"});
}

// A built-in table of `count` rows with generated names.
struct GeneratedTable {
    explicit GeneratedTable(int count)
    {
        // All the names are built before a row takes a c_str(): growing the vector moves its
        // strings, which would leave earlier pointers dangling.
        for (int i = 0; i < count; ++i)
            names.push_back("Builtin" + std::to_string(i));
        for (int i = 0; i < count; ++i)
            rows.push_back({names[i].c_str(), 1000 + i, 0, form(""), [](BuiltinCall &) { return value_none(); }});
    }
    std::vector<std::string> names;
    std::vector<FuncRow> rows;
};

TEST_F(Lexer, NameTableHoldsFiveHundredTwelveNames)
{
    // 23 keywords + 489 built-ins fill the table exactly; one more overflows it.
    GeneratedTable full(512 - 23);
    load("");
    install_builtins(s, full.rows, nullptr);
    INIT_LEX(s);
    EXPECT_TRUE(errors().empty());
    EXPECT_NE(find_name(s, "builtin488"), nullptr);

    // 490 built-ins make 513 names, so the last one, Builtin489, is reported and cannot be found.
    GeneratedTable over(512 - 23 + 1);
    install_builtins(s, over.rows, nullptr);
    INIT_LEX(s);
    EXPECT_EQ(error_messages(), std::vector<std::string>{"ハッシュテーブルオーバフロー"});
    EXPECT_EQ(find_name(s, "builtin489"), nullptr);
}

TEST_F(Lexer, NewVariableNeedsAFreeEntryBelowFiveHundredEleven)
{
    GeneratedTable table(480); // 503 entries with the keywords
    load("");
    install_builtins(s, table.rows, nullptr);
    INIT_LEX(s);
    // v0 to v7 bring 503 entries to 511. The ninth is refused although built-ins may fill all 512,
    // and far fewer than 64 variables exist, so it is the name table that is full.
    for (int i = 0; i < 8; ++i)
        ASSERT_NE(GET_VAL(s, "v" + std::to_string(i)), nullptr);
    EXPECT_EQ(GET_VAL(s, "v8"), nullptr);
    EXPECT_EQ(error_messages(), std::vector<std::string>{"ハッシュテーブルオーバフロー"});
}

TEST_F(Lexer, ErrorFileIsAPrivateRayFileInTheTemporaryDirectory)
{
    const std::string dir = ::testing::TempDir();
    std::string name;
    {
        ScopedEnv tmpdir("TMPDIR", dir.c_str());
        load("");
        SYNTAX_ERR(s, nullptr);
        name = s.lex_name;
    }
    // TempDir may or may not end in a slash, so one is added when missing.
    const std::string prefix = (dir.back() == '/' ? dir : dir + "/") + "Ray";
    EXPECT_EQ(name.substr(0, prefix.size()), prefix);
    EXPECT_EQ(errors().size(), 1u);
    delete_error_file(s);
    EXPECT_EQ(std::fopen(name.c_str(), "r"), nullptr);

    // without TMPDIR the TMP setting is used
    {
        ScopedEnv tmpdir("TMPDIR", nullptr);
        ScopedEnv tmp("TMP", dir.c_str());
        // The earlier file was deleted, so this report has to create a new one and looks up the
        // directory again.
        SYNTAX_ERR(s, nullptr);
    }
    EXPECT_EQ(s.lex_name.substr(0, prefix.size()), prefix);
}

} // namespace
