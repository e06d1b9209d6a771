// The operators on script values: operand preparation, arithmetic with dot and cross products,
// comparisons, and assignment into variables.
#include "interpreter.h"

#include "fotrel/platform.h"

#include <cmath>
#include <cstdio>

namespace script {

namespace {

// Evaluates operators on T_TREE values that hold up to three components in `v`, or a string. For a
// two-operand operator CAST checks the operands and brings them to one length; CALC, LOGICAL and
// LOGEQ compute the result and do not extend a shorter operand themselves. Assignment has the same
// two steps: EQ_CAST reconciles the types, then EQ stores the value and returns what was stored.
// Counts are clamped to 0..3 before they bound a loop over components. Errors found while running
// are shown by run_error, which leaves no mark in the state.
int clamp_count(int n) { return n < 0 ? 0 : n > 3 ? 3 : n; }

int operand_count(const T_TREE &left, const T_TREE &right)
{
    const int l = clamp_count(left.count);
    const int r = clamp_count(right.count);
    return l > r ? l : r;
}

// Repeats the last component up to `count` components.
void extend(T_TREE &value, int count)
{
    // A count of 0 is left alone, as there is no last component to repeat. (1, 2) extended to 3
    // becomes (1, 2, 2).
    const int have = clamp_count(value.count);
    if (have == 0 || have >= count)
        return;
    for (int i = have; i < count; ++i)
        value.v[i] = value.v[have - 1];
    value.count = static_cast<short>(count);
}

T_TREE scalar(float x)
{
    T_TREE result;
    result.type = NUMBER;
    result.code = STORE_FLOAT;
    result.count = 1;
    result.v[0] = x;
    return result;
}

// 16-bit integer operations on a component pair.
float int_op(int code, float a, float b)
{
    // Operands saturate to 16 bits first and the result wraps to 16 bits, so 1 << 15 gives -32768.
    // A remainder by 0 gives 0 instead of dividing. Shift counts outside 0..15 are settled by
    // hand, since C++ leaves negative ones undefined: left gives 0, right gives x for a negative
    // count and the sign fill for a large one.
    const int x = to_i16(a);
    const int y = to_i16(b);
    int r = x;
    switch (code) {
    case '%': r = y == 0 ? 0 : x % y; break;
    case '^': r = x ^ y; break;
    case '|': r = x | y; break;
    case '<': r = (y < 0 || y > 15) ? 0 : static_cast<int>(static_cast<std::uint16_t>(x) << y); break;
    case '>': r = y < 0 ? x : y > 15 ? (x < 0 ? -1 : 0) : (x >> y); break;
    default: break;
    }
    return static_cast<float>(static_cast<short>(static_cast<std::uint16_t>(r)));
}

bool any_nonzero(const T_TREE &value, int n)
{
    for (int i = 0; i < n; ++i)
        if (value.v[i] != 0.0f)
            return true;
    return false;
}

} // namespace

short to_i16(float x)
{
    // The limits are tested before the cast, because converting a NaN or an out-of-range float to
    // short is undefined. The cast drops the fraction, so -2.7 gives -2.
    if (std::isnan(x))
        return 0;
    if (x >= 32767.0f)
        return 32767;
    if (x <= -32768.0f)
        return -32768;
    return static_cast<short>(x);
}

// Looks at the first component alone, so (0, 1, 0) is false.
bool truth(const T_TREE &value) { return value.v[0] != 0.0f; }

T_TREE variable_value(const T_TREE &variable)
{
    T_TREE result;
    if (variable.code == STORE_STRING) {
        result.type = STRING;
        result.code = STORE_STRING;
        result.count = 1;
        result.str = variable.str;
        return result;
    }
    result.type = NUMBER;
    result.code = STORE_FLOAT;
    result.count = static_cast<short>(clamp_count(variable.count));
    for (int i = 0; i < 3; ++i)
        result.v[i] = variable.code == STORE_INT ? variable.iv[i] : variable.v[i];
    return result;
}

void run_error(ScriptState &, const char *tag, int site, const char *message)
{
    char text[256];
    std::snprintf(text, sizeof text, "%s(%d) :\t実行エラー %s", tag, site, message);
    ShowMessageBox("Vantelo", text, MB_OK | MB_ICONEXCLAMATION);
}

void CAST(ScriptState &s, int site, const char *tag, T_TREE &left, T_TREE &right)
{
    if (s.lex_error)
        return;
    if (left.type != NUMBER || right.type != NUMBER) {
        run_error(s, tag, site, "数字以外で比較をした");
        return;
    }
    if (left.count == 0 || right.count == 0) {
        run_error(s, tag, site, "変数値が未定義");
        return;
    }
    const int n = operand_count(left, right);
    extend(left, n);
    extend(right, n);
}

T_TREE CALC(int code, const T_TREE &left, const T_TREE &right)
{
    T_TREE result = left;
    // The copy of `left` supplies type and code; its links are cleared so that the result does not
    // drag the operand's tree along.
    result.left = result.right = result.next = result.alt = nullptr;
    const int n = operand_count(left, right);
    result.count = static_cast<short>(n);
    switch (code) {
    case '+':
    case '-':
    case '*':
    case '/':
        for (int i = 0; i < n; ++i) {
            const float a = left.v[i];
            const float b = right.v[i];
            result.v[i] = code == '+' ? a + b : code == '-' ? a - b : code == '*' ? a * b : a / b;
        }
        break;
    case '%':
        // With three components % is the dot product, (1, 2, 3) % (4, 5, 6) = 32, and the result
        // shrinks to one component. With one or two it is a 16-bit remainder for each component.
        if (n == 3) {
            // dot product
            result.v[0] = left.v[0] * right.v[0] + left.v[1] * right.v[1] + left.v[2] * right.v[2];
            result.v[1] = result.v[2] = 0.0f;
            result.count = 1;
            break;
        }
        for (int i = 0; i < n; ++i)
            result.v[i] = int_op(code, left.v[i], right.v[i]);
        break;
    case '^':
        if (n == 3) {
            // cross product, left x right
            const float *a = left.v;
            const float *b = right.v;
            result.v[0] = a[1] * b[2] - a[2] * b[1];
            result.v[1] = a[2] * b[0] - a[0] * b[2];
            result.v[2] = a[0] * b[1] - a[1] * b[0];
            break;
        }
        for (int i = 0; i < n; ++i)
            result.v[i] = int_op(code, left.v[i], right.v[i]);
        break;
    case '|':
    case '<':
    case '>':
        for (int i = 0; i < n; ++i)
            result.v[i] = int_op(code, left.v[i], right.v[i]);
        break;
    default: return left;
    }
    return result;
}

T_TREE UNARY(int code, const T_TREE &operand)
{
    T_TREE result = operand;
    const int n = clamp_count(operand.count);
    switch (code) {
    case '-':
        for (int i = 0; i < n; ++i)
            result.v[i] = -operand.v[i];
        break;
    case '~':
        for (int i = 0; i < n; ++i)
            result.v[i] = static_cast<float>(static_cast<short>(~to_i16(operand.v[i])));
        break;
    case '!':
        // A string comes back unchanged from '!'; a vector gives 1 only when all its components
        // are 0.
        if (operand.type != NUMBER)
            break;
        result = scalar(any_nonzero(operand, n) ? 0.0f : 1.0f);
        break;
    default: break;
    }
    return result;
}

T_TREE LOGICAL(int code, const T_TREE &left, const T_TREE &right)
{
    const int n = operand_count(left, right);
    bool r = false;
    switch (code) {
    case '=':
    case '<':
    case '>':
        // Every component must satisfy the comparison, so (1, 5) and (2, 3) are neither < nor >.
        // The tests are negated so that a NaN makes the result false.
        r = true;
        for (int i = 0; i < n; ++i) {
            const float a = left.v[i];
            const float b = right.v[i];
            if (code == '=' ? !(a == b) : code == '<' ? !(a < b) : !(a > b))
                r = false;
        }
        break;
    case '!':
        for (int i = 0; i < n; ++i)
            if (left.v[i] != right.v[i])
                r = true;
        break;
    case '&': r = any_nonzero(left, n) && any_nonzero(right, n); break;
    case '|': r = any_nonzero(left, n) || any_nonzero(right, n); break;
    case 105: {
        // x in [lo, hi]; a scalar range is the one value
        const float x = left.v[0];
        const float lo = right.v[0];
        const float hi = right.count >= 2 ? right.v[1] : right.v[0];
        r = lo <= x && x <= hi;
        break;
    }
    default: break;
    }
    return scalar(r ? 1.0f : 0.0f);
}

T_TREE LOGEQ(int code, const T_TREE &left, const T_TREE &right)
{
    // Code '<' means <= and any other code means >=.
    const int n = operand_count(left, right);
    bool r = true;
    for (int i = 0; i < n; ++i) {
        const float a = left.v[i];
        const float b = right.v[i];
        if (code == '<' ? !(a <= b) : !(a >= b))
            r = false;
    }
    return scalar(r ? 1.0f : 0.0f);
}

bool EQ_CAST(ScriptState &s, T_TREE &target, T_TREE &value)
{
    // A lexer error skips the checks yet returns true; false is kept for a value that is neither
    // number nor string.
    if (s.lex_error)
        return true;
    if (value.type == NUMBER) {
        if (target.code == STORE_STRING) {
            // A number into a string variable: the variable becomes a number again.
            run_error(s, SiteAction, 62, "左辺値の型が違う");
            target.code = STORE_FLOAT;
            // Count 0 makes EQ take the dimension from the new value.
            target.count = 0;
            target.str = ScriptString{};
        }
        // The variable's dimension wins: storing 5 in a three-component variable gives (5, 5, 5),
        // while a longer value is cut by EQ.
        if (target.count > value.count)
            extend(value, target.count);
        return true;
    }
    if (value.type == STRING) {
        if (target.code != STORE_STRING && target.count != 0)
            run_error(s, SiteAction, 62, "左辺値の型が違う");
        target.code = STORE_STRING;
        return true;
    }
    run_error(s, SiteAction, 65, "左辺値が変な場所にある");
    return false;
}

T_TREE EQ(const T_TREE &value, T_TREE &target)
{
    // First assignment: the variable takes the value's dimension and, for a string, its storage
    // kind.
    if (target.code == STORE_FLOAT && target.count == 0) {
        target.count = static_cast<short>(clamp_count(value.count));
        if (value.type == STRING)
            target.code = STORE_STRING;
    }
    const int n = clamp_count(target.count);
    switch (target.code) {
    case STORE_FLOAT:
        for (int i = 0; i < n; ++i)
            target.v[i] = value.v[i];
        break;
    case STORE_INT:
        for (int i = 0; i < n; ++i)
            target.iv[i] = to_i16(value.v[i]);
        break;
    case STORE_STRING:
        target.str = value.str;
        target.count = 1;
        break;
    default: break;
    }
    // Reads the variable back, so an integer variable given 2.7 yields 2 as the value of the
    // assignment.
    return variable_value(target);
}

} // namespace script
