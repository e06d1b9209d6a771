/*
 * Supplies the temporary directory and the fixture for tests that run scripts through the real
 * renderer binding. The fixture points TMPDIR at its own directory and resets the renderer and the
 * binding before and after each test. A script goes to a file, is parsed from there and, if the
 * parse left no error, executed; its messages are read back from the error file.
 */
#include "binding_fixture.h"

#include "fotrel/display.h"
#include "fotrel/frame.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace script_testing {

TemporaryDirectory::TemporaryDirectory()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "vantelo-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs the string's own writable buffer,
    // which afterwards holds the real name.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary directory");
    path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory()
{
    std::error_code ignored;
    // The overload with an error code does not throw on a file system error, which matters in a
    // destructor.
    std::filesystem::remove_all(path_, ignored);
}

std::string TemporaryDirectory::write(const std::string &name, std::string_view text) const
{
    const std::filesystem::path file = path_ / name;
    std::ofstream out(file, std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    return file.string();
}

std::vector<std::string> TemporaryDirectory::files(const std::string &prefix) const
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(path_)) {
        const std::string name = entry.path().filename().string();
        // Searching backwards from position 0 can match only at the start; an empty prefix matches
        // each name.
        if (name.rfind(prefix, 0) == 0)
            names.push_back(name);
    }
    return names;
}

BindingTest::BindingTest()
{
    if (const char *tmpdir = std::getenv("TMPDIR")) {
        had_tmpdir_ = true;
        // The value is copied, since setenv may invalidate the pointer from getenv.
        saved_tmpdir_ = tmpdir;
    }
    ::setenv("TMPDIR", dir_.path().c_str(), 1);
    RiBegin(nullptr);
    RiStatus();
    script::reset_binding();
}

BindingTest::~BindingTest()
{
    if (fp_)
        std::fclose(fp_);
    script::reset_state(s);
    RiGetDC(nullptr);
    script::reset_binding();
    if (had_tmpdir_)
        ::setenv("TMPDIR", saved_tmpdir_.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

bool BindingTest::run(std::string_view text, int wire_flag)
{
    if (fp_)
        std::fclose(fp_);
    fp_ = std::fopen(dir_.write("demo.ray", text).c_str(), "rb");
    if (!fp_)
        return false;
    // Drops the error file of the run before, so error_messages() shows this run only.
    script::delete_error_file(s);
    script::open_input(s, fp_, "demo.ray");
    script::INIT_PARTICLE(s);
    script::INIT_LEX(s);
    script::STATEMENT_LIST(s);
    if (s.lex_error)
        return false;
    // Set for the execution alone and cleared afterwards, so the mode does not carry over to the
    // next run.
    s.wire_flag = wire_flag;
    script::ACTION(s);
    s.wire_flag = 0;
    return true;
}

std::vector<std::string> BindingTest::error_messages() const
{
    std::vector<std::string> messages;
    if (s.lex_name.empty())
        return messages;
    std::ifstream in(s.lex_name, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    std::size_t start = 0;
    // Reduces each complete line to its message: demo.ray(3) :\t"x" text becomes text.
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        std::string line = text.substr(start, end - start);
        const std::size_t tab = line.find(":\t");
        line = tab == std::string::npos ? line : line.substr(tab + 2);
        if (!line.empty() && line[0] == '"') {
            const std::size_t close = line.find('"', 1);
            line = close == std::string::npos ? line : line.substr(close + 1);
        }
        if (!line.empty() && line[0] == ' ')
            line.erase(0, 1);
        messages.push_back(line);
    }
    return messages;
}

const script::T_TREE *BindingTest::variable(std::string_view name) { return script::CHECK_VAL(s, name); }

} // namespace script_testing
