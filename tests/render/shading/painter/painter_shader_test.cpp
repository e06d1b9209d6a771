// The painter shaders: binding by name, the brushes they leave, and renders through the paint
// pass.
#include "fotrel/options.h"
#include "fotrel/render.h"
#include "fotrel/shaders.h"
#include "render/core/render_context.h"
#include "render/output/paint_pass.h"
#include "render/shading/random.h"
#include "support/recording_display.h"
#include "support/render_fixture.h"
#include "support/test_shaders.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using testing_support::RecordingDisplay;
using PainterTest = testing_support::RenderTest;
using Cell = fotrel::PainterBrush::Cell;

const t_rayshader &painter() { return *fotrel::render_context().shaders.painter; }
const fotrel::PainterBrush &brush() { return *static_cast<const fotrel::PainterBrush *>(painter().param); }

// Cell (j, i) of a brush block `width` cells wide.
const Cell &cell_of(const void *block, int j, int i, int width)
{
    const auto *cells = static_cast<const unsigned char *>(block) + offsetof(fotrel::PainterBrush, cells);
    return *reinterpret_cast<const Cell *>(cells + static_cast<std::size_t>(j + i * width) * sizeof(Cell));
}
const Cell &cell(int j, int i) { return cell_of(painter().param, j, i, brush().width); }

// Runs the bound painter's shade for a pixel of colour `ci` with normal `n`.
void shade(const color &ci, const point &n = {0, 0, -1})
{
    shading::Ci = ci;
    shading::N = n;
    painter().table->shade(painter().param);
}

void bind(const char *name, std::vector<RiParam> pairs = {})
{
    pairs.push_back({nullptr, nullptr});
    RiPainterV(name, pairs.data());
}

constexpr float Zero = 0, One = 1;

TEST_F(PainterTest, EachPainterIsFoundByNameWithRoomForItsBrush)
{
    const struct {
        const char *name;
        int cells;
    } painters[] = {{"beta", 1}, {"brush", 257}, {"normal", 82}, {"filter", 26}};
    for (const auto &row : painters) {
        bind(row.name);
        ASSERT_NE(fotrel::render_context().shaders.painter, nullptr) << row.name;
        EXPECT_EQ(painter().table->paramsize,
                  offsetof(fotrel::PainterBrush, cells) + static_cast<std::size_t>(row.cells) * sizeof(Cell))
            << row.name;
    }
    EXPECT_TRUE(recorder.messages().empty());

    const t_rayshadertbl *filter = painter().table;
    RiPainter("Brush", RI_NULL); // names are compared exactly
    EXPECT_EQ(recorder.texts(), std::vector<std::string>{"未登録のペイントシェーダを指定した"});
    EXPECT_EQ(painter().table, filter);
    RiBegin(nullptr);
    EXPECT_EQ(fotrel::render_context().shaders.painter, nullptr);
}

// Whether pixel (x, y) of each pattern is set, from its shape rather than its rows.
bool in_pattern(char id, int x, int y)
{
    const int diagonal = (x + y) % 16;
    switch (id) {
    case '0': return x + y == 15 || x + y == 16;
    case '1': return diagonal == 15 || diagonal == 11;
    case '2': return diagonal == 15 || diagonal == 11 || diagonal == 7;
    case '3': return (x + y) % 4 == 3;
    case '4': {
        const int row = y < 8 ? y : 15 - y; // the lower half mirrors the upper
        return x == 7 - row || x == 8 + row;
    }
    default: return false;
    }
}

TEST_F(PainterTest, BrushCellsFollowThePatternsOfTheirIds)
{
    // alpha 1 without alpha noise: the pattern's cells are opaque, the others clear
    for (const char *id : {"0", "1", "2", "3", "4", "04"}) {
        const char *text = id;
        bind("brush", {{"id", &text}, {"alpha_noise", &Zero}});
        ASSERT_EQ(brush().width, 16);
        ASSERT_EQ(brush().height, 16);
        shade({0.5f, 0.5f, 0.5f});
        for (int i = 0; i < 16; ++i)
            for (int j = 0; j < 16; ++j) {
                bool expected = false;
                for (const char *c = id; *c; ++c)
                    expected = expected || in_pattern(*c, j, i);
                EXPECT_EQ(cell(j, i).alpha, expected ? 1.0f : 0.0f) << "id " << id << " cell " << j << "," << i;
            }
    }
    EXPECT_TRUE(recorder.messages().empty());
}

TEST_F(PainterTest, BrushRangesSampleThePattern)
{
    const float every_second[3] = {0, 16, 2}, lower_half[3] = {8, 16, 1};
    bind("brush", {{"xrange", every_second}, {"yrange", lower_half}, {"alpha_noise", &Zero}});
    ASSERT_EQ(brush().width, 8);
    ASSERT_EQ(brush().height, 8);
    shade({1, 1, 1});
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
            EXPECT_EQ(cell(j, i).alpha, in_pattern('0', 2 * j, 8 + i) ? 1.0f : 0.0f) << j << "," << i;
}

TEST_F(PainterTest, BrushVariesEachComponentAndAlphaByItsOwnDraw)
{
    const color tint{1, 0.5f, 0};
    const float alpha = 0.9f;
    bind("brush", {{"color", &tint}, {"alpha", &alpha}});
    const color ci{0.2f, 0.5f, 0.8f};
    fotrel::Random expected = fotrel::random_generator();
    shade(ci);
    auto n = [&expected] { return 2 * (static_cast<float>(expected.next()) / float(fotrel::RandomMax)) - 1; };
    bool cells_differ = false;
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 16; ++j) {
            const Cell &c = cell(j, i);
            // three draws for the colour, a fourth for the alpha of a pattern cell only
            const float r = ci.r + n() * 0.1f * tint.r, g = ci.g + n() * 0.1f * tint.g;
            n(); // blue's draw
            EXPECT_FLOAT_EQ(c.colour.r, r);
            EXPECT_FLOAT_EQ(c.colour.g, g);
            EXPECT_EQ(c.colour.b, ci.b); // a tint of 0 leaves the component as it is
            EXPECT_NEAR(c.colour.r, ci.r, 0.1f);
            EXPECT_NEAR(c.colour.g, ci.g, 0.05f);
            if (in_pattern('0', j, i)) {
                const float a = alpha - 0.3f + n() * 0.3f;
                EXPECT_FLOAT_EQ(c.alpha, a);
                EXPECT_GE(c.alpha, alpha - 0.6f - 1e-6f);
                EXPECT_LE(c.alpha, alpha + 1e-6f);
            } else {
                EXPECT_EQ(c.alpha, 0);
            }
            cells_differ = cells_differ || c.colour.r != cell(0, 0).colour.r;
        }
    EXPECT_TRUE(cells_differ);
}

TEST_F(PainterTest, TheLastBrushBindingSetsTheNoiseOfEveryBrush)
{
    bind("brush", {{"color_noise", &Zero}, {"alpha_noise", &Zero}});
    const void *first = painter().param;
    const float half = 0.5f;
    bind("brush", {{"alpha", &half}, {"alpha_noise", &Zero}}); // color_noise back to its 0.1
    // the first block, shaded now, takes the settings of the last binding
    shading::Ci = {0.5f, 0.5f, 0.5f};
    painter().table->shade(const_cast<void *>(first));
    EXPECT_EQ(cell_of(first, 15, 0, 16).alpha, 0.5f);
    bool varied = false;
    for (int j = 0; j < 16; ++j)
        varied = varied || cell_of(first, j, 0, 16).colour.r != 0.5f;
    EXPECT_TRUE(varied);
}

TEST_F(PainterTest, BadBrushParametersAreReportedAndTheBrushStaysInItsMask)
{
    const char *unknown = "9", *mixed = "0x", *number_text = "2";
    const float wide[3] = {-8, 40, 1}, no_step[3] = {0, 16, 0}, backwards[3] = {0, 16, -1};
    const float number = 3;
    auto diagonal = [](int j, int i) { return in_pattern('0', j, i); };
    const struct {
        const char *what;
        std::vector<RiParam> pairs;
        std::function<bool(int, int)> opaque; // which cells of the 16 x 16 brush are opaque
    } cases[] = {
        {"id outside 0..4", {{"id", &unknown}}, [](int, int) { return false; }},
        {"one id of two unknown", {{"id", &mixed}}, diagonal},
        // 16 samples from x = -8: the square's pixels begin at sample 8
        {"more than 16 columns", {{"xrange", wide}}, [](int j, int i) { return j >= 8 && in_pattern('0', j - 8, i); }},
        {"a step of 0", {{"yrange", no_step}}, [](int j, int) { return j == 15; }}, // row 0 sixteen times
        {"a step backwards", {{"xrange", backwards}}, [](int j, int i) { return j == 0 && i == 15; }},
        {"a number for the id", {{"id", &number, RiValueKind::Numbers}}, diagonal},
        {"a text for a range", {{"xrange", &number_text, RiValueKind::Text}}, diagonal},
        {"a missing value", {{"alpha", nullptr}}, diagonal},
    };
    for (const auto &c : cases) {
        recorder.clear();
        std::vector<RiParam> pairs = c.pairs;
        pairs.insert(pairs.begin(), {"alpha_noise", &Zero});
        bind("brush", pairs);
        EXPECT_EQ(recorder.texts(), std::vector<std::string>{"ブラシのパラメータに誤りがある"}) << c.what;
        ASSERT_EQ(brush().width, 16) << c.what;
        ASSERT_EQ(brush().height, 16) << c.what;
        shade({1, 1, 1});
        for (int i = 0; i < 16; ++i)
            for (int j = 0; j < 16; ++j)
                EXPECT_EQ(cell(j, i).alpha, c.opaque(j, i) ? 1.0f : 0.0f) << c.what << ": " << j << "," << i;
    }
}

TEST_F(PainterTest, BetaIsThePixelItself)
{
    bind("beta");
    EXPECT_EQ(brush().width, 1);
    shade({0.25f, 0.5f, 0.75f});
    EXPECT_EQ(brush().width, 1);
    EXPECT_EQ(brush().height, 1);
    EXPECT_EQ(cell(0, 0).colour, color(0.25f, 0.5f, 0.75f));
    EXPECT_EQ(cell(0, 0).alpha, 1);
}

TEST_F(PainterTest, FilterStampsATentOfThePixelColour)
{
    bind("filter");
    ASSERT_EQ(brush().width, 3);
    ASSERT_EQ(brush().height, 3);
    const float tent[3] = {0.5f, 1, 0.5f};
    shade({0.1f, 0.2f, 0.3f});
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            EXPECT_FLOAT_EQ(cell(j, i).alpha, tent[i] * tent[j]);
            EXPECT_EQ(cell(j, i).colour, color(0.1f, 0.2f, 0.3f));
        }
    EXPECT_EQ(cell(1, 1).alpha, 1);
    EXPECT_EQ(cell(0, 2).alpha, 0.25f);

    const char *wide = "5";
    const float ks = 0.6f;
    bind("filter", {{"id", &wide}, {"Ks", &ks}});
    ASSERT_EQ(brush().width, 5);
    const float tent5[5] = {1.0f / 3, 2.0f / 3, 1, 2.0f / 3, 1.0f / 3};
    shade({1, 0, 0});
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            EXPECT_FLOAT_EQ(cell(j, i).alpha, ks * tent5[i] * tent5[j]) << j << "," << i;
    EXPECT_EQ(cell(4, 4).colour, color(1, 0, 0));
    EXPECT_TRUE(recorder.messages().empty());

    bind("filter", {{"Ks", nullptr}});
    EXPECT_EQ(recorder.texts(), std::vector<std::string>{"フィルタパラメータに誤りがある"});
    EXPECT_EQ(brush().width, 3); // the defaults stay
}

TEST_F(PainterTest, NormalDrawsAStrokeTowardsWhereTheNormalPoints)
{
    bind("normal");
    const color ci{0.8f, 0.4f, 0.2f};
    // (column, row, weight) of the cells the stroke paints; every other cell is clear
    using Painted = std::vector<std::tuple<int, int, float>>;
    const struct {
        point n;
        Painted cells;
    } cases[] = {
        {{1, 0, 0}, {{4, 4, 1}, {5, 4, 1}, {6, 4, 1}, {7, 4, 1}}},
        {{-1, 0, 0}, {{4, 4, 1}, {3, 4, 1}, {2, 4, 1}, {1, 4, 1}}},
        {{0, 1, 0}, {{4, 4, 1}, {4, 3, 1}, {4, 2, 1}, {4, 1, 1}}}, // up the screen
        {{0, 0.3f, 0.9f}, {{4, 4, 1}, {4, 3, 1}}},                 // 1.2 cells: two steps
        {{0.6f, 0.3f, 0.7f}, {{4, 4, 1}, {5, 3, 0.5f}, {5, 4, 0.5f}, {6, 3, 1}}},
        // steep, down and to the left: the colour split between neighbours across the rows
        {{-0.5f, -0.75f, 0.4f},
         {{4, 4, 1}, {3, 5, 2.0f / 3}, {4, 5, 1.0f / 3}, {2, 6, 1.0f / 3}, {3, 6, 2.0f / 3}, {2, 7, 1}}},
    };
    for (const auto &c : cases) {
        shade(ci, c.n);
        ASSERT_EQ(brush().width, 9);
        ASSERT_EQ(brush().height, 9);
        std::vector<float> weights(81, 0);
        for (const auto &[column, row, weight] : c.cells)
            weights[static_cast<std::size_t>(column + row * 9)] = weight;
        for (int i = 0; i < 9; ++i)
            for (int j = 0; j < 9; ++j) {
                const float w = weights[static_cast<std::size_t>(j + i * 9)];
                EXPECT_EQ(cell(j, i).alpha, w > 0 ? 1.0f : 0.0f) << j << "," << i;
                EXPECT_NEAR(cell(j, i).colour.r, w * ci.r, 1e-6f) << j << "," << i;
                EXPECT_NEAR(cell(j, i).colour.b, w * ci.b, 1e-6f) << j << "," << i;
            }
    }
    for (const point facing : {point{0, 0, 1}, point{0, 0, -1}, point{NAN, 0, 1}}) {
        shade(ci, facing);
        EXPECT_EQ(brush().width, 1);
        EXPECT_EQ(brush().height, 1);
        EXPECT_EQ(cell(0, 0).colour, ci);
        EXPECT_EQ(cell(0, 0).alpha, 1);
    }
}

// A recording display that also gives back what it holds, for the blended cells.
class ReadingDisplay : public RecordingDisplay {
public:
    using RecordingDisplay::RecordingDisplay;
    void read(std::uint16_t *words, int count) override
    {
        for (int i = 0; i < count; ++i)
            words[i] = static_cast<std::uint16_t>(values[static_cast<std::size_t>(position + i)]);
    }
};

constexpr int Width = 32, Height = 24;

ReadingDisplay &reading_display(const char *mode)
{
    testing_support::record_display(Width, Height, mode);
    fotrel::DisplayState &display = fotrel::render_context().display;
    const int per_pixel = static_cast<RecordingDisplay &>(*display.driver).per_pixel;
    display.driver = std::make_unique<ReadingDisplay>(Width, Height, per_pixel);
    return static_cast<ReadingDisplay &>(*display.driver);
}

// A red ball in front of the camera on a blue background, every pixel traced.
void describe_scene()
{
    RiPixelStep(1, 1);
    RiWorldBegin();
    RiBackColor({0, 0, 1});
    RiAttributeBegin();
    RiColor({1, 0, 0});
    RiSurface(&testing_support::ConstantSurface, RI_NULL);
    const point centre{0, 0, 5};
    SceneNode *ball = RiPrimitive("sphere", "Sc", &centre, RI_NULL);
    RiAttributeEnd();
    RiSolidInstance(ball);
}

int render_to_end()
{
    int steps = 1;
    while (RiRayExec(1) == 0 && steps < 100000)
        ++steps;
    return steps;
}

TEST_F(PainterTest, BetaPaintsEveryPixelInItsRenderedColour)
{
    RecordingDisplay &plain = testing_support::record_display(Width, Height);
    describe_scene();
    RiWorldEnd();
    render_to_end();
    const std::vector<int> rendered = plain.values;

    RiBegin(nullptr);
    RecordingDisplay &painted = testing_support::record_display(Width, Height);
    bind("beta");
    describe_scene();
    RiWorldEnd();
    // 32 x 24 positions make 24 cells of 32, one stroke per cell and pass: each position once.
    EXPECT_EQ(render_to_end(), Width * Height);
    EXPECT_EQ(painted.calls.back(), "finish");
    int red = 0;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            ASSERT_NE(painted.at(x, y), -1) << x << "," << y;
            // the samples are jittered: only pixels inside one colour region match for certain
            bool uniform = true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = std::clamp(x + dx, 0, Width - 1), ny = std::clamp(y + dy, 0, Height - 1);
                    uniform = uniform && rendered[static_cast<std::size_t>((ny * Width + nx) * 3)] ==
                                             rendered[static_cast<std::size_t>((y * Width + x) * 3)];
                }
            if (uniform) {
                for (int channel = 0; channel < 3; ++channel)
                    EXPECT_EQ(painted.at(x, y, channel),
                              rendered[static_cast<std::size_t>((y * Width + x) * 3 + channel)])
                        << x << "," << y;
            }
            red += painted.at(x, y, 0) == 255;
        }
    EXPECT_GT(red, 4);
    EXPECT_TRUE(recorder.messages().empty());
}

TEST_F(PainterTest, AStrokeBlendsItsCellsOverThePixelsAroundThePosition)
{
    // "rgbn": six words a pixel, the normal's three kept as they are
    ReadingDisplay &display = reading_display("rgbn");
    bind("filter");
    describe_scene();
    RiWorldEnd();
    std::fill(display.values.begin(), display.values.end(), 100);
    ASSERT_EQ(RiRayExec(1), 0);
    // the centre is the one pixel the stroke replaced outright: its red is 0 or 255
    int centre_x = -1, centre_y = -1;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            if (display.at(x, y, 0) != 100 && display.at(x, y, 0) % 255 == 0)
                centre_x = x, centre_y = y;
    ASSERT_NE(centre_x, -1);
    const int value[3] = {display.at(centre_x, centre_y, 0), display.at(centre_x, centre_y, 1),
                          display.at(centre_x, centre_y, 2)};
    int changed = 0;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const int dx = std::abs(x - centre_x), dy = std::abs(y - centre_y);
            for (int word = 3; word < 6; ++word)
                EXPECT_EQ(display.at(x, y, word), 100) << "normal word " << word << " of " << x << "," << y;
            if (dx > 1 || dy > 1) {
                EXPECT_EQ(display.at(x, y, 0), 100) << x << "," << y;
                continue;
            }
            ++changed;
            const float alpha = (dx ? 0.5f : 1.0f) * (dy ? 0.5f : 1.0f);
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_EQ(display.at(x, y, channel),
                          static_cast<int>(100 * (1 - alpha) + static_cast<float>(value[channel]) * alpha))
                    << x << "," << y << " channel " << channel;
        }
    EXPECT_GE(changed, 4); // clipped at the image's edge, at least a corner of the tent
}

TEST_F(PainterTest, BrushStrokesCoverTheImage)
{
    ReadingDisplay &display = reading_display("rgb");
    bind("brush", {{"alpha_noise", &Zero}, {"color_noise", &Zero}});
    RiPainterLoop(16);
    describe_scene();
    RiWorldEnd();
    render_to_end();
    EXPECT_EQ(display.calls.back(), "finish");
    int painted = 0;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            if (display.at(x, y, 2) != -1) {
                ++painted;
                // opaque cells without noise: each pixel is red or blue as a traced one is
                EXPECT_TRUE((display.at(x, y, 0) == 255) != (display.at(x, y, 2) == 255)) << x << "," << y;
            }
    // a stroke at every position, and each stroke paints its own centre
    EXPECT_EQ(painted, Width * Height);
}

} // namespace

namespace {

// A render of the red ball into the caller's memory, painted by `name` or, with null, traced.
std::vector<unsigned char> memory_render(const char *name)
{
    std::vector<unsigned char> rgb(Width * Height * 3, 7);
    RiBegin(nullptr);
    RiFormat(Width, Height, 1);
    RiDisplay(reinterpret_cast<const char *>(rgb.data()), "mem", "rgb", RI_NULL);
    if (name)
        bind(name);
    describe_scene();
    RiWorldEnd();
    render_to_end();
    return rgb;
}

// The memory and file displays write in sequence, wherever the paint pass seeks: the painting is
// kept in a frame of its own and written out line by line when it is done. A scene paints the
// same way every time.
TEST_F(PainterTest, ADisplayThatWritesInSequenceReceivesThePaintingWhole)
{
    const std::vector<unsigned char> traced = memory_render(nullptr), painted = memory_render("beta");
    int compared = 0;
    for (int y = 1; y + 1 < Height; ++y)
        for (int x = 1; x + 1 < Width; ++x) {
            const auto red = [&](const std::vector<unsigned char> &image, int px, int py) {
                return image[static_cast<std::size_t>((py * Width + px) * 3)];
            };
            bool uniform = true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    uniform = uniform && red(traced, x + dx, y + dy) == red(traced, x, y);
            if (!uniform)
                continue;
            ++compared;
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_EQ(painted[static_cast<std::size_t>((y * Width + x) * 3 + channel)],
                          traced[static_cast<std::size_t>((y * Width + x) * 3 + channel)])
                    << x << "," << y;
        }
    EXPECT_GT(compared, Width * Height / 2);
    EXPECT_EQ(memory_render("brush"), memory_render("brush"));
    EXPECT_NE(memory_render("brush"), traced);
}

} // namespace
