// The tree store: a fixed number of nodes in one pool block, handed out in order or from a free
// list, and reused from its start by every run.
#include "lexer.h"

namespace script {

T_TREE *GET_TREE(ScriptState &s)
{
    if (s.parse_abandoned)
        return nullptr;
    if (!s.tree_block) {
        s.tree_block = static_cast<T_TREE *>(try_alloc(s, sizeof(T_TREE) * TreeNodeCount));
        if (!s.tree_block) {
            SYNTAX_ERR(s, "ツリー領域の確保に失敗");
            s.parse_abandoned = true;
            return nullptr;
        }
    }
    T_TREE *node;
    if (s.tree_free) {
        node = s.tree_free;
        s.tree_free = node->next;
    } else if (s.tree_count < TreeNodeCount) {
        node = &s.tree_block[s.tree_count++];
    } else {
        // The rest of the script cannot be stored: report once and let the parser wind down.
        SYNTAX_ERR(s, "ツリーテブルオーバフロー");
        s.parse_abandoned = true;
        return nullptr;
    }
    *node = T_TREE{};
    return node;
}

bool in_tree_store(const ScriptState &s, const T_TREE *node)
{
    return s.tree_block && node >= s.tree_block && node < s.tree_block + s.tree_count;
}

void FREE_TREE(ScriptState &s, T_TREE *node)
{
    // Variables' value nodes live in the variable table and are never given back.
    if (!node || !in_tree_store(s, node))
        return;
    *node = T_TREE{};
    node->next = s.tree_free;
    s.tree_free = node;
}

} // namespace script
