// The interpreter state's life: a fresh state, and its release.
#include "lexer.h"

namespace script {

ScriptState::ScriptState()
{
    // Heads index entries, where 0 is a real slot, so -1 marks an empty chain.
    for (int &head : buckets)
        head = -1;
}

ScriptState::~ScriptState()
{
    delete_error_file(*this);
    MInit(*this);
}

void reset_state(ScriptState &s)
{
    delete_error_file(s);
    // Also empties the variables, name chains and tree store, so they are not reset below.
    MInit(s);
    s.in_fp = nullptr;
    s.in_file.clear();
    s.pushed_char_count = 0;
    s.str = T_STRING{};
    s.line = 0;
    s.token_count = 0;
    s.builtin_record_count = 0;
    s.parse_abandoned = false;
    s.nesting = 0;
    s.error_lines = 0;
    // Its nodes were freed with the pool, so the old pointer would dangle.
    s.program = nullptr;
    s.jump_depth = 0;
    s.flow = 0;
    s.func_tbl = {};
    s.seam = nullptr;
    s.wire_flag = 0;
    s.rat_f = 0;
    s.current_func = nullptr;
}

} // namespace script
