// Batch files: each input is read token by token, checking what the batch reader promises, and
// then rendered as a ".rat" file of the scratch folder through the run control, as
// vantelo-render does. The folder holds the scripts a batch can name: a.ray renders, b.ray has
// a syntax error, c.ray never ends its world, d.ray loops for ever, and e.ray to h.ray render in
// the modes "wire", "anti", "pri" and "clear" they name. Their renders take at most a few
// hundred steps, so a scene of the folder that is still rendering after SceneSteps steps never
// ends: a finding. Other scripts a batch may name (by a path out of the folder) are stopped
// quietly after their share of steps.
#include "fuzz_support.h"

#include "script/batch_reader.h"
#include "script/binding.h"
#include "script/run_control.h"

#include "fotrel/display.h"
#include "fotrel/frame.h"
#include "fotrel/platform.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int LoopAsks = 8;       // keep_running is asked every 256 loop turns
constexpr int SceneSteps = 2048;  // steps of one scene: a preview traces 32 x 24 positions
constexpr int BatchSteps = 16384; // steps of the whole batch

constexpr struct {
    const char *name;
    const char *text;
} Scripts[] = {
    {"a.ray", "Begin \"a\"\nFormat 4 3 1\nDisplay \"a\" \"window\" \"rgb\"\n"
              "World {\n  Translate 0 0 5\n  s = Primitive \"sphere\" \"Sr\" 1\n  Prim s { }\n}\n"},
    {"b.ray", "Begin \"b\"\nWorld {\n  Translate 0 0 (\n}\n"},
    {"c.ray", "Begin \"c\"\nFormat 4 3 1\nWorldBegin\n"},
    {"d.ray", "Begin \"d\"\nwhile (1) { }\n"},
};

// Scripts that render a small sphere in the render mode their Begin names.
constexpr struct {
    const char *name;
    const char *mode;
} ModeScripts[] = {{"e.ray", "wire"}, {"f.ray", "anti"}, {"g.ray", "pri"}, {"h.ray", "clear"}};

std::vector<std::string> folder_scripts; // the names of all of them, kept in the folder

std::string scratch; // the batch's folder, where the scripts it names are found
const fuzzing::SignalHandlers *fuzzer_signals = nullptr;

int silent_box(const char *, const char *, unsigned) { return IDOK; }

bool is_separator(char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7F; }

// The tokens of the whole input: every token is a run of non-separators no longer than the
// longest word, lines only go forward, End comes only at the end of the input and by then
// every line feed has been counted once.
void check_tokens(const std::uint8_t *data, std::size_t size)
{
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    std::FILE *fp = fmemopen(text.data(), size, "rb");
    if (!fp)
        return;
    std::size_t line_feeds = 0;
    for (std::size_t i = 0; i < size; ++i)
        line_feeds += data[i] == '\n';
    int line = 1, last_line = 1;
    for (std::size_t tokens = 0;; ++tokens) {
        const script::BatchToken token = script::read_batch_token(fp, line);
        FUZZ_CHECK(token.line >= last_line && token.line <= line);
        FUZZ_CHECK(static_cast<std::size_t>(line) <= line_feeds + 1);
        last_line = token.line;
        if (token.kind == script::BatchToken::End) {
            FUZZ_CHECK(std::feof(fp));
            FUZZ_CHECK(static_cast<std::size_t>(line) == line_feeds + 1);
            break;
        }
        FUZZ_CHECK(tokens <= size); // every token consumes at least one byte
        FUZZ_CHECK(!token.text.empty() && token.text.size() <= script::BatchWordMax);
        FUZZ_CHECK(!token.too_long || token.text.size() == script::BatchWordMax);
        for (char c : token.text)
            FUZZ_CHECK(!is_separator(c));
        const char first = token.text[0];
        const bool number = first == '+' || first == '-' || first == '.' || (first >= '0' && first <= '9');
        FUZZ_CHECK((token.kind == script::BatchToken::Number) == number);
    }
    std::fclose(fp);
}

void run_batch(const std::uint8_t *data, std::size_t size)
{
    script::ScriptState s;
    int asks = 0;
    s.keep_running = [&asks] { return ++asks <= LoopAsks; };
    int scene_steps = 0, batch_steps = 0;
    std::string scene;
    bool own_scene = false;
    script::RunEvents events;
    events.scene_started = [&](const std::string &script) {
        scene_steps = 0;
        scene = script;
        own_scene = script.rfind(scratch + "/", 0) == 0;
    };
    try {
        script::RunControl control(s, std::move(events));
        control.set_stepping({.exact = true, .threads = 1, .seconds = 0});
        std::size_t offset = 0;
        const auto text = [&](char *buffer, std::size_t room) -> long {
            const std::size_t n = std::min(room, size - offset);
            std::copy(data + offset, data + offset + n, buffer);
            offset += n;
            return static_cast<long>(n);
        };
        control.render(scratch + "/fuzz.rat", text);
        control.run_to_end([&] {
            ++batch_steps;
            if (++scene_steps <= SceneSteps)
                return batch_steps <= BatchSteps;
            if (own_scene)
                std::fprintf(stderr, "the render of %s never ends\n", scene.c_str());
            FUZZ_CHECK(!own_scene);
            return false;
        });
    } catch (const script::FatalExit &) {
        // The engine released the display and its pool, as a program's main expects.
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    scratch = fuzzing::make_scratch_directory("batch");
    static const fuzzing::SignalHandlers signals;
    fuzzer_signals = &signals;
    ::setenv("RAYRESO", "16 12", 1);
    SetMessageBoxHandler(silent_box);
    const auto write = [](const char *name, const std::string &text) {
        fuzzing::write_file(name, reinterpret_cast<const std::uint8_t *>(text.data()), text.size());
        folder_scripts.push_back(name);
    };
    for (const auto &script : Scripts)
        write(script.name, script.text);
    for (const auto &script : ModeScripts)
        write(script.name, std::string("Begin \"") + script.mode +
                               "\"\nFormat 4 3 1\nDisplay \"m\" \"window\" \"rgb\"\n"
                               "World {\n  Translate 0 0 5\n  s = Primitive \"sphere\" \"Sr\" 1\n"
                               "  SolidInstance s\n}\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    check_tokens(data, size);

    static HeadlessWindow window({16, 12});
    RiGetDC(&window);
    RiBegin(nullptr);
    RiStatus();
    script::reset_binding();

    run_batch(data, size);

    RiGetDC(nullptr);
    script::reset_binding();
    fuzzing::clear_scratch_directory(folder_scripts);
    fuzzer_signals->restore();
    return 0;
}
