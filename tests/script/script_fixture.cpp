/*
 * Runs script text through the lexer, parser and interpreter with built-ins and a renderer seam
 * that append lines to one shared log. Constructing a fixture clears that log and the pending
 * status. Loading puts the text in a temporary file and installs the table and seam before the
 * lexer starts; parsing builds on loading, and running goes on to execute only when the parse set
 * no lex_error. Trees and values become plain text here, so a test can compare structure and
 * results as strings.
 */
#include "script_fixture.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace script_testing {

using namespace script;

// Set to -1 by renderer_error, or directly by a test; seam_status hands it out and clears it.
short pending_status = 0;

std::vector<std::string> &calls()
{
    static std::vector<std::string> log;
    return log;
}

namespace {

std::string number_text(float x)
{
    // %g keeps six significant digits and drops trailing zeros, so 7.0f becomes "7" and 0.1f
    // becomes "0.1" despite the widening to double. 32 bytes hold the longest such text.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(x));
    return buffer;
}

std::string string_text(const ScriptString &str)
{
    // Text wins over a handle. An empty but non-null text still prints as a pair of quotes, which
    // keeps it apart from "null".
    if (str.text)
        return "\"" + std::string(str.text) + "\"";
    return str.handle ? "<handle>" : "null";
}

std::string slot_text(const ArgSlot &slot)
{
    switch (slot.kind) {
    case ArgKind::String: return string_text(slot.str);
    case ArgKind::Integer: return std::to_string(slot.integer);
    case ArgKind::Floats: break;
    }
    // A single float is printed bare; other counts get brackets, so 1, 0, 0 in one slot gives "[1
    // 0 0]" and a count of 0 gives "[]".
    if (slot.count == 1)
        return number_text(slot.f[0]);
    std::string text = "[";
    for (int i = 0; i < slot.count; ++i)
        text += (i ? " " : "") + number_text(slot.f[i]);
    return text + "]";
}

T_TREE record(BuiltinCall &call)
{
    // One log entry per call: the row's name, then each slot after a space. Three one-float slots
    // 1, 2, 3 on Translate give "Translate 1 2 3".
    std::string text = call.row.name;
    for (const ArgSlot &slot : call.arg_slots)
        text += " " + slot_text(slot);
    calls().push_back(text);
    return value_none();
}

// Only its address is used, as a handle that is not null.
int light_object;

T_TREE light_handle(BuiltinCall &call)
{
    record(call);
    return value_handle(&light_object);
}

T_TREE rand_number(BuiltinCall &call)
{
    record(call);
    // A fixed result, so scripts that use it give the same values on each run.
    return value_number(7.0f);
}

T_TREE sin_number(BuiltinCall &call)
{
    record(call);
    // Reads the first slot directly, relying on the single f1 argument that the row for this
    // handler declares.
    return value_number(static_cast<float>(std::sin(static_cast<double>(call.arg_slots[0].f[0]))));
}

T_TREE renderer_error(BuiltinCall &call)
{
    record(call);
    pending_status = -1;
    return value_none();
}

// The last column decides what a call yields: record gives no value, the other handlers a handle,
// a number or a failed status. All of them log the call first.
constexpr FuncRow test_rows[] = {
    {"WorldBegin", 41, 0, form(""), record},
    {"Format", 43, 3, form("i i f1"), record},
    {"Translate", 107, 3, form("f1 f1 f1"), record},
    {"Color", 60, 1, form("f3"), record},
    {"ConcatTransform", 113, 1, form("f16"), record},
    {"Illuminate", 68, 2, form("s i"), record},
    {"ShadingRate", 69, 1, form(""), record},
    {"Surface", 74, ArgsParameterList, form("params"), record},
    {"LightSource", 66, ArgsParameterList, form("params"), light_handle},
    {"SolidBegin", 81, 1, form("params"), record},
    {"rand", 205, 0, form(""), rand_number},
    {"sin", 206, 1, form("f1"), sin_number},
    {"Fail", 300, 0, form(""), renderer_error},
};
// A row that breaks the table rules stops the build instead of surfacing later as a puzzling test
// failure.
static_assert(builtin_table_is_valid(test_rows));

const char *block_name(Block block)
{
    // Indexed by the enumerator's value, so the order here must follow Block and a new block needs
    // a name at its place.
    static constexpr const char *names[] = {"Start", "World", "Trans", "Solid", "Prim",
                                            "Diff",  "Lig",   "Refl",  "Refr",  "Att"};
    return names[static_cast<int>(block)];
}

void seam_begin(Block block, ScriptString name)
{
    std::string text = std::string("begin ") + block_name(block);
    // A block without a name logs just "begin World", with no trailing "null".
    if (name.text || name.handle)
        text += " " + string_text(name);
    calls().push_back(text);
}

void seam_end(Block block) { calls().push_back(std::string("end ") + block_name(block)); }

short seam_status()
{
    // Reading clears the status, so one failure is reported once and the next call returns 0.
    const short status = pending_status;
    pending_status = 0;
    return status;
}

constexpr RendererSeam test_seam{seam_begin, seam_end, seam_status, nullptr};

const char *variable_name(const ScriptState &s, const T_TREE *node)
{
    // An identifier is matched by the address of its table entry, not by content; a copied node
    // would print as "?".
    for (int i = 0; i < s.val_count; ++i)
        if (&s.val[i].value == node)
            return s.val[i].rec.name;
    return "?";
}

// The same code means different operators in different node types: '<' is "<" in COMPARE, "<=" in
// COMPARE_EQ and "<<" in OPERATOR. Codes without a special spelling print as their own character.
const char *operator_text(const T_TREE &node)
{
    switch (node.type) {
    case COMPARE:
        switch (node.code) {
        case '=': return "==";
        case '!': return "!=";
        case '&': return "&&";
        case '|': return "||";
        case 105: return "in";
        case '<': return "<";
        case '>': return ">";
        }
        break;
    case COMPARE_EQ: return node.code == '<' ? "<=" : ">=";
    case OPERATOR:
        if (node.code == '<')
            return "<<";
        if (node.code == '>')
            return ">>";
        break;
    }
    // The next one-character operator on this thread overwrites this buffer, so a caller must copy
    // the text and not keep the pointer.
    static thread_local char one[2];
    one[0] = static_cast<char>(node.code);
    one[1] = '\0';
    return one;
}

const char *keyword_text(int code)
{
    switch (code) {
    case KW_FOR: return "for";
    case KW_WHILE: return "while";
    case KW_DO: return "do";
    case KW_IF: return "if";
    case KW_BREAK: return "break";
    case KW_CONTINUE: return "continue";
    case KW_GOTO: return "goto";
    case KW_PARTICLE: return "particle";
    case KW_RETURN: return "return";
    case KW_START: return "Start";
    case KW_WORLD: return "World";
    case KW_TRANS: return "Trans";
    case KW_SOLID: return "Solid";
    case KW_PRIM: return "Prim";
    case KW_DIFF: return "Diff";
    case KW_LIG: return "Lig";
    case KW_REFL: return "Refl";
    case KW_REFR: return "Refr";
    // Lower case here, while the seam log writes the block as "Att".
    case KW_ATT: return "att";
    }
    return "?";
}

// Prints by recursion: list follows the next links, node prints one node and ignores its next, and
// keyword handles statements. It keeps a reference to the state for variable and built-in names,
// so it must not outlive that state.
class Printer {
public:
    explicit Printer(const ScriptState &s) : s_(s) {}

    // A statement list: one statement, or several in braces.
    std::string list(const T_TREE *first)
    {
        // An empty list is "{}", whereas a missing single node is "_".
        if (!first)
            return "{}";
        if (!first->next)
            return node(first);
        std::string text = "{";
        for (const T_TREE *n = first; n; n = n->next)
            text += (n == first ? "" : "; ") + node(n);
        return text + "}";
    }

    std::string node(const T_TREE *n)
    {
        if (!n)
            return "_";
        switch (n->type) {
        case NUMBER:
        case STRING: return value_text(*n);
        case IDENT: return variable_name(s_, n);
        case VALUE_OF: return "(value " + node(n->right) + ")";
        case VECTOR: {
            std::string text = "(vector";
            for (const T_TREE *e = n->right; e; e = e->next)
                text += " " + node(e);
            return text + ")";
        }
        case OPERATOR:
            // The conditional has a third operand in alt, so it must be handled before the shared
            // one- and two-operand printing below.
            if (n->code == '?')
                return "(? " + node(n->left) + " " + node(n->right) + " " + node(n->alt) + ")";
            [[fallthrough]];
        case COMPARE:
        case COMPARE_EQ:
            if (!n->left)
                return std::string("(") + operator_text(*n) + " " + node(n->right) + ")";
            return std::string("(") + operator_text(*n) + " " + node(n->left) + " " + node(n->right) + ")";
        // The "u" keeps a unary minus, "(u- x)", apart from an OPERATOR node that has no left
        // operand.
        case UNARY_OP: return std::string("(u") + static_cast<char>(n->code) + " " + node(n->right) + ")";
        case STEP:
            // The operand's side tells the form: left is prefix, right is postfix.
            return std::string(n->left ? "(pre" : "(post") + static_cast<char>(n->code) + " " +
                   node(n->left ? n->left : n->right) + ")";
        case TYPECAST: return "(cast " + node(n->left) + " " + node(n->right) + ")";
        case ASSIGN:
            // Without a target this is a plain expression statement, printed as the expression
            // alone.
            if (!n->left)
                return node(n->right);
            return "(= " + node(n->left) + " " + node(n->right) + ")";
        case FUNCTION: {
            const FuncRow *row = find_builtin(s_.func_tbl, n->code);
            std::string text = std::string("(") + (row ? row->name : "?");
            for (const T_TREE *e = n->right; e; e = e->next)
                text += " " + node(e);
            return text + ")";
        }
        case KEYWORD: return keyword(n);
        }
        // An unhandled type shows its number, so it stands out in a failed comparison.
        return "<" + std::to_string(n->type) + ">";
    }

private:
    std::string keyword(const T_TREE *n)
    {
        std::string text = std::string("(") + keyword_text(n->code);
        switch (n->code) {
        case KW_IF:
            text += " " + node(n->left) + " " + list(n->right);
            if (n->alt)
                text += " else " + list(n->alt);
            break;
        case KW_WHILE:
        case KW_DO: text += " " + node(n->cond) + " " + list(n->right); break;
        case KW_FOR:
            if (n->left) {
                // The range values sit in the for node itself. value_text accepts only NUMBER, so
                // a copy is retagged and the tree stays unchanged.
                T_TREE range = *n;
                range.type = NUMBER;
                text += " " + node(n->left->left) + " " + value_text(range) + " " + list(n->right);
            } else {
                // Empty parts stay visible: a loop with nothing in it prints "(for {} _ {} {})".
                text += " " + list(n->init) + " " + node(n->cond) + " " + list(n->step) + " " + list(n->right);
            }
            break;
        case KW_BREAK:
        case KW_CONTINUE:
        case KW_GOTO:
        case KW_RETURN: break;
        case KW_WORLD:
        case KW_TRANS:
        case KW_ATT:
        case KW_PARTICLE: text += " " + list(n->right); break;
        default: text += " " + node(n->left) + " " + list(n->right); break;
        }
        return text + ")";
    }

    const ScriptState &s_;
};

} // namespace

std::string value_text(const T_TREE &value)
{
    if (value.type == STRING)
        return string_text(value.str);
    if (value.type != NUMBER)
        return "none";
    if (value.count == 0)
        return "undefined";
    if (value.count == 1)
        return number_text(value.v[0]);
    std::string text = "[";
    // The bound of 3 limits the output to three components, even if count is larger.
    for (int i = 0; i < value.count && i < 3; ++i)
        text += (i ? " " : "") + number_text(value.v[i]);
    return text + "]";
}

std::span<const FuncRow> test_builtins() { return test_rows; }
const RendererSeam *recording_seam() { return &test_seam; }

ScriptTest::ScriptTest() : state_(std::make_unique<ScriptState>()), s(*state_)
{
    calls().clear();
    // The log and this status are globals, so without the reset one test would see what the
    // previous one left.
    pending_status = 0;
}

ScriptTest::~ScriptTest()
{
    if (fp_)
        std::fclose(fp_);
}

void ScriptTest::load(std::string_view text)
{
    if (fp_)
        std::fclose(fp_);
    fp_ = std::tmpfile();
    ASSERT_NE(fp_, nullptr);
    std::fwrite(text.data(), 1, text.size(), fp_);
    // The stream was just written; it must be repositioned before reading, and the script starts
    // at the beginning.
    std::rewind(fp_);
    delete_error_file(s);
    open_input(s, fp_, "demo.ray");
    install_builtins(s, test_builtins(), recording_seam());
    INIT_LEX(s);
}

T_TREE *ScriptTest::parse(std::string_view text)
{
    load(text);
    return STATEMENT_LIST(s);
}

bool ScriptTest::run(std::string_view text)
{
    parse(text);
    if (s.lex_error)
        return false;
    // The program is taken from the state, not from the tree parse returned. The result true means
    // only that execution was started.
    ACTION(s);
    return true;
}

std::vector<std::string> ScriptTest::errors() const
{
    std::vector<std::string> lines;
    if (s.lex_name.empty())
        return lines;
    // Binary mode keeps the CR LF pairs that the split below searches for.
    std::ifstream in(s.lex_name, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    // Keeps a last line that has no line end; text ending in CR LF adds no empty entry.
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

std::vector<std::string> ScriptTest::error_messages() const
{
    std::vector<std::string> messages;
    for (const std::string &line : errors()) {
        std::size_t at = line.find(":\t");
        if (at == std::string::npos) {
            messages.push_back(line);
            continue;
        }
        at += 2;
        // For a line ending in :, a tab, then "foo" bad, this skips to just after the closing
        // quote and the next step drops the space, leaving bad. If the closing quote is missing,
        // npos + 1 wraps to 0 and the whole line is kept.
        if (at < line.size() && line[at] == '"')
            at = line.find('"', at + 1) + 1;
        if (at < line.size() && line[at] == ' ')
            ++at;
        messages.push_back(line.substr(at));
    }
    return messages;
}

std::string ScriptTest::var(std::string_view name)
{
    const T_TREE *node = CHECK_VAL(s, name);
    // "missing" means the name is not in the table; "undefined" means it is there with a count of
    // 0.
    if (!node)
        return "missing";
    return value_text(variable_value(*node));
}

std::string ScriptTest::tree(const T_TREE *node) { return Printer(s).list(node); }

} // namespace script_testing
