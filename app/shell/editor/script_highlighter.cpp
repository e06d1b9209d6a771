// The highlighter follows the lexer's token rules so that what is coloured as a keyword is
// what the interpreter reads as one: `//` and `#` start a comment to the end of the line,
// a string literal runs from `"` to the next `"` (line breaks included, no escapes), an
// identifier runs up to white space or an operator character, and a backslash outside a
// string drops the character after it.
#include "shell/editor/script_highlighter.h"

#include "script/binding.h"
#include "script/lexer.h"

#include <QColor>
#include <QFont>

namespace shell {

namespace {

// White space and printable ASCII as the lexer tests them; a line's text has no line feed.
bool isSpace(char16_t c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }
bool isPrintable(char16_t c) { return c >= '!' && c <= '~'; }
bool isDigit(char16_t c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char16_t c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Characters that end an identifier besides white space.
bool isDelimiter(char16_t c) { return QStringView(u"()[]->!~+*&%/<=^|?:,;").contains(QChar(c)); }

char16_t at(const QString &text, int i) { return i < text.size() ? text[i].unicode() : u'\0'; }

// Names are compared without regard to case, in ASCII as the lexer does.
QString asciiLower(QString name)
{
    for (QChar &c : name)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + ('a' - 'A'));
    return name;
}

// digits [ . digits ] [ e [sign] digits ]; the exponent counts only after a digit.
int floatEnd(const QString &text, int i)
{
    const int start = i;
    while (isDigit(at(text, i)))
        ++i;
    if (at(text, i) == '.')
        for (++i; isDigit(at(text, i));)
            ++i;
    const bool hasDigit = i > start + 1 || isDigit(at(text, start));
    if (hasDigit && (at(text, i) == 'e' || at(text, i) == 'E')) {
        int k = i + 1;
        if (at(text, k) == '+' || at(text, k) == '-')
            ++k;
        if (isDigit(at(text, k))) {
            while (isDigit(at(text, k)))
                ++k;
            i = k;
        }
    }
    return i;
}

// 0 [ .digits | octal digits | x hex digits ], starting at the 0
int zeroNumberEnd(const QString &text, int i)
{
    const char16_t c = at(text, i + 1);
    if (c == '.')
        return floatEnd(text, i + 1);
    int j = i + 1;
    if (c >= '1' && c <= '9')
        while (at(text, j) >= '0' && at(text, j) <= '7')
            ++j;
    else if (c == 'x' || c == 'X')
        for (++j; isHexDigit(at(text, j));)
            ++j;
    return j;
}

// Upright text only: a slanted font breaks Japanese text (in comments and strings), so colour
// and weight alone mark the tokens.
QTextCharFormat makeFormat(const QColor &colour, bool bold = false)
{
    QTextCharFormat format;
    format.setForeground(colour);
    if (bold)
        format.setFontWeight(QFont::Bold);
    return format;
}

} // namespace

ScriptHighlighter::ScriptHighlighter(QTextDocument *document) : QSyntaxHighlighter(document)
{
    // Dark colours that read well on a white page.
    formats_[int(Token::Keyword)] = makeFormat(QColor(0x00, 0x00, 0x8b), true);
    formats_[int(Token::Builtin)] = makeFormat(QColor(0x80, 0x00, 0x80));
    formats_[int(Token::Number)] = makeFormat(QColor(0x9a, 0x4d, 0x00));
    formats_[int(Token::String)] = makeFormat(QColor(0xa3, 0x15, 0x15));
    formats_[int(Token::Comment)] = makeFormat(QColor(0x00, 0x73, 0x00));

    // Keywords first, then built-ins, as the lexer's name table registers them.
    for (const script::NameRecord &rec : script::keyword_table())
        names_.insert(asciiLower(QString::fromLatin1(rec.name)), Token::Keyword);
    for (const script::FuncRow &row : script::builtin_table())
        names_.insert(asciiLower(QString::fromLatin1(row.name)), Token::Builtin);
}

const QTextCharFormat &ScriptHighlighter::tokenFormat(Token token) const { return formats_[int(token)]; }

void ScriptHighlighter::highlightIdentifier(const QString &text, int start, int end)
{
    const auto found = names_.constFind(asciiLower(text.mid(start, end - start)));
    if (found != names_.constEnd())
        setFormat(start, end - start, tokenFormat(*found));
}

void ScriptHighlighter::highlightBlock(const QString &text)
{
    const int n = int(text.size());
    int i = 0;
    setCurrentBlockState(0);

    // A string literal opened on an earlier line, then one opened at `open` on this one.
    auto string = [&](int open, int from) {
        const int close = int(text.indexOf(u'"', from));
        if (close < 0) {
            setFormat(open, n - open, tokenFormat(Token::String));
            setCurrentBlockState(InString);
            return n;
        }
        setFormat(open, close + 1 - open, tokenFormat(Token::String));
        return close + 1;
    };
    if (previousBlockState() == InString)
        i = string(0, 0);

    while (i < n) {
        const char16_t c = text[i].unicode();
        if (!isPrintable(c)) {
            ++i; // white space, and characters the lexer skips between tokens
        } else if (c == '.' || (c >= '1' && c <= '9')) {
            const int end = floatEnd(text, i);
            setFormat(i, end - i, tokenFormat(Token::Number));
            i = end;
        } else if (c == '0') {
            const int end = zeroNumberEnd(text, i);
            setFormat(i, end - i, tokenFormat(Token::Number));
            i = end;
        } else if (c == '"') {
            i = string(i, i + 1);
        } else if (c == '#' || (c == '/' && at(text, i + 1) == '/')) {
            setFormat(i, n - i, tokenFormat(Token::Comment));
            i = n;
        } else if (c == '\\') {
            i += 2; // line join: the next character is not read
        } else if (isDelimiter(c) || c == '{' || c == '}') {
            ++i; // an operator or punctuation; none continues into a name, number or string
        } else {
            int end = i + 1;
            while (end < n && !isSpace(text[end].unicode()) && !isDelimiter(text[end].unicode()))
                ++end;
            highlightIdentifier(text, i, end);
            i = end;
        }
    }
}

} // namespace shell
