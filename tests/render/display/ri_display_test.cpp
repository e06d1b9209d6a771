// RiDisplay, the driver table and the display state RiBegin leaves.
#include "display_fixture.h"
#include "fotrel/display.h"
#include "fotrel/options.h"

namespace {

using display_testing::file_bytes;
using display_testing::make_display;
using display_testing::setup_for;
using RiDisplayTest = display_testing::DisplayTest;

// Looks up each type and makes its driver, then checks the resolution the driver reports and
// whether it can draw lines. Just the file and memory displays have no line drawing.
TEST(DisplayTable, FindsEveryTypeByItsExactName)
{
    const struct {
        const char *type;
        short xres, yres;
        bool lines;
    } cases[] = {
        {"framebuffer", 640, 480, true}, {"file", 640, 480, false},  {"kelvane", 640, 480, true},
        {"superframe", 640, 400, true},  {"window", 640, 480, true}, {"fwindow", 640, 480, true},
        {"mem", 640, 480, false},
    };
    for (const auto &c : cases) {
        fotrel::DisplaySetup setup = setup_for("rgb");
        // Starting from 1 x 1 shows that making the driver really fills in the resolution.
        setup.xres = setup.yres = 1;
        auto driver = make_display(c.type, setup);
        ASSERT_NE(driver, nullptr) << c.type;
        EXPECT_EQ(setup.xres, c.xres) << c.type; // "window" without an image: 640 x 480
        EXPECT_EQ(setup.yres, c.yres) << c.type;
        EXPECT_EQ(setup.pixel_aspect, 1) << c.type;
        EXPECT_EQ(driver->has_line(), c.lines) << c.type;
    }
    // Two names lead to the same table entry, so the lookup must return the identical pointer.
    EXPECT_EQ(fotrel::find_display("framebuffer"), fotrel::find_display("kelvane"));
    // Neither another letter case nor a longer or similar name may match, and a null name finds
    // nothing rather than being read.
    for (const char *unknown : {"File", "windows", "", "memory"})
        EXPECT_EQ(fotrel::find_display(unknown), nullptr) << unknown;
    EXPECT_EQ(fotrel::find_display(nullptr), nullptr);
}

TEST_F(RiDisplayTest, ResetLeavesTheFileDisplay)
{
    const short origin[2] = {1, 2};
    // Sets a different driver, name, mode and origin first, so that the reset has something to
    // undo.
    RiDisplay("out.rgb", "superframe", "rgba", "origin", origin, RI_NULL);
    fotrel::reset_display();
    const fotrel::DisplayState &display = fotrel::render_context().display;
    ASSERT_NE(display.driver, nullptr);
    EXPECT_FALSE(display.driver->has_line());
    EXPECT_FALSE(display.driver->takes_buffer());
    EXPECT_EQ(display.name, "ri.pic");
    EXPECT_EQ(display.type, "file");
    EXPECT_EQ(display.setup.mode, "rgb");
    EXPECT_EQ(display.setup.xres, 640);
    EXPECT_EQ(display.setup.yres, 480);
    EXPECT_FALSE(display.setup.append);
    EXPECT_EQ(display.origin_x, 0);
    EXPECT_EQ(display.step_y, 1);
    // The open name is an untyped pointer. For the file display it points to the name's text; for
    // the memory display it is the caller's buffer.
    EXPECT_STREQ(static_cast<const char *>(fotrel::display_open_name()), "ri.pic");
}

TEST_F(RiDisplayTest, StoresTheNameModeAndSharedParameters)
{
    const short origin[2] = {10, 20}, step[2] = {2, 3};
    const char *access = "append";
    // The unknown parameter is skipped without a message, as the empty recorder at the end
    // confirms.
    RiDisplay("picture.rgb", "superframe", "rgbz", "origin", origin, "step", step, "access", &access, "unknown", origin,
              RI_NULL);
    // A reference to the live state, so the checks after the second RiDisplay see what that call
    // changed.
    const fotrel::DisplayState &display = fotrel::render_context().display;
    EXPECT_EQ(display.name, "picture.rgb");
    EXPECT_EQ(display.type, "superframe");
    EXPECT_EQ(display.setup.mode, "rgbz");
    EXPECT_EQ(display.setup.yres, 400);
    EXPECT_TRUE(display.driver->has_line());
    EXPECT_EQ(display.origin_x, 10);
    EXPECT_EQ(display.origin_y, 20);
    EXPECT_EQ(display.step_x, 2);
    EXPECT_EQ(display.step_y, 3);
    EXPECT_TRUE(display.setup.append);

    // A pair without a value is passed over.
    RiDisplay("picture.rgb", "file", "rgb", "origin", nullptr, "access", nullptr, RI_NULL);
    // The origin carries over from the first call when no new value comes, but the append flag
    // does not and falls back to false.
    EXPECT_EQ(display.origin_x, 10);
    EXPECT_FALSE(display.setup.append);
    EXPECT_TRUE(recorder.texts().empty());
}

// An unknown type still replaces the name and the mode. The driver object and its resolution, 400
// rows for superframe, stay as they were; a null type acts the same way.
TEST_F(RiDisplayTest, AnUnknownTypeLeavesThePreviousDriver)
{
    RiDisplay("a.rgb", "superframe", "rgb", RI_NULL);
    const fotrel::DisplayDriver *before = fotrel::render_context().display.driver.get();
    RiDisplay("b.rgb", "hologram", "rgba", RI_NULL);
    const fotrel::DisplayState &display = fotrel::render_context().display;
    EXPECT_EQ(display.driver.get(), before);
    EXPECT_EQ(display.setup.yres, 400);
    EXPECT_EQ(display.name, "b.rgb");
    EXPECT_EQ(display.setup.mode, "rgba");
    RiDisplay("c.rgb", nullptr, "rgb", RI_NULL);
    EXPECT_EQ(display.driver.get(), before);
}

TEST_F(RiDisplayTest, APreviewGoesToMemoryOneSamplePerPixel)
{
    // The name "pri" starts a preview. From then on RiDisplay turns the requested "file" into
    // "mem" and takes the name pointer as the pixel buffer. It also sets the pixel steps and
    // sample counts to 1, where the next test finds 4 and 0.5 without a preview.
    RiBegin("pri");
    fotrel::reset_display();
    // Sized for the whole 640 x 480 display at three bytes per pixel. Static storage keeps these
    // 921600 bytes off the stack and fills them with zeros, so the buffer also ends at once when
    // read as text.
    static unsigned char buffer[3 * 640 * 480];
    RiDisplay(reinterpret_cast<const char *>(buffer), "file", "rgb", RI_NULL);
    const fotrel::RenderContext &context = fotrel::render_context();
    EXPECT_EQ(context.display.type, "mem");
    EXPECT_TRUE(context.display.driver->takes_buffer());
    EXPECT_EQ(context.display.name_pointer, buffer);
    EXPECT_EQ(fotrel::display_open_name(), buffer);
    EXPECT_EQ(context.options.pixel_step_x, 1);
    EXPECT_EQ(context.options.pixel_step_y, 1);
    EXPECT_EQ(context.options.samples_min, 1);
    EXPECT_EQ(context.options.samples_max, 1);
}

TEST_F(RiDisplayTest, WithoutPreviewOptionsStayAndMemoryTakesTheBuffer)
{
    // Zeroed because the pointer is passed as a name, and reading it as text must stop inside the
    // array.
    unsigned char buffer[3] = {};
    RiDisplay(reinterpret_cast<const char *>(buffer), "mem", "rgb", RI_NULL);
    const fotrel::RenderContext &context = fotrel::render_context();
    EXPECT_EQ(context.options.pixel_step_x, 4);
    EXPECT_EQ(context.options.samples_max, 0.5f);
    EXPECT_EQ(fotrel::display_open_name(), buffer);

    // A memory display left in place by an unknown type keeps its buffer.
    RiDisplay("not a buffer", "hologram", "rgb", RI_NULL);
    // The driver is still the memory display, so the open name must not become the new text: its
    // writes would then go into a string literal.
    EXPECT_EQ(fotrel::display_open_name(), buffer);
}

TEST_F(RiDisplayTest, FinishDisplayFinishesTheCurrentDriver)
{
    const std::string image = path("shot.rgb");
    RiDisplayV(image.c_str(), "file", "rgb", nullptr);
    // The driver belongs to the render context. It is opened and written here directly, but
    // finished through finish_display, which has to reach this same object.
    fotrel::DisplayDriver &driver = *fotrel::render_context().display.driver;
    driver.open({fotrel::display_open_name(), false, 1, 1, 0, 0});
    const std::uint16_t pixel[3] = {1, 2, 3};
    driver.write(pixel, 3);
    fotrel::finish_display();
    // The progress file next to the image shows one line of one done after the finish.
    EXPECT_NE(file_bytes(path("shot.ipr")).find("\xd7\xb2\xdd:1/1(100%)"), std::string::npos);
}

// A parameter carries the sort of its value, and a mismatch must be noticed before the pointer is
// followed. Each case is called first with the wrong sort and then with the right one.
TEST_F(RiDisplayTest, AValueOfTheWrongSortIsReportedOnceAndNotRead)
{
    const char *text = "a";
    const float numbers[3] = {1, 1, 1}; // read as a text pointer, these would point nowhere
    const short pair[2] = {2, 3};
    constexpr const char *display_message = "RiDisplayのパラメータに誤りがある";
    const struct {
        const char *type; // a display type; null: RiProjection
        const char *name;
        RiValueKind sort; // the sort the parameter reads
        const char *message;
    } cases[] = {
        {"file", "origin", RiValueKind::Numbers, display_message},
        {"superframe", "step", RiValueKind::Numbers, display_message},
        {"window", "step", RiValueKind::Numbers, display_message}, // the window reads "step" too
        {"file", "access", RiValueKind::Text, display_message},
        {"fwindow", "access", RiValueKind::Text, display_message}, // so does the file half
        {"mem", "size", RiValueKind::Numbers, display_message},
        {"framebuffer", "IO", RiValueKind::Numbers, "フレームバッファ指定に誤りがある"},
        {"kelvane", "IO", RiValueKind::Numbers, "フレームバッファ指定に誤りがある"},
        {nullptr, "fov", RiValueKind::Numbers, "RiProjectionのパラメータに誤りがある"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.type ? c.type : "RiProjection") + " " + c.name);
        const bool reads_text = c.sort == RiValueKind::Text;
        const RiValueKind other = reads_text ? RiValueKind::Numbers : RiValueKind::Text;
        // A text value is the address of a text pointer, while numbers are passed as the address
        // of the array itself.
        const void *wrong_value = reads_text ? static_cast<const void *>(numbers) : &text;
        // The display parameters get shorts, the field of view of RiProjection gets floats.
        const void *right_value = reads_text ? static_cast<const void *>(&text)
                                  : c.type   ? static_cast<const void *>(pair)
                                             : numbers;
        auto call = [&](const void *value, RiValueKind sort) {
            // The list ends with an entry whose name is null.
            const RiParam params[] = {{c.name, value, sort}, {nullptr, nullptr}};
            if (c.type)
                RiDisplayV(path("x.rgb").c_str(), c.type, "rgb", params);
            else
                RiProjectionV("perspective", params);
        };

        // Starts each case from the defaults, so that a step or an append flag set by the case
        // before cannot hide a failure. The recorder is emptied afterwards to hold just the
        // messages of the call.
        RiBegin(nullptr);
        recorder.clear();
        call(wrong_value, other);
        // Exactly one message is allowed, even for "step" and "access", which are read in two
        // places for some types.
        EXPECT_EQ(recorder.texts(), std::vector<std::string>{c.message});
        const fotrel::RenderContext &context = fotrel::render_context();
        // The defaults are still in place, so the mismatched value was not taken over.
        EXPECT_EQ(context.display.origin_x, 0);
        EXPECT_EQ(context.display.step_x, 1);
        EXPECT_FALSE(context.display.setup.append);
        EXPECT_EQ(context.options.fov, 90);
        RiStatus();

        recorder.clear();
        call(right_value, c.sort);
        EXPECT_TRUE(recorder.texts().empty());
    }
}

} // namespace
