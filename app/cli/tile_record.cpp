// The tile record.
#include "tile_record.h"

#include <cinttypes>
#include <cstdio>
#include <sstream>

namespace cli {

namespace {

// Writes a tile's record as text, reads it back with range checks, and computes the fingerprint
// that tells scenes apart. The writer and the parser must change together, since the parser
// expects the same words in the same order. The merge uses the parsed numbers as indices and
// offsets, so it depends on the checks made here.
constexpr int MaxSide = 65535;

bool side(int value) { return value >= 1 && value <= MaxSide; }

} // namespace

std::string format_tile_record(const TileRecord &r)
{
    std::ostringstream out;
    out << "tile " << r.index << " of " << r.count << "\n"
        << "at " << r.x << " " << r.y << "\n"
        << "size " << r.width << " " << r.height << "\n"
        << "image " << r.image_width << " " << r.image_height << "\n"
        << "fingerprint " << r.fingerprint << "\n"
        << "scene " << r.scene << "\n";
    return out.str();
}

// Clears the record first, but a failure can leave it partly filled, so it is only usable after
// true.
bool parse_tile_record(const std::string &text, TileRecord &r)
{
    r = TileRecord{};
    std::istringstream in(text);
    std::string word, of, line;
    if (!(in >> word >> r.index >> of >> r.count) || word != "tile" || of != "of")
        return false;
    if (!(in >> word >> r.x >> r.y) || word != "at")
        return false;
    if (!(in >> word >> r.width >> r.height) || word != "size")
        return false;
    if (!(in >> word >> r.image_width >> r.image_height) || word != "image")
        return false;
    if (!(in >> word >> r.fingerprint) || word != "fingerprint")
        return false;
    // The scene's name is the rest of its line, spaces and all.
    if (!(in >> word) || word != "scene" || in.get() != ' ' || !std::getline(in, r.scene))
        return false;
    if (r.count < 1 || r.index < 0 || r.index >= r.count)
        return false;
    if (!side(r.width) || !side(r.height) || !side(r.image_width) || !side(r.image_height))
        return false;
    // Subtracting from the image size, already known to be at most 65535, cannot overflow, while x
    // + width could for a huge x.
    if (r.x < 0 || r.y < 0 || r.x > r.image_width - r.width || r.y > r.image_height - r.height)
        return false;
    return r.fingerprint.size() == 16 && r.fingerprint.find_first_not_of("0123456789abcdef") == std::string::npos;
}

SceneFingerprint::SceneFingerprint(int mode) : hash_(14695981039346656037ull)
{
    // The mode goes in first as one digit and a newline, so the same script gets another
    // fingerprint in another mode. This needs a mode from 0 to 9.
    const char tag[2] = {static_cast<char>('0' + mode), '\n'};
    add(tag, sizeof tag);
}

void SceneFingerprint::add(const char *bytes, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i) {
        // The cast keeps bytes above 127 from being sign-extended into the upper bits. Feeding the
        // text in pieces gives the same hash as feeding it at once.
        hash_ ^= static_cast<unsigned char>(bytes[i]);
        hash_ *= 1099511628211ull;
    }
}

std::string SceneFingerprint::text() const
{
    // Sixteen digits and the terminator; the zero padding keeps the length that parse_tile_record
    // demands.
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016" PRIx64, hash_);
    return digits;
}

} // namespace cli
