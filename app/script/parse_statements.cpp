// Statements: blocks, control statements and expression statements.
#include "lexer.h"
#include "parser.h"

namespace script {

namespace {

// The next token that is not a newline; end of input is not an error here.
Token skip_newlines(ScriptState &s)
{
    Token t = next_token(s);
    while (t.is(PUNCT, '\n'))
        t = next_token(s);
    return t;
}

T_TREE *chain_end(T_TREE *node)
{
    for (int steps = 0; node->next && steps < TreeNodeCount; ++steps)
        node = node->next;
    return node;
}

// statements until one cannot be parsed, linked through `next`; a block's own list is linked
// in flat, so a block stands for its first statement
T_TREE *statement_sequence(ScriptState &s)
{
    T_TREE *head = nullptr;
    T_TREE *tail = nullptr;
    T_TREE *st = nullptr;
    while (STATEMENT(s, &st)) {
        if (!st)
            continue;
        if (tail)
            tail->next = st;
        else
            head = st;
        tail = chain_end(st);
    }
    return head;
}

// A statement ends with ';' or a newline; end of input and a closing '}' (left for the block)
// end it as well.
void end_of_statement(ScriptState &s, bool required)
{
    const Token t = next_token(s);
    if (t.is(PUNCT, ';') || t.is(PUNCT, '\n'))
        return;
    unget(s, t);
    if (required && t.ch != EOF && !t.is(PUNCT, '}'))
        SYNTAX_ERR(s, nullptr);
}

void expect(ScriptState &s, int type, int ch)
{
    if (!accept(s, type, ch))
        SYNTAX_ERR(s, nullptr);
}

// The statement a control statement governs; it must be there.
T_TREE *statement_body(ScriptState &s)
{
    T_TREE *body = nullptr;
    if (!STATEMENT(s, &body))
        SYNTAX_ERR(s, nullptr);
    return body;
}

// if_stat: 'if' ( '(' expression ')' | or-expression ) statement [ 'else' statement ]
T_TREE *if_statement(ScriptState &s, T_TREE *node)
{
    if (accept(s, PUNCT, '(')) {
        node->left = EXPRESSION(s);
        expect(s, PUNCT, ')');
    } else {
        node->left = binary_expr(s, 0);
    }
    if (!node->left)
        SYNTAX_ERR(s, nullptr);
    node->right = statement_body(s);
    const Token t = skip_newlines(s);
    if (t.is(KEYWORD, KW_ELSE))
        node->alt = statement_body(s);
    else
        unget(s, t);
    return node;
}

// for_stat: 'for' '(' [expression] ';' [expression] ';' [expression] ')' statement
//         | 'for' variable '=' constant statement
T_TREE *for_statement(ScriptState &s, T_TREE *node)
{
    if (accept(s, PUNCT, '(')) {
        node->init = EXPRESSION(s);
        expect(s, PUNCT, ';');
        node->cond = EXPRESSION(s);
        expect(s, PUNCT, ';');
        node->step = EXPRESSION(s);
        expect(s, PUNCT, ')');
    } else {
        T_TREE *assignment = assign_expr(s);
        if (assignment && assignment->type == ASSIGN && assignment->left && assignment->right &&
            assignment->right->type == NUMBER) {
            node->count = assignment->right->count;
            for (int i = 0; i < 3; ++i)
                node->v[i] = assignment->right->v[i];
            node->left = assignment;
        } else {
            SYNTAX_ERR(s, nullptr);
        }
    }
    node->right = statement_body(s);
    return node;
}

// while_stat: 'while' '(' expression ')' statement
T_TREE *while_statement(ScriptState &s, T_TREE *node)
{
    expect(s, PUNCT, '(');
    node->cond = EXPRESSION(s);
    expect(s, PUNCT, ')');
    if (!node->cond)
        SYNTAX_ERR(s, nullptr);
    node->right = statement_body(s);
    return node;
}

// do_stat: 'do' statement 'while' '(' expression ')' (';' | newline)
T_TREE *do_statement(ScriptState &s, T_TREE *node)
{
    node->right = statement_body(s);
    const Token t = skip_newlines(s);
    if (!t.is(KEYWORD, KW_WHILE)) {
        unget(s, t);
        SYNTAX_ERR(s, nullptr);
        return node;
    }
    expect(s, PUNCT, '(');
    node->cond = EXPRESSION(s);
    expect(s, PUNCT, ')');
    if (!node->cond)
        SYNTAX_ERR(s, nullptr);
    end_of_statement(s, true);
    return node;
}

// expression_stat: expression (';' | newline)
bool expression_statement(ScriptState &s, T_TREE **out)
{
    T_TREE *e = EXPRESSION(s);
    if (!e)
        return false;
    if (e->type == NUMBER || e->type == STRING || e->type == IDENT) {
        SYNTAX_ERR(s, nullptr);
        return false;
    }
    if (e->type == FUNCTION) {
        // A call as a statement: its value is dropped.
        T_TREE *wrap = GET_TERM(s, ASSIGN, '=');
        if (!wrap)
            return false;
        wrap->right = e;
        wrap->next = e->next;
        e->next = nullptr;
        e = wrap;
    }
    end_of_statement(s, true);
    *out = e;
    return true;
}

} // namespace

bool STATEMENT(ScriptState &s, T_TREE **out)
{
    *out = nullptr;
    Nesting nest(s);
    if (!nest.ok)
        return false;
    const Token t = skip_newlines(s);
    if (t.ch == EOF) {
        unget(s, t);
        return false;
    }
    // block: '{' statement* '}'
    if (t.is(PUNCT, '{')) {
        *out = statement_sequence(s);
        expect(s, PUNCT, '}');
        return true;
    }
    // an empty statement
    if (t.is(PUNCT, ';'))
        return true;
    if (t.str.type == KEYWORD) {
        const int code = t.str.code;
        switch (code) {
        case KW_SWITCH:
            SYNTAX_ERR(s, "サポートしていません");
            unget(s, t);
            return false;
        case KW_ELSE:
        case KW_CASE:
        case KW_DEFAULT: unget(s, t); return false;
        case KW_IF:
        case KW_FOR:
        case KW_WHILE:
        case KW_DO:
        case KW_PARTICLE:
        case KW_BREAK:
        case KW_CONTINUE:
        case KW_GOTO:
        case KW_RETURN: {
            T_TREE *node = GET_TERM(s, KEYWORD, code);
            if (!node)
                return false;
            switch (code) {
            case KW_IF: *out = if_statement(s, node); break;
            case KW_FOR: *out = for_statement(s, node); break;
            case KW_WHILE: *out = while_statement(s, node); break;
            case KW_DO: *out = do_statement(s, node); break;
            case KW_PARTICLE:
                node->right = statement_body(s);
                *out = node;
                break;
            default:
                end_of_statement(s, false);
                *out = node;
                break;
            }
            return true;
        }
        default:
            if (code >= KW_START && code <= KW_ATT) {
                // a block keyword as a statement ends with its body
                *out = block_keyword(s, code);
                end_of_statement(s, false);
                return *out != nullptr;
            }
            break;
        }
    }
    unget(s, t);
    return expression_statement(s, out);
}

T_TREE *STATEMENT_LIST(ScriptState &s)
{
    s.program = statement_sequence(s);
    return s.program;
}

} // namespace script
