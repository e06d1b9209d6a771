// Control statements and block keywords. A loop iteration holds a resumption point on the jump
// stack while its body runs; break and continue resume at the innermost one.
#include "interpreter.h"

namespace script {

namespace {

constexpr int FlowBreak = 1;
constexpr int FlowContinue = 2;
constexpr int FlowStop = 3;
constexpr unsigned TurnsPerAsk = 256;

// A block keyword: the renderer pair it issues and how it checks its name.
struct BlockRow {
    int code;
    Block block;
    const char *name_error; ///< null: the keyword takes no name
    int site;
    bool has_end;         ///< issues an end call after the body
    bool pair_when_empty; ///< issues begin and end even for an empty body
};

constexpr BlockRow block_tbl[] = {
    {KW_START, Block::Start, "Beginエラー", 520, false, false},
    {KW_WORLD, Block::World, nullptr, 0, true, false},
    {KW_TRANS, Block::Trans, nullptr, 0, true, false},
    {KW_SOLID, Block::Solid, "Solidエラー", 529, true, false},
    {KW_PRIM, Block::Prim, "Primエラー", 538, true, false},
    {KW_DIFF, Block::Diff, "Diffエラー", 547, true, true},
    {KW_LIG, Block::Lig, "Ligエラー", 554, true, true},
    {KW_REFL, Block::Refl, "Reflエラー", 561, true, true},
    {KW_REFR, Block::Refr, "Refrエラー", 568, true, true},
    {KW_ATT, Block::Att, nullptr, 0, true, false},
};

const BlockRow *find_block(int code)
{
    for (const BlockRow &row : block_tbl)
        if (row.code == code)
            return &row;
    return nullptr;
}

bool push_resumption(ScriptState &s)
{
    if (s.jump_depth >= JumpStackSize) {
        run_error(s, SiteAction, 318, "ジャンプテーブルがオーバフローした");
        return false;
    }
    ++s.jump_depth;
    return true;
}

// Every so many loop turns the host is asked whether the run goes on; a stop ends every loop and
// statement list up to the top, and the run counts as failed.
bool stop_requested(ScriptState &s)
{
    if (!s.keep_running || ++s.loop_turns < TurnsPerAsk)
        return false;
    s.loop_turns = 0;
    if (s.keep_running())
        return false;
    s.run_stopped = true;
    s.lex_error = -1;
    s.flow = FlowStop;
    return true;
}

// Runs a loop body under a resumption point; returns the jump that ended it (0 for none), or
// FlowBreak when no resumption point is left or the run stops.
int run_body(ScriptState &s, const T_TREE *body)
{
    if (stop_requested(s) || !push_resumption(s))
        return FlowBreak;
    run_list(s, body);
    --s.jump_depth;
    const int flow = s.flow;
    if (flow == FlowStop)
        return FlowBreak; // stays pending: the enclosing lists end too
    s.flow = 0;
    return flow;
}

void run_while(ScriptState &s, const T_TREE &node)
{
    for (;;) {
        if (node.cond && !truth(ACTION(s, node.cond)))
            return;
        if (run_body(s, node.right) == FlowBreak)
            return;
    }
}

void run_do(ScriptState &s, const T_TREE &node)
{
    for (;;) {
        const int flow = run_body(s, node.right);
        if (flow == FlowBreak)
            return;
        if (flow == FlowContinue)
            continue;
        if (!node.cond || !truth(ACTION(s, node.cond)))
            return;
    }
}

void run_for(ScriptState &s, const T_TREE &node)
{
    run_list(s, node.init);
    for (;;) {
        if (node.cond && !truth(ACTION(s, node.cond)))
            return;
        const int flow = run_body(s, node.right);
        if (flow == FlowBreak)
            return;
        if (flow == FlowContinue)
            continue;
        run_list(s, node.step);
    }
}

// for variable = N | [from, to] | [from, to, step]
void run_counted_for(ScriptState &s, const T_TREE &node)
{
    int from = 1;
    int to = 0;
    int by = 1;
    switch (node.count) {
    case 1: to = to_i16(node.v[0]); break;
    case 2:
        from = to_i16(node.v[0]);
        to = to_i16(node.v[1]);
        break;
    case 3:
        from = to_i16(node.v[0]);
        to = to_i16(node.v[1]);
        by = to_i16(node.v[2]);
        break;
    default: return;
    }
    T_TREE *variable = node.left ? node.left->left : nullptr;
    // A step that does not advance would never reach the end.
    if (!variable || by <= 0)
        return;
    for (; from <= to; from += by) {
        T_TREE value;
        value.type = NUMBER;
        value.code = STORE_FLOAT;
        value.count = 1;
        value.v[0] = static_cast<float>(from);
        if (EQ_CAST(s, *variable, value))
            EQ(value, *variable);
        if (run_body(s, node.right) == FlowBreak)
            return;
    }
}

void run_block(ScriptState &s, const T_TREE &node, const BlockRow &row)
{
    ScriptString name;
    bool named = true;
    if (row.name_error) {
        const T_TREE value = node.left ? ACTION(s, node.left) : T_TREE{};
        if (!node.left || value.type != STRING) {
            run_error(s, SiteAction, row.site, row.name_error);
            named = false;
        } else {
            name = value.str;
        }
    }
    const T_TREE *body = node.right;
    if (!body && !row.pair_when_empty)
        return;
    // Without a usable name the body runs without its begin/end pair.
    const RendererSeam *seam = s.seam;
    const bool paired = named && seam;
    if (paired && !s.lex_error && seam->begin) {
        seam->begin(row.block, name);
        check_renderer_status(s);
    }
    run_list(s, body);
    if (s.flow)
        return; // a jump leaves the block at once
    if (paired && row.has_end && !s.lex_error && seam->end) {
        seam->end(row.block);
        check_renderer_status(s);
    }
}

} // namespace

void run_keyword(ScriptState &s, const T_TREE *node)
{
    switch (node->code) {
    case KW_IF:
        if (truth(ACTION(s, node->left)))
            run_list(s, node->right);
        else
            run_list(s, node->alt);
        return;
    case KW_WHILE: run_while(s, *node); return;
    case KW_DO: run_do(s, *node); return;
    case KW_FOR:
        if (node->left)
            run_counted_for(s, *node);
        else
            run_for(s, *node);
        return;
    case KW_BREAK:
    case KW_CONTINUE:
        // a jump with no loop around it goes nowhere
        if (s.jump_depth > 0)
            s.flow = node->code == KW_BREAK ? FlowBreak : FlowContinue;
        return;
    default:
        if (const BlockRow *row = find_block(node->code))
            run_block(s, *node, *row);
        // goto, return and particle do nothing when run
        return;
    }
}

void check_renderer_status(ScriptState &s)
{
    if (s.seam && s.seam->status && s.seam->status() != 0)
        s.lex_error = -1;
}

} // namespace script
