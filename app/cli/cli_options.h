// The command line of vantelo-render.
#pragma once

#include "tile_grid.h"

#include <string>
#include <vector>

namespace cli {

struct CliOptions {
    std::string output;        ///< -o: PNG path, empty for none
    int mode = 0;              ///< 0 render, 1 wire display, 2 clear background
    int width = 0, height = 0; ///< --size: the off-screen image; 0 for the default
    int threads = 0;           ///< --threads: worker threads, 0 for one per core
    bool exact = false;        ///< --exact: the single-step reference stepping
    bool stats = false;        ///< --stats: print the rays each finished scene traced
    bool quiet = false;
    TileChoice tile;   ///< --tile I/N: render tile I of N only
    int entry = -1;    ///< --entry K: render the batch's entry K only (from 0)
    bool list = false; ///< --list: print the batch's entries
    std::string merge; ///< --merge: the whole image's PNG path; the files are tiles
    bool help = false;
    bool version = false;
    std::vector<std::string> files;
};

/// Reads the arguments; returns an empty string, or the usage error to report.
std::string parse_options(int argc, const char *const *argv, CliOptions &out);

/// The text of --help.
const char *usage_text();

/// The PNG path of scene `index` (from 1): `output` itself, or with "-index" put before its
/// extension when every scene is numbered ("out.png" gives "out-2.png").
std::string scene_output_path(const std::string &output, int index, bool numbered);

} // namespace cli
