// Expressions, from assignment down to primaries. Every two-operand level is right-recursive:
// a - b - c is a - (b - c).
#include "lexer.h"
#include "parser.h"

#include <cstring>

namespace script {

namespace {

// Recursive descent over the token stream, building T_TREE nodes. EXPRESSION calls assign_expr,
// which goes down through conditional, the rows of BinaryLevels, cast_expr, unary and postfix to
// primary. The assignment, conditional and binary levels parse the tighter form first and then
// look at one token to see whether their own operator follows. A token that does not fit is put
// back, and a null result means that no expression could be built there. Errors are reported
// through SYNTAX_ERR, and parsing usually goes on with whatever has been built.
struct BinaryOp {
    int type;
    int ch;
};

struct Level {
    BinaryOp ops[4];
    int count;
};

// The two-operand levels, loosest first. The node takes the token's class and character.
constexpr Level BinaryLevels[] = {
    {{{COMPARE, '|'}}, 1},                                                       // ||
    {{{COMPARE, '&'}}, 1},                                                       // &&
    {{{COMPARE, 'i'}}, 1},                                                       // in
    {{{OPERATOR, '|'}}, 1},                                                      // |
    {{{OPERATOR, '^'}}, 1},                                                      // ^
    {{{COMPARE, '&'}}, 1},                                                       // && once more
    {{{COMPARE, '='}, {COMPARE, '!'}}, 2},                                       // == !=
    {{{COMPARE, '<'}, {COMPARE, '>'}, {COMPARE_EQ, '<'}, {COMPARE_EQ, '>'}}, 4}, // < > <= >=
    {{{OPERATOR, '<'}, {OPERATOR, '>'}}, 2},                                     // << >>
    {{{OPERATOR, '+'}, {OPERATOR, '-'}}, 2},                                     // + -
    {{{OPERATOR, '*'}, {OPERATOR, '/'}, {OPERATOR, '%'}}, 3},                    // * / %
};
// The tightest level sees a token first, so && is taken at its later row: a | b && c groups as a |
// (b && c).
constexpr int LevelCount = static_cast<int>(std::size(BinaryLevels));

// Bracket and Paren read alike: newlines are skipped and either closer, or ';', stops the list.
// The caller then checks for its own closer.
enum class ListEnd { Bracket, Paren, Line };

// Depends on the block keywords having consecutive codes from KW_START to KW_ATT; STATEMENT tests
// the same range.
bool is_block_keyword(int code) { return code >= KW_START && code <= KW_ATT; }

// Whether a token can begin an operand (used to tell a cast from a parenthesised name).
bool begins_operand(const Token &t)
{
    switch (t.str.type) {
    case NUMBER:
    case STRING:
    case IDENT:
    case FUNCTION: return true;
    case PUNCT: return t.ch == '(' || t.ch == '[';
    default: return false;
    }
}

// Lets a node stand in a list linked through `next`: a variable's own node is shared by every
// use, so it is wrapped.
T_TREE *linkable(ScriptState &s, T_TREE *node)
{
    if (node->type != IDENT)
        return node;
    // Without the wrapper, f(a, a) would link the node of a to itself and the list would never
    // end.
    T_TREE *wrap = GET_TERM(s, VALUE_OF, 0);
    if (wrap)
        wrap->right = node;
    return wrap;
}

void check_lvalue(ScriptState &s, const T_TREE *operand)
{
    // A count of 0 means that the variable has no dimension yet, so stepping it is rejected too.
    if (operand->type != IDENT || operand->count == 0)
        SYNTAX_ERR(s, "Lvalue required");
}

// elements: { assignment [','] } up to the closer (']' or ')') or, for a call without
// parentheses, up to the end of the line or ';'
T_TREE *element_list(ScriptState &s, ListEnd end, int *count)
{
    T_TREE *head = nullptr;
    T_TREE *tail = nullptr;
    *count = 0;
    for (;;) {
        const Token t = next_token(s);
        if (t.ch == EOF) {
            unget(s, t);
            break;
        }
        // Commas are optional and repeated ones are skipped, so [1 2] and [1,,2] both have two
        // elements.
        if (t.is(PUNCT, ','))
            continue;
        if (end == ListEnd::Line) {
            if (t.is(PUNCT, '\n') || t.is(PUNCT, ';')) {
                unget(s, t);
                break;
            }
        } else {
            if (t.is(PUNCT, '\n'))
                continue;
            if (t.is(PUNCT, ']') || t.is(PUNCT, ')') || t.is(PUNCT, ';')) {
                unget(s, t);
                break;
            }
        }
        unget(s, t);
        T_TREE *element = assign_expr(s);
        if (!element)
            break;
        element = linkable(s, element);
        if (!element)
            break;
        element->next = nullptr; // of a parenthesised list only the first counts
        if (tail)
            tail->next = element;
        else
            head = element;
        tail = element;
        ++*count;
    }
    return head;
}

// call: builtin '(' elements ')' | builtin elements-to-end-of-line
void call_arguments(ScriptState &s, T_TREE *call)
{
    int count = 0;
    // A '(' right after the name encloses the whole argument list: in f (1) + 2 the sum lies
    // outside the call, while f 1 + 2 passes the sum as one argument.
    if (accept(s, PUNCT, '(')) {
        call->right = element_list(s, ListEnd::Paren, &count);
        if (!accept(s, PUNCT, ')'))
            SYNTAX_ERR(s, nullptr);
    } else {
        call->right = element_list(s, ListEnd::Line, &count);
    }
    // call->count still holds the declared parameter count that primary took from the token.
    if (call->count != ArgsParameterList && count != call->count)
        SYNTAX_ERR(s, "パラメータ数が違います");
}

} // namespace

T_TREE *block_keyword(ScriptState &s, int code)
{
    T_TREE *node = GET_TERM(s, KEYWORD, code);
    if (!node)
        return nullptr;
    // These three take no parameter before the body; for the others a missing one leaves `left`
    // null without a report here.
    if (code != KW_WORLD && code != KW_TRANS && code != KW_ATT)
        node->left = assign_expr(s);
    T_TREE *body = nullptr;
    STATEMENT(s, &body);
    node->right = body;
    return node;
}

namespace {

// primary: '(' expression ')' | '[' elements ']' | number | string | name | builtin | block
T_TREE *primary(ScriptState &s)
{
    const Token t = next_token(s);
    switch (t.str.type) {
    case NUMBER: {
        T_TREE *node = GET_TERM(s, NUMBER, STORE_FLOAT);
        if (node) {
            node->count = 1;
            node->v[0] = t.str.number;
        }
        return node;
    }
    case STRING: {
        T_TREE *node = GET_TERM(s, STRING, STORE_STRING);
        if (node) {
            node->count = 1;
            node->str.text = pool_string(s, t.str.text);
        }
        return node;
    }
    // GET_VAL creates a variable at its first mention, so even a read enters it in the name table,
    // with count 0.
    case IDENT: return GET_VAL(s, t.str.text);
    case FUNCTION: {
        T_TREE *node = GET_TERM(s, FUNCTION, t.str.code);
        if (node) {
            node->count = static_cast<short>(t.str.number);
            node->line = t.str.line;
        }
        return node;
    }
    case KEYWORD:
        if (is_block_keyword(t.str.code))
            return block_keyword(s, t.str.code);
        break;
    case PUNCT:
        if (t.ch == '(') {
            T_TREE *inner = EXPRESSION(s);
            if (!accept(s, PUNCT, ')') || !inner)
                SYNTAX_ERR(s, nullptr);
            return inner;
        }
        if (t.ch == '[') {
            int count = 0;
            T_TREE *elements = element_list(s, ListEnd::Bracket, &count);
            if (!accept(s, PUNCT, ']'))
                SYNTAX_ERR(s, nullptr);
            T_TREE *node = GET_TERM(s, VECTOR, 0);
            if (!node)
                return nullptr;
            node->right = elements;
            return fold_list(s, node);
        }
        break;
    default: break;
    }
    // Other keywords and tokens go back unread, which lets STATEMENT and the closer checks see
    // them.
    unget(s, t);
    return nullptr;
}

// postfix: primary [call] { '++' | '--' | '->' | '(' }
T_TREE *postfix(ScriptState &s)
{
    T_TREE *p = primary(s);
    if (!p)
        return nullptr;
    if (p->type == FUNCTION)
        call_arguments(s, p);
    for (;;) {
        const Token t = next_token(s);
        // Only built-ins can be called. The arguments are parsed and dropped so that parsing
        // resumes after the ')'.
        if (t.is(PUNCT, '(')) {
            SYNTAX_ERR(s, "未定義関数シンボル");
            int ignored = 0;
            element_list(s, ListEnd::Paren, &ignored);
            accept(s, PUNCT, ')');
            continue;
        }
        if (t.is(PUNCT, '-')) {
            SYNTAX_ERR(s, "サポートしていません");
            continue;
        }
        if (t.str.type == STEP) {
            check_lvalue(s, p);
            T_TREE *node = GET_TERM(s, STEP, t.ch);
            if (!node)
                return p;
            // A postfix step keeps its operand in `right`, a prefix step in `left`; the side is
            // what tells the two apart in the tree.
            node->right = p;
            p = node;
            continue;
        }
        unget(s, t);
        return p;
    }
}

// unary: ('++' | '--') unary | ('!' | '&' | '*' | '+' | '-' | '~') unary | postfix
T_TREE *unary(ScriptState &s)
{
    Nesting nest(s);
    if (!nest.ok)
        return nullptr;
    const Token t = next_token(s);
    if (t.str.type == STEP) {
        T_TREE *operand = unary(s);
        if (!operand) {
            SYNTAX_ERR(s, nullptr);
            return nullptr;
        }
        check_lvalue(s, operand);
        T_TREE *node = GET_TERM(s, STEP, t.ch);
        if (node)
            node->left = operand;
        return node;
    }
    if (t.str.type == OPERATOR) {
        // strchr also matches the terminating NUL, so '\0' is excluded separately. A second
        // character in the text rules out longer operators.
        if (!std::strchr("!&*+-~", t.ch) || t.ch == '\0' || t.str.text[1] != '\0') {
            // not a prefix operator: reported and passed over
            SYNTAX_ERR(s, nullptr);
            return unary(s);
        }
        T_TREE *operand = unary(s);
        if (!operand) {
            SYNTAX_ERR(s, nullptr);
            return nullptr;
        }
        T_TREE *node = GET_TERM(s, UNARY_OP, t.ch);
        if (!node)
            return operand;
        node->right = operand;
        return fold_unary(s, node);
    }
    unget(s, t);
    return postfix(s);
}

// cast: '(' name ')' operand | unary. A parenthesised name is a cast only when an operand
// follows it directly.
T_TREE *cast_expr(ScriptState &s)
{
    // Up to four tokens are read ahead and must be put back in reverse order, so that they are
    // read again as written. (x) 3 is a cast, while in (x) + 1 the '+' cannot begin an operand, so
    // the name stays a plain variable.
    const Token open = next_token(s);
    if (!open.is(PUNCT, '(')) {
        unget(s, open);
        return unary(s);
    }
    const Token name = next_token(s);
    if (name.str.type != IDENT) {
        unget(s, name);
        unget(s, open);
        return unary(s);
    }
    const Token close = next_token(s);
    if (!close.is(PUNCT, ')')) {
        unget(s, close);
        unget(s, name);
        unget(s, open);
        return unary(s);
    }
    const Token after = next_token(s);
    unget(s, after);
    if (!begins_operand(after)) {
        unget(s, close);
        unget(s, name);
        unget(s, open);
        return unary(s);
    }
    Nesting nest(s);
    if (!nest.ok)
        return nullptr;
    T_TREE *type_name = GET_VAL(s, name.str.text);
    T_TREE *operand = cast_expr(s);
    if (!operand) {
        SYNTAX_ERR(s, nullptr);
        return nullptr;
    }
    T_TREE *node = GET_TERM(s, TYPECAST, 0);
    if (!node)
        return operand;
    node->left = type_name;
    node->right = operand;
    return node;
}

// conditional: or-expression [ '?' assignment ':' conditional ]
T_TREE *conditional(ScriptState &s)
{
    T_TREE *condition = binary_expr(s, 0);
    if (!condition || !accept(s, PUNCT, '?'))
        return condition;
    T_TREE *then_value = assign_expr(s);
    // A missing branch is reported, but the node is still built with `alt` null. The else part
    // recurses, so a ? b : c ? d : e groups as a ? b : (c ? d : e).
    T_TREE *else_value = nullptr;
    if (!then_value || !accept(s, PUNCT, ':'))
        SYNTAX_ERR(s, nullptr);
    else if (!(else_value = conditional(s)))
        SYNTAX_ERR(s, nullptr);
    T_TREE *node = GET_TERM(s, OPERATOR, '?');
    if (!node)
        return condition;
    node->left = condition;
    node->right = then_value;
    node->alt = else_value;
    return node;
}

} // namespace

Nesting::Nesting(ScriptState &state) : s(state), ok(true)
{
    // The counter goes up even when the limit is passed, and callers must test `ok` before going
    // deeper. One pair of parentheses adds 13 levels: assign_expr, the eleven binary rows and
    // unary.
    if (++s.nesting > NestingMax) {
        SYNTAX_ERR(s, "入れ子が深すぎる");
        s.parse_abandoned = true;
        ok = false;
    }
}

Token next_token(ScriptState &s)
{
    Token t;
    // GET_STRING leaves the token's details in s.str, so it must run before the copy. The copy
    // lets several tokens be held at once, as cast_expr does.
    t.ch = GET_STRING(s);
    t.str = s.str;
    return t;
}

void unget(ScriptState &s, const Token &t) { UNGET_STRING(s, t.ch, t.str); }

bool accept(ScriptState &s, int type, int ch)
{
    // Newlines are tokens too and are not skipped, so a ')' on the next line is not accepted.
    const Token t = next_token(s);
    if (t.is(type, ch))
        return true;
    unget(s, t);
    return false;
}

T_TREE *GET_TERM(ScriptState &s, int type, int code)
{
    T_TREE *node = GET_TREE(s);
    if (node) {
        node->type = type;
        node->code = code;
    }
    return node;
}

T_TREE *binary_expr(ScriptState &s, int level)
{
    Nesting nest(s);
    if (!nest.ok)
        return nullptr;
    T_TREE *left = level + 1 < LevelCount ? binary_expr(s, level + 1) : cast_expr(s);
    if (!left)
        return nullptr;
    const Token t = next_token(s);
    for (int i = 0; i < BinaryLevels[level].count; ++i) {
        const BinaryOp &op = BinaryLevels[level].ops[i];
        if (!t.is(op.type, op.ch))
            continue;
        // Parsing the right side at the same level makes chains group from the right: 10 - 4 - 3
        // is 10 - (4 - 3) = 9.
        T_TREE *right = binary_expr(s, level);
        if (!right) {
            SYNTAX_ERR(s, nullptr);
            return left;
        }
        T_TREE *node = GET_TERM(s, op.type, op.ch);
        if (!node)
            return left;
        node->left = left;
        node->right = right;
        return fold_binary(s, node);
    }
    unget(s, t);
    return left;
}

T_TREE *assign_expr(ScriptState &s)
{
    Nesting nest(s);
    if (!nest.ok)
        return nullptr;
    T_TREE *target = conditional(s);
    if (!target)
        return nullptr;
    const Token t = next_token(s);
    if (t.str.type != ASSIGN) {
        unget(s, t);
        return target;
    }
    // Recursing here makes a = b = 1 parse as a = (b = 1).
    T_TREE *value = assign_expr(s);
    if (!value)
        SYNTAX_ERR(s, nullptr);
    else if (target->type != IDENT)
        SYNTAX_ERR(s, "左辺値でない");
    T_TREE *node = GET_TERM(s, ASSIGN, '=');
    if (!node)
        return value;
    node->right = value;
    if (!value || target->type != IDENT)
        return node; // reported: the assignment has no target
    node->left = target;
    // A variable's dimension is fixed by its first constant assignment in the text.
    if (value->type == NUMBER && target->count == 0)
        target->count = value->count;
    // x op= e is x = x op e
    if (t.ch != '=') {
        // x += 2 becomes an assignment whose right side is the '+' of x and 2, with the variable's
        // node used in both places.
        T_TREE *op = GET_TERM(s, OPERATOR, t.ch);
        if (!op)
            return node;
        op->left = target;
        op->right = value;
        node->right = op;
    }
    return node;
}

T_TREE *EXPRESSION(ScriptState &s)
{
    T_TREE *head = assign_expr(s);
    if (!head)
        return nullptr;
    T_TREE *tail = head;
    while (accept(s, PUNCT, ',')) {
        T_TREE *element = assign_expr(s);
        if (!element) {
            SYNTAX_ERR(s, nullptr);
            break;
        }
        // The head is wrapped only when a second element follows, so that a lone name stays an
        // IDENT node, which assign_expr needs as its target in (x) = 1.
        if (tail == head && head->type == IDENT) {
            head = linkable(s, head);
            if (!head)
                return nullptr;
            tail = head;
        }
        element = linkable(s, element);
        if (!element)
            break;
        tail->next = element;
        tail = element;
    }
    return head;
}

} // namespace script
