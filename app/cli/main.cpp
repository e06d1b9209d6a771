// vantelo-render: renders scene scripts and batches without a window.
#include "cli_options.h"
#include "png_output.h"
#include "progress.h"
#include "scene_image.h"

#include "script/binding.h"
#include "script/run_control.h"

#include "fotrel/display.h"
#include "fotrel/frame.h"
#include "fotrel/platform.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int ExitRenderError = 1;
constexpr int ExitUsage = 2;

volatile std::sig_atomic_t interrupted = 0;

// The first Ctrl-C stops the render as the desktop program's stop does; a second one ends
// the program at once.
void on_interrupt(int)
{
    interrupted = 1;
    std::signal(SIGINT, SIG_DFL);
}

// Message boxes print "caption: text" on standard error; the progress line goes first.
cli::ProgressLine *progress_line = nullptr;
MessageBoxFn default_box = nullptr;

int message_box(const char *caption, const char *text, unsigned style)
{
    if (progress_line)
        progress_line->clear();
    return default_box(caption, text, style);
}

// The lines of an error file, as the desktop program's error window lists them.
void print_error_list(const std::string &error_file)
{
    std::FILE *fp = std::fopen(error_file.c_str(), "rb");
    if (!fp)
        return;
    std::string line;
    for (int c; (c = std::fgetc(fp)) != EOF;) {
        if (c == '\n') {
            // Messages that end in a line feed of their own leave empty lines: not shown.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (!line.empty())
                std::fprintf(stderr, "%s\n", line.c_str());
            line.clear();
        } else {
            line.push_back(static_cast<char>(c));
        }
    }
    if (!line.empty())
        std::fprintf(stderr, "%s\n", line.c_str());
    std::fclose(fp);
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

class Renderer {
public:
    explicit Renderer(const cli::CliOptions &options)
        : options_(options),
          window_(options.width > 0 ? PixelSize{options.width, options.height} : PixelSize{640, 480}),
          progress_(!options.quiet && ::isatty(STDERR_FILENO), window_)
    {
        // Scenes are numbered whenever there can be more than one.
        numbered_ = options.files.size() > 1 || !script::has_ray_extension(options.files.front());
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
        std::signal(SIGINT, on_interrupt);

        int status = 0;
        try {
            status = render_all();
        } catch (const script::FatalExit &) {
            // The engine has released the display and its memory already.
            progress_.clear();
            status = ExitRenderError;
        }
        std::signal(SIGINT, SIG_DFL);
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
        events.error_list = [](const std::string &error_file, const std::string &) { print_error_list(error_file); };
        events.scene_started = [this](const std::string &script) {
            window_.reset();
            progress_.start(script);
        };
        events.scene_ended = [this](const std::string &, bool finished) {
            progress_.clear();
            if (finished)
                save_image();
        };
        events.nothing_to_render = [this](const std::string &script) {
            progress_.clear();
            std::fprintf(stderr, "vantelo-render: %s: the world block is never ended: nothing to render\n",
                         script.c_str());
        };
        script::RunControl control(state, std::move(events));
        control.set_stepping({options_.exact, options_.threads, 0.1});

        for (const std::string &file : options_.files) {
            if (interrupted)
                break;
            std::FILE *fp = std::fopen(file.c_str(), "rb");
            bool read_failed = !fp;
            auto text = [fp, &read_failed](char *buffer, std::size_t size) -> long {
                if (!fp)
                    return -1;
                const std::size_t n = std::fread(buffer, 1, size, fp);
                if (n == 0 && std::ferror(fp)) {
                    read_failed = true;
                    return -1;
                }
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
            if (drawn) {
                progress_.clear();
                save_image();
            }
            control.run_to_end([this] {
                progress_.tick();
                return !interrupted;
            });
            progress_.clear();
            // A render step ended by an error (or an interrupt) still reports the render as
            // ended; the renderer's status word tells that it did not finish cleanly.
            if (RiStatus() != 0)
                ++failures_;
        }
        const script::RunTally &tally = control.tally();
        return tally.failed + tally.stopped + failures_ > 0 || interrupted ? ExitRenderError : 0;
    }

    // Writes the finished scene's image when the command line asks for one.
    void save_image()
    {
        if (options_.output.empty())
            return;
        const std::string path = cli::scene_output_path(options_.output, ++scene_count_, numbered_);
        cli::RgbImage image;
        std::string why;
        if (cli::scene_image(script::display_record(), image, why))
            why = cli::write_png(path, image);
        if (!why.empty()) {
            std::fprintf(stderr, "vantelo-render: cannot write '%s': %s\n", path.c_str(), why.c_str());
            ++failures_;
        }
    }

    const cli::CliOptions &options_;
    cli::TrackingWindow window_;
    cli::ProgressLine progress_;
    bool numbered_ = false;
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
    return Renderer(options).run();
}
