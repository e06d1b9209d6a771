// The batch file's tokens.
#include "batch_reader.h"

#include <cmath>
#include <cstdlib>

namespace script {

namespace {

// White space and control characters separate tokens; bytes above 0x7F belong to words, so
// names in Japanese pass.
bool is_separator(int c) { return c <= ' ' || c == 0x7F; }

void skip_line(std::FILE *fp)
{
    int c;
    while ((c = std::fgetc(fp)) != EOF && c != '\n') {
    }
    if (c == '\n')
        std::ungetc(c, fp);
}

} // namespace

BatchToken read_batch_token(std::FILE *fp, int &line)
{
    BatchToken token;
    int c;
    for (;;) {
        c = std::fgetc(fp);
        if (c == EOF) {
            token.line = line;
            return token;
        }
        if (c == '\n') {
            ++line;
            continue;
        }
        if (is_separator(c))
            continue;
        if (c == '#') {
            skip_line(fp);
            continue;
        }
        if (c == '/') {
            const int after = std::fgetc(fp);
            if (after == '/') {
                skip_line(fp);
                continue;
            }
            if (after != EOF)
                std::ungetc(after, fp);
        }
        break;
    }

    token.line = line;
    const bool number = c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9');
    for (; c != EOF && !is_separator(c); c = std::fgetc(fp)) {
        if (token.text.size() < BatchWordMax)
            token.text.push_back(static_cast<char>(c));
        else
            token.too_long = true;
    }
    if (c != EOF)
        std::ungetc(c, fp); // a line feed is counted by the next read
    if (number) {
        token.kind = BatchToken::Number;
        token.number = std::strtod(token.text.c_str(), nullptr);
        if (std::fabs(token.number) < 5e-05 || std::isnan(token.number))
            token.number = 0;
    } else {
        token.kind = BatchToken::Word;
    }
    return token;
}

} // namespace script
