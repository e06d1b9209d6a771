// The parameters of every primitive kind: each refuses a value of the other sort with its kind's
// message, and takes one of its own sort. And the table reader's integer that scripts give as
// a number.
#include "fotrel/primitive.h"
#include "render/params/param_table.h"
#include "support/render_fixture.h"

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using PrimitiveParamTest = testing_support::RenderTest;

// The parameters each kind reads and the message it reports. Every primitive parameter reads
// numbers, so the value of the other sort is always a text.
const struct KindParameters {
    const char *kind, *message;
    std::vector<const char *> parameters;
    std::vector<float> numbers = {}; // values the kind accepts, where the shared ones are out of range
} Kinds[] = {
    {"sphere", "球のパラメータに誤りがある", {"Sc", "Sr", "Sp", "Se"}},
    {"plane", "planeのパラメータに誤りがある", {"Pn", "Pp", "Pe", "Pd", "du", "dv", "frequency"}},
    {"cut", "planeのパラメータに誤りがある", {"Pn", "Pp", "Pe", "Pd", "du", "dv", "frequency"}},
    {"triangle", "trinagleのパラメータに誤りがある", {"P1", "P2", "P3", "u", "v"}},
    {"bound", "境界立方体の指定に誤りがある", {"bound"}},
    {"meta", "metaのパラメータに誤りがある", {"Sc", "Sr", "Sl", "Sp", "Se", "weight"}, {1, 1, 1}},
    {"mel", "melのパラメータに誤りがある", {"Sc", "Ss", "Sr", "Sp", "Se", "weight", "Sl"}, {1, 1, 1}},
    {"ellipsoid", "二次曲面のパラメータに誤りがある", {"Sc", "Ss", "Sr", "Sp", "Se"}},
    {"cone", "二次曲面のパラメータに誤りがある", {"Sc", "Ss", "Sr", "Sp", "Se"}},
    {"hyper1", "二次曲面のパラメータに誤りがある", {"Sc", "Ss", "Sr", "Sp", "Se"}},
    {"hyper2", "二次曲面のパラメータに誤りがある", {"Sc", "Ss", "Sr", "Sp", "Se"}},
    {"paraboloid", "二次曲面のパラメータに誤りがある", {"Sc", "Ss", "Sr", "Sp", "Se"}},
    {"cylinder", "二次曲面のパラメータに誤りがある", {"Sc", "Ss", "Sr", "Sp", "Se"}},
    {"disk", "diskのパラメータに誤りがある", {"Sp", "Se", "Sc", "Sn", "Sr"}},
    {"cutdisk", "diskのパラメータに誤りがある", {"Sp", "Se", "Sc", "Sn", "Sr"}},
    {"tori", "toriのパラメータに誤りがある", {"Ss", "Sp", "Se", "flag"}, {1, 0.5f, 0.5f}},
};

const KindParameters *parameters_of(const char *kind)
{
    for (const KindParameters &entry : Kinds)
        if (std::strcmp(entry.kind, kind) == 0)
            return &entry;
    return nullptr;
}

TEST_F(PrimitiveParamTest, EveryParameterRefusesAValueOfTheOtherSort)
{
    // Enough floats for any parameter, and a proper box for the bound.
    const float numbers[6] = {-1, 1, -1, 1, -1, 1};
    const char *text = "1";
    for (const PrimitiveKind *kind = PrimitiveTable; kind->name; ++kind) {
        SCOPED_TRACE(kind->name);
        if (std::strcmp(kind->name, "mode") == 0 || std::strcmp(kind->name, "dxf") == 0 ||
            std::strcmp(kind->name, "vni") == 0)
            continue; // their parameters are texts and need a file (tests/render/models)
        const KindParameters *entry = parameters_of(kind->name);
        ASSERT_NE(entry, nullptr) << "the test lists no parameters for this kind";
        for (const char *name : entry->parameters) {
            SCOPED_TRACE(name);
            recorder.clear();
            const RiParam wrong[] = {{name, &text, RiValueKind::Text}, {nullptr, nullptr}};
            EXPECT_EQ(RiPrimitiveV(kind->name, wrong), nullptr);
            EXPECT_EQ(recorder.texts(), std::vector<std::string>{entry->message});
            RiStatus();

            recorder.clear();
            const float *own = entry->numbers.empty() ? numbers : entry->numbers.data();
            const RiParam right[] = {{name, own, RiValueKind::Numbers}, {nullptr, nullptr}};
            EXPECT_NE(RiPrimitiveV(kind->name, right), nullptr);
            EXPECT_TRUE(recorder.messages().empty());
        }
        // A name the kind does not read is skipped whatever its sort.
        recorder.clear();
        const RiParam unknown[] = {{"unknown", &text, RiValueKind::Text}, {nullptr, nullptr}};
        EXPECT_NE(RiPrimitiveV(kind->name, unknown), nullptr);
        EXPECT_TRUE(recorder.messages().empty());
    }
}

// A ScriptShort row reads a script's float as a truncated, clamped short and a C caller's
// short as it is; a plain short row reads a short whatever the caller declared.
struct Switches {
    fotrel::ScriptShort flag;
    short plain;
};

constexpr fotrel::ParamRow<Switches> SwitchRows[] = {
    fotrel::param<&Switches::flag>("flag", {7}),
    fotrel::param<&Switches::plain>("plain", 3),
};

TEST_F(PrimitiveParamTest, ScriptShortReadsWhatTheCallerPassed)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const struct {
        float number;
        short expected;
    } numbers[] = {
        {1, 1},       {0.9f, 0},      {-0.9f, 0},          {2.7f, 2},         {-2.7f, -2},
        {nan, 0},     {1e9f, 32767},  {-1e9f, -32768},     {32767.5f, 32767}, {-32768.5f, -32768},
        {inf, 32767}, {-inf, -32768}, {-32767.9f, -32767}, {40000, 32767},
    };
    for (const auto &c : numbers) {
        SCOPED_TRACE(testing::Message() << "number " << c.number);
        const RiParam params[] = {{"flag", &c.number, RiValueKind::Numbers}, {nullptr, nullptr}};
        ParamList list(params);
        Switches s;
        ASSERT_TRUE(fotrel::read_settings(list, "message", SwitchRows, s));
        EXPECT_EQ(s.flag.value, c.expected);
    }

    // A C caller's short. A plain short row reads a short even where the caller says numbers:
    // the callers of such rows convert their numbers themselves. Then the defaults.
    const short given = -12345;
    const RiParam shorts[] = {{"flag", &given}, {"plain", &given, RiValueKind::Numbers}, {nullptr, nullptr}};
    ParamList list(shorts);
    Switches s;
    ASSERT_TRUE(fotrel::read_settings(list, "message", SwitchRows, s));
    EXPECT_EQ(s.flag.value, -12345);
    EXPECT_EQ(s.plain, -12345);
    ParamList empty(nullptr);
    ASSERT_TRUE(fotrel::read_settings(empty, "message", SwitchRows, s));
    EXPECT_EQ(s.flag.value, 7);
    EXPECT_EQ(s.plain, 3);

    // A text is refused with the kind's message.
    const char *text = "1";
    const RiParam wrong[] = {{"flag", &text, RiValueKind::Text}, {nullptr, nullptr}};
    ParamList refused(wrong);
    EXPECT_FALSE(fotrel::read_settings(refused, "message", SwitchRows, s));
    EXPECT_EQ(recorder.texts(), std::vector<std::string>{"message"});
    RiStatus();
}

} // namespace
