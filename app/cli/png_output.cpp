// PNG files through libpng's simplified writer.
#include "png_output.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace cli {

std::string write_png(const std::string &path, const RgbImage &image)
{
    if (image.width <= 0 || image.height <= 0 ||
        image.rgb.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3)
        return "no image";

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
        const std::string why = std::strerror(errno);
        ::close(fd);
        std::remove(temporary.c_str());
        return why;
    }

    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    const bool written = png_image_write_to_stdio(&png, fp, 0, image.rgb.data(), 0, nullptr) != 0;
    std::string why = written ? std::string() : std::string(png.message);
    png_image_free(&png);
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
