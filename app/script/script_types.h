// The records every part of the script engine shares: the token (T_STRING), the tree node that is
// also the script value (T_TREE), and the class numbers used for both.
#pragma once

#include <cstdint>

namespace script {

/// Token classes. The same numbers are the node kinds of the tree.
enum : int {
    NONE = 0,         ///< the zero value (a built-in's empty result)
    PUNCT = 1,        ///< ( ) [ ] { } -> , ; : ? and the newline
    OPERATOR = 2,     ///< * / % + - << >> & ^ | ! ~ ; the two-operand arithmetic node
    NUMBER = 4,       ///< numeric literal; numeric constant or value
    ASSIGN = 8,       ///< = and the compound assignments; assignment node
    COMPARE = 16,     ///< == != < > && || in
    COMPARE_EQ = 24,  ///< <= >=
    STEP = 32,        ///< ++ --
    IDENT = 64,       ///< identifier; a variable's own value node
    KEYWORD = 128,    ///< keyword; control statement or block keyword
    FUNCTION = 256,   ///< built-in name; built-in call
    STRING = 512,     ///< string literal; string constant or value
    TYPECAST = 1024,  ///< ( name ) operand
    UNARY_OP = 2048,  ///< prefix ! & * + - ~
    VECTOR = 8192,    ///< bracket list left for run time
    VALUE_OF = 32768, ///< a variable standing as an element of a list
};

/// Storage codes of a value (the `code` of a value node).
enum : int { STORE_STRING = 1, STORE_FLOAT = 2, STORE_INT = 3 };

/// Keyword codes.
enum : int {
    KW_FOR = 1,
    KW_WHILE = 2,
    KW_DO = 3,
    KW_IF = 4,
    KW_SWITCH = 5,
    KW_BREAK = 6,
    KW_CONTINUE = 7,
    KW_ELSE = 8,
    KW_GOTO = 9,
    KW_CASE = 10,
    KW_PARTICLE = 11,
    KW_DEFAULT = 13,
    KW_RETURN = 14,
    KW_START = 20,
    KW_WORLD = 21,
    KW_TRANS = 22,
    KW_SOLID = 23,
    KW_PRIM = 24,
    KW_DIFF = 25,
    KW_LIG = 26,
    KW_REFL = 27,
    KW_REFR = 28,
    KW_ATT = 29,
};

/// Longest text a token or string value holds, without its terminating NUL.
inline constexpr int TextMax = 127;

/// The current token of the lexer.
struct T_STRING {
    int type = 0;
    int code = 0;
    float number = 0.0f;         ///< numbers; a built-in's argument count
    char text[TextMax + 1] = {}; ///< identifiers, keywords, string literals
    int line = 0;                ///< newlines read before the token
};

/// A string value: literal text, or a handle returned by the renderer. A handle is never read
/// as text: `text` is null for handles.
struct ScriptString {
    const char *text = nullptr;
    void *handle = nullptr;
};

struct FuncRow;

/// A node of the syntax tree, and a script value.
struct T_TREE {
    int type = 0;
    int code = 0;            ///< operator character, keyword or built-in code; storage code
    T_TREE *left = nullptr;  ///< first operand, condition, name expression, assignment target
    T_TREE *right = nullptr; ///< second operand, argument list, body, then branch
    T_TREE *next = nullptr;  ///< next statement or element; free-list link of the tree store
    T_TREE *alt = nullptr;   ///< else branch; else branch of the conditional operator
    short count = 0;         ///< component count: 0 undefined, 1..3; argument count of a call
    float v[3] = {};         ///< components of a number
    short iv[3] = {};        ///< components of an integer variable
    ScriptString str;        ///< text or handle of a string
    T_TREE *init = nullptr;  ///< parenthesised for: initialisation
    T_TREE *cond = nullptr;  ///< parenthesised for, while, do: condition
    T_TREE *step = nullptr;  ///< parenthesised for: step expression
    int line = 0;            ///< a call: newlines read before its name, for its messages
};

} // namespace script
