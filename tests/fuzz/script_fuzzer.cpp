// Scene scripts from the lexer to the image: each input is parsed and run against the real
// built-in table and the renderer, and the render it prepares is traced a few steps on this
// thread, stopped, resumed and stopped again, as the desktop program's idle handler does.
//
// One input has to take milliseconds, so the run is bounded: loops stop after a budget of
// turns (through the interpreter's keep_running question), every world renders at most 16 x 16
// pixels with few samples, and only a few image positions are traced. A script whose first line
// is "#!wire" runs in the wire display mode, "#!clear" in the clear background mode.
#include "fuzz_support.h"

#include "script/binding.h"
#include "script/interpreter.h"
#include "script/lexer.h"
#include "script/parser.h"

#include "fotrel/display.h"
#include "fotrel/frame.h"
#include "fotrel/platform.h"
#include "fotrel/render.h"
#include "render/core/render_context.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int LoopAsks = 32;    // keep_running is asked every 256 loop turns
constexpr int RenderSteps = 24; // image positions traced before each stop
constexpr short ImageSideMax = 16;
constexpr float SamplesMax = 16;
constexpr const char *SafeDisplayName = "display.pic";

int silent_box(const char *, const char *, unsigned) { return IDOK; }

// --- the built-in table and the seam, with a bound on every render ---

script::BindingFn world_end_row = nullptr;
script::BindingFn display_row = nullptr;
void (*seam_end)(script::Block) = nullptr;

// A world ended without a Format renders 12 x 9 pixels; a larger Format is cut to 16 on each
// side. Sizes that are not positive stay for the renderer to refuse.
void keep_render_small()
{
    fotrel::Options &o = fotrel::render_context().options;
    if (!o.format_given) {
        o.format_given = true;
        o.format_xres = 12;
        o.format_yres = 9;
        o.format_aspect = -1; // the display's own pixel aspect
    }
    o.format_xres = std::min(o.format_xres, ImageSideMax);
    o.format_yres = std::min(o.format_yres, ImageSideMax);
    o.samples_min = std::min(o.samples_min, SamplesMax);
    o.samples_max = std::min(o.samples_max, SamplesMax);
}

script::T_TREE bounded_world_end(script::BuiltinCall &call)
{
    keep_render_small();
    return world_end_row(call);
}

void bounded_seam_end(script::Block block)
{
    if (block == script::Block::World)
        keep_render_small();
    seam_end(block);
}

// Image files (and their progress logs) go to the scratch folder: a display name keeps only its
// last path part there. The renderer keeps the name by pointer until the next input.
std::string scratch;
std::deque<std::string> display_names;

script::T_TREE contained_display(script::BuiltinCall &call)
{
    if (!call.arg_slots.empty()) {
        script::ArgSlot &name = call.arg_slots[0];
        if (name.kind == script::ArgKind::String && name.str.text) {
            std::string_view file = name.str.text;
            file = file.substr(file.find_last_of('/') + 1);
            if (file.empty() || file == "." || file == "..")
                file = SafeDisplayName;
            name.str.text = display_names.emplace_back(scratch + "/" + std::string(file)).c_str();
        }
    }
    return display_row(call);
}

struct BoundedBinding {
    std::vector<script::FuncRow> table;
    script::RendererSeam seam;

    BoundedBinding() : table(script::builtin_table().begin(), script::builtin_table().end())
    {
        for (script::FuncRow &row : table) {
            if (std::strcmp(row.name, "WorldEnd") == 0) {
                world_end_row = row.fn;
                row.fn = bounded_world_end;
            } else if (std::strcmp(row.name, "Display") == 0) {
                display_row = row.fn;
                row.fn = contained_display;
            }
        }
        if (!world_end_row || !display_row)
            std::abort(); // the table no longer has the rows this target bounds
        seam = *script::renderer_seam();
        seam_end = seam.end;
        seam.end = bounded_seam_end;
    }
};

const BoundedBinding *binding = nullptr;
const fuzzing::SignalHandlers *fuzzer_signals = nullptr;

// --- one input ---

int run_mode(std::string_view text)
{
    if (text.starts_with("#!wire"))
        return 1;
    if (text.starts_with("#!clear"))
        return 2;
    return 0;
}

// Traces up to RenderSteps positions; stops the render when it has not finished.
void trace_some()
{
    for (int i = 0; i < RenderSteps && RiRayExecState() == 1; ++i)
        if (RiRayExec(1) != 0)
            break;
    if (RiRayExecState() == 1)
        RiRayExec(0);
}

void run_script(const std::uint8_t *data, std::size_t size)
{
    // fmemopen wants a buffer it may treat as its own.
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    std::FILE *fp = fmemopen(text.data(), size, "rb");
    if (!fp)
        return;

    script::ScriptState s;
    int asks = 0;
    s.keep_running = [&asks] { return ++asks <= LoopAsks; };
    try {
        script::install_builtins(s, binding->table, &binding->seam);
        script::open_input(s, fp, "fuzz.ray");
        script::INIT_LEX(s);
        script::STATEMENT_LIST(s);
        if (!s.lex_error) {
            s.wire_flag = run_mode(std::string_view(text.data(), size));
            script::clear_world_ended();
            script::ACTION(s);
            s.wire_flag = 0;
        }
        script::delete_error_file(s);

        trace_some();
        if (RiRayExecState() == 2 && RiRayExec(2) == 0)
            trace_some();
    } catch (const script::FatalExit &) {
        // The engine released the display and its pool, as a program's main expects.
    }
    std::fclose(fp);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    scratch = fuzzing::make_scratch_directory("script");
    ::setenv("RAYRESO", "16 12", 1);
    SetMessageBoxHandler(silent_box);
    static const BoundedBinding bounded;
    binding = &bounded;
    static const fuzzing::SignalHandlers signals;
    fuzzer_signals = &signals;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static HeadlessWindow window({16, 12});
    RiGetDC(&window);
    RiBegin(nullptr);
    RiStatus();
    script::reset_binding();

    run_script(data, size);

    // Everything the renderer holds goes, as when the desktop program closes.
    RiGetDC(nullptr);
    script::reset_binding();
    display_names.clear();
    fuzzing::clear_scratch_directory();
    fuzzer_signals->restore();
    return 0;
}
