// The mode file: polygon statements `p (x, y, z), (x, y, z, nx, ny, nz), ... ;` with '#'
// comments. Each polygon keeps positions and normals of its own.
#include "render/models/mode_reader.h"

#include "fotrel/frame.h"
#include "fotrel/transform.h"
#include "render/core/matrix.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

namespace fotrel {
namespace {

// Used twice: numbers nearer to zero than this are read as 0, and two corners closer than this on
// every axis count as one. Both happen on the file's own coordinates, before the transform.
constexpr double Tolerance = 5e-5;
// Counted after neighbouring repeats are merged; a closing repeat of the first corner still takes
// a slot until the statement ends.
constexpr int MaxVertices = 16;

// The file's text, read whole through one buffer.
bool read_all(std::FILE *file, std::string &text)
{
    char buffer[1 << 16];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, n);
    // fread gives 0 both at the end of the file and on an error; only ferror tells them apart.
    return !std::ferror(file);
}

// Tokens: a number, or any other character by itself; whitespace, control characters and
// comments between them; newlines counted from 0.
class Tokens {
public:
    // Only a reference is kept, so the string must outlive the tokens.
    explicit Tokens(const std::string &text) : text_(text) {}

    enum Kind { End, Number, Character };

    Kind next()
    {
        for (;;) {
            if (at_ >= text_.size())
                return kind_ = End;
            const auto c = static_cast<unsigned char>(text_[at_]);
            if (c == '\n')
                ++line_;
            if (c == '#') {
                // Stops on the newline without consuming it, so the next turn of the loop counts
                // it.
                while (at_ < text_.size() && text_[at_] != '\n')
                    ++at_;
                continue;
            }
            if (c <= ' ' || c == 0x7f) {
                ++at_;
                continue;
            }
            break;
        }
        const char c = text_[at_];
        if (c == '+' || c == '-' || c == '.' || std::isdigit(static_cast<unsigned char>(c))) {
            const char *start = text_.c_str() + at_;
            char *end = nullptr;
            // The string's terminating NUL stops strtod at the end of the text. It also accepts
            // forms such as "-inf", which coordinate() refuses later.
            const double value = std::strtod(start, &end);
            if (end == start) { // a sign or a point that starts no number
                ++at_;
                character_ = c;
                return kind_ = Character;
            }
            at_ += static_cast<std::size_t>(end - start);
            number_ = std::fabs(value) < Tolerance ? 0 : value;
            return kind_ = Number;
        }
        ++at_;
        character_ = c;
        return kind_ = Character;
    }

    // The kind is tested too because character_ keeps its old value when a number or the end is
    // read.
    bool is(char c) const { return kind_ == Character && character_ == c; }
    Kind kind() const { return kind_; }
    double number() const { return number_; }
    long line() const { return line_; }

private:
    const std::string &text_;
    std::size_t at_ = 0;
    long line_ = 0;
    Kind kind_ = End;
    char character_ = 0;
    double number_ = 0;
};

// A corner as written in the file, in double until add() narrows it; n stays zero when no normal
// was given.
struct Vertex {
    double p[3];
    double n[3];
    bool has_normal;
};

// Compares positions only, so a repeated corner with another normal is still a repeat.
bool same(const Vertex &a, const Vertex &b)
{
    for (int k = 0; k < 3; ++k)
        if (!(std::fabs(a.p[k] - b.p[k]) < Tolerance))
            return false;
    return true;
}

// Recursive descent with one current token and no way to step back: polygon() starts with 'p'
// current and ends on ';', vertex() starts on '(' and ends on ')'. A false result means the fault
// has already been reported.
class Reader {
public:
    Reader(const std::string &text, const char *file_name, const Matrix &transform, ModelSource &out)
        : tokens_(text), file_name_(file_name), transform_(transform), out_(out)
    {
    }

    bool run()
    {
        while (tokens_.next() != Tokens::End) {
            if (!tokens_.is('p'))
                return error(1);
            if (!polygon())
                return false;
        }
        return true;
    }

private:
    // Returns false so that callers can report and leave in one statement; the number tells which
    // step of the grammar failed.
    bool error(int place)
    {
        report_line_error("MODE", place, file_name_, tokens_.line());
        return false;
    }

    // One coordinate after a separator that has been read; a number that is not finite is
    // no coordinate.
    bool coordinate(double &value, int place)
    {
        if (tokens_.next() != Tokens::Number || !std::isfinite(tokens_.number()))
            return error(place);
        value = tokens_.number();
        return true;
    }

    // Consumes a token even when it does not match.
    bool followed_by(char c)
    {
        tokens_.next();
        return tokens_.is(c);
    }

    // `(x, y, z)` or `(x, y, z, nx, ny, nz)`; the '(' has been read.
    bool vertex(Vertex &v)
    {
        v = {};
        for (int k = 0; k < 3; ++k) {
            if (k > 0 && !followed_by(','))
                return error(2);
            if (!coordinate(v.p[k], 3))
                return false;
        }
        tokens_.next();
        // This comma already separates z from nx, so the loop below expects one only before ny and
        // nz.
        if (tokens_.is(',')) {
            for (int k = 0; k < 3; ++k) {
                if (k > 0 && !followed_by(','))
                    return error(4);
                if (!coordinate(v.n[k], 5))
                    return false;
            }
            v.has_normal = true;
            tokens_.next();
        }
        if (!tokens_.is(')'))
            return error(6);
        return true;
    }

    bool polygon()
    {
        Vertex kept[MaxVertices];
        int count = 0;
        for (;;) {
            if (!followed_by('('))
                return error(7);
            Vertex v;
            if (!vertex(v))
                return false;
            // Compared with the last corner kept, not the last one read: for x = 1, 1.00004,
            // 1.00008 the second is dropped, but the third is 0.00008 from the first and stays.
            if (count == 0 || !same(v, kept[count - 1])) {
                if (count == MaxVertices) {
                    RiErrorPrint(0, 0, "modeの領域を確保できません");
                    return false;
                }
                kept[count++] = v;
            }
            tokens_.next();
            if (tokens_.is(';'))
                break;
            if (!tokens_.is(','))
                return tokens_.kind() == Tokens::End ? error(8) : error(9);
        }
        // A square written with its first corner repeated at the end goes from 5 corners to 4. The
        // count test keeps a lone corner from being compared with itself.
        if (count > 1 && same(kept[count - 1], kept[0]))
            --count;
        if (count < 3)
            return true; // too few distinct corners: skipped without a message
        // Output is touched only once the whole statement has been read, so a faulty polygon
        // leaves nothing behind, though earlier ones remain.
        add(kept, count);
        return true;
    }

    // Positions and normals grow together, so one slot indexes both. Starting from empty output, a
    // triangle takes slots 0 to 2 and a following quad has first corner 3 and slots 3 to 6.
    void add(const Vertex *vertices, int count)
    {
        bool given = false;
        // One corner with a normal marks the whole polygon; its corners without one get a zero
        // normal.
        for (int i = 0; i < count; ++i)
            given = given || vertices[i].has_normal;
        const auto index = static_cast<int>(out_.polygons.size());
        out_.polygons.push_back({static_cast<int>(out_.corners.size()), static_cast<short>(count), given, -1});
        for (int i = 0; i < count; ++i) {
            const Vertex &v = vertices[i];
            const point p{float(v.p[0]), float(v.p[1]), float(v.p[2])};
            const point n{float(v.n[0]), float(v.n[1]), float(v.n[2])};
            const auto slot = static_cast<int>(out_.positions.size());
            out_.positions.push_back(transform_point(p, transform_));
            out_.normals.push_back(v.has_normal ? eyenormal(n, transform_.m) : point());
            out_.corners.push_back({slot, slot});
        }
        out_.root.push_back(index);
        out_.normals_order.push_back(index);
    }

    Tokens tokens_;
    const char *file_name_;
    const Matrix &transform_;
    ModelSource &out_;
};

} // namespace

bool read_mode(std::FILE *file, const char *file_name, const Matrix &transform, ModelSource &out)
{
    std::string text;
    if (!read_all(file, text)) {
        report_line_error("MODE", 10, file_name, 0);
        return false;
    }
    return Reader(text, file_name, transform, out).run();
}

} // namespace fotrel
