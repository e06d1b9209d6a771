// A fresh interpreter per test, a small table of built-ins that record their calls, a seam that
// records the renderer's begin/end pairs, and a printer that shows a tree as text.
#pragma once

#include "script/interpreter.h"
#include "script/lexer.h"
#include "script/parser.h"
#include "support/message_recorder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace script_testing {

/// Calls made by the test built-ins and the recording seam, in order.
std::vector<std::string> &calls();
/// The status word the recording seam returns once (then 0).
extern short pending_status;

/// The test table of built-ins.
std::span<const script::FuncRow> test_builtins();
/// The recording seam.
const script::RendererSeam *recording_seam();

class ScriptTest : public ::testing::Test {
protected:
    ScriptTest();
    ~ScriptTest() override;

    /// Makes `text` the open script "demo.ray" and resets the lexer with the test built-ins.
    void load(std::string_view text);
    /// Loads and parses `text`; returns the program.
    script::T_TREE *parse(std::string_view text);
    /// Parses and, when the parse left no error, runs `text`. Returns whether it ran.
    bool run(std::string_view text);

    /// The lines of the error file (line ends removed); empty when there is none.
    std::vector<std::string> errors() const;
    /// The message texts of the error lines, after "demo.ray(N) :\t" and any quoted token.
    std::vector<std::string> error_messages() const;
    /// The message box texts shown so far.
    std::vector<std::string> boxes() const { return recorder_.texts(); }

    /// A variable's value as text: "1", "[1 2 3]", "\"text\"", "<handle>", "undefined" or
    /// "missing".
    std::string var(std::string_view name);
    /// The program (or any node list) as text.
    std::string tree(const script::T_TREE *node);

    std::unique_ptr<script::ScriptState> state_;
    script::ScriptState &s;

private:
    testing_support::MessageRecorder recorder_;
    std::FILE *fp_ = nullptr;
};

/// A node value as text, as `var` shows it.
std::string value_text(const script::T_TREE &value);

} // namespace script_testing
