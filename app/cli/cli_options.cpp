// Reading the command line.
#include "cli_options.h"

#include "script/run_control.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace cli {

namespace {

// "WxH" with both sides 1..16384.
bool parse_size(const std::string &text, int &width, int &height)
{
    // The split is at the first x, so "640x480" gives "640" and "480". A second x ends up in the
    // height's digits and is refused there.
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string::npos || x == 0 || x + 1 >= text.size())
        return false;
    auto side = [](const std::string &digits, int &value) {
        // The length limit comes before atoi, so the number fits an int: "99999" passes here and
        // is refused by the range test below. Signs and spaces fail the digit test.
        if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        value = std::atoi(digits.c_str());
        return value >= 1 && value <= 16384;
    };
    // The width is already stored when the height is refused, so the outputs count only when this
    // returns true.
    return side(text.substr(0, x), width) && side(text.substr(x + 1), height);
}

// Images are written as PNG only, so the name must say so: a file name (its last path part)
// ending in ".png", in any case, with something before it.
bool names_a_png(const std::string &path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    // The length test keeps the pointer inside the string and refuses a bare ".png", as in
    // "out/.png".
    return file.size() > 4 && strcasecmp(file.c_str() + file.size() - 4, ".png") == 0;
}

} // namespace

// Works in two stages. The loop reads the arguments from left to right and checks each option's
// own value; the tests after it check which options may stand together, so these do not depend on
// the order given. The first error returns at once and leaves `out` partly filled, so the caller
// must not use it then.
std::string parse_options(int argc, const char *const *argv, CliOptions &out)
{
    // Starts from the defaults, because the tests below tell by them whether an option was given:
    // mode 0, entry -1 and empty paths mean it was not.
    out = CliOptions{};
    bool options_end = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A lone "-" and an empty argument count as files. The "--" that ends the options still
        // goes on to the option branches; what follows it lands here, even when it begins with a
        // dash.
        if (options_end || arg.empty() || arg[0] != '-' || arg == "-") {
            out.files.push_back(arg);
            continue;
        }
        // The value of an option: "--name=value" or the next argument.
        std::string name = arg, value;
        bool inline_value = false;
        // Only names with two dashes are split, and at the first "=": "--output=a=b.png" has the
        // value "a=b.png". "-o=a.png" stays whole and ends as an unknown option.
        if (arg.rfind("--", 0) == 0) {
            const std::size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                name = arg.substr(0, eq);
                value = arg.substr(eq + 1);
                inline_value = true;
            }
        }
        // Without an inline value this moves the loop's own `i` forward, so the value is not read
        // again as an argument. It must therefore be called once per option. It takes the next
        // argument even when that begins with a dash, and returns false only when no argument is
        // left.
        auto take_value = [&](std::string &into) {
            if (inline_value) {
                into = value;
                return true;
            }
            if (i + 1 >= argc)
                return false;
            into = argv[++i];
            return true;
        };
        auto no_value = [&] { return !inline_value; };

        if (name == "--") {
            options_end = true;
        } else if (name == "-o" || name == "--output") {
            // The empty test is separate because "--output=" does supply a value, an empty one,
            // which would otherwise mean that no image was asked for.
            if (!take_value(out.output) || out.output.empty())
                return "option " + name + " needs a file name";
            if (!names_a_png(out.output))
                return "option " + name + " writes PNG images: '" + out.output + "' does not end in .png";
        } else if (name == "--wire" || name == "--clear") {
            if (!no_value())
                return "option " + name + " takes no value";
            const int mode = name == "--wire" ? 1 : 2;
            // Repeating the same option is accepted. "--wire --clear" finds mode 1 set when it
            // wants 2, and is refused.
            if (out.mode != 0 && out.mode != mode)
                return "--wire and --clear cannot be used together";
            out.mode = mode;
        } else if (name == "--size") {
            std::string size;
            if (!take_value(size))
                return "option --size needs WIDTHxHEIGHT";
            // An empty size needs no test of its own: parse_size finds no x in it and refuses it.
            if (!parse_size(size, out.width, out.height))
                return "bad --size '" + size + "': expected WIDTHxHEIGHT, each 1 to 16384";
        } else if (name == "--threads") {
            std::string count;
            if (!take_value(count))
                return "option --threads needs a number";
            // With one to four digits and nothing else, stoi below cannot throw or overflow. A
            // minus sign fails the digit test, so "-1" is refused.
            if (count.empty() || count.size() > 4 || count.find_first_not_of("0123456789") != std::string::npos)
                return "bad --threads '" + count + "': expected 0 to 9999 (0: one per core)";
            out.threads = std::stoi(count);
        } else if (name == "--exact") {
            if (!no_value())
                return "option --exact takes no value";
            out.exact = true;
        } else if (name == "--stats") {
            if (!no_value())
                return "option --stats takes no value";
            out.stats = true;
        } else if (name == "--tile") {
            std::string tile;
            if (!take_value(tile))
                return "option --tile needs I/N";
            if (!parse_tile_choice(tile, out.tile))
                return "bad --tile '" + tile + "': expected I/N, tile I (from 0) of N tiles, N at most " +
                       std::to_string(MaxTiles);
        } else if (name == "--entry") {
            std::string entry;
            if (!take_value(entry))
                return "option --entry needs a number";
            // Six digits allow at most 999999, so main.cpp can add 1 to the entry without
            // overflow. A negative number cannot get through, which keeps -1 free to mean that no
            // entry was chosen.
            if (entry.empty() || entry.size() > 6 || entry.find_first_not_of("0123456789") != std::string::npos)
                return "bad --entry '" + entry + "': expected the number of a batch entry (from 0)";
            out.entry = std::stoi(entry);
        } else if (name == "--list") {
            if (!no_value())
                return "option --list takes no value";
            out.list = true;
        } else if (name == "--merge") {
            // A non-empty path is what selects merging later on, so an empty one has to be an
            // error here instead of silently starting a render.
            if (!take_value(out.merge) || out.merge.empty())
                return "option --merge needs the PNG file to write";
            if (!names_a_png(out.merge))
                return "option --merge writes a PNG image: '" + out.merge + "' does not end in .png";
        } else if (name == "-q" || name == "--quiet") {
            if (!no_value())
                return "option " + name + " takes no value";
            out.quiet = true;
        } else if (name == "-h" || name == "--help") {
            out.help = true;
        } else if (name == "--version") {
            out.version = true;
        } else {
            // Reports the whole argument, with any "=value", as it was typed.
            return "unknown option '" + arg + "'";
        }
    }
    // Help and version need no file and skip the tests of combinations. An error in any single
    // option has already been returned by the loop, even if --help was also given.
    if (out.help || out.version)
        return {};
    // Merging is settled before the script tests, since its files are tile images and not scripts.
    if (!out.merge.empty()) {
        if (out.files.empty())
            return "--merge needs the tiles to merge";
        // Entry 0 is a valid choice, so the test is for 0 or more. Options not tested here, such
        // as --quiet or --threads, are let through.
        if (!out.output.empty() || out.tile.chosen() || out.entry >= 0 || out.list || out.mode != 0)
            return "--merge only merges tiles: it takes no -o, --tile, --entry, --list, --wire or --clear";
        return {};
    }
    if (out.files.empty())
        return "no script given";
    if (out.list || out.entry >= 0) {
        const char *option = out.list ? "--list" : "--entry";
        // front() is reached only with exactly one file. Any name without the .ray extension
        // counts as a batch; its content is not looked at here.
        if (out.files.size() != 1 || script::has_ray_extension(out.files.front()))
            return std::string(option) + " takes one batch file (not a .ray script)";
        if (out.list && (out.entry >= 0 || out.tile.chosen() || !out.output.empty() || out.mode != 0))
            return "--list only lists the batch's entries: it takes no --entry, --tile, -o, --wire or --clear";
    }
    if (out.tile.chosen()) {
        if (out.output.empty())
            return "--tile needs -o PATH: the tile's image";
        // Only the wire frame is refused. --clear may be combined with --tile for a single .ray
        // script.
        if (out.mode == 1)
            return "--tile renders a part of an image: a wire frame is drawn whole";
        if (out.exact)
            return "--tile renders with the threaded stepping, so that tiles match the whole image: it "
                   "cannot be used with --exact";
        // With --entry, the block above has already made sure that the one file is a batch, so
        // only the case without an entry has to ask for a .ray script.
        if (out.files.size() != 1 || (out.entry < 0 && !script::has_ray_extension(out.files.front())))
            return "--tile renders one scene: one .ray script, or one batch with --entry";
    }
    // This also refuses --entry together with --wire or --clear: --entry demands a file that is
    // not .ray, and this loop demands that every file is.
    if (out.mode != 0) {
        for (const std::string &file : out.files)
            if (!script::has_ray_extension(file))
                return "--wire and --clear run single scripts: '" + file + "' is not a .ray file";
    }
    return {};
}

// Returns a string literal, so the caller must not free it. The defaults and limits it quotes,
// such as the 640x480 window set in main.cpp, are plain text here and have to be changed by hand
// along with the code.
const char *usage_text()
{
    return "Usage: vantelo-render [options] FILE...\n"
           "       vantelo-render --merge OUT.png TILE...\n"
           "Renders each scene script (.ray) or batch of scripts (any other name, e.g. .rat) as the\n"
           "desktop program's render command does, without a window.\n"
           "\n"
           "Options:\n"
           "  -o, --output PATH  also write each finished scene's image as a PNG file (PATH must\n"
           "                     end in .png): the whole image at the scene's size (its Format,\n"
           "                     cut by its CropWindow), as its display received it: drawn into\n"
           "                     the render window for \"window\" and \"fwindow\" displays, read\n"
           "                     back from the raw image file for \"file\" displays. A render that\n"
           "                     was stopped or ended by an error writes none. With more than\n"
           "                     one FILE, or a batch, scenes are numbered in the order they\n"
           "                     finish, counted over the whole command line: -o out.png writes\n"
           "                     out-1.png, out-2.png, ...\n"
           "      --wire         draw the wire frame of the scene instead of rendering it\n"
           "      --clear        render the background only\n"
           "      --size WxH     fix the size of the render window's image (default: 640x480,\n"
           "                     or the scene's image size when that is larger); -o then writes\n"
           "                     only the part of a larger image that fits\n"
           "      --threads N    render on N worker threads (default 0: one per core)\n"
           "      --exact        step one image position at a time on this thread, the\n"
           "                     reference stepping (the image can differ from the threaded one\n"
           "                     where shaders draw pseudo-random numbers)\n"
           "      --stats        after each finished scene, print the rays it traced: camera\n"
           "                     rays and all rays (reflected, refracted, shadow, diffuse)\n"
           "      --tile I/N     render tile I (from 0) of N tiles of the scene's image, a part\n"
           "                     of a grid chosen from N and the image's shape, and write it to\n"
           "                     -o PATH with its place in the whole image recorded in the PNG\n"
           "                     (a \"file\" display writes NAME.tileIofN.EXT instead of NAME.EXT)\n"
           "      --merge OUT    put tiles (the FILEs, PNGs written with --tile) together into\n"
           "                     the whole image OUT (.png), after checking that they are tiles\n"
           "                     of one scene that cover its image exactly once\n"
           "      --entry K      render only entry K (from 0, in batch order) of the batch FILE;\n"
           "                     -o PATH then writes the name the whole batch would give it\n"
           "                     (PATH numbered K+1)\n"
           "      --list         print the entries of the batch FILE, one line each: its number\n"
           "                     (from 0), a tab and the script\n"
           "  -q, --quiet        no progress line, and no line naming each image written\n"
           "  -h, --help         show this text\n"
           "      --version      show the version\n"
           "\n"
           "Ctrl-C stops the script or render that is running (a second one ends the program).\n"
           "\n"
           "Exit status: 0 every scene rendered, 1 a script or render error stopped one, it had\n"
           "nothing to render, it was interrupted, or the tiles given to --merge do not make one\n"
           "image, 2 a usage error, an unreadable FILE or an output PATH that cannot be written.\n";
}

// main calls this for the first scene's path to test the target before rendering, and the renderer
// calls it again when it saves. Both must get the same path from the same arguments, or the test
// would cover the wrong file.
std::string scene_output_path(const std::string &output, int index, bool numbered)
{
    if (!numbered)
        return output;
    const std::size_t slash = output.find_last_of('/');
    const std::size_t dot = output.find_last_of('.');
    const std::string suffix = "-" + std::to_string(index);
    // These are the names without an extension to insert before: no dot at all, a dot in a
    // folder's name ("out.d/img" gives "out.d/img-2"), or a dot that begins the file name
    // ("out/.png" gives "out/.png-2"). Without a slash, `slash + 1` wraps round to 0, which is
    // again the dot at the start. Paths that parse_options accepted have something before their
    // ".png" and do not come this way.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == slash + 1 || dot == 0)
        return output + suffix;
    // Only the last dot counts: "a/room.v2.png" with index 12 gives "a/room.v2-12.png". The number
    // is not padded with zeros.
    return output.substr(0, dot) + suffix + output.substr(dot);
}

} // namespace cli
