// JPEG files, through libjpeg: grey, YCbCr and RGB files come out as RGBA. A truncated or damaged
// file (anything libjpeg would warn about and patch over) is an error, and so are CMYK files.
#include "mipmap/image.h"

#include <csetjmp>
#include <cstdio>
#include <new>

#include <jpeglib.h>

namespace mipmap {

namespace {

// libjpeg's error manager, extended with the jump back into read_jpeg and the message text.
struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void jpeg_fail(j_common_ptr cinfo)
{
    auto *errors = reinterpret_cast<JpegErrors *>(cinfo->err);
    errors->manager.format_message(cinfo, errors->message);
    std::longjmp(errors->jump, 1);
}

// Warnings (level -1) mean corrupt or missing data; trace messages (level >= 0) are ignored.
void jpeg_message(j_common_ptr cinfo, int level)
{
    if (level < 0)
        jpeg_fail(cinfo);
}

// The least entropy-coded data a whole file holds for the blocks its header declares: every
// 8x8 block of every component (libjpeg knows their number once it has read the header).
// Sequential Huffman coding spends at least two bits on a block, a DC difference and an end of
// block, each a code of at least one bit. Progressive Huffman coding spends at least one, the DC
// difference of the block's first DC scan; its AC scans may pass over whole bands of blocks with
// one end-of-band run. Arithmetic coding has no such floor: a likely decision costs a small
// fraction of a bit, and the zero bytes that end the data may be left out, so one flat colour
// takes the same couple of hundred bytes at any size and only the texel limit bounds the file.
std::int64_t least_data_bytes(const jpeg_decompress_struct &cinfo)
{
    if (cinfo.arith_code)
        return 0;
    std::int64_t blocks = 0;
    for (int i = 0; i < cinfo.num_components; ++i) {
        const jpeg_component_info &component = cinfo.comp_info[i];
        blocks += std::int64_t(component.width_in_blocks) * std::int64_t(component.height_in_blocks);
    }
    const std::int64_t bits_per_block = cinfo.progressive_mode ? 1 : 2;
    return (blocks * bits_per_block + 7) / 8;
}

// Memory libjpeg may take for whole-image buffers (progressive files).
constexpr long MaxDecoderMemory = 1L << 30;

// The part of the decoder that libjpeg may leave by longjmp: it holds no C++ object that needs
// destroying, and the caller's vector is only written through a pointer set before the jump.
bool decode(Bytes file, JpegErrors &errors, std::uint8_t *(*grow)(void *, std::size_t), void *target, int &width,
            int &height, std::string &reason)
{
    jpeg_decompress_struct cinfo{};
    cinfo.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpeg_fail;
    errors.manager.emit_message = jpeg_message;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = MaxDecoderMemory;
    jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&cinfo, TRUE);

    const std::int64_t w = cinfo.image_width, h = cinfo.image_height;
    if (!check_map_size(w, h, reason)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    if (!check_map_data("JPEG", w, h, least_data_bytes(cinfo), file.size(), reason)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) {
        jpeg_destroy_decompress(&cinfo);
        reason = "CMYK JPEG not supported";
        return false;
    }
    cinfo.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);

    std::uint8_t *pixels = grow(target, std::size_t(w * h) * 4);
    if (!pixels) {
        jpeg_destroy_decompress(&cinfo);
        reason = "out of memory";
        return false;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels + std::size_t(cinfo.output_scanline) * std::size_t(w) * 4;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    width = int(w);
    height = int(h);
    return true;
}

} // namespace

bool read_jpeg(Bytes file, Image &image, std::string &reason)
{
    reason.clear();
    JpegErrors errors{};
    int width = 0, height = 0;
    const auto grow = [](void *target, std::size_t n) -> std::uint8_t * {
        auto &pixels = *static_cast<std::vector<std::uint8_t> *>(target);
        try {
            pixels.assign(n, 255);
        } catch (const std::bad_alloc &) {
            return nullptr;
        }
        return pixels.data();
    };
    if (!decode(file, errors, grow, &image.rgba, width, height, reason)) {
        if (reason.empty())
            reason = std::string("bad JPEG (") + errors.message + ")";
        return false;
    }
    image.width = width;
    image.height = height;
    return true;
}

} // namespace mipmap
