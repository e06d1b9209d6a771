// The run control without a window: the run commands of a script (render, wire display, clear
// background, resume), the parse-and-run of one script with its error check, batch files, and
// the rendering loop stepped one call at a time. The desktop program calls it from its command
// handlers and idle handler; the command-line renderer drives it in a loop. It shows messages
// through the message box and reports everything else through its events.
#pragma once

#include "script_state.h"

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>

namespace script {

/// What the run control tells its host.
struct RunEvents {
    /// A parse or a run wrote an error file: its name and the script's name. Called before the
    /// file is deleted (the desktop program opens its error window on it).
    std::function<void(const std::string &error_file, const std::string &script)> error_list;
    /// A script parsed without errors and runs now, in mode 0 (render), 1 (wire display) or 2
    /// (clear background). The desktop program hides its windows here so the image shows.
    std::function<void(const std::string &script, int mode)> run_starting;
    /// A script ran without errors; its render starts now (or its wire frame has been drawn).
    std::function<void(const std::string &script)> scene_started;
    /// A script ran without errors and prepared its render (or drew its wire frame), which has
    /// not taken a step yet. Returning true asks for the script to be read, parsed and run once
    /// more from its start, in the same mode: the host has changed what the scene draws into
    /// (the command-line renderer sizes its render window to the scene's image). Asked once per
    /// script; the second run is not asked again.
    std::function<bool(const std::string &script)> scene_prepared;
    /// The render of `script` ended: finished, or stopped by the user. Called before a batch
    /// starts its next script.
    std::function<void(const std::string &script, bool finished)> scene_ended;
    /// There is nothing to render: a script ran without errors but its render can never make
    /// progress, or a batch named no script (`script` is then the batch). RunControl::
    /// nothing_reason() tells which.
    std::function<void(const std::string &script)> nothing_to_render;
    /// A script named by a batch is not a regular file (a directory, a FIFO): its name and the
    /// reason. It is not opened, and the batch ends. Without this event a message box says
    /// "ﾌｧｲﾙが見つかりません", as for a missing script.
    std::function<void(const std::string &script, const std::string &why)> unreadable;
};

/// Why there was nothing to render.
enum class NothingToRender {
    WorldNotEnded,  ///< the script never ended its world block: no render was prepared
    NothingToTrace, ///< the world ended, but the renderer has nothing to trace: a wire frame was
                    ///< drawn instead ("wire" mode), the display appends to an image that is
                    ///< complete already, or no display was chosen (no Begin)
    EmptyBatch,     ///< a batch ended without naming a script
};

/// Counts of one run control's life.
struct RunTally {
    int finished = 0; ///< renders that ran to their end (and wire frames drawn)
    int stopped = 0;  ///< renders stopped before their end
    int failed = 0;   ///< scripts or batches stopped by an error, scripts with nothing to render
};

/// How the rendering loop steps a render: whole lines on worker threads in time slices (the
/// default), or one image position per step on the calling thread (the reference).
struct Stepping {
    bool exact = false;
    int threads = 0;       ///< worker threads; 0 for one per core
    double seconds = 0.03; ///< work per step, so that a window stays responsive
};

class RunControl {
public:
    /// Reads the next piece of the script's text into `buffer` (at most `size` bytes); 0 at
    /// the end. A negative result is a read failure.
    using TextSource = std::function<long(char *buffer, std::size_t size)>;

    RunControl(ScriptState &s, RunEvents events = {});
    ~RunControl();
    RunControl(const RunControl &) = delete;
    RunControl &operator=(const RunControl &) = delete;

    // --- the run commands of a script named `file_name` whose text `text` gives ---

    /// Render: a ".ray" script is parsed and run and its render starts; any other name is a
    /// batch. False when nothing was started.
    bool render(const std::string &file_name, const TextSource &text);
    /// Wire display: the wire frame is drawn while the script runs; no render follows.
    bool wire(const std::string &file_name, const TextSource &text);
    /// Clear background: the script runs in the clear mode and its render starts.
    bool clear(const std::string &file_name, const TextSource &text);
    /// Resume rendering: the next step reopens the display and goes on where it stopped. False
    /// (and nothing changes) when no stopped render is there to resume: a finished one has
    /// nothing left to trace, and stepping it would never end.
    bool restart();
    /// The user stops the render: the next step finishes the display.
    void stop() { run_state_ = 0; }

    /// One step of the idle handler. Returns whether rendering goes on.
    bool idle();
    /// Steps until the render (or batch) has ended; `keep_going` is asked before each step and
    /// stops the render when it returns false.
    void run_to_end(const std::function<bool()> &keep_going = {});

    void set_stepping(const Stepping &stepping) { stepping_ = stepping; }

    /// 0 idle or stopped, 1 rendering, 2 resume requested.
    int run_state() const { return run_state_; }
    /// The reason given with the last nothing_to_render event.
    NothingToRender nothing_reason() const { return nothing_reason_; }
    const RunTally &tally() const { return tally_; }
    /// Whether a batch is open.
    bool in_batch() const { return batch_fp_ != nullptr; }

    // --- the parts the commands are made of ---

    /// Writes the text to a new temporary file (prefix "Ray") in pieces of at most 1024 bytes;
    /// false (reported) when it cannot be created, false silently when writing fails.
    bool TmpWrite(const TextSource &text, std::string &name);
    /// Opens `name` for reading into `in_fp`: 0, or -1 after "ﾌｧｲﾙが見つかりません" (or the
    /// unreadable event for a name that is there but not a regular file).
    int FileOpen(const std::string &name);
    /// Parses and runs the open script and starts its render. False when errors stopped it.
    bool exec();
    /// Runs the next script of the open batch: 1 when the batch has ended, 0 otherwise.
    int exec_bat();
    /// After a parse or a run: reports the error file, deletes it and clears lex_error. True
    /// when there were errors.
    bool error_check();

private:
    bool start_batch(const std::string &file_name, const std::string &temporary);
    void end_batch();
    void batch_error(int line);
    bool run_in_mode(const std::string &file_name, const TextSource &text, int mode);
    bool run_again(int mode);
    void nothing_to_render(NothingToRender reason, const std::string &name);

    ScriptState &s_;
    RunEvents events_;
    RunTally tally_;
    int run_state_ = 0;
    NothingToRender nothing_reason_ = NothingToRender::WorldNotEnded;
    Stepping stepping_;
    std::string scene_; ///< the script whose render is running
    std::FILE *batch_fp_ = nullptr;
    std::string batch_temporary_; ///< the batch's temporary copy, deleted when it ends
    std::string batch_name_;      ///< the batch's own name, for its messages
    std::string batch_dir_;       ///< scripts named in the batch are found from here
    int batch_line_ = 1;
    int batch_scripts_ = 0; ///< scripts the open batch has named so far
};

/// Whether the extension of `name` (after the last dot of its last path part) is ".ray",
/// without regard to case.
bool has_ray_extension(const std::string &name);

} // namespace script
