// The lexer and what it owns: tokens, the name table, the variable table, the pool, the tree
// store and the error file.
#pragma once

#include "script_state.h"

#include <cstddef>
#include <span>
#include <string_view>

namespace script {

// --- input and tokens (lexer.cpp) ---

/// Makes `fp` the open script; `name` is shown in messages. The caller keeps the file open.
void open_input(ScriptState &s, std::FILE *fp, std::string_view name);

/// Resets the lexer and the tables for a new run and registers keywords and built-ins.
void INIT_LEX(ScriptState &s);

/// Reads the next token into `s.str`; returns its character, -1 at end of input.
int GET_STRING(ScriptState &s);
int GET_EOF(ScriptState &s);
/// As GET_STRING; end of input is a syntax error.
int GET_RETURN(ScriptState &s);
/// As GET_RETURN, skipping newline tokens.
int GET_COMMAND(ScriptState &s);
/// Pushes a token back; the next GET_STRING returns it.
void UNGET_STRING(ScriptState &s, int ch, const T_STRING &token);

// --- names (name_table.cpp) ---

/// The case-insensitive hash of a name, reduced to its bucket.
unsigned name_bucket(std::string_view name);
/// The first record called `name` (any kind), or null.
const NameRecord *find_name(const ScriptState &s, std::string_view name);
/// Registers the keywords, then the active built-ins; empties the variable table.
void register_names(ScriptState &s);
/// The language's keywords, in table order (for editors that colour them).
std::span<const NameRecord> keyword_table();
/// The value node of the variable `name`, created when missing; null when no room is left.
T_TREE *GET_VAL(ScriptState &s, std::string_view name);
/// The value node of the variable `name`, or null.
T_TREE *CHECK_VAL(ScriptState &s, std::string_view name);

// --- memory (pool.cpp) ---

/// A zero-filled block of `size` bytes; on failure reports and calls WINEXIT.
void *MAlloc(ScriptState &s, std::size_t size);
/// As MAlloc, but returns null on failure.
void *try_alloc(ScriptState &s, std::size_t size);
void MFree(ScriptState &s, void *block);
/// Frees every block of the pool.
void MInit(ScriptState &s);
/// A pool copy of `text`.
char *pool_string(ScriptState &s, std::string_view text);

// --- tree store (tree_store.cpp) ---

/// A fresh all-zero node, or null (reported) when the store is full or cannot be allocated.
T_TREE *GET_TREE(ScriptState &s);
/// Gives a node of the store back.
void FREE_TREE(ScriptState &s, T_TREE *node);
/// Whether `node` lives in the tree store.
bool in_tree_store(const ScriptState &s, const T_TREE *node);

// --- error file (error_file.cpp) ---

/// Appends one error line (position prefix and message, or the syntax-error text when
/// `message` is null) to the error file.
void SYNTAX_ERR(ScriptState &s, const char *message);
/// The parser's form: the reporting site is not shown.
void SYNTAX_ERROR(ScriptState &s, int site_line, const char *site_file, const char *message);
/// The run control's end of an error list: closes and deletes the file, forgets its name and
/// clears lex_error.
void delete_error_file(ScriptState &s);
/// Fatal exit: releases the renderer's display and the pool, then throws FatalExit.
[[noreturn]] void WINEXIT(ScriptState &s);

} // namespace script
