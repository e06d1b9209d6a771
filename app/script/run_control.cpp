// The run control: temporary copies of scripts, parse and run with the error check, batches,
// and the rendering loop.
#include "run_control.h"
#include "temporary_directory.h"

#include "batch_reader.h"
#include "binding.h"
#include "interpreter.h"
#include "lexer.h"
#include "parser.h"

#include "fotrel/platform.h"
#include "fotrel/render.h"

#include <cstdlib>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace script {

namespace {

constexpr const char *AppName = "Vantelo";
constexpr std::size_t TmpPiece = 1024;

// Deletes a temporary file when the command that made it ends, however it ends.
struct TemporaryFile {
    std::string name;
    ~TemporaryFile()
    {
        if (!name.empty())
            std::remove(name.c_str());
    }
};

std::string file_part(const std::string &name)
{
    const std::size_t slash = name.find_last_of('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

std::string directory_part(const std::string &name)
{
    const std::size_t slash = name.find_last_of('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

// Opens a regular file for reading. The open does not wait: a FIFO with no writer would block
// it for ever, and it is refused afterwards like a directory. Null when it cannot be opened;
// `not_regular` tells whether it was there but not a regular file.
std::FILE *open_regular(const std::string &name, bool &not_regular)
{
    not_regular = false;
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        not_regular = true;
        ::close(fd);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE *fp = fdopen(fd, "rb");
    if (!fp)
        ::close(fd);
    return fp;
}

} // namespace

bool has_ray_extension(const std::string &name)
{
    const std::string file = file_part(name);
    const std::size_t dot = file.find_last_of('.');
    return dot != std::string::npos && strcasecmp(file.c_str() + dot, ".ray") == 0;
}

RunControl::RunControl(ScriptState &s, RunEvents events) : s_(s), events_(std::move(events)) {}

RunControl::~RunControl()
{
    if (batch_fp_)
        end_batch();
}

// --- temporary copy and opening ---

bool RunControl::TmpWrite(const TextSource &text, std::string &name)
{
    name.clear();
    std::string dir = temporary_directory();
    std::string path = dir + (dir.back() == '/' ? "" : "/") + "RayXXXXXX";
    const int fd = mkstemp(path.data());
    if (fd < 0) {
        ShowMessageBox(AppName, "名前を作成できません", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    const auto write_failed = [&path] {
        std::remove(path.c_str());
        const std::string message = "\"" + path + "\"ファイルの書込みに失敗した";
        ShowMessageBox(AppName, message.c_str(), MB_OK | MB_ICONEXCLAMATION);
        return false;
    };
    std::FILE *fp = fdopen(fd, "wb");
    if (!fp) {
        ::close(fd);
        return write_failed();
    }
    char piece[TmpPiece];
    bool read = true, written = true;
    for (;;) {
        const long n = text ? text(piece, sizeof piece) : 0;
        if (n < 0 || n > static_cast<long>(sizeof piece)) {
            read = false; // the source reported its own failure
            break;
        }
        if (n == 0)
            break;
        if (std::fwrite(piece, 1, static_cast<std::size_t>(n), fp) != static_cast<std::size_t>(n)) {
            written = false;
            break;
        }
    }
    // A full disk may show only when the last piece is flushed.
    if (std::fclose(fp) != 0)
        written = false;
    if (!written)
        return write_failed();
    if (!read) {
        std::remove(path.c_str());
        return false;
    }
    name = path;
    return true;
}

int RunControl::FileOpen(const std::string &name)
{
    bool not_regular = false;
    std::FILE *fp = open_regular(name, not_regular);
    if (!fp) {
        if (not_regular && events_.unreadable)
            events_.unreadable(name, "not a regular file");
        else
            ShowMessageBox(name.c_str(), "ﾌｧｲﾙが見つかりません", MB_OK | MB_ICONSTOP);
        return -1;
    }
    const std::string shown = s_.in_file; // the script keeps its own name in messages
    open_input(s_, fp, shown);
    return 0;
}

// --- one script ---

bool RunControl::error_check()
{
    if (!s_.lex_error)
        return false;
    // A renderer error has no file: the renderer has shown its message already.
    if (!s_.lex_name.empty()) {
        if (s_.error_fp)
            std::fflush(s_.error_fp);
        if (events_.error_list)
            events_.error_list(s_.lex_name, s_.in_file);
    }
    delete_error_file(s_);
    return true;
}

bool RunControl::exec()
{
    INIT_PARTICLE(s_);
    INIT_LEX(s_);
    STATEMENT_LIST(s_);
    if (error_check()) {
        ++tally_.failed;
        return false;
    }
    run_state_ = 1;
    s_.wire_flag = 0;
    scene_ = s_.in_file;
    if (events_.run_starting)
        events_.run_starting(scene_, 0);
    clear_world_ended();
    ACTION(s_);
    if (error_check() || !run_again(0)) {
        run_state_ = 0;
        ++tally_.failed;
        return false;
    }
    if (events_.scene_started)
        events_.scene_started(scene_);
    return true;
}

// After a run without errors the host may ask for the script to run once more (its render
// window now fits the scene): the open script is read again from its start, parsed and run in
// the same mode. False when the second run failed.
bool RunControl::run_again(int mode)
{
    if (!events_.scene_prepared || !events_.scene_prepared(scene_))
        return true;
    std::FILE *fp = s_.in_fp;
    if (!fp || std::fseek(fp, 0, SEEK_SET) != 0)
        return false;
    open_input(s_, fp, s_.in_file);
    INIT_PARTICLE(s_);
    INIT_LEX(s_);
    STATEMENT_LIST(s_);
    if (error_check())
        return false;
    s_.wire_flag = mode;
    clear_world_ended();
    ACTION(s_);
    s_.wire_flag = 0;
    return !error_check();
}

void RunControl::nothing_to_render(NothingToRender reason, const std::string &name)
{
    nothing_reason_ = reason;
    ++tally_.failed;
    if (events_.nothing_to_render)
        events_.nothing_to_render(name);
}

// --- batches ---

bool RunControl::start_batch(const std::string &file_name, const std::string &temporary)
{
    s_.rat_f = 1;
    if (FileOpen(temporary) != 0) {
        s_.rat_f = 0;
        std::remove(temporary.c_str());
        ++tally_.failed;
        return false;
    }
    batch_fp_ = s_.in_fp;
    batch_temporary_ = temporary;
    batch_name_ = file_name;
    batch_dir_ = directory_part(file_name);
    batch_line_ = 1;
    batch_scripts_ = 0;
    exec_bat();
    return run_state_ != 0;
}

void RunControl::end_batch()
{
    if (batch_fp_)
        std::fclose(batch_fp_);
    if (s_.in_fp == batch_fp_)
        s_.in_fp = nullptr;
    batch_fp_ = nullptr;
    if (!batch_temporary_.empty())
        std::remove(batch_temporary_.c_str());
    batch_temporary_.clear();
    s_.rat_f = 0;
}

// An error of the batch file itself: reported at its line, and the batch ends.
void RunControl::batch_error(int line_number)
{
    char line[32];
    std::snprintf(line, sizeof line, "%d", line_number);
    const std::string text = "ファイル" + batch_name_ + "(" + line + ")に誤りがある\n";
    ShowMessageBox(batch_name_.c_str(), text.c_str(), MB_OK | MB_ICONSTOP);
    end_batch();
    run_state_ = 0;
    ++tally_.failed;
}

int RunControl::exec_bat()
{
    if (!batch_fp_)
        return 1;
    for (;;) {
        const BatchToken token = read_batch_token(batch_fp_, batch_line_);
        if (token.kind == BatchToken::End) {
            end_batch();
            if (batch_scripts_ == 0)
                nothing_to_render(NothingToRender::EmptyBatch, batch_name_);
            return 1;
        }
        if (token.kind == BatchToken::Number || token.too_long) {
            batch_error(token.line);
            return 0;
        }
        if (token.text != "<<")
            continue;

        // "<<" names the next script: with an extension it must be ".ray", without one
        // ".ray" is added.
        const BatchToken script = read_batch_token(batch_fp_, batch_line_);
        if (script.kind != BatchToken::Word || script.too_long) {
            batch_error(script.kind == BatchToken::End ? token.line : script.line);
            return 0;
        }
        std::string name = script.text;
        if (file_part(name).find('.') != std::string::npos) {
            if (!has_ray_extension(name)) {
                batch_error(script.line);
                return 0;
            }
        } else {
            name += ".ray";
        }
        if (name.front() != '/')
            name = batch_dir_ + name;

        s_.in_file = name;
        ++batch_scripts_;
        if (FileOpen(name) != 0) {
            end_batch();
            run_state_ = 0;
            ++tally_.failed;
            return 0;
        }
        std::FILE *fp = s_.in_fp;
        const bool ok = exec();
        std::fclose(fp);
        s_.in_fp = batch_fp_;
        if (!ok) {
            // A script that failed stops the batch; a render its run left prepared is
            // stopped by the next step.
            end_batch();
            run_state_ = 0;
        }
        return 0;
    }
}

// --- the run commands ---

bool RunControl::render(const std::string &file_name, const TextSource &text)
{
    TemporaryFile copy;
    if (!TmpWrite(text, copy.name)) {
        ++tally_.failed;
        return false;
    }
    s_.in_file = file_name;
    if (!has_ray_extension(file_name)) {
        const std::string temporary = copy.name;
        copy.name.clear(); // the batch keeps it open until it ends
        return start_batch(file_name, temporary);
    }
    s_.rat_f = 0;
    if (FileOpen(copy.name) != 0) {
        ++tally_.failed;
        return false;
    }
    std::FILE *fp = s_.in_fp;
    const bool ok = exec();
    std::fclose(fp);
    s_.in_fp = nullptr;
    return ok;
}

// The wire display (mode 1) and the clear background (mode 2): one script, its own run mode.
bool RunControl::run_in_mode(const std::string &file_name, const TextSource &text, int mode)
{
    TemporaryFile copy;
    if (!TmpWrite(text, copy.name)) {
        ++tally_.failed;
        return false;
    }
    s_.in_file = file_name;
    s_.rat_f = 0;
    if (FileOpen(copy.name) != 0) {
        ++tally_.failed;
        return false;
    }
    std::FILE *fp = s_.in_fp;
    INIT_PARTICLE(s_);
    INIT_LEX(s_);
    STATEMENT_LIST(s_);
    bool ok = !error_check();
    if (ok) {
        if (mode == 2)
            run_state_ = 1;
        s_.wire_flag = mode;
        scene_ = s_.in_file;
        if (events_.run_starting)
            events_.run_starting(scene_, mode);
        clear_world_ended();
        ACTION(s_);
        s_.wire_flag = 0;
        ok = !error_check() && run_again(mode);
        if (!ok)
            run_state_ = 0;
    }
    std::fclose(fp);
    s_.in_fp = nullptr;
    if (!ok) {
        ++tally_.failed;
        return false;
    }
    if (mode == 1)
        ++tally_.finished; // the wire frame is drawn while the script runs
    if (events_.scene_started)
        events_.scene_started(scene_);
    return true;
}

bool RunControl::wire(const std::string &file_name, const TextSource &text) { return run_in_mode(file_name, text, 1); }
bool RunControl::clear(const std::string &file_name, const TextSource &text) { return run_in_mode(file_name, text, 2); }

bool RunControl::restart()
{
    if (RiRayExecState() != 2)
        return false;
    run_state_ = 2;
    s_.wire_flag = 0;
    return true;
}

// --- the rendering loop ---

bool RunControl::idle()
{
    const int state = run_state_;
    const short r = stepping_.exact ? RiRayExec(state) : RiRayExecBatch(state, stepping_.threads, stepping_.seconds);
    if (r != 0) {
        if (state != 0) {
            ++tally_.finished;
            if (events_.scene_ended)
                events_.scene_ended(scene_, true);
            if (s_.rat_f) {
                if (exec_bat() == 0)
                    return run_state_ != 0; // the next script renders, or the batch stopped
            }
            ShowMessageBox(AppName, "レンダリングを終了しました", MB_OK);
        } else {
            ++tally_.stopped;
            if (events_.scene_ended)
                events_.scene_ended(scene_, false);
            ShowMessageBox(AppName, "レンダリングを中断しました", MB_OK);
        }
        run_state_ = 0;
    } else if (state != 0 && run_state_ != 0 && (!world_ended() || RiRayExecState() != 1)) {
        // A step that did nothing and left no work behind: the script never ended its world,
        // or the renderer has nothing to trace (a wire frame was drawn instead, the image was
        // complete already, no display was chosen). Stepping on would never end, so the render
        // ends here, and a batch goes on with its next script.
        run_state_ = 0;
        nothing_to_render(world_ended() ? NothingToRender::NothingToTrace : NothingToRender::WorldNotEnded, scene_);
        if (s_.rat_f && exec_bat() == 1 && tally_.finished > 0)
            ShowMessageBox(AppName, "レンダリングを終了しました", MB_OK);
    }
    if (run_state_ == 2)
        run_state_ = 1;
    return run_state_ != 0;
}

void RunControl::run_to_end(const std::function<bool()> &keep_going)
{
    // One step even when nothing renders: a render a failed run left prepared is stopped there.
    do {
        if (keep_going && !keep_going())
            stop();
        idle();
    } while (run_state_ != 0);
}

} // namespace script
