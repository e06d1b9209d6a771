// vantelo-render: renders scene scripts and batches without a window.
#include "batch_entries.h"
#include "cli_options.h"
#include "png_output.h"
#include "progress.h"
#include "scene_image.h"
#include "tile_merge.h"
#include "tile_record.h"
#include "tile_render.h"

#include "script/binding.h"
#include "script/run_control.h"

#include "fotrel/display.h"
#include "fotrel/frame.h"
#include "fotrel/platform.h"
#include "fotrel/render.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int ExitRenderError = 1;
constexpr int ExitUsage = 2;

// The render window's image unless a scene needs a larger one or --size (or RAYRESO) fixes it.
constexpr PixelSize DefaultWindow{640, 480};
// The largest render window made to fit a scene: the largest off-screen image, and no more
// pixels than a raw image file is read back with.
constexpr int MaxWindowSide = 16384;
constexpr long long MaxWindowPixels = 64LL * 1024 * 1024;

// Errors of one script printed before the rest are only counted.
constexpr int ErrorLinesShown = 20;

// Ctrl-C (or a terminate signal) is recorded here and acted on at the next safe point: the
// script's next loop turn, or the next render step, where the render stops as the desktop
// program's stop does. A second Ctrl-C ends the program at once; a second terminate signal does
// not (some senders signal the process and its group at once).
volatile std::sig_atomic_t interrupted = 0;
volatile std::sig_atomic_t ctrl_c_seen = 0;
// Whether a progress line may be standing on the terminal when the program is ended at once.
volatile std::sig_atomic_t progress_on_terminal = 0;

void on_interrupt(int number)
{
    interrupted = 1;
    if (number != SIGINT)
        return;
    if (!ctrl_c_seen) {
        ctrl_c_seen = 1;
        return;
    }
    if (progress_on_terminal) {
        const char line_feed = '\n';
        ssize_t ignored = ::write(STDERR_FILENO, &line_feed, 1);
        (void)ignored;
    }
    std::signal(number, SIG_DFL);
    std::raise(number);
}

void catch_interrupts(void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int number : {SIGINT, SIGTERM})
        ::sigaction(number, &action, nullptr);
}

// Message boxes print "caption: text" on standard error, one line each however the text begins
// or ends; the progress line goes first.
cli::ProgressLine *progress_line = nullptr;
MessageBoxFn default_box = nullptr;

// The messages of a script's run. When the script runs a second time in a render window of the
// scene's size, what its first run said already is not said again.
struct RunMessages {
    bool recording = false;
    std::vector<std::string> shown;  ///< of the run so far, as "caption\ntext"
    std::vector<std::string> repeat; ///< of the first run, while the script runs again
};
RunMessages run_messages;

int message_box(const char *caption, const char *text, unsigned style)
{
    std::string line = text ? text : "";
    const std::size_t first = line.find_first_not_of("\r\n");
    line = first == std::string::npos ? std::string() : line.substr(first, line.find_last_not_of("\r\n") + 1 - first);
    const std::string key = std::string(caption ? caption : "") + "\n" + line;
    for (auto said = run_messages.repeat.begin(); said != run_messages.repeat.end(); ++said)
        if (*said == key) {
            run_messages.repeat.erase(said);
            return IDOK;
        }
    if (run_messages.recording)
        run_messages.shown.push_back(key);
    if (progress_line)
        progress_line->clear();
    return default_box(caption, line.c_str(), style);
}

// The lines of an error file, as the desktop program's error window lists them; after the
// first few only their number is told (the error file itself keeps them all).
void print_error_list(const std::string &error_file, const std::string &script)
{
    std::FILE *fp = std::fopen(error_file.c_str(), "rb");
    if (!fp)
        return;
    int errors = 0;
    std::string line;
    auto end_line = [&] {
        // Messages that end in a line feed of their own leave empty lines: not shown.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && ++errors <= ErrorLinesShown)
            std::fprintf(stderr, "%s\n", line.c_str());
        line.clear();
    };
    for (int c; (c = std::fgetc(fp)) != EOF;) {
        if (c == '\n')
            end_line();
        else
            line.push_back(static_cast<char>(c));
    }
    end_line();
    std::fclose(fp);
    if (errors > ErrorLinesShown)
        std::fprintf(stderr, "vantelo-render: %s: %d more error%s not shown\n", script.c_str(),
                     errors - ErrorLinesShown, errors - ErrorLinesShown == 1 ? "" : "s");
}

// A file the program can read: a regular file that opens.
std::string unreadable_reason(const std::string &file)
{
    struct stat info;
    if (::stat(file.c_str(), &info) != 0)
        return std::strerror(errno);
    if (!S_ISREG(info.st_mode))
        return "not a regular file";
    std::FILE *fp = std::fopen(file.c_str(), "rb");
    if (!fp)
        return std::strerror(errno);
    std::fclose(fp);
    return {};
}

std::string size_text(int width, int height) { return std::to_string(width) + "×" + std::to_string(height); }

// The render window a scene's image fits in: the scene's format, and the image's place in it.
PixelSize window_needed(const cli::ImageLayout &layout, const script::DisplayRecord &display)
{
    return {std::max(display.xres, layout.x + layout.width), std::max(display.yres, layout.y + layout.lines)};
}

bool window_can_hold(int width, int height)
{
    return width >= 1 && height >= 1 && width <= MaxWindowSide && height <= MaxWindowSide &&
           static_cast<long long>(width) * height <= MaxWindowPixels;
}

// The number of the first image written, and whether images are numbered at all: scenes are
// numbered whenever there can be more than one, and a batch's entry K rendered alone is the
// batch's scene K + 1.
int first_scene_number(const cli::CliOptions &options) { return options.entry >= 0 ? options.entry + 1 : 1; }
bool scenes_numbered(const cli::CliOptions &options, const std::vector<std::string> &files)
{
    return options.entry >= 0 || files.size() > 1 || !script::has_ray_extension(files.front());
}

// --merge: the tiles (the FILEs) put together into the whole image.
int merge_tiles(const cli::CliOptions &options)
{
    std::vector<cli::TileFile> tiles;
    cli::MergeResult result = cli::read_tile_records(options.files, tiles);
    if (result.ok())
        result = cli::check_tile_cover(tiles);
    if (result.ok()) {
        const std::string why = cli::png_target_problem(options.merge);
        if (!why.empty())
            result = {ExitUsage, "cannot write '" + options.merge + "': " + why};
    }
    cli::RgbImage whole;
    if (result.ok())
        result = cli::assemble_tiles(tiles, whole);
    if (result.ok()) {
        const std::string why = cli::write_png(options.merge, whole);
        if (!why.empty())
            result = {ExitUsage, "cannot write '" + options.merge + "': " + why};
    }
    if (!result.ok()) {
        std::fprintf(stderr, "vantelo-render: %s\n", result.message.c_str());
        return result.status;
    }
    if (!options.quiet)
        std::fprintf(stderr, "%s: %s, from %zu tile%s\n", options.merge.c_str(),
                     size_text(whole.width, whole.height).c_str(), tiles.size(), tiles.size() == 1 ? "" : "s");
    return 0;
}

// A batch file's error, as rendering the batch reports it.
void report_batch_error(const std::string &batch, int line)
{
    const std::string text = cli::batch_error_text(batch, line) + "\n";
    ShowMessageBox(batch.c_str(), text.c_str(), MB_OK | MB_ICONSTOP);
}

// --list: the batch's entries on standard output, "K<tab>script" each.
int list_entries(const std::string &batch)
{
    const cli::BatchEntries entries = cli::read_batch_entries(batch);
    if (!entries.read_error.empty()) {
        std::fprintf(stderr, "vantelo-render: cannot read '%s': %s\n", batch.c_str(), entries.read_error.c_str());
        return ExitUsage;
    }
    for (std::size_t k = 0; k < entries.scripts.size(); ++k)
        std::printf("%zu\t%s\n", k, entries.scripts[k].c_str());
    std::fflush(stdout);
    if (entries.error_line > 0) {
        report_batch_error(batch, entries.error_line);
        return ExitRenderError;
    }
    return 0;
}

// --entry K: the script entry K of the batch names; 0, or the exit status after a message.
int find_entry(const std::string &batch, int entry, std::string &script)
{
    const cli::BatchEntries entries = cli::read_batch_entries(batch, static_cast<std::size_t>(entry) + 1);
    if (!entries.read_error.empty()) {
        std::fprintf(stderr, "vantelo-render: cannot read '%s': %s\n", batch.c_str(), entries.read_error.c_str());
        return ExitUsage;
    }
    if (entries.scripts.size() > static_cast<std::size_t>(entry)) {
        script = entries.scripts[static_cast<std::size_t>(entry)];
        return 0;
    }
    // The batch ends, by an error or its end, before entry K.
    if (entries.error_line > 0) {
        report_batch_error(batch, entries.error_line);
        return ExitRenderError;
    }
    const std::size_t count = entries.scripts.size();
    if (count == 0)
        std::fprintf(stderr, "vantelo-render: %s: the batch names no script: there is no entry %d\n", batch.c_str(),
                     entry);
    else
        std::fprintf(stderr, "vantelo-render: %s: the batch has %zu entr%s (0 to %zu): there is no entry %d\n",
                     batch.c_str(), count, count == 1 ? "y" : "ies", count - 1, entry);
    return ExitUsage;
}

class Renderer {
public:
    /// Renders `files` (the command line's, or the one script a batch entry names).
    Renderer(const cli::CliOptions &options, std::vector<std::string> files)
        : options_(options), files_(std::move(files)),
          fixed_window_(options.width > 0 || std::getenv("RAYRESO") != nullptr),
          window_(options.width > 0 ? PixelSize{options.width, options.height} : DefaultWindow),
          progress_(!options.quiet && ::isatty(STDERR_FILENO), window_)
    {
        numbered_ = scenes_numbered(options, files_);
        scene_count_ = first_scene_number(options) - 1;
    }

    int run()
    {
        if (options_.width > 0) {
            const std::string size = std::to_string(options_.width) + " " + std::to_string(options_.height);
            ::setenv("RAYRESO", size.c_str(), 1);
        }
        if (!RiGetDC(&window_)) {
            std::fprintf(stderr, "vantelo-render: cannot make the render window's image\n");
            return ExitRenderError;
        }
        progress_line = &progress_;
        default_box = SetMessageBoxHandler(message_box);
        progress_on_terminal = !options_.quiet && ::isatty(STDERR_FILENO);
        // Installed before any script runs, so that the renderer leaves these signals to us.
        catch_interrupts(on_interrupt);
        if (options_.tile.chosen())
            tile_ = std::make_unique<cli::TileRender>(options_.tile);

        int status = 0;
        try {
            status = render_all();
        } catch (const script::FatalExit &) {
            // The engine has released the display and its memory already.
            progress_.clear();
            status = ExitRenderError;
        }
        tile_.reset();
        catch_interrupts(SIG_DFL);
        SetMessageBoxHandler(default_box);
        progress_line = nullptr;
        RiGetDC(nullptr);
        script::reset_binding();
        return status;
    }

private:
    int render_all()
    {
        script::ScriptState state;
        state.keep_running = [] { return !interrupted; }; // Ctrl-C stops a script that loops too
        script::RunEvents events;
        events.error_list = [](const std::string &error_file, const std::string &script) {
            print_error_list(error_file, script);
        };
        events.run_starting = [](const std::string &, int) {
            run_messages = RunMessages{};
            run_messages.recording = true;
        };
        events.scene_prepared = [this](const std::string &) {
            run_messages.recording = false;
            if (!fit_window())
                return false;
            run_messages.repeat = std::move(run_messages.shown);
            return true;
        };
        events.scene_started = [this](const std::string &script) {
            run_messages = RunMessages{};
            window_.reset();
            progress_.start(script);
        };
        events.scene_ended = [this](const std::string &script, bool finished) {
            progress_.clear();
            scene_ended(script, finished);
        };
        events.nothing_to_render = [this](const std::string &script) { nothing_to_render(script); };
        // A script a batch names gets the message of a FILE on the command line.
        events.unreadable = [this](const std::string &file, const std::string &why) {
            progress_.clear();
            std::fprintf(stderr, "vantelo-render: cannot read '%s': %s\n", file.c_str(), why.c_str());
        };
        script::RunControl control(state, std::move(events));
        control.set_stepping({options_.exact, options_.threads, 0.1});
        control_ = &control;

        for (const std::string &file : files_) {
            if (interrupted)
                break;
            std::FILE *fp = std::fopen(file.c_str(), "rb");
            bool read_failed = !fp;
            fingerprint_ = cli::SceneFingerprint(options_.mode);
            auto text = [this, fp, &read_failed](char *buffer, std::size_t size) -> long {
                if (!fp)
                    return -1;
                const std::size_t n = std::fread(buffer, 1, size, fp);
                if (n == 0 && std::ferror(fp)) {
                    read_failed = true;
                    return -1;
                }
                fingerprint_.add(buffer, n);
                return static_cast<long>(n);
            };
            bool drawn = false;
            if (options_.mode == 1)
                drawn = control.wire(file, text);
            else if (options_.mode == 2)
                control.clear(file, text);
            else
                control.render(file, text);
            if (fp)
                std::fclose(fp);
            if (read_failed) {
                std::fprintf(stderr, "vantelo-render: cannot read '%s'\n", file.c_str());
                ++failures_;
            }
            report_stopped_script(state);
            if (drawn) {
                progress_.clear();
                save_image();
            }
            control.run_to_end([this] {
                progress_.tick();
                return !interrupted;
            });
            progress_.clear();
            report_stopped_script(state); // a script of a batch, started by the render loop
            for (const std::string &note : after_render_)
                std::fprintf(stderr, "%s\n", note.c_str());
            after_render_.clear();
        }
        control_ = nullptr;
        const script::RunTally &tally = control.tally();
        return tally.failed + tally.stopped + failures_ > 0 || interrupted ? ExitRenderError : 0;
    }

    void nothing_to_render(const std::string &script)
    {
        progress_.clear();
        if (tile_ && !tile_->refusal().empty()) {
            std::fprintf(stderr, "vantelo-render: %s: --tile %d/%d: %s\n", script.c_str(), options_.tile.index,
                         options_.tile.count, tile_->refusal().c_str());
            return;
        }
        const char *why = "";
        switch (control_->nothing_reason()) {
        case script::NothingToRender::WorldNotEnded: why = "the world block is never ended"; break;
        case script::NothingToRender::NothingToTrace:
            why = "the renderer has nothing to trace (a \"wire\" Begin draws a wire frame only, an image the "
                  "display appends to is complete already, or no Begin chose a display)";
            break;
        case script::NothingToRender::EmptyBatch: why = "the batch names no script"; break;
        }
        std::fprintf(stderr, "vantelo-render: %s: %s: nothing to render\n", script.c_str(), why);
    }

    // A script stopped by Ctrl-C while it ran: said once.
    void report_stopped_script(const script::ScriptState &state)
    {
        if (!state.run_stopped || stop_reported_)
            return;
        stop_reported_ = true;
        progress_.clear();
        ShowMessageBox("Vantelo", "スクリプトの実行を中止しました", MB_OK);
    }

    // The render window holds a scene's whole image: 640 x 480, or the image's size when that is
    // larger, unless the command line fixed the size. True when the window had to change: the
    // script then runs again to draw into the new one.
    bool fit_window()
    {
        cli::ImageLayout layout;
        std::string why;
        if (fixed_window_ || interrupted || !cli::image_layout(script::display_record(), layout, why) ||
            !layout.from_window)
            return false;
        PixelSize wanted = DefaultWindow;
        const PixelSize needed = window_needed(layout, script::display_record());
        if (needed.width > wanted.width || needed.height > wanted.height) {
            if (!window_can_hold(needed.width, needed.height))
                return false; // too large for any window: said when the image is saved
            wanted = needed;
        }
        const OffscreenImage *image = RiGetMem();
        if (image && image->width() == wanted.width && image->height() == wanted.height)
            return false;
        // The image is made anew: that releases the render the script prepared, and the
        // binding's records with it.
        RiGetDC(nullptr);
        script::reset_binding();
        window_.resize(wanted);
        if (!RiGetDC(&window_)) {
            std::fprintf(stderr, "vantelo-render: cannot make a %s render window image\n",
                         size_text(wanted.width, wanted.height).c_str());
            window_.resize(DefaultWindow);
            RiGetDC(&window_);
        }
        return true;
    }

    void scene_ended(const std::string &script, bool finished)
    {
        // A step ended by an error reports the render as ended too; the renderer's status word
        // tells that it did not finish cleanly, and its image is not the scene's.
        if (RiStatus() != 0) {
            ++failures_;
            if (!options_.output.empty())
                std::fprintf(stderr, "vantelo-render: %s: the render ended with an error: no image written\n",
                             script.c_str());
            return;
        }
        if (finished) {
            if (options_.stats) {
                const RtRayCounts rays = RiRayCounts();
                std::fprintf(stderr, "vantelo-render: %s: %llu camera rays, %llu rays in all\n", script.c_str(),
                             rays.camera, rays.all);
            }
            save_image();
            return;
        }
        // Stopped: what the display holds so far is not a finished image. A raw image file can
        // be rendered on from where it stopped. Said after the interrupted message.
        const script::DisplayRecord &display = script::display_record();
        if (!options_.output.empty())
            after_render_.push_back("vantelo-render: " + script + ": the render was stopped: no image written");
        if (display.type == "file" || display.type == "fwindow") {
            // A tile wrote a file of its own.
            const std::string name = tile_ ? tile_->display_name() : display.name;
            std::string log;
            if (name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".rgb") == 0)
                log = " (progress log '" + name.substr(0, name.size() - 4) + ".ipr')";
            after_render_.push_back("vantelo-render: " + script + ": the image rendered so far is in '" + name + "'" +
                                    log +
                                    "; to go on from there, render the script again with \"access\" \"a\" in its "
                                    "Display");
        }
    }

    // Writes the finished scene's image (or tile) when the command line asks for one.
    void save_image()
    {
        if (options_.output.empty())
            return;
        const std::string path = cli::scene_output_path(options_.output, ++scene_count_, numbered_);
        cli::RgbImage image;
        std::vector<cli::PngText> texts;
        std::string why;
        cli::TileRecord tile;
        if (tile_) {
            why = tile_image(path, image, tile);
            texts.push_back({cli::TileKeyword, cli::format_tile_record(tile)});
        } else {
            why = whole_image(path, image);
        }
        if (why.empty())
            why = cli::write_png(path, image, texts);
        if (!why.empty()) {
            std::fprintf(stderr, "vantelo-render: cannot write '%s': %s\n", path.c_str(), why.c_str());
            ++failures_;
        } else if (!options_.quiet && tile_) {
            std::fprintf(stderr, "%s: tile %d of %d, %s at (%d, %d) of %s\n", path.c_str(), tile.index, tile.count,
                         size_text(tile.width, tile.height).c_str(), tile.x, tile.y,
                         size_text(tile.image_width, tile.image_height).c_str());
        } else if (!options_.quiet) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), size_text(image.width, image.height).c_str());
        }
    }

    // The scene's whole image as its display received it; an empty string or why there is none.
    std::string whole_image(const std::string &path, cli::RgbImage &image)
    {
        const script::DisplayRecord &display = script::display_record();
        cli::ImageLayout layout;
        std::string why;
        if (cli::image_layout(display, layout, why) && cli::scene_image(display, image, why) && layout.from_window &&
            (image.width < layout.width || image.height < layout.lines)) {
            // The render window holds part of the scene's image only.
            const std::string whole = size_text(layout.width, layout.lines);
            const std::string part = size_text(image.width, image.height);
            const PixelSize needed = window_needed(layout, script::display_record());
            if (!fixed_window_ && !window_can_hold(needed.width, needed.height)) {
                why = "the scene's image (" + whole + ") is larger than a render window can be (" +
                      size_text(MaxWindowSide, MaxWindowSide) + ", 64 Mpixels at most); use a \"file\" display";
                image = cli::RgbImage{};
            } else {
                const char *chosen = options_.width > 0 ? ", from --size" : fixed_window_ ? ", from RAYRESO" : "";
                std::fprintf(stderr,
                             "vantelo-render: %s: the render window (%s%s) holds only the top left %s of the scene's "
                             "%s image\n",
                             path.c_str(), size_text(window_width(), window_height()).c_str(), chosen, part.c_str(),
                             whole.c_str());
            }
        }
        return why;
    }

    // The tile of the scene's image this render traced, and its record.
    std::string tile_image(const std::string &path, cli::RgbImage &image, cli::TileRecord &record)
    {
        const script::DisplayRecord &display = script::display_record();
        cli::ImageLayout layout;
        std::string why;
        if (!cli::image_layout(display, layout, why))
            return why;
        bool made = false;
        if (layout.from_window) {
            cli::RgbImage whole;
            why = whole_image(path, whole);
            made = why.empty() && tile_->cut_from_window(whole, image, record, why);
        } else {
            made = tile_->read_from_file(display, image, record, why);
        }
        if (!made)
            return why.empty() ? "no image" : why;
        record.scene = files_.front();
        record.fingerprint = fingerprint_.text();
        return {};
    }

    static int window_width() { return RiGetMem() ? RiGetMem()->width() : 0; }
    static int window_height() { return RiGetMem() ? RiGetMem()->height() : 0; }

    const cli::CliOptions &options_;
    const std::vector<std::string> files_;
    const bool fixed_window_; ///< --size or RAYRESO chose the render window's size
    cli::TrackingWindow window_;
    cli::ProgressLine progress_;
    script::RunControl *control_ = nullptr;
    std::unique_ptr<cli::TileRender> tile_;
    cli::SceneFingerprint fingerprint_{0};
    std::vector<std::string> after_render_; ///< notes printed when the render loop has ended
    bool numbered_ = false;
    bool stop_reported_ = false;
    int scene_count_ = 0;
    int failures_ = 0;
};

} // namespace

int main(int argc, char **argv)
{
    cli::CliOptions options;
    const std::string usage_error = cli::parse_options(argc, argv, options);
    if (!usage_error.empty()) {
        std::fprintf(stderr, "vantelo-render: %s\nTry 'vantelo-render --help' for more information.\n",
                     usage_error.c_str());
        return ExitUsage;
    }
    if (options.help) {
        std::fputs(cli::usage_text(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("vantelo-render %s\n", VANTELO_VERSION);
        return 0;
    }
    for (const std::string &file : options.files) {
        const std::string why = unreadable_reason(file);
        if (!why.empty()) {
            std::fprintf(stderr, "vantelo-render: cannot read '%s': %s\n", file.c_str(), why.c_str());
            return ExitUsage;
        }
    }
    if (!options.merge.empty())
        return merge_tiles(options);
    if (options.list)
        return list_entries(options.files.front());
    std::vector<std::string> files = options.files;
    if (options.entry >= 0) {
        std::string script;
        if (const int status = find_entry(options.files.front(), options.entry, script); status != 0)
            return status;
        const std::string why = unreadable_reason(script);
        if (!why.empty()) {
            std::fprintf(stderr, "vantelo-render: cannot read '%s': %s\n", script.c_str(), why.c_str());
            return ExitUsage;
        }
        files = {script};
    }
    // An image that could not be written is better known before a long render than after it.
    if (!options.output.empty()) {
        const std::string first =
            cli::scene_output_path(options.output, first_scene_number(options), scenes_numbered(options, files));
        const std::string why = cli::png_target_problem(first);
        if (!why.empty()) {
            std::fprintf(stderr, "vantelo-render: cannot write '%s': %s\n", first.c_str(), why.c_str());
            return ExitUsage;
        }
    }
    return Renderer(options, std::move(files)).run();
}
