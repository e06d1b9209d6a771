// A program outside the tree that renders through the installed renderer library: a sphere in
// front of the camera, drawn by a surface shader of its own, into a raw file, into memory and into
// the off-screen image, checked pixel by pixel.
#include <fotrel/fotrel.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

int failures = 0;

void check(bool ok, const std::string &what)
{
    if (!ok) {
        std::fprintf(stderr, "render client: %s\n", what.c_str());
        ++failures;
    }
}

short red_surface(void *)
{
    shading::Ci = color(1, 0, 0);
    shading::Oi = color(1, 1, 1);
    return 0;
}
// The table holds a parameter block size, a parameter setter, a shade function and a light-vector
// function. This shader has no parameters and is no light, so the size is 0 and the two unused
// entries are null.
const t_rayshadertbl red{0, nullptr, red_surface, nullptr};

// A 64 x 48 scene: a red unit sphere 5 ahead on black.
void describe(const char *name, const char *type, int step, bool crop = false)
{
    // Describes the frame without tracing it, so each call must be followed by render().
    RiBegin(nullptr);
    RiFormat(64, 48, 1);
    RiPixelStep(static_cast<float>(step), static_cast<float>(step));
    // The fractions 0.5 to 1 of the width keep columns 32 to 63, which makes an image 32 pixels
    // wide.
    if (crop)
        RiCropWindow(0.5f, 1, 0, 1);
    // For type "mem" the name is really the address of the pixel buffer, so that buffer must stay
    // in place until render() has returned.
    RiDisplay(name, type, "rgb", RI_NULL);
    PlaceCamera(point(0, 0, 0), point(0, 0, 1), 0);
    RiWorldBegin();
    RiSurface(&red, RI_NULL);
    const point centre{0, 0, 5};
    RiSolidInstance(RiPrimitive("sphere", "Sc", &centre, RI_NULL));
    RiWorldEnd();
}

// Traces until RiRayExec(1) returns non-zero. The count starts at 1, so the default of -1 matches
// no step and the render runs straight through.
void render(int stop_after = -1)
{
    int steps = 0;
    while (RiRayExec(1) == 0)
        if (++steps == stop_after) {
            // Ends the first sitting, then takes the render up again, in that order; the loop
            // carries on with the remaining steps. The count passes stop_after once, so there is a
            // single break.
            RiRayExec(0);
            RiRayExec(2);
        }
}

// Binary mode keeps the bytes as written. A file that cannot be opened gives an empty vector,
// which the callers' size checks report.
std::vector<unsigned char> read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> read_lines(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

void check_image(const std::vector<unsigned char> &rgb, const std::string &what)
{
    check(rgb.size() == 64u * 48 * 3, what + ": 64 x 48 pixels of 3 bytes");
    // The size failure is already counted; returning here keeps the pixel lookups below inside the
    // buffer.
    if (rgb.size() != 64u * 48 * 3)
        return;
    // Rows lie top to bottom without padding: pixel (32, 24) starts at byte (24 * 64 + 32) * 3 =
    // 4704.
    auto pixel = [&](int x, int y, int c) { return rgb[(y * 64 + x) * 3 + c]; };
    check(pixel(32, 24, 0) == 255 && pixel(32, 24, 1) == 0, what + ": red in the middle");
    check(pixel(2, 2, 0) == 0 && pixel(61, 45, 0) == 0, what + ": black in the corners");
}

} // namespace

int main(int argc, char **argv)
{
    const std::string dir = argc > 1 ? argv[1] : ".";

    const std::string file = dir + "/x.rgb";
    describe(file.c_str(), "file", 1);
    render();
    const std::vector<unsigned char> whole = read_file(file);
    check_image(whole, "file");
    const std::vector<std::string> log = read_lines(dir + "/x.ipr");
    check(log.size() == 4, "the log has its four lines");
    // Keeps log[0] and log[2] in range when the log is short.
    if (log.size() == 4) {
        check(log[0] == "64 48 0 0 rgb", "the log's first line: " + log[0]);
        check(log[2] == "\xd7\xb2\xdd:48/48(100%)", "the log's line count");
    }

    const std::string stepped = dir + "/stepped.rgb";
    describe(stepped.c_str(), "file", 4);
    render();
    const std::vector<unsigned char> blocks = read_file(stepped);
    check_image(blocks, "pixel step 4");
    if (blocks.size() == whole.size())
        check(blocks[(1 * 64 + 1) * 3] == blocks[0], "each traced pixel fills its block");

    const std::string resumed = dir + "/resumed.rgb";
    describe(resumed.c_str(), "file", 1);
    render(1000);
    check_image(read_file(resumed), "stopped and resumed");
    // The log shows both sittings: the first ends at the stop, the second goes on to the end.
    const std::vector<std::string> sittings = read_lines(dir + "/resumed.ipr");
    // Two sittings of four lines make 8, so index 6 is the third line of the second sitting. The
    // size is tested first because back() and [6] need those lines to exist. rfind with position 0
    // is a prefix test, leaving the rest of the last line free.
    check(sittings.size() == 8 && sittings.back().rfind("\x8f\x49\x97\xb9:", 0) == 0 &&
              sittings[6] == "\xd7\xb2\xdd:48/48(100%)",
          "the log of a resumed render");

    const std::string cropped = dir + "/cropped.rgb";
    describe(cropped.c_str(), "file", 1, true);
    render();
    const std::vector<unsigned char> right_half = read_file(cropped);
    check(right_half.size() == 32u * 48 * 3, "the crop window writes the right half only");
    // Column 0 here is column 32 of the full image, in the middle of the sphere, and column 31 is
    // column 63, on the background.
    if (right_half.size() == 32u * 48 * 3 && whole.size() == 64u * 48 * 3)
        check(right_half[(24 * 32 + 0) * 3] == 255 && right_half[(24 * 32 + 31) * 3] == 0,
              "the cropped image starts at the middle");
    check(read_lines(dir + "/cropped.ipr").at(0) == "32 48 32 0 rgb", "the log of the cropped image");

    // Filled with 7 rather than 0, so the black corners pass only if the renderer writes the
    // background too.
    std::vector<unsigned char> memory(64 * 48 * 3, 7);
    describe(reinterpret_cast<const char *>(memory.data()), "mem", 1);
    render();
    check_image(memory, "mem");

    HeadlessWindow window;
    // Must be set before RiGetDC is called, as the image is then expected to be 64 x 48.
    setenv("RAYRESO", "64 48", 1);
    check(RiGetDC(&window) != nullptr, "the off-screen image");
    describe("window", "window", 1);
    render();
    const OffscreenImage *image = RiGetMem();
    check(image && image->width() == 64 && image->height() == 48, "the off-screen image is 64 x 48");
    if (image) {
        std::vector<unsigned char> rgb;
        // Unpacks each 32-bit pixel into red, green and blue bytes, the order check_image reads:
        // 0x00ff0000 becomes 255, 0, 0. The top eight bits are dropped.
        for (int i = 0; i < image->width() * image->height(); ++i)
            for (const std::uint32_t p = image->pixels()[i]; const int shift : {16, 8, 0})
                rgb.push_back(static_cast<unsigned char>(p >> shift));
        check_image(rgb, "window");
    }
    RiGetDC(nullptr);

    if (failures == 0)
        std::puts("render client: ok");
    return failures == 0 ? 0 : 1;
}
