// Evaluation by node kind. Both operands of an operator are always evaluated, the right one
// first: there is no short circuit.
#include "interpreter.h"

namespace script {

namespace {

// Sites whose operand checks report a failure.
constexpr int SitePrefixStep = 601;
constexpr int SitePostfixStep = 612;
constexpr int SiteArithmetic = 622;
constexpr int SiteCompare = 630;
constexpr int SiteCompareEq = 635;

// Copies the value fields only, so the result carries no links into the script's tree.
T_TREE constant_value(const T_TREE &node)
{
    T_TREE value;
    value.type = node.type;
    value.code = node.code;
    value.count = node.count;
    for (int i = 0; i < 3; ++i)
        value.v[i] = node.v[i];
    value.str = node.str;
    return value;
}

// ++x, --x, x++, x--
T_TREE step(ScriptState &s, const T_TREE &node)
{
    // The operand's side tells the two forms apart: left for ++x, right for x++.
    const bool prefix = node.left != nullptr;
    T_TREE *variable = prefix ? node.left : node.right;
    // Anything but a variable is just evaluated and not stepped.
    if (!variable || variable->type != IDENT)
        return ACTION(s, variable);
    T_TREE old_value = variable_value(*variable);
    T_TREE one;
    one.type = NUMBER;
    one.code = STORE_FLOAT;
    one.count = 1;
    one.v[0] = 1.0f;
    CAST(s, prefix ? SitePrefixStep : SitePostfixStep, SiteAction, one, old_value);
    T_TREE new_value = CALC(node.code, old_value, one);
    // When EQ_CAST declines, nothing is stored. ++x reads the variable after this point, x++
    // returns the value read before it.
    if (EQ_CAST(s, *variable, new_value))
        EQ(new_value, *variable);
    return prefix ? variable_value(*variable) : old_value;
}

// The right side runs before the target is looked at, so its side effects happen even when there
// is no variable to assign to.
T_TREE assign(ScriptState &s, const T_TREE &node)
{
    T_TREE value = ACTION(s, node.right);
    T_TREE *target = node.left;
    if (!target || target->type != IDENT)
        return T_TREE{};
    if (EQ_CAST(s, *target, value))
        return EQ(value, *target);
    return variable_value(*target);
}

T_TREE two_operands(ScriptState &s, const T_TREE &node, int site)
{
    // Two statements fix the order, which function arguments would not. With x = 5, x - x++ takes
    // 5 on the right, then 6 on the left, and gives 1.
    T_TREE right = ACTION(s, node.right);
    T_TREE left = ACTION(s, node.left);
    CAST(s, site, SiteAction, left, right);
    switch (node.type) {
    case OPERATOR: return CALC(node.code, left, right);
    case COMPARE: return LOGICAL(node.code, left, right);
    default: return LOGEQ(node.code, left, right);
    }
}

} // namespace

// Evaluates recursively; a null node or an unlisted kind gives an empty value.
T_TREE ACTION(ScriptState &s, const T_TREE *node)
{
    if (!node)
        return T_TREE{};
    switch (node->type) {
    case NUMBER:
    case STRING: return constant_value(*node);
    case IDENT: return variable_value(*node);
    case VALUE_OF: return ACTION(s, node->right);
    case VECTOR: {
        T_TREE vector;
        vector.type = VECTOR;
        // The components are not evaluated here. The result points at the tree's own list, so it
        // must not outlive the tree.
        vector.right = node->right;
        return vector;
    }
    case OPERATOR:
        if (node->code == '?') {
            // the conditional: only the chosen branch is evaluated
            const bool chosen = truth(ACTION(s, node->left));
            return ACTION(s, chosen ? node->right : node->alt);
        }
        // Has to come before two_operands, which would take the absent left side as an empty
        // value.
        if (!node->left)
            return UNARY(node->code, ACTION(s, node->right));
        return two_operands(s, *node, SiteArithmetic);
    case COMPARE: return two_operands(s, *node, SiteCompare);
    case COMPARE_EQ: return two_operands(s, *node, SiteCompareEq);
    case UNARY_OP: return UNARY(node->code, ACTION(s, node->right));
    case TYPECAST:
        // a cast does not change the value
        return ACTION(s, node->right);
    case STEP: return step(s, *node);
    case ASSIGN: return assign(s, *node);
    case FUNCTION: return FUNC_VANTELO(s, node);
    case KEYWORD: run_keyword(s, node); return T_TREE{};
    default: return T_TREE{};
    }
}

// Tests flow before each node, so the node that sets it is the last one run, and a list entered
// with it set runs nothing.
void run_list(ScriptState &s, const T_TREE *first)
{
    for (const T_TREE *node = first; node && !s.flow; node = node->next)
        ACTION(s, node);
}

void ACTION(ScriptState &s)
{
    // A flow value left from before would keep run_list from running a single node.
    s.flow = 0;
    s.jump_depth = 0;
    s.loop_turns = 0;
    s.run_stopped = false;
    run_list(s, s.program);
    // Clears only flow; run_stopped keeps its value for whoever looks after the run.
    s.flow = 0;
}

} // namespace script
