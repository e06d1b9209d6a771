// Scripts run through the real built-in table against the renderer's own render context: a
// fresh renderer and interpreter per test, the message boxes recorded, and the temporary files
// (error files, copies of scripts) kept in a fresh directory.
#pragma once

#include "script/binding.h"
#include "script/interpreter.h"
#include "script/lexer.h"
#include "script/parser.h"
#include "support/message_recorder.h"

#include "render/core/render_context.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace script_testing {

/// A fresh directory under the system's temporary directory, removed with everything in it.
class TemporaryDirectory {
public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    const std::filesystem::path &path() const { return path_; }
    /// Writes `text` to the file `name` inside the directory; returns its path.
    std::string write(const std::string &name, std::string_view text) const;
    /// The names of the files in the directory whose name starts with `prefix`.
    std::vector<std::string> files(const std::string &prefix = "") const;

private:
    std::filesystem::path path_;
};

class BindingTest : public ::testing::Test {
protected:
    BindingTest();
    ~BindingTest() override;

    /// Parses `text` as "demo.ray" with the built-in table and runs it under `wire_flag` when
    /// the parse left no error. Returns whether it ran.
    bool run(std::string_view text, int wire_flag = 0);

    /// The messages of the error file's lines, after "demo.ray(N) :\t" and any quoted token.
    std::vector<std::string> error_messages() const;
    /// The message box texts shown so far.
    std::vector<std::string> boxes() const { return recorder_.texts(); }
    void clear_boxes() { recorder_.clear(); }

    /// The value node of a script variable (null when there is none).
    const script::T_TREE *variable(std::string_view name);

    fotrel::RenderContext &context() { return fotrel::render_context(); }
    const GraphicsState &attributes() { return *context().attributes; }

    TemporaryDirectory dir_;
    script::ScriptState s;

private:
    std::string saved_tmpdir_;
    bool had_tmpdir_ = false;
    testing_support::MessageRecorder recorder_;
    std::FILE *fp_ = nullptr;
};

} // namespace script_testing
