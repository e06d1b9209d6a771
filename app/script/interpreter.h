// The interpreter: runs the parsed tree, evaluates expressions over script values and brackets
// the block keywords with the renderer's begin/end pairs.
#pragma once

#include "script_state.h"

namespace script {

/// Runs the parsed program (the statement list STATEMENT_LIST returned).
void ACTION(ScriptState &s);
/// Evaluates one node and returns its value; a statement is executed together with the rest of
/// its list.
T_TREE ACTION(ScriptState &s, const T_TREE *node);

/// Site tags of run-time messages.
inline constexpr const char *SiteAction = "..\\ANIME\\ACTION";
inline constexpr const char *SiteCompress = "ANIME\\COMPRESS";

/// Shows "file(site) :\t実行エラー message" in an exclamation box titled "Vantelo".
void run_error(ScriptState &s, const char *tag, int site, const char *message);

// The operators, shared with the constant folder.

/// Makes two operands of an operator comparable: reports non-numbers and undefined values and
/// extends the shorter operand by repeating its last component.
void CAST(ScriptState &s, int site, const char *tag, T_TREE &left, T_TREE &right);
/// Prepares `value` for assignment to the variable `target`; false when it cannot be stored.
bool EQ_CAST(ScriptState &s, T_TREE &target, T_TREE &value);
/// Stores `value` in the variable `target`; returns the variable's new value.
T_TREE EQ(const T_TREE &value, T_TREE &target);
T_TREE CALC(int code, const T_TREE &left, const T_TREE &right);
T_TREE UNARY(int code, const T_TREE &operand);
T_TREE LOGICAL(int code, const T_TREE &left, const T_TREE &right);
T_TREE LOGEQ(int code, const T_TREE &left, const T_TREE &right);

/// The value of a variable's own node: a number (integers read as floats) or a string.
T_TREE variable_value(const T_TREE &variable);
/// A value's truth: its first component is not 0.
bool truth(const T_TREE &value);
/// A float truncated toward zero to a 16-bit integer (saturating; NaN gives 0).
short to_i16(float x);

// Used by the interpreter's files.

/// Executes the statements from `first` on; stops early when a jump is pending.
void run_list(ScriptState &s, const T_TREE *first);
/// Executes a control statement or block keyword.
void run_keyword(ScriptState &s, const T_TREE *node);
/// Executes a built-in call (nothing while lex_error is set).
T_TREE FUNC_VANTELO(ScriptState &s, const T_TREE *node);
/// After a renderer call: a nonzero status word stops every later built-in of the run.
void check_renderer_status(ScriptState &s);

} // namespace script
