/*
 * Starts the renderer as a child process inside a private temporary directory, polls until it
 * ends, and returns its exit status or signal with everything it printed. The constructor makes
 * the directory, input files are written into it, runs work there, and the destructor deletes it
 * all. The child's two output streams go to files rather than pipes, so a program that prints a
 * lot cannot block on a full pipe while the parent only polls. The PNG reader stands apart and
 * decodes the images a run leaves behind.
 */
#include "program_runner.h"

#include <png.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace cli_testing {

namespace {

std::string slurp(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

} // namespace

Workspace::Workspace()
{
    // mkdtemp overwrites the six X's in place, so the string must be writable and holds the real
    // name afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "vantelo-cli-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary directory");
    path_ = pattern;
    std::filesystem::create_directory(temporary());
}

Workspace::~Workspace()
{
    // The error_code overload does not throw for a file system error, which would end the tests if
    // it left a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void Workspace::write(const std::string &name, std::string_view bytes) const
{
    std::ofstream out(path_ / name, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

ProgramResult Workspace::run(const std::vector<std::string> &args, int timeout_seconds) const
{
    return run_interrupted(args, {}, timeout_seconds);
}

ProgramResult Workspace::run_interrupted(const std::vector<std::string> &args, const std::function<bool()> &ready,
                                         int timeout_seconds) const
{
    const std::string out_file = (path_ / ".stdout").string(), err_file = (path_ / ".stderr").string();
    std::vector<std::string> argv_text{VANTELO_RENDER};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    // These pointers refer into argv_text, which must not change until execv has used them.
    std::vector<char *> argv;
    for (std::string &a : argv_text)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    const pid_t child = fork();
    if (child == 0) {
        // The child leaves only through execv or _exit, so it never runs the test process's exit
        // handlers or flushes its copied buffers. A failed start shows as exit code 127.
        if (chdir(path_.c_str()) != 0)
            _exit(127);
        setenv("TMPDIR", temporary().c_str(), 1);
        unsetenv("RAYRESO");
        const int out = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    ProgramResult result;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
    // With an empty `ready` the interrupt counts as already sent, so the empty function is never
    // called.
    bool interrupted = !ready;
    for (;;) {
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child)
            break;
        if (!interrupted && ready()) {
            kill(child, SIGINT);
            interrupted = true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            // SIGKILL cannot be caught, so this blocking wait ends soon and reaps the child. The
            // result then has signal 9 and exit code -1.
            waitpid(child, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(status))
        result.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    result.out = slurp(out_file);
    result.err = slurp(err_file);
    std::filesystem::remove(out_file);
    std::filesystem::remove(err_file);
    return result;
}

unsigned Picture::pixel(int x, int y) const
{
    // Rows are packed without padding: in an image 64 wide, (32, 24) starts at byte (24 * 64 + 32)
    // * 3 = 4704.
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return unsigned(rgb[i]) << 16 | unsigned(rgb[i + 1]) << 8 | rgb[i + 2];
}

Picture read_png(const std::filesystem::path &file)
{
    Picture picture;
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, file.c_str()))
        return picture;
    png.format = PNG_FORMAT_RGB;
    picture.rgb.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, picture.rgb.data(), 0, nullptr)) {
        png_image_free(&png);
        return Picture{};
    }
    picture.width = static_cast<int>(png.width);
    picture.height = static_cast<int>(png.height);
    return picture;
}

} // namespace cli_testing
