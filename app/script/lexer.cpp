// The lexer: turns the bytes of the open script into tokens. Byte-oriented: text outside the
// printable ASCII range passes only through comments and string literals.
#include "lexer.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace script {

namespace {

// These tests compare plain ASCII values, so EOF and bytes from 0x80 up match none of them,
// whatever the locale.
constexpr bool is_space(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
constexpr bool is_printable(int c) { return c >= '!' && c <= '~'; }
constexpr bool is_digit(int c) { return c >= '0' && c <= '9'; }

// Characters that end an identifier besides white space.
constexpr bool is_delimiter(int c) { return c != '\0' && std::strchr("()[]->!~+*&%/<=^|?:,;", c) != nullptr; }

// Next byte of the script. A byte read from the file for the first time is checked for control
// characters unless it belongs to a comment or a string literal.
int next_byte(ScriptState &s, bool check)
{
    // Pushed-back characters come out last in, first out, and are not checked a second time. A
    // pushed-back EOF is read as EOF again.
    if (s.pushed_char_count > 0)
        return s.pushed_chars[--s.pushed_char_count];
    // An abandoned parse reads as end of input, which ends the reading loops below without special
    // handling.
    if (!s.in_fp || s.parse_abandoned)
        return EOF;
    int c = std::getc(s.in_fp);
    if (c == '\r') {
        // a line break written as CR LF reads as one newline
        const int d = std::getc(s.in_fp);
        if (d == '\n')
            c = '\n';
        else if (d != EOF)
            std::ungetc(d, s.in_fp);
    }
    // The character is reported but still returned; the caller decides whether to skip or keep it.
    if (check && c != EOF && !is_printable(c) && !is_space(c)) {
        char message[32];
        std::snprintf(message, sizeof message, "Found cntl char \"%x\"\n", static_cast<unsigned>(c));
        SYNTAX_ERR(s, message);
    }
    return c;
}

int next_char(ScriptState &s) { return next_byte(s, true); }

void push_char(ScriptState &s, int c)
{
    if (s.pushed_char_count < static_cast<int>(std::size(s.pushed_chars)))
        s.pushed_chars[s.pushed_char_count++] = c;
}

void set_text(T_STRING &str, std::string_view text)
{
    // Longer text is cut to TextMax bytes and then terminated, so the buffer needs room for
    // TextMax + 1.
    const std::size_t n = text.size() < TextMax ? text.size() : TextMax;
    std::memcpy(str.text, text.data(), n);
    str.text[n] = '\0';
}

// The result is the first byte of the text, which therefore must not be empty. "=" and "==" both
// return '=', so a caller tells them apart by s.str.type and s.str.code.
int token(ScriptState &s, int type, int code, std::string_view text)
{
    s.str.type = type;
    s.str.code = code;
    s.str.number = 0.0f;
    set_text(s.str, text);
    return static_cast<unsigned char>(text[0]);
}

// One character of an operator and the forms that continue it.
struct Continuation {
    int ch;
    int type;
    int code;
};

// An operator or punctuation character followed by one character that may continue it.
int operator_token(ScriptState &s, int c, int type, int code, std::initializer_list<Continuation> forms)
{
    // One character of lookahead decides: "+=" matches the '=' form and becomes an ASSIGN token,
    // while in "+1" the '1' is pushed back and the plain operator is returned.
    const int d = next_char(s);
    for (const Continuation &form : forms)
        if (d == form.ch) {
            const char text[3] = {static_cast<char>(c), static_cast<char>(d), '\0'};
            return token(s, form.type, form.code, text);
        }
    push_char(s, d);
    const char text[2] = {static_cast<char>(c), '\0'};
    return token(s, type, code, text);
}

void report_too_long(ScriptState &s) { SYNTAX_ERR(s, "文字列が長すぎる"); }

// digits [ . digits ] [ e [sign] digits ], as the %f conversion reads them
float read_float(ScriptState &s)
{
    std::string text;
    int c = next_char(s);
    while (is_digit(c)) {
        text += static_cast<char>(c);
        c = next_char(s);
    }
    if (c == '.') {
        text += '.';
        c = next_char(s);
        while (is_digit(c)) {
            text += static_cast<char>(c);
            c = next_char(s);
        }
    }
    // The exponent needs a digit before it, so ".e5" reads as the number 0 and leaves "e5" for the
    // next token.
    if ((c == 'e' || c == 'E') && text.find_first_of("0123456789") != std::string::npos) {
        // Up to two characters after the 'e' are read before it is known to be an exponent. In
        // "2e+x" they go back as 'x', '+' and finally 'e', the reverse of reading order, so they
        // are read again as "e+x".
        const int sign = next_char(s);
        const int first = (sign == '+' || sign == '-') ? next_char(s) : sign;
        if (is_digit(first)) {
            text += 'e';
            if (first != sign)
                text += static_cast<char>(sign);
            c = first;
            while (is_digit(c)) {
                text += static_cast<char>(c);
                c = next_char(s);
            }
        } else {
            // Not an exponent: give back what was looked at.
            push_char(s, first);
            if (first != sign)
                push_char(s, sign);
        }
    }
    push_char(s, c);
    // A lone '.' reaches this point without any digit and counts as 0.
    if (text.find_first_of("0123456789") == std::string::npos)
        return 0.0f;
    return std::strtof(text.c_str(), nullptr);
}

int number_token(ScriptState &s, float value, int first)
{
    s.str.type = NUMBER;
    s.str.code = 2;
    s.str.number = value;
    // The text is rebuilt from the value, not kept as written: 0x10 gets the text "16".
    std::snprintf(s.str.text, sizeof s.str.text, "%g", static_cast<double>(value));
    return first;
}

// 0 [ .digits | octal digits | x hex digits ]
int zero_number(ScriptState &s)
{
    const int c = next_char(s);
    // The point goes back so that read_float sees ".25" for 0.25; the leading zero adds nothing to
    // the value.
    if (c == '.') {
        push_char(s, c);
        return number_token(s, read_float(s), '0');
    }
    if (c >= '1' && c <= '9') {
        std::uint32_t value = 0;
        int d = c;
        while (d >= '0' && d <= '7') {
            // Octal digits build up from the left: 017 gives 1 * 8 + 7 = 15.
            value = value * 8u + static_cast<std::uint32_t>(d - '0');
            d = next_char(s);
        }
        push_char(s, d);
        return number_token(s, static_cast<float>(value), '0');
    }
    if (c == 'x' || c == 'X') {
        std::uint16_t value = 0;
        int d = next_char(s);
        for (;; d = next_char(s)) {
            int digit;
            if (is_digit(d))
                digit = d - '0';
            else if (d >= 'a' && d <= 'f')
                digit = d - 'a' + 10;
            else if (d >= 'A' && d <= 'F')
                digit = d - 'A' + 10;
            else
                break;
            // Only the low 16 bits survive, so 0x12345 becomes 0x2345, which is 9029. The value is
            // unsigned: 0xFFFF is 65535, not -1.
            value = static_cast<std::uint16_t>(value * 16u + static_cast<unsigned>(digit));
        }
        push_char(s, d);
        return number_token(s, static_cast<float>(value), '0');
    }
    push_char(s, c);
    return number_token(s, 0.0f, '0');
}

// " raw bytes up to the next " (no escapes; line breaks stay in the text)
int string_token(ScriptState &s)
{
    std::string text;
    bool too_long = false;
    for (;;) {
        const int c = next_byte(s, false);
        if (c == EOF) {
            // The type is cleared before reporting, because the error line quotes the current
            // token when it is a name or a number, and s.str still holds the previous one.
            s.str.type = NONE;
            SYNTAX_ERR(s, nullptr);
            return EOF;
        }
        if (c == '"')
            break;
        // Line breaks inside a string never become newline tokens, so they must be counted here to
        // keep later messages on the right line.
        if (c == '\n')
            ++s.line;
        // An overlong string is still read up to its closing quote; otherwise its tail would be
        // taken for script code.
        if (text.size() < TextMax)
            text += static_cast<char>(c);
        else
            too_long = true;
    }
    s.str.type = STRING;
    s.str.code = 0;
    s.str.number = 0.0f;
    set_text(s.str, text);
    if (too_long)
        report_too_long(s);
    return '"';
}

// An identifier runs up to end of input, white space or a delimiter; the name table decides
// whether it is a keyword, a built-in or a variable.
int identifier_token(ScriptState &s, int first)
{
    std::string text(1, static_cast<char>(first));
    bool too_long = false;
    for (;;) {
        const int c = next_char(s);
        if (c == EOF)
            break;
        // The ending character belongs to the next token. A newline in particular must go back,
        // since read_token counts it and returns it as a token.
        if (is_space(c) || is_delimiter(c)) {
            push_char(s, c);
            break;
        }
        if (text.size() < TextMax)
            text += static_cast<char>(c);
        else
            too_long = true;
    }
    s.str.number = 0.0f;
    s.str.line = s.line;
    set_text(s.str, text);
    // The lookup uses the cut text, so names that agree in their first TextMax bytes are the same
    // name. An unknown name becomes an IDENT with code 0; no variable is created here.
    const NameRecord *rec = find_name(s, text);
    if (!rec || rec->kind == KindVariable) {
        s.str.type = IDENT;
        s.str.code = rec ? rec->code : 0;
    } else if (rec->kind == KindKeyword) {
        s.str.type = KEYWORD;
        s.str.code = rec->code;
    } else {
        s.str.type = FUNCTION;
        s.str.code = rec->code;
        // For a built-in the number field carries the record's kind, not a numeric value.
        s.str.number = rec->kind;
    }
    if (too_long)
        report_too_long(s);
    // Keywords and built-ins return their code and variables their first byte, so the result can
    // only be interpreted together with s.str.type.
    if (s.str.type == KEYWORD || s.str.type == FUNCTION)
        return s.str.code & 0xFFFF;
    return static_cast<unsigned char>(first);
}

// Each turn skips blanks and then looks at one starting character. Comments and line joins go
// round again; anything else ends in a returned token, with its details in s.str.
int read_token(ScriptState &s)
{
    for (;;) {
        int c = next_char(s);
        while (c != EOF && c != '\n' && !is_printable(c))
            c = next_char(s);
        // Reporting a control character in the loop above can reach the error limit while c still
        // holds a real character, so the flag is tested again here.
        if (s.parse_abandoned)
            c = EOF;
        if (c == EOF) {
            s.str.type = NONE;
            s.str.text[0] = '\0';
            return EOF;
        }
        if (c == '\n') {
            s.str.type = PUNCT;
            set_text(s.str, "\n");
            // Lines are counted when the newline is read from the script. A newline token pushed
            // back with UNGET_STRING is restored from the token stack and not counted twice.
            ++s.line;
            return '\n';
        }
        if (c == '.' || (c >= '1' && c <= '9')) {
            push_char(s, c);
            return number_token(s, read_float(s), c);
        }
        switch (c) {
        case '0': return zero_number(s);
        case '"': return string_token(s);
        case '#':
        case '/': {
            if (c == '/') {
                const int d = next_char(s);
                if (d != '/') {
                    // The character goes back because operator_token reads its own lookahead,
                    // which is how "/=" is recognised.
                    push_char(s, d);
                    return operator_token(s, '/', OPERATOR, 3, {{'=', ASSIGN, 14}});
                }
            }
            // comment to the end of the line; the newline is the next token
            int d = next_byte(s, false);
            // Bytes of a comment are read unchecked, so text in any encoding passes. The newline
            // or EOF that ends it is pushed back.
            while (d != EOF && d != '\n')
                d = next_byte(s, false);
            push_char(s, d);
            continue;
        }
        case '\\': {
            // line join: the next character is dropped
            const int d = next_char(s);
            // The dropped newline never becomes a token, so it is counted here. CR LF already
            // arrives as one character and is dropped whole.
            if (d == '\n')
                ++s.line;
            if (d == EOF)
                push_char(s, d);
            continue;
        }
        case '(':
        case ')':
        case '[':
        case ']':
        case '{':
        case '}': return token(s, PUNCT, 1, std::string(1, static_cast<char>(c)));
        case ',':
        case ';': return token(s, PUNCT, 14, std::string(1, static_cast<char>(c)));
        case ':':
        case '?': return token(s, PUNCT, 13, std::string(1, static_cast<char>(c)));
        case '~': return token(s, OPERATOR, 2, "~");
        case '!': return operator_token(s, c, OPERATOR, 2, {{'=', COMPARE, 7}});
        case '=': return operator_token(s, c, ASSIGN, 14, {{'=', COMPARE, 7}});
        case '-': return operator_token(s, c, OPERATOR, 4, {{'>', PUNCT, 1}, {'-', STEP, 2}, {'=', ASSIGN, 14}});
        case '+': return operator_token(s, c, OPERATOR, 4, {{'+', STEP, 2}, {'=', ASSIGN, 14}});
        case '*':
        case '%': return operator_token(s, c, OPERATOR, 3, {{'=', ASSIGN, 14}});
        case '&': return operator_token(s, c, OPERATOR, 8, {{'&', COMPARE, 11}, {'=', ASSIGN, 14}});
        case '^': return operator_token(s, c, OPERATOR, 9, {{'=', ASSIGN, 14}});
        case '|': return operator_token(s, c, OPERATOR, 10, {{'|', COMPARE, 12}, {'=', ASSIGN, 14}});
        case '<':
        case '>': {
            const int d = next_char(s);
            if (d == c) {
                const int e = next_char(s);
                // One buffer serves both forms: "<<=" uses all three characters, "<<" only the
                // first two.
                const char text[4] = {static_cast<char>(c), static_cast<char>(c), '=', '\0'};
                if (e == '=')
                    return token(s, ASSIGN, 14, text);
                push_char(s, e);
                return token(s, OPERATOR, 5, std::string_view(text, 2));
            }
            // Not a doubled character: it goes back so that operator_token can tell "<=" from "<".
            push_char(s, d);
            return operator_token(s, c, COMPARE, 6, {{'=', COMPARE_EQ, 6}});
        }
        case 'i': {
            // "in" followed by white space is the range operator
            const int n = next_char(s);
            // "in x" gives the operator, but in "index" or "in(" the characters go back in reverse
            // order and identifier_token reads the whole name. Only a lower-case "in" at the start
            // of a token gets here.
            if (n == 'n') {
                const int w = next_char(s);
                if (is_space(w)) {
                    push_char(s, w);
                    return token(s, COMPARE, 105, "in");
                }
                push_char(s, w);
            }
            push_char(s, n);
            return identifier_token(s, c);
        }
        default: return identifier_token(s, c);
        }
    }
}

} // namespace

void open_input(ScriptState &s, std::FILE *fp, std::string_view name)
{
    s.in_fp = fp;
    s.in_file = name;
    // Characters pushed back from an earlier input must not turn up in the new one. The line
    // number is not reset here; INIT_LEX does that.
    s.pushed_char_count = 0;
    // A UTF-8 byte order mark at the start of a file is not part of the script.
    const long start = fp ? std::ftell(fp) : -1;
    // On a stream that cannot seek, ftell fails and the mark is not looked for, since bytes read
    // in vain could not be given back.
    if (start >= 0) {
        unsigned char mark[3] = {};
        // Without a mark, or with fewer than three bytes, reading restarts at the old position;
        // fseek also clears the end-of-file state a short read leaves.
        if (std::fread(mark, 1, 3, fp) != 3 || mark[0] != 0xEF || mark[1] != 0xBB || mark[2] != 0xBF)
            std::fseek(fp, start, SEEK_SET);
    }
}

void INIT_LEX(ScriptState &s)
{
    s.line = 0;
    s.tree_count = 0;
    // Count and free list are reset together, giving up all nodes of the previous run at once; no
    // pointer to an old node may be used afterwards.
    s.tree_free = nullptr;
    s.token_count = 0;
    s.pushed_char_count = 0;
    s.str = T_STRING{};
    s.parse_abandoned = false;
    s.nesting = 0;
    s.error_lines = 0;
    s.jump_depth = 0;
    s.current_func = nullptr;
    register_names(s);
}

int GET_STRING(ScriptState &s)
{
    if (s.token_count > 0) {
        // The most recently pushed token comes first, so several tokens must be pushed back in
        // reverse order. The whole of s.str is restored, not just the returned character.
        const PushedToken &top = s.token_stack[--s.token_count];
        s.str = top.token;
        return top.ch;
    }
    return read_token(s);
}

int GET_EOF(ScriptState &s) { return GET_STRING(s); }

int GET_RETURN(ScriptState &s)
{
    const int c = GET_STRING(s);
    // The error is only reported; EOF still reaches the caller, which has to stop on it.
    if (c == EOF)
        SYNTAX_ERR(s, nullptr);
    return c;
}

int GET_COMMAND(ScriptState &s)
{
    int c;
    // The type is tested too, because a keyword or built-in returns its code, which might equal
    // '\n'. EOF ends the loop.
    do
        c = GET_RETURN(s);
    while (c == '\n' && s.str.type == PUNCT);
    return c;
}

void UNGET_STRING(ScriptState &s, int ch, const T_STRING &token)
{
    // When the stack is full the token is not stored, and the next GET_STRING continues with what
    // was there before.
    if (s.token_count >= TokenStackSize) {
        SYNTAX_ERR(s, "文字列スタックがオーバフローしました");
        return;
    }
    s.token_stack[s.token_count++] = {ch, token};
}

} // namespace script
