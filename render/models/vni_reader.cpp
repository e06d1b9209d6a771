// The VNI file: `{` sections `}`, where a section is a table (`attribute`, `vertex`, `normal`,
// `uvw`, `rgb`, each `{ number N entries }`), a `shell NAME { ... }` of triangles, or any other
// word and a block that is skipped. The file is read through one buffer, token by token.
#include "render/models/vni_reader.h"

#include "fotrel/scene.h"
#include "fotrel/transform.h"
#include "render/core/affine_inverse.h"
#include "render/core/matrix.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <memory>
#include <string_view>

namespace fotrel {
namespace {

constexpr double Tolerance = 5e-5;
constexpr int NumberTextMax = 127; // a longer run of number characters is not a number

// Tokens of the file. Whitespace and control characters separate them and newlines are counted
// from 0; '#' and "//" start a comment to the end of the line, a '/' before anything else ends
// the input. A token starting with '+', '-', '.' or a digit is a number (the longest run of
// number characters, read whole); '{' and '}' stand alone; anything else is a word up to the
// next separator.
class Tokens {
public:
    enum Kind { End, Number, BadNumber, Open, Close, Word };

    explicit Tokens(std::FILE *file) : file_(file), buffer_(new char[BufferSize]) {}

    Kind next()
    {
        int c = skip_separators();
        if (c < 0)
            return kind_ = End;
        if (c == '{' || c == '}') {
            ++at_;
            return kind_ = c == '{' ? Open : Close;
        }
        if (c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9'))
            return kind_ = read_number();
        return kind_ = read_word();
    }

    Kind kind() const { return kind_; }
    double number() const { return number_; }
    long line() const { return line_; }
    std::string_view word() const { return {word_, static_cast<std::size_t>(word_length_)}; }
    bool word_too_long() const { return word_too_long_; }

    /// The current token is the word `keyword` (lower case), in any case.
    bool is(const char *keyword) const
    {
        if (kind_ != Word || word_too_long_)
            return false;
        int i = 0;
        for (; i < word_length_; ++i) {
            const auto c = static_cast<unsigned char>(word_[i]);
            const char lower = static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
            if (keyword[i] == '\0' || keyword[i] != lower)
                return false;
        }
        return keyword[i] == '\0';
    }

private:
    static bool separator(int c) { return c <= ' ' || c == 0x7f; }
    static bool number_character(int c)
    {
        return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
    }

    // The byte at the read position (refilling the buffer), or -1 at the end of the input.
    int peek()
    {
        if (at_ == size_) {
            if (ended_)
                return -1;
            size_ = std::fread(buffer_.get(), 1, BufferSize, file_);
            at_ = 0;
            if (size_ == 0) {
                ended_ = true;
                return -1;
            }
        }
        return static_cast<unsigned char>(buffer_[at_]);
    }

    // Consumes separators and comments; returns the first byte of the next token (not consumed).
    int skip_separators()
    {
        for (;;) {
            int c = peek();
            if (c < 0)
                return c;
            if (separator(c)) {
                if (c == '\n')
                    ++line_;
                ++at_;
                continue;
            }
            if (c == '/') {
                ++at_;
                if (peek() != '/') { // a lone '/' ends the input here
                    end_input();
                    return -1;
                }
                c = '#';
            }
            if (c != '#')
                return c;
            while ((c = peek()) >= 0 && c != '\n')
                ++at_;
        }
    }

    void end_input()
    {
        ended_ = true;
        at_ = size_ = 0;
    }

    Kind read_number()
    {
        char text[NumberTextMax + 1];
        int length = 0;
        bool too_long = false;
        for (int c; (c = peek()) >= 0 && number_character(c); ++at_) {
            if (length < NumberTextMax)
                text[length++] = static_cast<char>(c);
            else
                too_long = true;
        }
        if (too_long)
            return BadNumber;
        // Indices and counts are whole numbers: read short runs of digits directly (exactly the
        // double from_chars would give, as they are below 2^53).
        const bool negative = text[0] == '-';
        const int digits_from = text[0] == '-' || text[0] == '+' ? 1 : 0;
        if (length > digits_from && length - digits_from <= 15) {
            long long whole = 0;
            int i = digits_from;
            for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i)
                whole = whole * 10 + (text[i] - '0');
            if (i == length) {
                number_ = static_cast<double>(negative ? -whole : whole);
                return Number;
            }
        }
        // from_chars reads no '+' of its own, and no locale's decimal comma.
        const char *first = text, *last = text + length;
        if (first != last && *first == '+') {
            ++first;
            if (first != last && (*first == '+' || *first == '-'))
                return BadNumber;
        }
        double value = 0;
        const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
        if (error != std::errc() || end != last || !(std::fabs(value) <= static_cast<double>(FLT_MAX)))
            return BadNumber;
        number_ = std::fabs(value) < Tolerance ? 0 : value;
        return Number;
    }

    Kind read_word()
    {
        word_length_ = 0;
        word_too_long_ = false;
        for (int c; (c = peek()) >= 0 && !separator(c); ++at_) {
            if (word_length_ < VniWordMax)
                word_[word_length_++] = static_cast<char>(c);
            else
                word_too_long_ = true;
        }
        return Word;
    }

    static constexpr std::size_t BufferSize = 1 << 16;

    std::FILE *file_;
    std::unique_ptr<char[]> buffer_;
    std::size_t at_ = 0, size_ = 0;
    bool ended_ = false;
    long line_ = 0;
    Kind kind_ = End;
    double number_ = 0;
    char word_[VniWordMax];
    int word_length_ = 0;
    bool word_too_long_ = false;
};

// One of the file's point tables as the triangles index it: the entries of its latest section,
// from `base` on, `count` of them.
struct TableView {
    int base = 0;
    int count = 0;
    bool read = false;
};

enum class TableKind { Vertex, Normal, Uvw, Rgb };

class Reader {
    using enum VniError;

public:
    Reader(std::FILE *file, const char *file_name, const Matrix &transform, ModelSource &out)
        : tokens_(file), file_name_(file_name), transform_(transform), out_(out)
    {
        invertible_ = invert_3x3(transform.m, inverse_);
    }

    // file: '{' { section } '}'
    bool read()
    {
        if (tokens_.next() != Tokens::Open)
            return fail(NotStartingBrace);
        for (;;) {
            switch (tokens_.next()) {
            case Tokens::Close: return true;
            case Tokens::End: return fail(UnexpectedEnd);
            case Tokens::Word: break;
            default: return fail(SectionExpected);
            }
            if (!read_section())
                return false;
        }
    }

private:
    bool fail(VniError place)
    {
        report_line_error("CVNI", static_cast<int>(place), file_name_, tokens_.line());
        return false;
    }

    // The error for a token that is not the one expected: the end of the input, an unreadable
    // number, or what the context calls it.
    bool fail_unexpected(VniError place)
    {
        switch (tokens_.kind()) {
        case Tokens::End: return fail(UnexpectedEnd);
        case Tokens::BadNumber: return fail(UnreadableNumber);
        default: return fail(place);
        }
    }

    bool expect_number(double &value, VniError place)
    {
        if (tokens_.next() != Tokens::Number)
            return fail_unexpected(place);
        value = tokens_.number();
        return true;
    }

    bool expect_open(VniError place = VniError::MissingBrace)
    {
        return tokens_.next() == Tokens::Open || fail_unexpected(place);
    }

    // section: 'attribute' table | 'vertex' table | 'normal' table | 'uvw' table | 'rgb' table
    //        | 'shell' NAME '{' ... '}' | WORD block
    bool read_section()
    {
        if (tokens_.is("attribute"))
            return read_attributes();
        if (tokens_.is("vertex"))
            return read_table(TableKind::Vertex);
        if (tokens_.is("normal"))
            return read_table(TableKind::Normal);
        if (tokens_.is("uvw"))
            return read_table(TableKind::Uvw);
        if (tokens_.is("rgb"))
            return read_table(TableKind::Rgb);
        if (tokens_.is("shell"))
            return read_shell();
        return expect_open() && skip_block();
    }

    // block: '{' { token | block } '}', the '{' already read; depth is counted, not recursed.
    bool skip_block()
    {
        for (long depth = 1; depth > 0;) {
            switch (tokens_.next()) {
            case Tokens::Open: ++depth; break;
            case Tokens::Close: --depth; break;
            case Tokens::End: return fail(UnexpectedEnd);
            default: break;
            }
        }
        return true;
    }

    // '{' 'number' N, the opening of every table; N is refused when the table cannot grow by it.
    bool read_count(long held, long &count)
    {
        double value;
        if (!expect_open())
            return false;
        if (tokens_.next() != Tokens::Word || !tokens_.is("number"))
            return fail_unexpected(MissingNumberKeyword);
        if (!expect_number(value, NumberExpected))
            return false;
        if (!(value > -1) || std::trunc(value) > static_cast<double>(VniTableEntriesMax - held))
            return fail(TableCountOutOfRange);
        count = static_cast<long>(value);
        return true;
    }

    // attribute table: '{' 'number' N { NAME } '}'
    bool read_attributes()
    {
        const long base = static_cast<long>(out_.parts.size());
        long count;
        if (!read_count(base, count))
            return false;
        for (long given = 0;; ++given) {
            switch (tokens_.next()) {
            case Tokens::Close: attribute_base_ = base; return true;
            case Tokens::Word: break;
            default: return fail_unexpected(NameExpected);
            }
            if (given == count)
                return fail(TooManyEntries);
            if (tokens_.word_too_long())
                return fail(NameTooLong);
            ModelPart part;
            part.name = tokens_.word();
            part.registered = static_cast<GraphicsState *>(RiGetName(part.name.c_str()));
            out_.parts.push_back(std::move(part));
        }
    }

    // point table: '{' 'number' N { a b c } '}'
    bool read_table(TableKind kind)
    {
        TableView &view = table(kind);
        const long base = table_size(kind);
        long count;
        if (!read_count(base, count))
            return false;
        long given = 0;
        for (;; ++given) {
            const Tokens::Kind kind_read = tokens_.next();
            if (kind_read == Tokens::Close)
                break;
            if (kind_read != Tokens::Number)
                return fail_unexpected(NumberExpected);
            if (given == count)
                return fail(TooManyEntries);
            double value[3] = {tokens_.number()};
            if (!expect_number(value[1], ShortEntry) || !expect_number(value[2], ShortEntry))
                return false;
            store(kind,
                  point(static_cast<float>(value[0]), static_cast<float>(value[1]), static_cast<float>(value[2])));
        }
        // Normals not given are zero: the normal table always has its `number` of entries.
        if (kind == TableKind::Normal) {
            out_.normals.resize(static_cast<std::size_t>(base + count));
            given = count;
            normals_used_ = 0;
            singular_reported_ = false;
        }
        view = {static_cast<int>(base), static_cast<int>(given), true};
        return true;
    }

    TableView &table(TableKind kind)
    {
        switch (kind) {
        case TableKind::Vertex: return positions_;
        case TableKind::Normal: return normals_;
        case TableKind::Uvw: return uvws_;
        default: return colours_;
        }
    }

    long table_size(TableKind kind) const
    {
        switch (kind) {
        case TableKind::Vertex: return static_cast<long>(out_.positions.size());
        case TableKind::Normal: return static_cast<long>(out_.normals.size());
        case TableKind::Uvw: return static_cast<long>(out_.uvws.size());
        default: return static_cast<long>(out_.colours.size());
        }
    }

    void store(TableKind kind, const point &p)
    {
        switch (kind) {
        case TableKind::Vertex: out_.positions.push_back(transform_point(p, transform_)); break;
        case TableKind::Normal: out_.normals.push_back(to_camera_normal(p)); break;
        case TableKind::Uvw: out_.uvws.push_back(p); break;
        case TableKind::Rgb: out_.colours.push_back(color(p.x, p.y, p.z)); break;
        }
    }

    // eyenormal with the inverse worked out once: the same double arithmetic per normal. A
    // singular transformation is reported once per table, and its normals kept as given.
    point to_camera_normal(const point &n)
    {
        if (!invertible_) {
            if (singular_reported_)
                return n;
            singular_reported_ = true;
            return eyenormal(n, transform_.m);
        }
        const double nx = static_cast<double>(n.x), ny = static_cast<double>(n.y), nz = static_cast<double>(n.z);
        point result;
        float *out[3] = {&result.x, &result.y, &result.z};
        for (int i = 0; i < 3; ++i)
            *out[i] = static_cast<float>(nx * inverse_[i][0] + ny * inverse_[i][1] + nz * inverse_[i][2]);
        return result;
    }

    // The attribute table entry named `name` (exactly), or -1.
    int find_attribute(std::string_view name) const
    {
        for (std::size_t i = static_cast<std::size_t>(attribute_base_); i < out_.parts.size(); ++i)
            if (out_.parts[i].name == name)
                return static_cast<int>(i);
        return -1;
    }

    // shell: 'shell' NAME '{' { 'number' N | 'attribute' NAME | triangle | WORD block } '}'
    bool read_shell()
    {
        if (!positions_.read || !normals_.read)
            return fail(ShellBeforeTables);
        switch (tokens_.next()) {
        case Tokens::Word:
        case Tokens::Number: break;
        default: return fail_unexpected(ShellNameMissing);
        }
        if (!expect_open())
            return false;
        long limit = -1, triangles = 0;
        int attribute = -1;
        for (;;) {
            switch (tokens_.next()) {
            case Tokens::Close: return true;
            case Tokens::Open:
                if (limit < 0)
                    return false; // a triangle before the shell's `number`: stopped, no message
                if (triangles == limit)
                    return fail(TooManyTriangles);
                if (static_cast<long>(out_.polygons.size()) >= VniTrianglesMax)
                    return fail(FileTooManyTriangles);
                if (!read_triangle(attribute))
                    return false;
                ++triangles;
                continue;
            case Tokens::Word: break;
            default: return fail_unexpected(ShellStrayNumber);
            }
            if (tokens_.is("number")) {
                double value;
                if (!expect_number(value, ShellNumberMisplaced))
                    return false;
                if (value < 1)
                    return fail(ShellNumberBelowOne);
                if (value > static_cast<double>(VniTrianglesMax))
                    return fail(ShellNumberTooLarge);
                limit = static_cast<long>(value);
            } else if (tokens_.is("attribute")) {
                if (tokens_.next() != Tokens::Word)
                    return fail_unexpected(ShellAttributeMisplaced);
                // none when the table lacks it
                attribute = tokens_.word_too_long() ? -1 : find_attribute(tokens_.word());
            } else if (!expect_open() || !skip_block()) {
                return false;
            }
        }
    }

    // Three indices of a triangle's clause.
    bool read_indices(double (&index)[3])
    {
        for (double &value : index)
            if (!expect_number(value, NumberExpected))
                return false;
        return true;
    }

    // An index into `view`, truncated as an integer conversion does. A negative index gives
    // no value (-1) where `may_be_absent`, and is an error elsewhere.
    bool table_index(double value, const TableView &view, bool may_be_absent, int &index)
    {
        const double whole = std::trunc(value);
        if (whole < 0) {
            index = -1;
            return may_be_absent || fail(IndexOutOfRange);
        }
        if (whole >= view.count)
            return fail(IndexOutOfRange);
        index = view.base + static_cast<int>(whole);
        return true;
    }

    // triangle: '{' { 'vertex' i j k | 'normal' i j k | 'uvw' i j k | 'rgb' i j k
    //               | 'attribute' NAME | 'vf' block | 'in' a b c | 'out' a b c | token } '}'
    bool read_triangle(int attribute)
    {
        SourceCorner corners[3] = {{-1, -1}, {-1, -1}, {-1, -1}};
        bool has_vertex = false, has_normal = false;
        for (;;) {
            switch (tokens_.next()) {
            case Tokens::Close: return finish_triangle(corners, has_vertex, has_normal, attribute);
            case Tokens::End: return fail(UnexpectedEnd);
            case Tokens::Open: return fail(TriangleStrayBlock);
            case Tokens::Word: break;
            default: continue; // a number of no clause is ignored, as other words are
            }
            double index[3];
            if (tokens_.is("vertex")) {
                if (!read_indices(index))
                    return false;
                for (int i = 0; i < 3; ++i)
                    if (!table_index(index[i], positions_, false, corners[i].position))
                        return false;
                has_vertex = true;
            } else if (tokens_.is("normal")) {
                if (!read_indices(index))
                    return false;
                for (int i = 0; i < 3; ++i) {
                    if (std::trunc(index[i]) < 0) {
                        if (normals_used_ >= normals_.count)
                            return fail(NormalCounterPastEnd);
                        corners[i].normal = normals_.base + normals_used_++;
                    } else if (!table_index(index[i], normals_, false, corners[i].normal)) {
                        return false;
                    }
                }
                has_normal = true;
            } else if (tokens_.is("uvw") || tokens_.is("rgb")) {
                const bool uvw = tokens_.is("uvw");
                const TableView &view = uvw ? uvws_ : colours_;
                if (!read_indices(index))
                    return false;
                if (!view.read)
                    continue; // no table, no effect
                for (int i = 0; i < 3; ++i)
                    if (!table_index(index[i], view, true, uvw ? corners[i].uvw : corners[i].colour))
                        return false;
            } else if (tokens_.is("attribute")) {
                if (tokens_.next() != Tokens::Word)
                    return fail_unexpected(TriangleAttributeMisplaced);
                attribute = tokens_.word_too_long() ? -1 : find_attribute(tokens_.word());
                if (attribute < 0)
                    return fail(UnknownAttribute);
            } else if (tokens_.is("vf")) {
                if (!expect_open() || !skip_block())
                    return false;
            } else if (tokens_.is("in") || tokens_.is("out")) {
                if (!read_indices(index))
                    return false;
            }
        }
    }

    bool finish_triangle(SourceCorner (&corners)[3], bool has_vertex, bool has_normal, int attribute)
    {
        if (!has_vertex)
            return fail(TriangleWithoutVertex);
        if (!has_normal) {
            if (normals_.count - normals_used_ < 3)
                return fail(NormalsExhausted);
            for (SourceCorner &corner : corners)
                corner.normal = normals_.base + normals_used_++;
        }
        const int polygon = static_cast<int>(out_.polygons.size());
        out_.polygons.push_back({static_cast<int>(out_.corners.size()), 3, has_normal, attribute});
        out_.corners.insert(out_.corners.end(), corners, corners + 3);
        out_.root.push_back(polygon);
        out_.normals_order.push_back(polygon);
        return true;
    }

    Tokens tokens_;
    const char *file_name_;
    const Matrix &transform_;
    ModelSource &out_;
    double inverse_[3][3] = {};
    bool invertible_ = false;
    bool singular_reported_ = false;
    TableView positions_, normals_, uvws_, colours_;
    int normals_used_ = 0; // the normal counter, relative to the latest normal table
    long attribute_base_ = 0;
};

} // namespace

bool read_vni(std::FILE *file, const char *file_name, const Matrix &transform, ModelSource &out)
{
    Reader reader(file, file_name, transform, out);
    return reader.read();
}

} // namespace fotrel
