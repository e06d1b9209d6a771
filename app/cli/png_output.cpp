// PNG files through libpng.
#include "png_output.h"

#include "png_failure.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace cli {

namespace {

// The PNG stream of `image` on `fp`; an empty string, or libpng's reason. `chunks` (one per
// text) is the caller's, so that nothing here that the error jump passes over owns memory.
std::string write_stream(std::FILE *fp, const RgbImage &image, const std::vector<PngText> &texts,
                         std::vector<png_text> &chunks)
{
    PngFailure failure;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, on_png_error, on_png_warning);
    if (!png)
        return "out of memory";
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return "out of memory";
    }
    // A libpng error in the calls below comes back here through on_png_error, with its message
    // already kept in failure. png and info are set before this point and stay unchanged until the
    // jump, so they still hold valid values for the cleanup.
    if (setjmp(failure.jump)) {
        png_destroy_write_struct(&png, &info);
        return failure.message;
    }
    png_init_io(png, fp);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        std::memset(&chunks[i], 0, sizeof chunks[i]);
        chunks[i].compression = PNG_TEXT_COMPRESSION_NONE;
        // The chunks borrow the strings' own storage, so texts must stay alive and unchanged
        // during the write.
        chunks[i].key = const_cast<char *>(texts[i].keyword.c_str());
        chunks[i].text = const_cast<char *>(texts[i].text.c_str());
        chunks[i].text_length = texts[i].text.size();
    }
    if (!chunks.empty())
        png_set_text(png, info, chunks.data(), static_cast<int>(chunks.size()));
    png_write_info(png, info);
    const std::size_t row_bytes = static_cast<std::size_t>(image.width) * 3;
    for (int y = 0; y < image.height; ++y)
        png_write_row(png, image.rgb.data() + static_cast<std::size_t>(y) * row_bytes);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return {};
}

} // namespace

std::string write_png(const std::string &path, const RgbImage &image, const std::vector<PngText> &texts)
{
    // write_stream gives libpng bare row pointers, so the buffer must match the size exactly: 4 x
    // 2 pixels need 24 bytes. A mismatch is turned down before any file is made.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgb.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3)
        return "no image";

    // Kept in the folder of path, so that the final rename can replace an older file in one step.
    // mkstemp fills in the X's in place.
    std::string temporary = path + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0)
        return std::strerror(errno);
    // The finished file gets the usual permissions, not the private ones of a temporary file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    std::FILE *fp = fdopen(fd, "wb");
    if (!fp) {
        // Kept first, since close and remove may change errno. Without a stream fd has to be
        // closed directly; after a successful fdopen, fclose does it.
        const std::string why = std::strerror(errno);
        ::close(fd);
        std::remove(temporary.c_str());
        return why;
    }

    std::vector<png_text> chunks(texts.size());
    std::string why = write_stream(fp, image, texts, chunks);
    // Buffered bytes may reach the file only at fclose, so a full disk can first show up here. An
    // earlier reason from write_stream takes precedence.
    if (std::fclose(fp) != 0 && why.empty())
        why = std::strerror(errno);
    if (why.empty() && std::rename(temporary.c_str(), path.c_str()) != 0)
        why = std::strerror(errno);
    if (!why.empty())
        std::remove(temporary.c_str());
    return why;
}

std::string png_target_problem(const std::string &path)
{
    struct stat info;
    // A failed stat is passed over, since path need not exist yet; mkstemp then tells whether the
    // folder takes a file.
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return "it is a folder";
    // The same temporary name beside it that write_png makes.
    std::string temporary = path + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0)
        return std::strerror(errno);
    ::close(fd);
    std::remove(temporary.c_str());
    return {};
}

} // namespace cli
