// The raw image file and its progress log, byte by byte.
#include "display_fixture.h"
#include "render/display/progress_log.h"

#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using display_testing::file_bytes;
using display_testing::file_mode;
using display_testing::FileSizeLimit;
using display_testing::open_info;
using display_testing::setup_for;
using display_testing::write_words;

// The log's words in CP932.
const std::string Start = "\x8a\x4a\x8e\x6e:"; // 開始:
// Half-width katakana take one byte each in CP932, so this word with its colon is 4 bytes, against
// 5 for the two kanji words. The byte counts of the log size test rest on this.
const std::string Lines = "\xd7\xb2\xdd:";     // ﾗｲﾝ:
const std::string End = "\x8f\x49\x97\xb9:";   // 終了:

// The newlines are dropped, and a last line without one still counts, so tests that care about a
// half-written line look at the final byte as well.
std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The fixed 24-character date: "Wed Jan  2 03:04:05 2024".
bool is_log_date(const std::string &text)
{
    static const std::string weekdays = "SunMonTueWedThuFriSat";
    static const std::string months = "JanFebMarAprMayJunJulAugSepOctNovDec";
    if (text.size() != 24 || weekdays.find(text.substr(0, 3)) % 3 != 0 || months.find(text.substr(4, 3)) % 3 != 0)
        return false;
    // d: a digit, b: a blank or a digit, anything else itself.
    const std::string shape = "--- --- bd dd:dd:dd dddd";
    // Starts behind the weekday. Literal characters are compared only from index 8 on, because the
    // dashes at 4 to 6 stand for the month; the blanks at 3 and 7 are therefore checked after the
    // loop.
    for (std::size_t i = 3; i < shape.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (shape[i] == 'd' ? !digit : shape[i] == 'b' ? !(digit || text[i] == ' ') : i >= 8 && text[i] != shape[i])
            return false;
    }
    return text[3] == ' ' && text[7] == ' ';
}

// "開始: " and the date.
void expect_dated(const std::string &line, const std::string &word)
{
    // Has to be an assertion: it proves that the line is at least as long as the word and its
    // blank, without which the substr below could throw.
    ASSERT_EQ(line.substr(0, word.size() + 1), word + " ") << line;
    EXPECT_TRUE(is_log_date(line.substr(word.size() + 1))) << line;
}

class FileDisplayTest : public display_testing::DisplayTest {
protected:
    // Makes a raw file driver, with an access parameter only if one is given. The setup is a
    // member because the driver's creation fills in values that a test reads afterwards.
    std::unique_ptr<fotrel::DisplayDriver> file(const char *access = nullptr)
    {
        setup = setup_for("rgb");
        std::vector<RiParam> pairs;
        if (access)
            pairs.push_back({"access", &access_text});
        // The parameter holds the address of this member, not the text, so setting it now is early
        // enough: the list is first read in make_display. A local variable would be gone once file
        // returns.
        access_text = access;
        auto driver = display_testing::make_display("file", setup, pairs);
        EXPECT_NE(driver, nullptr);
        return driver;
    }

    // A line of `columns` rgb pixels whose bytes count up from `first`; the high bits of each
    // word must not reach the file.
    static std::vector<std::uint16_t> line(int columns, int first)
    {
        // For first = 10 and i = 1 the word is 0x200 + 11 = 0x20B, of which only 0x0B belongs in
        // the file. The high part differs per channel, so a leaked byte would show.
        std::vector<std::uint16_t> words;
        for (int i = 0; i < 3 * columns; ++i)
            words.push_back(static_cast<std::uint16_t>(0x100 * (i % 3 + 1) + first + i));
        return words;
    }

    // What the file should hold for line() with the same arguments: the low byte of each word.
    static std::string line_bytes(int columns, int first)
    {
        std::string bytes;
        for (int i = 0; i < 3 * columns; ++i)
            bytes.push_back(static_cast<char>(first + i));
        return bytes;
    }

    fotrel::DisplaySetup setup;
    const char *access_text = nullptr;
};

TEST_F(FileDisplayTest, WritesRawBytesAndTheProgressLog)
{
    auto driver = file();
    // Nobody set a size, so this is the default that making the driver puts into the setup.
    EXPECT_EQ(setup.xres, 640);
    EXPECT_EQ(setup.yres, 480);
    EXPECT_FALSE(driver->has_line());

    const std::string image = path("image.rgb");
    driver->open({image.c_str(), false, 4, 2, 3, 5});
    // With a second argument of 0, seek answers with the bytes the file already holds: 0 before
    // the first line, then 4 pixels * 3 bytes = 12. The render loop uses the answer to skip
    // finished pixels. A second argument of 1 is refused with -1.
    EXPECT_EQ(driver->seek(3 * 640 + 5, 0), 0);
    write_words(*driver, line(4, 10));
    EXPECT_EQ(driver->seek(4 * 640 + 5, 0), 12);
    EXPECT_EQ(driver->seek(0, 1), -1);
    write_words(*driver, line(4, 40));
    driver->finish();

    EXPECT_EQ(file_bytes(image), line_bytes(4, 10) + line_bytes(4, 40));
    struct stat info {};
    ASSERT_EQ(stat(image.c_str(), &info), 0);
    // Only the owner's bits are compared, since those of group and others depend on the umask of
    // whoever runs the test.
    EXPECT_EQ(info.st_mode & 0700, 0600);

    const std::vector<std::string> log = lines_of(file_bytes(path("image.ipr")));
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0], "4 2 3 5 rgb");
    expect_dated(log[1], Start);
    EXPECT_EQ(log[2], Lines + "2/2(100%)");
    expect_dated(log[3], End);
    EXPECT_EQ(file_bytes(path("image.ipr")).back(), '\n');
}

TEST_F(FileDisplayTest, FinishReportsTheLinesWrittenOnce)
{
    auto driver = file();
    const std::string image = path("part.RGB");
    driver->open(open_info(image.c_str(), 2, 3));
    write_words(*driver, line(2, 0));
    driver->finish();
    driver->finish(); // e.g. before a later message box: nothing more
    const std::vector<std::string> log = lines_of(file_bytes(path("part.ipr")));
    ASSERT_EQ(log.size(), 4u);
    // One line of three was written; the count comes from the lines received, not from the size
    // asked for. Four log lines also show that the second finish added none.
    EXPECT_EQ(log[2], Lines + "1/3(33%)");
    // A finished display writes nothing more.
    write_words(*driver, line(2, 0));
    // The file holds 6 bytes, yet a finished display answers 0, as it no longer has an open file
    // to measure.
    EXPECT_EQ(driver->seek(0, 0), 0);
    EXPECT_EQ(file_bytes(image), line_bytes(2, 0));
}

TEST(ProgressLog, NameFollowsTheImageName)
{
    // Only a final .rgb, in any case, is replaced by .ipr. An empty result means no log: .rgbx is
    // another ending, and a .rgb in a directory's name does not count.
    const struct {
        const char *image, *log;
    } cases[] = {
        {"image.rgb", "image.ipr"}, {"IMAGE.RGB", "IMAGE.ipr"}, {"a.b.Rgb", "a.b.ipr"}, {"image", ""},
        {"image.pic", ""},          {"dir.rgb/image", ""},      {"image.rgbx", ""},     {"image.", ""},
        {".rgb", ".ipr"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fotrel::progress_log_name(c.image), c.log) << c.image;
}

TEST(ProgressLog, DateHasTheFixedEnglishForm)
{
    const char *saved = std::getenv("TZ");
    // Copied before setenv, which may invalidate the text getenv points to. Afterwards the old
    // pointer only tells whether the variable was set at all.
    const std::string previous = saved ? saved : "";
    setenv("TZ", "UTC0", 1);
    // Makes the C library take up the new zone; the call at the end does the same for the restored
    // one, so later tests see the zone they started with.
    tzset();
    // A day below 10 is padded with a blank, not a zero, which keeps the text at 24 characters.
    EXPECT_EQ(fotrel::log_time_text(0), "Thu Jan  1 00:00:00 1970");
    EXPECT_EQ(fotrel::log_time_text(1700000000), "Tue Nov 14 22:13:20 2023");
    EXPECT_TRUE(is_log_date(fotrel::log_time_text(0)));
    // One digit short of the year, hence 23 characters.
    EXPECT_FALSE(is_log_date("Thu Jan 01 00:00:00 197"));
    if (saved)
        setenv("TZ", previous.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST_F(FileDisplayTest, OtherNamesGetNoLog)
{
    auto driver = file();
    const std::string image = path("image.pic");
    driver->open(open_info(image.c_str(), 1, 1));
    write_words(*driver, {1, 2, 3});
    driver->finish();
    EXPECT_EQ(file_bytes(image), "\x01\x02\x03");
    // One directory entry is the image itself, so no log was made under any name.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}

TEST_F(FileDisplayTest, ReopeningWithoutAppendStartsAfresh)
{
    auto driver = file();
    const std::string image = path("image.rgb");
    driver->open(open_info(image.c_str(), 1, 1));
    write_words(*driver, {1, 2, 3});
    driver->finish();
    driver->open(open_info(image.c_str(), 1, 1));
    EXPECT_EQ(driver->seek(0, 0), 0);
    // Nothing is written this time, so an empty image proves that opening cut the old bytes off.
    // The log starts over too: 4 lines, not 8.
    driver->finish();
    EXPECT_EQ(file_bytes(image), "");
    EXPECT_EQ(lines_of(file_bytes(path("image.ipr"))).size(), 4u);
}

TEST_F(FileDisplayTest, AppendAccessContinuesAfterTheCompleteLines)
{
    const std::string image = path("image.rgb");
    // A line is 4 * 3 = 12 bytes, so the 24 + 5 = 29 bytes on disk hold two whole lines. The 5
    // left over must go, or each later line would be shifted.
    const std::string earlier = line_bytes(4, 0) + line_bytes(4, 20); // two complete lines
    {
        // The inner block closes the stream, so its buffered bytes are on disk before the driver
        // measures the file.
        std::ofstream out(image, std::ios::binary);
        out << earlier << "\x07\x07\x07\x07\x07"; // and part of a third
        std::ofstream(path("image.ipr"), std::ios::binary) << "earlier log\n";
    }
    auto driver = file("append");
    driver->open(open_info(image.c_str(), 4, 3));
    EXPECT_EQ(driver->seek(0, 0), 24); // what the render loop skips: two lines
    write_words(*driver, line(4, 50));
    driver->finish();

    EXPECT_EQ(file_bytes(image), earlier + line_bytes(4, 50));
    const std::vector<std::string> log = lines_of(file_bytes(path("image.ipr")));
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[0], "earlier log");
    EXPECT_EQ(log[1], "4 3 0 0 rgb");
    // The two lines found in the file count as done, so one new line makes three of three.
    EXPECT_EQ(log[3], Lines + "3/3(100%)");
}

TEST_F(FileDisplayTest, AppendAccessCreatesAMissingFile)
{
    auto driver = file("a");
    const std::string image = path("new.rgb");
    driver->open(open_info(image.c_str(), 1, 1));
    EXPECT_EQ(driver->seek(0, 0), 0);
    write_words(*driver, {4, 5, 6});
    driver->finish();
    EXPECT_EQ(file_bytes(image), "\x04\x05\x06");
    EXPECT_EQ(lines_of(file_bytes(path("new.ipr")))[2], Lines + "1/1(100%)");
}

TEST_F(FileDisplayTest, ResumeAppendsToTheFileAndTheLog)
{
    auto driver = file("read"); // not append access
    const std::string image = path("image.rgb");
    driver->open(open_info(image.c_str(), 1, 2));
    write_words(*driver, {1, 2, 3});
    driver->finish();
    // The resuming flag alone makes the driver append; the access given at creation does not ask
    // for it. The log gets a second set of four lines, whose count includes the line from before.
    driver->open(open_info(image.c_str(), 1, 2, true));
    EXPECT_EQ(driver->seek(0, 0), 3);
    write_words(*driver, {4, 5, 6});
    driver->finish();

    EXPECT_EQ(file_bytes(image), "\x01\x02\x03\x04\x05\x06");
    const std::vector<std::string> log = lines_of(file_bytes(path("image.ipr")));
    ASSERT_EQ(log.size(), 8u);
    EXPECT_EQ(log[2], Lines + "1/2(50%)");
    EXPECT_EQ(log[4], "1 2 0 0 rgb");
    expect_dated(log[5], Start);
    EXPECT_EQ(log[6], Lines + "2/2(100%)");
}

TEST_F(FileDisplayTest, AFileThatCannotBeCreatedIsReportedAndNothingIsWritten)
{
    auto driver = file();
    const std::string image = path("missing/image.rgb");
    driver->open(open_info(image.c_str(), 1, 1));
    EXPECT_EQ(recorder.texts(), std::vector<std::string>{"ファイル" + image + "を作成できない"});
    EXPECT_EQ(RiStatus(), -1);
    // After a failed open the driver must still take the calls of the render loop and do nothing,
    // without a second message. The empty directory shows that no log was started either.
    write_words(*driver, {1, 2, 3});
    EXPECT_EQ(driver->seek(0, 0), 0);
    driver->finish();
    EXPECT_FALSE(std::filesystem::exists(path("missing")));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 0);
}

TEST_F(FileDisplayTest, ALogThatCannotBeOpenedGivesNoLog)
{
    // A directory in the log's place makes opening it fail whatever the user's permissions. Unlike
    // a log that opens but cannot take its lines, this is not reported and the image goes on.
    std::filesystem::create_directory(path("image.ipr"));
    auto driver = file();
    const std::string image = path("image.rgb");
    driver->open(open_info(image.c_str(), 1, 1));
    write_words(*driver, {9, 8, 7});
    driver->finish();
    EXPECT_EQ(file_bytes(image), "\x09\x08\x07");
    EXPECT_TRUE(recorder.texts().empty());
}

TEST_F(FileDisplayTest, AWriteTheFileDoesNotTakeIsCutBackReportedAndEndsTheDisplay)
{
    // Lines of 120 bytes on a disk that takes two and a half; the log stays well below that.
    constexpr int Columns = 40;
    auto driver = file();
    const std::string image = path("image.rgb");
    {
        // Two lines are 240 bytes, so the third gets 60 of its 120 in before the limit of 300.
        // Those 60 must be cut off again: whole lines are what a later append counts on.
        FileSizeLimit limit(300);
        driver->open(open_info(image.c_str(), Columns, 4));
        write_words(*driver, line(Columns, 0));
        write_words(*driver, line(Columns, 1));
        EXPECT_FALSE(driver->failed());
        write_words(*driver, line(Columns, 2)); // the file takes 60 bytes of it
        write_words(*driver, line(Columns, 3));
    }
    EXPECT_TRUE(driver->failed());
    EXPECT_EQ(recorder.texts(), std::vector<std::string>{"ファイル" + image + "を作成できない"});
    EXPECT_EQ(RiStatus(), -1);
    EXPECT_EQ(file_bytes(image), line_bytes(Columns, 0) + line_bytes(Columns, 1));
    // The display is finished already: the log says what the file holds.
    std::vector<std::string> log = lines_of(file_bytes(path("image.ipr")));
    // The failed write has finished the display by itself, with end lines that count two whole
    // lines of four. The finish below therefore adds nothing, neither to the log nor to the
    // messages.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[2], Lines + "2/4(50%)");
    expect_dated(log[3], End);
    driver->finish();
    EXPECT_EQ(lines_of(file_bytes(path("image.ipr"))).size(), 4u);
    EXPECT_EQ(recorder.texts().size(), 1u);

    // Opened again, the display starts with a clean slate.
    driver->open(open_info(image.c_str(), Columns, 4));
    EXPECT_FALSE(driver->failed());
    driver->finish();
}

TEST_F(FileDisplayTest, AFullDeviceIsReportedAsTheFileSizeLimitIs)
{
    const std::string full = "/dev/full";
    // The device opens normally but refuses each write for lack of space. Its name does not end in
    // .rgb, so no log takes part.
    if (::access(full.c_str(), W_OK) != 0)
        GTEST_SKIP() << full << " is not writable here";
    auto driver = file();
    driver->open(open_info(full.c_str(), 1, 2));
    EXPECT_FALSE(driver->failed());
    write_words(*driver, {1, 2, 3});
    write_words(*driver, {4, 5, 6});
    EXPECT_TRUE(driver->failed());
    EXPECT_EQ(recorder.texts(), std::vector<std::string>{"ファイル/dev/fullを作成できない"});
    EXPECT_EQ(RiStatus(), -1);
}

TEST_F(FileDisplayTest, ALogThatCannotTakeItsLinesIsCutBackAndReported)
{
    // The start lines of a 1x1 log take 43 bytes, the end lines 45 more.
    const struct {
        const char *name;
        rlim_t limit;
        std::size_t log_lines; // what the log keeps
        std::string image;     // and the image
    } cases[] = {
        {"start.rgb", 20, 0, ""}, // nothing is written once the display has failed
        {"end.rgb", 60, 2, "\x01\x02\x03"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Messages pile up over the cases, and each case expects exactly one.
        recorder.clear();
        auto driver = file();
        const std::string image = path(c.name);
        const std::string log = fotrel::progress_log_name(image);
        {
            FileSizeLimit limit(c.limit);
            driver->open(open_info(image.c_str(), 1, 1));
            write_words(*driver, {1, 2, 3});
            driver->finish();
        }
        EXPECT_TRUE(driver->failed());
        EXPECT_EQ(recorder.texts(), std::vector<std::string>{"ファイル" + log + "を作成できない"});
        EXPECT_EQ(RiStatus(), -1);
        const std::string text = file_bytes(log);
        EXPECT_EQ(lines_of(text).size(), c.log_lines);
        EXPECT_TRUE(text.empty() || text.back() == '\n') << text; // no line is left half-written
        EXPECT_EQ(file_bytes(image), c.image);
    }
}

TEST_F(FileDisplayTest, TheImageAndTheLogAreCreatedUnderTheUmask)
{
    // Files are asked for with 0666 and the umask takes bits away: 0666 without 022 is 0644.
    const struct {
        mode_t umask, mode;
    } cases[] = {{022, 0644}, {077, 0600}, {002, 0664}};
    for (const auto &c : cases) {
        // Each case needs a name of its own, because an existing file keeps the mode it was
        // created with. The number is printed in decimal, so 022 gives mask18.rgb.
        const std::string image = path("mask" + std::to_string(c.umask) + ".rgb");
        {
            display_testing::ScopedUmask mask(c.umask);
            auto driver = file();
            driver->open(open_info(image.c_str(), 1, 1));
            write_words(*driver, {1, 2, 3});
            driver->finish();
        }
        EXPECT_EQ(file_mode(image), c.mode) << image;
        EXPECT_EQ(file_mode(fotrel::progress_log_name(image)), c.mode) << image;
    }
}

} // namespace
