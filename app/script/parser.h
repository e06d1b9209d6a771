// The parser: builds the whole script as a tree of T_TREE nodes before anything runs.
#pragma once

#include "script_state.h"

namespace script {

/// program: statement* — parses statements until one cannot be parsed; returns the first (also
/// kept as the program that ACTION runs), the others linked behind it through `next`.
T_TREE *STATEMENT_LIST(ScriptState &s);
/// One statement. False when no statement begins here (the token is left unread); true with
/// `*node` null for an empty statement.
bool STATEMENT(ScriptState &s, T_TREE **node);
/// expression: assignment { ',' assignment } — returns the first, the others linked through `next`.
T_TREE *EXPRESSION(ScriptState &s);
/// A fresh node of the given kind and code, or null when the tree store is full.
T_TREE *GET_TERM(ScriptState &s, int type, int code);

// Shared between the parser's files.

/// assignment: conditional [ assign-op assignment ]
T_TREE *assign_expr(ScriptState &s);
/// block: keyword [name-expression] statement, the keyword already read.
T_TREE *block_keyword(ScriptState &s, int code);
/// The two-operand levels from `||` (level 0) down to the multiplicative level.
T_TREE *binary_expr(ScriptState &s, int level);
/// Folds a two-operand node whose operands are constants into a constant.
T_TREE *fold_binary(ScriptState &s, T_TREE *node);
/// Folds a one-operand node: constants are computed, `+` `&` `*` give their operand.
T_TREE *fold_unary(ScriptState &s, T_TREE *node);
/// Folds a bracket list of one to three scalar constants into one constant.
T_TREE *fold_list(ScriptState &s, T_TREE *node);

/// Counts a nesting level of the parser for its lifetime; `ok` is false (reported once) when the
/// script nests deeper than the parser follows.
struct Nesting {
    explicit Nesting(ScriptState &state);
    ~Nesting() { --s.nesting; }
    Nesting(const Nesting &) = delete;
    Nesting &operator=(const Nesting &) = delete;
    ScriptState &s;
    bool ok;
};

/// A token read by the parser, to be given back as it was.
struct Token {
    int ch;
    T_STRING str;
    bool is(int type, int c) const { return str.type == type && ch == c; }
};

Token next_token(ScriptState &s);
void unget(ScriptState &s, const Token &t);
/// Reads a token; consumes it when it is (type, character), else gives it back.
bool accept(ScriptState &s, int type, int ch);

} // namespace script
