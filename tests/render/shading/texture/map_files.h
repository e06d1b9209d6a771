// Small map files written by the tests into a directory of their own.
#pragma once

#include "support/render_fixture.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace texture_testing {

using Bytes = std::vector<unsigned char>;

inline void put16(Bytes &b, std::size_t at, int v)
{
    b[at] = static_cast<unsigned char>(v & 0xFF);
    b[at + 1] = static_cast<unsigned char>((v >> 8) & 0xFF);
}
inline void put32(Bytes &b, std::size_t at, std::int64_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
}

/// A raw map: width, height, then `pixels` as given.
inline Bytes raw_map(int width, int height, const Bytes &pixels)
{
    Bytes b(4);
    put16(b, 0, width);
    put16(b, 2, height);
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

/// A bitmap with a 40-byte information header: `rows` are the stored rows, bottom row first,
/// each already padded; `palette` holds (blue, green, red, 0) entries.
inline Bytes bitmap(int width, int height, int bit_count, const Bytes &palette, const std::vector<Bytes> &rows,
                    int colours_used = 0)
{
    Bytes b(54);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 10, 54 + static_cast<std::int64_t>(palette.size()));
    put32(b, 14, 40);
    put32(b, 18, width);
    put32(b, 22, height);
    put16(b, 26, 1);
    put16(b, 28, bit_count);
    put32(b, 46, colours_used);
    b.insert(b.end(), palette.begin(), palette.end());
    for (const Bytes &row : rows)
        b.insert(b.end(), row.begin(), row.end());
    put32(b, 2, static_cast<std::int64_t>(b.size()));
    return b;
}

class MapFileTest : public testing_support::RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        shading::reset_context();
        char pattern[] = "/tmp/texture_testXXXXXX";
        directory_ = mkdtemp(pattern);
    }
    void TearDown() override { std::filesystem::remove_all(directory_); }

    /// Writes the file `name` in the test's directory; returns its path.
    const char *write(const std::string &name, const Bytes &bytes)
    {
        paths_.push_back(directory_ + "/" + name);
        std::ofstream(paths_.back(), std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return paths_.back().c_str();
    }
    /// The path of a file that is not there.
    const char *missing(const std::string &name)
    {
        paths_.push_back(directory_ + "/" + name);
        return paths_.back().c_str();
    }

private:
    std::string directory_;
    std::deque<std::string> paths_; // c_str() stays valid as paths are added
};

} // namespace texture_testing
