// A fresh display for each test, a scratch directory for its files, and helpers that drive a
// driver the way the render loop does.
#pragma once

#include "fotrel/params.h"
#include "render/core/render_context.h"
#include "render/display/display_driver.h"
#include "render/display/display_state.h"
#include "support/render_fixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

namespace display_testing {

class DisplayTest : public testing_support::RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        fotrel::reset_display();
        std::string pattern = (std::filesystem::temp_directory_path() / "display-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }

    void TearDown() override
    {
        fotrel::reset_display();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    std::string path(const std::string &name) const { return (dir / name).string(); }

    std::filesystem::path dir;
};

/// While it lives, no file of the process may grow beyond `bytes`, as on a disk that fills up:
/// a write beyond it fails (EFBIG) instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &saved_), 0);
        handler_ = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved_;
        small.rlim_cur = bytes;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, handler_);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    struct rlimit saved_ {};
    void (*handler_)(int) = SIG_DFL;
};

/// While it lives, files are created under `mask`.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : saved_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(saved_); }
    ScopedUmask(const ScopedUmask &) = delete;
    ScopedUmask &operator=(const ScopedUmask &) = delete;

private:
    mode_t saved_;
};

/// The permission bits of `path`.
inline mode_t file_mode(const std::string &path)
{
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 0777;
}

/// A driver of the named type made as RiDisplay makes it.
inline std::unique_ptr<fotrel::DisplayDriver> make_display(const char *type, fotrel::DisplaySetup &setup,
                                                           const std::vector<RiParam> &pairs = {})
{
    std::vector<RiParam> list = pairs;
    list.push_back({nullptr, nullptr});
    ParamList params(list.data());
    fotrel::DisplayFactory factory = fotrel::find_display(type);
    return factory ? factory(setup, params) : nullptr;
}

inline fotrel::DisplaySetup setup_for(const char *mode)
{
    fotrel::DisplaySetup setup;
    setup.mode = mode;
    return setup;
}

inline fotrel::DisplayOpenInfo open_info(const void *name, long columns, long lines, bool resuming = false)
{
    return {name, resuming, columns, lines, 0, 0};
}

inline void write_words(fotrel::DisplayDriver &driver, const std::vector<std::uint16_t> &words)
{
    driver.write(words.data(), static_cast<int>(words.size()));
}

inline std::string file_bytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace display_testing
