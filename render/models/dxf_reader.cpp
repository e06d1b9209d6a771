// The DXF reader: a drawing is read as groups of two lines (an integer code, then a value),
// section by section. Only the LAYER table and the ENTITIES section are looked at; everything
// else is read and dropped.
#include "render/models/dxf_reader.h"

#include "fotrel/scene.h"
#include "render/core/matrix.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

namespace fotrel {

namespace {

// Where a fault was found; each place has its own number in the message.
enum class Place {
    // top level
    SectionStart = 1,
    SectionName = 2,
    SkippedSection = 3,
    // TABLES section
    TableLevel = 10,
    InsideTable = 11,
    // LAYER table
    LayerCount = 20,
    LayerCountValue = 21,
    LayerFirstEntry = 22,
    LayerEntry = 23,
    // ENTITIES section
    Entities = 30,
    Face = 40,
    FaceTooMany = 41,
    PolylineHeader = 50,
    PolylineSize = 51,
    PolylineTooLarge = 52,
    VertexNoPool = 60,
    VertexValue = 61,
    VertexTooManyFaces = 62,
    VertexIndex = 63,
    VertexTooManyPolygons = 64,
};

constexpr std::size_t BufferSize = std::size_t{1} << 18;
// A string value keeps at most this many characters of its line.
constexpr std::size_t StringValueMax = 126;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Leading white space as the formatted input skips it (the line's LF is already gone).
std::string_view skip_space(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (is_blank(text[i]) || text[i] == '\v' || text[i] == '\f'))
        ++i;
    return text.substr(i);
}

// The formatted input's sign: '+' is dropped before a digit; from_chars reads '-' itself.
std::string_view drop_plus(std::string_view text)
{
    if (text.size() >= 2 && text[0] == '+' && text[1] != '-' && text[1] != '+')
        return text.substr(1);
    return text;
}

// "%d": an integer at the start of the line after white space; the rest of the line is ignored.
// Values beyond the range of int are taken as its nearest end.
bool parse_int(std::string_view line, int &value)
{
    const std::string_view text = drop_plus(skip_space(line));
    long long wide = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), wide);
    if (error == std::errc::result_out_of_range)
        wide = text[0] == '-' ? LLONG_MIN : LLONG_MAX;
    else if (error != std::errc())
        return false;
    value = static_cast<int>(std::clamp<long long>(wide, INT_MIN, INT_MAX));
    return true;
}

// "%f": a float at the start of the line after white space. A number beyond the range of float
// reads as an infinity, one too small for it as zero, as the formatted input gives them.
bool parse_float(std::string_view line, float &value)
{
    const std::string_view text = drop_plus(skip_space(line));
    const char *first = text.data(), *last = text.data() + text.size();
    float narrow = 0;
    auto result = std::from_chars(first, last, narrow);
    if (result.ec == std::errc()) {
        value = narrow;
        return true;
    }
    if (result.ec != std::errc::result_out_of_range)
        return false;
    double wide = 0;
    result = std::from_chars(first, last, wide);
    if (result.ec == std::errc::result_out_of_range) {
        // Beyond even a double: the sign of the exponent tells a huge number from a tiny one.
        const std::string_view number(first, static_cast<std::size_t>(result.ptr - first));
        const bool tiny = number.find("e-") != std::string_view::npos || number.find("E-") != std::string_view::npos;
        wide = tiny ? 0.0 : static_cast<double>(std::numeric_limits<float>::infinity());
        if (text[0] == '-')
            wide = -wide;
    }
    if (std::fabs(wide) > static_cast<double>(std::numeric_limits<float>::max()))
        value = std::copysign(std::numeric_limits<float>::infinity(), static_cast<float>(wide > 0 ? 1 : -1));
    else
        value = static_cast<float>(wide);
    return true;
}

// A string value: the line's first 126 characters (up to a NUL), cut at the first blank that
// follows a character other than a blank. Blanks at the start stay, so an indented keyword
// matches nothing.
std::string_view string_value(std::string_view line)
{
    line = line.substr(0, std::min(StringValueMax, line.size()));
    if (const std::size_t nul = line.find('\0'); nul != std::string_view::npos)
        line = line.substr(0, nul);
    bool seen = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (!is_blank(line[i]))
            seen = true;
        else if (seen)
            return line.substr(0, i);
    }
    return line;
}

// The file's lines through one large buffer: a line is handed out as a view into the buffer,
// valid until the next call. A line longer than the buffer is cut to the buffer's size and the
// rest of it dropped, so no line makes the reader grow anything.
class LineReader {
public:
    explicit LineReader(std::FILE *file) : file_(file), buffer_(BufferSize) {}

    /// The next line without its LF; false at the end of the file.
    bool next(std::string_view &line)
    {
        if (dropping_)
            drop_rest_of_line();
        for (;;) {
            char *start = buffer_.data() + begin_;
            const std::size_t available = end_ - begin_;
            if (const void *lf = std::memchr(start, '\n', available)) {
                const std::size_t length = static_cast<std::size_t>(static_cast<const char *>(lf) - start);
                line = std::string_view(start, length);
                begin_ += length + 1;
                ++lines_;
                return true;
            }
            if (at_end_) {
                if (available == 0)
                    return false;
                line = std::string_view(start, available); // a last line without LF
                begin_ = end_;
                ++lines_;
                return true;
            }
            if (begin_ > 0) {
                std::memmove(buffer_.data(), start, available);
                begin_ = 0;
                end_ = available;
            }
            if (end_ == buffer_.size()) {
                line = std::string_view(buffer_.data(), end_);
                begin_ = end_ = 0;
                dropping_ = true;
                ++lines_;
                return true;
            }
            fill();
        }
    }

    /// Lines consumed so far.
    long lines() const { return lines_; }

private:
    void fill()
    {
        const std::size_t got = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
        end_ += got;
        if (got == 0)
            at_end_ = true;
    }

    void drop_rest_of_line()
    {
        dropping_ = false;
        for (;;) {
            if (const void *lf = std::memchr(buffer_.data() + begin_, '\n', end_ - begin_)) {
                begin_ = static_cast<std::size_t>(static_cast<const char *>(lf) - buffer_.data()) + 1;
                return;
            }
            begin_ = end_ = 0;
            if (at_end_)
                return;
            fill();
        }
    }

    std::FILE *file_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0, end_ = 0;
    bool at_end_ = false, dropping_ = false;
    long lines_ = 0;
};

// A parse fault: reading stops and the fault is reported at its place.
struct Fault {
    Place place;
};

class DxfReader {
public:
    DxfReader(std::FILE *file, const Matrix &transform, ModelSource &out)
        : lines_(file), transform_(transform), out_(out)
    {
    }

    long lines() const { return lines_.lines(); }

    // file: { section } — reading ends with the ENTITIES section.
    void read_file()
    {
        for (;;) {
            if (read_code(Place::SectionStart) != 0 || read_string(Place::SectionStart) != "SECTION")
                throw Fault{Place::SectionStart};
            if (read_code(Place::SectionName) != 2)
                throw Fault{Place::SectionName};
            const std::string_view name = read_string(Place::SectionName);
            if (name == "ENTITIES") {
                read_entities();
                return;
            }
            if (name == "TABLES")
                read_tables();
            else
                skip_section();
        }
    }

private:
    // --- groups ---

    int read_code(Place place)
    {
        std::string_view line;
        int code = 0;
        if (!lines_.next(line) || !parse_int(line, code))
            throw Fault{place};
        return code;
    }

    std::string_view read_string(Place place)
    {
        std::string_view line;
        if (!lines_.next(line))
            throw Fault{place};
        return string_value(line);
    }

    int read_int(Place place)
    {
        std::string_view line;
        int value = 0;
        if (!lines_.next(line) || !parse_int(line, value))
            throw Fault{place};
        return value;
    }

    float read_float(Place place)
    {
        std::string_view line;
        float value = 0;
        if (!lines_.next(line) || !parse_float(line, value))
            throw Fault{place};
        return value;
    }

    void skip_value(Place place) { read_string(place); }

    // skipped section: { group } 0 ENDSEC
    void skip_section()
    {
        for (;;) {
            const int code = read_code(Place::SkippedSection);
            if (read_string(Place::SkippedSection) == "ENDSEC" && code == 0)
                return;
        }
    }

    // --- TABLES ---

    // tables: { 0 TABLE { group } (2 LAYER layer_table | 0 ENDTAB) } 0 ENDSEC
    void read_tables()
    {
        for (;;) {
            const int code = read_code(Place::TableLevel);
            const std::string_view value = read_string(Place::TableLevel);
            if (code == 0 && value == "ENDSEC")
                return;
            if (code != 0 || value != "TABLE")
                throw Fault{Place::TableLevel};
            for (;;) {
                const int inner = read_code(Place::InsideTable);
                const std::string_view name = read_string(Place::InsideTable);
                if (inner == 2 && name == "LAYER") {
                    read_layer_table();
                    break;
                }
                if (inner == 0 && name == "ENDTAB")
                    break;
            }
        }
    }

    // layer_table: 70 count 0 LAYER { entry } — an entry's groups run to the next code 0, whose
    // value is consumed; the table ends after `count` entries or at a code-0 "ENDTAB".
    void read_layer_table()
    {
        if (read_code(Place::LayerCount) != 70)
            throw Fault{Place::LayerCount};
        const int count = read_int(Place::LayerCount);
        // The entries are filled before the count is checked, so a table must have room for one.
        if (count <= 0)
            throw Fault{Place::LayerCountValue};
        if (read_code(Place::LayerFirstEntry) != 0 || read_string(Place::LayerFirstEntry) != "LAYER")
            throw Fault{Place::LayerFirstEntry};
        out_.parts.clear(); // a later LAYER table replaces an earlier one
        last_layer_ = -1;
        for (;;) {
            ModelPart entry;
            for (int code; (code = read_code(Place::LayerEntry)) != 0;) {
                if (code == 2)
                    entry.name.assign(read_string(Place::LayerEntry));
                else if (code == 62)
                    entry.colour_number =
                        static_cast<short>(std::clamp(read_int(Place::LayerEntry), SHRT_MIN, SHRT_MAX));
                else
                    skip_value(Place::LayerEntry);
            }
            entry.registered = static_cast<GraphicsState *>(RiGetName(entry.name.c_str()));
            out_.parts.push_back(std::move(entry));
            const std::string_view value = read_string(Place::LayerEntry);
            if (out_.parts.size() == static_cast<std::size_t>(count) || value == "ENDTAB")
                return;
        }
    }

    // --- Place::Entities ---

    // entities: { entity } 0 ENDSEC
    void read_entities()
    {
        int code = read_code(Place::Entities);
        for (;;) {
            const std::string_view value = read_string(Place::Entities);
            if (code != 0)
                code = read_code(Place::Entities);
            else if (value == "3DFACE")
                code = read_face();
            else if (value == "POLYLINE" || value == "PLINE")
                code = read_polyline();
            else if (value == "VERTEX")
                code = read_vertex();
            else if (value == "SEQEND") {
                end_mesh();
                code = read_code(Place::Entities);
            } else if (value == "ENDSEC")
                return;
            else
                code = read_code(Place::Entities);
        }
    }

    int new_polygon(Place place)
    {
        if (static_cast<long long>(out_.polygons.size()) >= MaxDxfPolygons)
            throw Fault{place};
        return static_cast<int>(out_.polygons.size());
    }

    // 3dface: { 1x/2x/3x corner coordinate | other group } — four corners of their own, never
    // merged, converted to camera space; the polygon goes on the root.
    int read_face()
    {
        point corner[4] = {};
        int code;
        while ((code = read_code(Place::Face)) != 0) {
            const int axis = code / 10 - 1, index = code % 10;
            if (code >= 10 && code <= 33 && index <= 3 && axis >= 0 && axis <= 2) {
                const float v = read_float(Place::Face);
                point &p = corner[index];
                (axis == 0 ? p.x : axis == 1 ? p.y : p.z) = v;
            } else
                skip_value(Place::Face);
        }
        if (static_cast<long long>(out_.positions.size()) + 4 > MaxDxfPositions)
            throw Fault{Place::FaceTooMany};
        const int polygon = new_polygon(Place::FaceTooMany);
        const int first_corner = static_cast<int>(out_.corners.size());
        for (const point &p : corner) {
            const int slot = static_cast<int>(out_.positions.size());
            out_.positions.push_back(transform_point(p, transform_));
            out_.normals.push_back(point{});
            out_.corners.push_back(SourceCorner{slot, slot});
        }
        out_.polygons.push_back(SourcePolygon{first_corner, 4, false, -1});
        out_.root.push_back(polygon);
        out_.normals_order.push_back(polygon);
        return code;
    }

    // polyline: { 70 flags | 71 M | 72 N | other group } — a new group on the root, and the pool
    // its vertices fill.
    int read_polyline()
    {
        group_ = static_cast<int>(out_.groups.size());
        out_.groups.emplace_back();
        out_.root.push_back(-1 - group_);
        flags_ = 0;
        int m = 0, n = 0, code;
        while ((code = read_code(Place::PolylineHeader)) != 0) {
            if (code == 70)
                flags_ = read_int(Place::PolylineHeader);
            else if (code == 71)
                m = read_int(Place::PolylineHeader);
            else if (code == 72)
                n = read_int(Place::PolylineHeader);
            else
                skip_value(Place::PolylineHeader);
        }
        if (m <= 0 || n <= 0)
            throw Fault{Place::PolylineSize};
        mesh_pending_ = false;
        if (flags_ == 16 || flags_ == 17)
            make_mesh(m, n);
        else {
            make_pool(m);
            faces_left_ = n;
        }
        return code;
    }

    // A zero-filled pool of `size` positions and normals, placed after the tables so far.
    void make_pool(long long size)
    {
        if (size > MaxDxfPoolEntries || static_cast<long long>(out_.positions.size()) + size > MaxDxfPositions)
            throw Fault{Place::PolylineTooLarge};
        pool_base_ = static_cast<int>(out_.positions.size());
        pool_size_ = static_cast<int>(size);
        pool_next_ = 0;
        has_pool_ = true;
        out_.positions.resize(out_.positions.size() + static_cast<std::size_t>(size));
        out_.normals.resize(out_.positions.size());
        faces_left_ = 0;
    }

    // A polygon mesh of M rows of N vertices, vertex (i, j) at pool entry i N + j: two triangles
    // per cell, then with flags 17 two per cell of the row that closes the last row to the first.
    void make_mesh(int m, int n)
    {
        const long long entries = static_cast<long long>(m) * n; // both are below 2^31
        if (entries > MaxDxfPoolEntries)
            throw Fault{Place::PolylineTooLarge};
        const long long triangles = 2LL * (m - 1) * (n - 1) + (flags_ == 17 ? 2LL * (n - 1) : 0);
        if (static_cast<long long>(out_.polygons.size()) + triangles > MaxDxfPolygons)
            throw Fault{Place::PolylineTooLarge};
        make_pool(entries);
        const std::size_t count = static_cast<std::size_t>(triangles);
        out_.polygons.reserve(out_.polygons.size() + count);
        out_.corners.reserve(out_.corners.size() + 3 * count);
        std::vector<int> &members = out_.groups[static_cast<std::size_t>(group_)];
        members.reserve(count);
        const auto triangle = [&](int a, int b, int c) {
            const int polygon = static_cast<int>(out_.polygons.size());
            out_.polygons.push_back(SourcePolygon{static_cast<int>(out_.corners.size()), 3, false, -1});
            for (const int k : {a, b, c})
                out_.corners.push_back(SourceCorner{pool_base_ + k, pool_base_ + k});
            members.push_back(polygon);
        };
        for (int i = 0; i + 1 < m; ++i)
            for (int j = 0; j + 1 < n; ++j) {
                const int k = i * n + j;
                triangle(k, k + 1, k + n + 1);
                triangle(k, k + n + 1, k + n);
            }
        if (flags_ == 17)
            for (int j = 0; j + 1 < n; ++j) {
                const int h = (m - 1) * n + j;
                triangle(h, h + 1, j + 1);
                triangle(h, j + 1, j);
            }
        mesh_pending_ = true;
    }

    // SEQEND of a mesh: its normals step runs now that every position is known, over the
    // group's list (the triangles made last come first). A second SEQEND adds nothing.
    void end_mesh()
    {
        if ((flags_ != 16 && flags_ != 17) || !mesh_pending_)
            return;
        mesh_pending_ = false;
        const std::vector<int> &members = out_.groups[static_cast<std::size_t>(group_)];
        out_.normals_order.insert(out_.normals_order.end(), members.rbegin(), members.rend());
    }

    // The index of the layer named `name` among the filled entries, or -1.
    int find_layer(std::string_view name)
    {
        if (last_layer_ >= 0 && out_.parts[static_cast<std::size_t>(last_layer_)].name == name)
            return last_layer_;
        for (std::size_t i = 0; i < out_.parts.size(); ++i)
            if (out_.parts[i].name == name)
                return last_layer_ = static_cast<int>(i);
        return -1;
    }

    // vertex: { 8 layer | 10/20/30 position | 70 flags | 71..74 face indices | other group } —
    // a position into the pool (flags 64, 192) or a polyface face (flags 128).
    int read_vertex()
    {
        int layer = -1, flags = 0, code;
        point p;
        int index[4] = {};
        while ((code = read_code(Place::VertexValue)) != 0) {
            switch (code) {
            case 8: layer = find_layer(read_string(Place::VertexValue)); break;
            case 10: p.x = read_float(Place::VertexValue); break;
            case 20: p.y = read_float(Place::VertexValue); break;
            case 30: p.z = read_float(Place::VertexValue); break;
            case 70: flags = read_int(Place::VertexValue); break;
            case 71:
            case 72:
            case 73:
            case 74: index[code - 71] = read_int(Place::VertexValue); break;
            default: skip_value(Place::VertexValue);
            }
        }
        if (!has_pool_)
            throw Fault{Place::VertexNoPool};
        if (flags == 64 || flags == 192) {
            // Vertices beyond the pool's size have no slot and are dropped.
            if (pool_next_ < pool_size_)
                out_.positions[static_cast<std::size_t>(pool_base_ + pool_next_++)] = transform_point(p, transform_);
        } else if (flags == 128)
            add_face(index, layer);
        return code;
    }

    // A face record: the nonzero indices before the first zero, |index| - 1 into the pool.
    void add_face(const int (&index)[4], int layer)
    {
        int n = 0;
        while (n < 4 && index[n] != 0)
            ++n;
        if (n < 3)
            return;
        if (faces_left_ <= 0)
            throw Fault{Place::VertexTooManyFaces};
        for (int i = 0; i < n; ++i) {
            const long long entry = std::llabs(static_cast<long long>(index[i])) - 1;
            if (entry >= pool_size_)
                throw Fault{Place::VertexIndex};
        }
        const int polygon = new_polygon(Place::VertexTooManyPolygons);
        --faces_left_;
        out_.polygons.push_back(
            SourcePolygon{static_cast<int>(out_.corners.size()), static_cast<short>(n), false, layer});
        for (int i = 0; i < n; ++i) {
            const int slot = pool_base_ + static_cast<int>(std::llabs(static_cast<long long>(index[i])) - 1);
            out_.corners.push_back(SourceCorner{slot, slot});
        }
        out_.groups[static_cast<std::size_t>(group_)].push_back(polygon);
        out_.normals_order.push_back(polygon);
    }

    LineReader lines_;
    const Matrix &transform_;
    ModelSource &out_;

    // the current polyline and its pool
    int group_ = -1;
    int flags_ = 0;
    bool has_pool_ = false;
    int pool_base_ = 0, pool_size_ = 0, pool_next_ = 0;
    int faces_left_ = 0;
    bool mesh_pending_ = false; // a mesh whose normals step waits for its SEQEND
    int last_layer_ = -1;       // the layer the last lookup found
};

} // namespace

bool read_dxf(std::FILE *file, const char *file_name, const Matrix &transform, ModelSource &out)
{
    DxfReader reader(file, transform, out);
    try {
        reader.read_file();
    } catch (const Fault &fault) {
        report_line_error("DXF", static_cast<int>(fault.place), file_name, reader.lines());
        return false;
    }
    return true;
}

} // namespace fotrel
