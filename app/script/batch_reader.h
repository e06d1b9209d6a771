// The tokens of a batch file (`.rat`): the list of scripts to render one after another.
#pragma once

#include <cstdio>
#include <string>

namespace script {

/// Longest word of a batch file; a longer one is an error of the file.
inline constexpr std::size_t BatchWordMax = 4096;

struct BatchToken {
    enum Kind { End, Number, Word } kind = End;
    std::string text;      ///< the token as written
    double number = 0;     ///< a number's value; magnitudes below 5e-05 count as 0
    bool too_long = false; ///< a word longer than BatchWordMax (its text is cut there)
    int line = 1;          ///< the line it starts on
};

/// Reads the next token at the file's position. White space and control characters are
/// skipped; `#` or `//` start a comment to the end of the line; a token starting with `+`,
/// `-`, `.` or a digit is a number; anything else up to white space or a control character is
/// a word. `line` counts the lines read so far (from 1) and is advanced past every line feed.
BatchToken read_batch_token(std::FILE *fp, int &line);

} // namespace script
