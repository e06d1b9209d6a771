// PNG files through libpng's reader, with its limits set so that a damaged or hostile file
// costs no more than the largest image the program would write itself.
#include "png_input.h"

#include "png_failure.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace cli {

namespace {

// Fills `image` and `texts`; `rows` is the caller's, so that nothing here that the error jump
// passes over owns memory.
std::string read_stream(std::FILE *fp, bool pixels, RgbImage &image, std::vector<PngText> &texts,
                        std::vector<png_bytep> &rows)
{
    PngFailure failure;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &failure, on_png_error, on_png_warning);
    if (!png)
        return "out of memory";
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return "out of memory";
    }
    if (setjmp(failure.jump)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return failure.message;
    }
    png_set_user_limits(png, 65535, 65535);
    png_set_chunk_cache_max(png, 1000);
    png_set_chunk_malloc_max(png, 8u * 1024 * 1024);
    png_init_io(png, fp);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    if (static_cast<long long>(width) * height > MaxPngPixels) {
        png_destroy_read_struct(&png, &info, nullptr);
        return "the image is too large (" + std::to_string(width) + "×" + std::to_string(height) + ")";
    }
    png_textp chunks = nullptr;
    const int count = png_get_text(png, info, &chunks, nullptr);
    for (int i = 0; i < count; ++i)
        texts.push_back({chunks[i].key ? chunks[i].key : "",
                         chunks[i].text ? std::string(chunks[i].text, chunks[i].text_length) : std::string()});
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    if (pixels) {
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_strip_alpha(png);
        png_set_gray_to_rgb(png);
        png_set_interlace_handling(png);
        png_read_update_info(png, info);
        if (png_get_rowbytes(png, info) != static_cast<std::size_t>(width) * 3) {
            png_destroy_read_struct(&png, &info, nullptr);
            return "unexpected pixel layout";
        }
        image.rgb.assign(static_cast<std::size_t>(width) * height * 3, 0);
        rows.resize(height);
        for (png_uint_32 y = 0; y < height; ++y)
            rows[y] = image.rgb.data() + static_cast<std::size_t>(y) * width * 3;
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return {};
}

// Whether every chunk after the signature ends inside the file, up to the image's end chunk.
// libpng sets aside the room a text chunk's length field asks for before it reads the chunk, so
// a few damaged bytes could otherwise ask for gigabytes.
bool chunks_fit(std::FILE *fp)
{
    if (std::fseek(fp, 0, SEEK_END) != 0)
        return false;
    const long size = std::ftell(fp);
    long at = 8; // after the signature
    while (at + 12 <= size) {
        unsigned char header[8];
        if (std::fseek(fp, at, SEEK_SET) != 0 || std::fread(header, 1, sizeof header, fp) != sizeof header)
            return false;
        const unsigned long length = (static_cast<unsigned long>(header[0]) << 24) |
                                     (static_cast<unsigned long>(header[1]) << 16) |
                                     (static_cast<unsigned long>(header[2]) << 8) | header[3];
        if (length > static_cast<unsigned long>(size - at - 12))
            return false;
        if (std::memcmp(header + 4, "IEND", 4) == 0)
            return true;
        at += 12 + static_cast<long>(length);
    }
    return false;
}

} // namespace

std::string read_png(const std::string &path, bool pixels, RgbImage &image, std::vector<PngText> &texts)
{
    image = RgbImage{};
    texts.clear();
    std::FILE *fp = std::fopen(path.c_str(), "rb");
    if (!fp)
        return std::strerror(errno);
    unsigned char signature[8];
    std::string why;
    if (std::fread(signature, 1, sizeof signature, fp) != sizeof signature || png_sig_cmp(signature, 0, 8) != 0) {
        why = "not a PNG file";
    } else if (!chunks_fit(fp)) {
        why = "damaged (a chunk runs past the end of the file)";
    } else {
        std::rewind(fp);
        std::vector<png_bytep> rows;
        why = read_stream(fp, pixels, image, texts, rows);
    }
    std::fclose(fp);
    if (!why.empty()) {
        image = RgbImage{};
        texts.clear();
    }
    return why;
}

} // namespace cli
