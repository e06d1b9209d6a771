// Writes the generated seed files of the fuzz targets: small valid maps of each format, made by
// the map library's test writers, and desktop files made by the desktop program's own writer.
//
//     fuzz_make_seeds OUTPUT_FOLDER     (writes OUTPUT_FOLDER/<target>/<file>)
#include "mipmap/map_files.h"

#include "shell/desktop_file.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using maptest::Bytes;
using maptest::Picture;
using maptest::Texel;

// Set once by main before either seed function runs, since both build their folders from it.
std::filesystem::path output;

// The target name becomes a folder under the output folder. An existing folder is accepted, so
// several seeds can share one target, and a file of the same name is replaced on a rerun.
void seed(const std::string &target, const std::string &name, const Bytes &bytes)
{
    const std::filesystem::path folder = output / target;
    std::filesystem::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A small picture with a different colour in each texel, drawn from `palette` when one is given.
Picture picture(int width, int height, const std::vector<Texel> &palette = {})
{
    Picture p(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int i = y * width + x;
            // The casts keep values modulo 256. In a 3 x 2 picture, texel (2, 1) has i = 5 and
            // becomes {80, 60, 85, 105}; in an 8 x 8 picture the last texel has i = 63, and its
            // third channel wraps from 1071 to 47. A palette is repeated in reading order, so two
            // colours on a 3 x 3 picture give a checkerboard.
            p.at(x, y) = palette.empty() ? Texel{std::uint8_t(40 * x), std::uint8_t(60 * y), std::uint8_t(17 * i),
                                                 std::uint8_t(255 - 30 * i)}
                                         : palette[std::size_t(i) % palette.size()];
        }
    }
    return p;
}

void map_seeds()
{
    const std::vector<Texel> two = {{0, 0, 0, 255}, {255, 255, 255, 255}};
    // No channel wraps here: i = 15 gives {240, 15, 120, 255}, so all sixteen entries differ.
    const std::vector<Texel> sixteen = [] {
        std::vector<Texel> colours;
        for (int i = 0; i < 16; ++i)
            colours.push_back({std::uint8_t(16 * i), std::uint8_t(255 - 16 * i), std::uint8_t(8 * i), 255});
        return colours;
    }();

    seed("map_png", "rgb.png", maptest::png_file(picture(3, 2), maptest::PngKind::rgb));
    seed("map_png", "rgba.png", maptest::png_file(picture(2, 3), maptest::PngKind::rgba));
    seed("map_png", "grey.png", maptest::png_file(picture(4, 1), maptest::PngKind::grey));
    seed("map_jpeg", "colour.jpg", maptest::jpeg_file(picture(8, 8)));
    seed("map_jpeg", "grey.jpg", maptest::jpeg_file(picture(3, 5), true, 50));

    // The widths leave incomplete rows: 5 pixels of 24 bits take 15 bytes and need one byte of
    // padding, 3 pixels of 1 bit fill part of a byte, and 5 pixels of 4 bits end on half a byte.
    // Palette pictures are drawn from the same table the writer receives, so every texel has an
    // entry.
    const Bytes bmps[] = {
        maptest::bmp_file(picture(5, 2), 24),
        maptest::bmp_file(picture(3, 3, two), 1, two),
        maptest::bmp_file(picture(5, 3, sixteen), 4, sixteen, true),
        maptest::bmp_file(picture(4, 2, sixteen), 8, sixteen, false, true),
    };
    const char *bmp_names[] = {"24.bmp", "1.bmp", "4-top-down.bmp", "8-full-table.bmp"};
    // Names and files are paired by index, so a new bitmap needs an entry in both arrays and a
    // higher loop bound. The same bytes go to both targets because the map library and the
    // renderer each have their own bitmap reader.
    for (int i = 0; i < 4; ++i) {
        seed("map_bmp", bmp_names[i], bmps[i]);
        seed("texture_bmp", bmp_names[i], bmps[i]);
    }

    const Bytes colour = maptest::raw_file(picture(3, 2));
    const Bytes height = maptest::raw_file(picture(4, 3), true);
    for (const char *target : {"map_raw", "texture_raw"}) {
        seed(target, "colour.raw", colour);
        seed(target, "height.raw", height);
    }
}

void desktop_seeds()
{
    const std::filesystem::path folder = output / "desktop";
    std::filesystem::create_directories(folder);
    // The desktop writer takes a path and not bytes, so these files bypass seed and the folder is
    // created above. A failed write is reported by name and the next file is still tried.
    const auto write = [&folder](const char *name, const QList<shell::DesktopChild> &children) {
        if (!shell::writeDesktop(QString::fromStdString((folder / name).string()), children))
            std::fprintf(stderr, "fuzz_make_seeds: cannot write the desktop seed %s\n", name);
    };
    write("empty.dsk", {});
    shell::DesktopChild script;
    script.title = QStringLiteral("sphere.ray");
    script.fileName = QStringLiteral("/tmp/sphere.ray");
    script.geometry = QRect(10, 20, 300, 200);
    shell::DesktopChild errors;
    errors.kind = shell::DesktopChild::ErrorList;
    errors.title = QStringLiteral("エラー");
    errors.fileName = script.fileName;
    errors.geometry = QRect(0, 0, 200, 100);
    errors.state = 1;
    // The text mixes a tab, a CR LF pair and Japanese characters, so the seed carries control
    // characters and non-ASCII text through the writer.
    errors.errorText = QStringLiteral("sphere.ray(3) :\t構文エラー\r\n");
    write("two.dsk", {script, errors});
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_make_seeds OUTPUT_FOLDER\n");
        return 2;
    }
    output = argv[1];
    map_seeds();
    desktop_seeds();
    return 0;
}
