// Constant folding, applied as each node is built: operators on constants become constants,
// bracket lists of scalar constants become vectors.
#include "interpreter.h"
#include "lexer.h"
#include "parser.h"

namespace script {

namespace {

// Turns `node` into the constant `value`.
void become_constant(T_TREE *node, const T_TREE &value)
{
    // Only the count and the components come from value. The assignment below also overwrites the
    // node's links, so a caller must already hold any child pointer it still has to free.
    T_TREE constant;
    constant.type = NUMBER;
    constant.code = STORE_FLOAT;
    constant.count = value.count;
    for (int i = 0; i < 3; ++i)
        constant.v[i] = value.v[i];
    *node = constant;
}

} // namespace

T_TREE *fold_binary(ScriptState &s, T_TREE *node)
{
    T_TREE *left = node->left;
    T_TREE *right = node->right;
    if (!left || !right || left->type != NUMBER || right->type != NUMBER)
        return node;
    // CAST may change its operands, so it gets copies: in [1, 2] + 3 the copy of 3 grows to two
    // components while the node itself stays as built.
    T_TREE a = *left;
    T_TREE b = *right;
    T_TREE result;
    switch (node->type) {
    case OPERATOR:
        CAST(s, 105, SiteCompress, a, b);
        result = CALC(node->code, a, b);
        break;
    case COMPARE:
        CAST(s, 122, SiteCompress, a, b);
        result = LOGICAL(node->code, a, b);
        break;
    case COMPARE_EQ:
        CAST(s, 122, SiteCompress, a, b);
        result = LOGEQ(node->code, a, b);
        break;
    default: return node;
    }
    become_constant(node, result);
    FREE_TREE(s, left);
    FREE_TREE(s, right);
    return node;
}

T_TREE *fold_unary(ScriptState &s, T_TREE *node)
{
    T_TREE *operand = node->right;
    switch (node->code) {
    case '&':
    case '*': SYNTAX_ERR(s, "サポートしていなません"); [[fallthrough]];
    // The sign node is given back and the operand takes its place, so the caller must link the
    // returned pointer, not the node it passed in.
    case '+': FREE_TREE(s, node); return operand;
    case '-':
    case '~':
    case '!':
        if (operand->type == NUMBER) {
            become_constant(node, UNARY(node->code, *operand));
            FREE_TREE(s, operand);
        }
        return node;
    default: return node;
    }
}

T_TREE *fold_list(ScriptState &s, T_TREE *node)
{
    int n = 0;
    for (const T_TREE *e = node->right; e; e = e->next) {
        // All elements are checked before any is freed. [1, 2, 3] becomes one constant of count 3;
        // a variable, a nested vector or a fourth element leaves the list intact.
        if (e->type != NUMBER || e->count != 1 || ++n > 3)
            return node;
    }
    if (n == 0)
        return node;
    T_TREE value;
    value.count = static_cast<short>(n);
    T_TREE *e = node->right;
    for (int i = 0; i < n; ++i) {
        T_TREE *next = e->next;
        value.v[i] = e->v[0];
        FREE_TREE(s, e);
        e = next;
    }
    become_constant(node, value);
    return node;
}

} // namespace script
