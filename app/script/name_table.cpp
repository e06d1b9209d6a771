// The name table: keywords, built-ins and script variables in 111 hash buckets, found without
// regard to case.
#include "lexer.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace script {

namespace {

// Keeps one array of entries chained per bucket, with the newest entry at the head of its chain.
// register_names must run first: it empties the chains, links the keywords and then the built-ins,
// and drops the variables of the previous run. After that GET_VAL adds variables as they are met,
// while find_name and CHECK_VAL only walk the chains. Entries hold pointers to records in this
// table and inside the ScriptState, so that state must stay at one address while its names are in
// use.
constexpr NameRecord keyword_tbl[] = {
    {KW_FOR, "for", KindKeyword},
    {KW_WHILE, "while", KindKeyword},
    {KW_DO, "do", KindKeyword},
    {KW_IF, "if", KindKeyword},
    {KW_SWITCH, "switch", KindKeyword},
    {KW_BREAK, "break", KindKeyword},
    {KW_CONTINUE, "continue", KindKeyword},
    {KW_ELSE, "else", KindKeyword},
    {KW_GOTO, "goto", KindKeyword},
    {KW_CASE, "case", KindKeyword},
    {KW_PARTICLE, "particle", KindKeyword},
    {KW_DEFAULT, "default", KindKeyword},
    {KW_RETURN, "return", KindKeyword},
    {KW_START, "Start", KindKeyword},
    {KW_WORLD, "World", KindKeyword},
    {KW_TRANS, "Trans", KindKeyword},
    {KW_SOLID, "Solid", KindKeyword},
    {KW_PRIM, "Prim", KindKeyword},
    {KW_DIFF, "Diff", KindKeyword},
    {KW_LIG, "Lig", KindKeyword},
    {KW_REFL, "Refl", KindKeyword},
    {KW_REFR, "Refr", KindKeyword},
    {KW_ATT, "att", KindKeyword},
};
static_assert(std::size(keyword_tbl) == 23);

} // namespace

std::span<const NameRecord> keyword_table() { return keyword_tbl; }

namespace {

constexpr char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Needs `a` NUL-terminated. Testing a[i] first stops at the end of a shorter `a`, and the final
// test rejects a longer one, so "do" matches neither "d" nor "double".
bool same_name(const char *a, std::string_view b)
{
    std::size_t i = 0;
    for (; i < b.size(); ++i)
        if (a[i] == '\0' || lower(a[i]) != lower(b[i]))
            return false;
    return a[i] == '\0';
}

// Links `rec` at the head of its bucket; false when the table is full.
bool insert(ScriptState &s, const NameRecord *rec, int limit)
{
    if (s.entry_count >= limit)
        return false;
    const unsigned bucket = name_bucket(rec->name);
    s.entries[s.entry_count] = {s.buckets[bucket], rec};
    s.buckets[bucket] = s.entry_count++;
    return true;
}

} // namespace

unsigned name_bucket(std::string_view name)
{
    // Multiplying by 32 in 32 bits pushes older characters out, so only the last seven affect the
    // bucket. With 111 buckets "if" gives 105 * 32 + 102 = 3462, and 3462 % 111 = 21; "IF" gives
    // the same.
    std::uint32_t hash = 0;
    for (char c : name)
        hash = hash * 32u + static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(lower(c))));
    return hash % HashBuckets;
}

const NameRecord *find_name(const ScriptState &s, std::string_view name)
{
    for (int e = s.buckets[name_bucket(name)]; e >= 0; e = s.entries[e].next)
        if (same_name(s.entries[e].rec->name, name))
            return s.entries[e].rec;
    return nullptr;
}

void register_names(ScriptState &s)
{
    for (int &head : s.buckets)
        head = -1;
    s.entry_count = 0;
    bool full = false;
    for (const NameRecord &rec : keyword_tbl)
        full = full || !insert(s, &rec, NameEntryCount);
    s.builtin_record_count = 0;
    for (const FuncRow &row : s.func_tbl) {
        if (full || s.builtin_record_count >= NameEntryCount) {
            full = true;
            break;
        }
        NameRecord &rec = s.builtin_records[s.builtin_record_count++];
        rec = {row.code, row.name, row.argc, &row};
        full = !insert(s, &rec, NameEntryCount);
    }
    if (full)
        SYNTAX_ERR(s, "ハッシュテーブルオーバフロー");

    // The names were allocated by GET_VAL and are freed here, after the bucket heads were reset,
    // so no chain still leads to them. val_count must already be valid on the first call.
    for (int i = 0; i < s.val_count; ++i)
        MFree(s, const_cast<char *>(s.val[i].rec.name));
    for (VarRecord &var : s.val)
        var = VarRecord{};
    s.val_count = 0;
}

T_TREE *CHECK_VAL(ScriptState &s, std::string_view name)
{
    for (int e = s.buckets[name_bucket(name)]; e >= 0; e = s.entries[e].next) {
        const NameRecord *rec = s.entries[e].rec;
        if (rec->kind != KindVariable || !same_name(rec->name, name))
            continue;
        // The chain yields only the record, so the variable that owns it is found by address.
        for (int i = 0; i < s.val_count; ++i)
            if (&s.val[i].rec == rec)
                return &s.val[i].value;
    }
    return nullptr;
}

T_TREE *GET_VAL(ScriptState &s, std::string_view name)
{
    if (T_TREE *found = CHECK_VAL(s, name))
        return found;
    // This limit is stricter than the one in insert, so the insert below cannot fail and its
    // result is ignored.
    if (s.entry_count >= NameEntryCount - 1) {
        SYNTAX_ERR(s, "ハッシュテーブルオーバフロー");
        return nullptr;
    }
    if (s.val_count >= VariableCount) {
        SYNTAX_ERR(s, "変数テーブルオーバフロー");
        return nullptr;
    }
    char *copy = static_cast<char *>(try_alloc(s, name.size() + 1));
    if (!copy) {
        const std::string text(name);
        std::perror(text.c_str());
        WINEXIT(s);
    }
    std::memcpy(copy, name.data(), name.size());
    VarRecord &var = s.val[s.val_count++];
    var.rec = {1, copy, KindVariable};
    var.value = T_TREE{};
    var.value.type = IDENT;
    var.value.code = STORE_FLOAT;
    insert(s, &var.rec, NameEntryCount);
    return &var.value;
}

} // namespace script
