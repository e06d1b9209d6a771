// Compile-time errors: one line per error in a private temporary file that the run control
// shows after the parse, and the fatal exit taken when that file cannot be written.
#include "lexer.h"
#include "temporary_directory.h"

#include "fotrel/platform.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace script {

// $TMPDIR, else $TMP, else /tmp, without trailing slashes.
std::string temporary_directory()
{
    for (const char *variable : {"TMPDIR", "TMP"}) {
        const char *value = std::getenv(variable);
        if (!value || !*value)
            continue;
        std::string dir = value;
        while (dir.size() > 1 && dir.back() == '/')
            dir.pop_back();
        return dir;
    }
    return "/tmp";
}

namespace {

// "file(line) :\t" and, after a name or a number, the token in double quotes.
std::string position_prefix(const ScriptState &s)
{
    char buffer[TextMax + 64];
    const char *file = s.in_file.c_str();
    const int line = s.line + 1;
    switch (s.str.type) {
    case IDENT:
    case KEYWORD:
    case FUNCTION: std::snprintf(buffer, sizeof buffer, "(%d) :\t\"%s\"", line, s.str.text); break;
    case NUMBER: std::snprintf(buffer, sizeof buffer, "(%d) :\t\"%g\"", line, static_cast<double>(s.str.number)); break;
    default: std::snprintf(buffer, sizeof buffer, "(%d) :\t", line); break;
    }
    return file + std::string(buffer);
}

[[noreturn]] void write_failed(ScriptState &s)
{
    if (s.error_fp)
        std::fclose(s.error_fp);
    s.error_fp = nullptr;
    if (!s.lex_name.empty())
        std::remove(s.lex_name.c_str());
    s.lex_name.clear();
    s.lex_error = 0;
    ShowMessageBox("Vantelo", "エラーファイルの書込みに失敗した", MB_OK | MB_ICONEXCLAMATION);
    WINEXIT(s);
}

// Creates the error file of this run: a private file named from the "Ray" prefix.
void create_error_file(ScriptState &s)
{
    if (s.error_fp)
        std::fclose(s.error_fp);
    s.error_fp = nullptr;
    std::string dir = temporary_directory();
    std::string name = dir + (dir.back() == '/' ? "" : "/") + "RayXXXXXX";
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        ShowMessageBox("Vantelo", "エラー表示領域を確保できません", MB_OK | MB_ICONEXCLAMATION);
        WINEXIT(s);
    }
    s.lex_name = name;
    s.error_fp = fdopen(fd, "ab");
    if (!s.error_fp) {
        ::close(fd);
        write_failed(s);
    }
    s.lex_error = 1;
}

} // namespace

void SYNTAX_ERR(ScriptState &s, const char *message)
{
    // Once a table is full the parser only winds down; what it trips over is not news.
    if (s.parse_abandoned)
        return;
    std::string line = position_prefix(s);
    line += message ? std::string(" ") + message : std::string(" シンタックス・エラー");
    line += "\r\n";

    if (s.lex_name.empty() || !s.error_fp)
        create_error_file(s);
    s.lex_error = 1;
    if (std::fwrite(line.data(), 1, line.size(), s.error_fp) != line.size() || std::fflush(s.error_fp) != 0)
        write_failed(s);
    // A script that is mostly errors (a binary file) is not read to its end.
    if (++s.error_lines >= ErrorLinesMax)
        s.parse_abandoned = true;
}

void SYNTAX_ERROR(ScriptState &s, int, const char *, const char *message) { SYNTAX_ERR(s, message); }

void delete_error_file(ScriptState &s)
{
    if (s.error_fp)
        std::fclose(s.error_fp);
    s.error_fp = nullptr;
    if (!s.lex_name.empty())
        std::remove(s.lex_name.c_str());
    s.lex_name.clear();
    s.lex_error = 0;
}

void WINEXIT(ScriptState &s)
{
    if (s.seam && s.seam->release_display)
        s.seam->release_display();
    MInit(s);
    throw FatalExit{};
}

} // namespace script
