// The one interpreter: everything the lexer, parser and interpreter keep between calls.
#pragma once

#include "builtin.h"
#include "script_types.h"

#include <cstdio>
#include <exception>
#include <functional>
#include <span>
#include <string>

namespace script {

/// Fixed sizes of the tables; their overflow messages are part of the language.
inline constexpr int HashBuckets = 111;
inline constexpr int NameEntryCount = 512;
inline constexpr int VariableCount = 64;
inline constexpr int TokenStackSize = 10;
inline constexpr int TreeNodeCount = 819;
inline constexpr int JumpStackSize = 21;
/// Deepest nesting of statements and expressions the parser follows.
inline constexpr int NestingMax = 2000;
/// Error lines of one parse after which the rest of the script is not read.
inline constexpr int ErrorLinesMax = 1000;

/// Name kinds of a name record; any other value is a built-in's argument count.
inline constexpr short KindKeyword = -1;
inline constexpr short KindVariable = -2;

struct NameRecord {
    int code = 0;
    const char *name = nullptr;
    short kind = 0;
    const FuncRow *row = nullptr; ///< the built-in of a built-in's record
};

/// A script variable: its name record and its value node.
struct VarRecord {
    NameRecord rec;
    T_TREE value;
};

struct NameEntry {
    int next = -1; ///< next entry of the bucket chain
    const NameRecord *rec = nullptr;
};

struct PushedToken {
    int ch = 0;
    T_STRING token;
};

struct PoolBlock;

/// Thrown by WINEXIT after the pool has been released: the host program ends with status 1.
struct FatalExit : std::exception {
    const char *what() const noexcept override { return "script engine fatal exit"; }
};

struct ScriptState {
    // input
    std::FILE *in_fp = nullptr; ///< the open script
    std::string in_file;        ///< the script's name in messages
    int pushed_chars[4] = {};   ///< characters read ahead and given back
    int pushed_char_count = 0;

    // lexer
    T_STRING str; ///< the current token
    int line = 0; ///< newlines read so far
    PushedToken token_stack[TokenStackSize];
    int token_count = 0;

    // name table
    int buckets[HashBuckets];
    NameEntry entries[NameEntryCount];
    int entry_count = 0;
    NameRecord builtin_records[NameEntryCount];
    int builtin_record_count = 0;
    VarRecord val[VariableCount];
    int val_count = 0;

    // pool and tree store
    PoolBlock *alloc_list = nullptr;
    T_TREE *tree_block = nullptr;
    int tree_count = 0;
    T_TREE *tree_free = nullptr;

    // errors
    int lex_error = 0;    ///< 1 error file written, -1 renderer error; nonzero stops built-ins
    std::string lex_name; ///< the error file's name while it exists
    std::FILE *error_fp = nullptr;
    bool parse_abandoned = false; ///< a table is full: the parser winds down to the end
    int nesting = 0;
    int error_lines = 0; ///< error lines written since INIT_LEX

    // interpreter
    T_TREE *program = nullptr; ///< the first statement of the parsed script
    int jump_depth = 0;        ///< resumption points in use
    int flow = 0;              ///< a pending jump: 1 break, 2 continue, 3 the run stops
    /// Asked now and then while loops run (a script may loop for ever): false stops the run as
    /// an error does, and nothing renders. Hosts use it to let the user stop a script.
    std::function<bool()> keep_running;
    unsigned loop_turns = 0;  ///< loop turns since keep_running was last asked
    bool run_stopped = false; ///< the last run was stopped through keep_running

    // built-ins
    std::span<const FuncRow> func_tbl;
    const RendererSeam *seam = nullptr;
    int wire_flag = 0; ///< run mode read by Begin: 0 render, 1 wire, 2 clear
    int rat_f = 0;     ///< a batch is running
    const char *current_func = nullptr;

    ScriptState();
    ~ScriptState();
    ScriptState(const ScriptState &) = delete;
    ScriptState &operator=(const ScriptState &) = delete;
};

/// Releases everything (pool, error file) and starts from a fresh state, as at program start.
void reset_state(ScriptState &s);

} // namespace script
