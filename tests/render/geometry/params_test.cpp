// The parameters of every primitive kind: each refuses a value of the other sort with its kind's
// message, and takes one of its own sort.
#include "fotrel/primitive.h"
#include "support/render_fixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using PrimitiveParamTest = testing_support::RenderTest;

// The parameters each kind reads and the message it reports. Every primitive parameter reads
// numbers, so the value of the other sort is always a text.
const struct KindParameters {
    const char *kind, *message;
    std::vector<const char *> parameters;
} Kinds[] = {
    {"sphere", "球のパラメータに誤りがある", {"Sc", "Sr", "Sp", "Se"}},
    {"plane", "planeのパラメータに誤りがある", {"Pn", "Pp", "Pe", "Pd", "du", "dv", "frequency"}},
    {"cut", "planeのパラメータに誤りがある", {"Pn", "Pp", "Pe", "Pd", "du", "dv", "frequency"}},
    {"triangle", "trinagleのパラメータに誤りがある", {"P1", "P2", "P3", "u", "v"}},
    {"bound", "境界立方体の指定に誤りがある", {"bound"}},
    {"ellipsoid", "二次曲面のパラメータに誤りがある", {"Sc", "Ss", "Sr", "Sp", "Se"}},
    {"cone", "二次曲面のパラメータに誤りがある", {"Sc", "Ss", "Sr", "Sp", "Se"}},
    {"hyper1", "二次曲面のパラメータに誤りがある", {"Sc", "Ss", "Sr", "Sp", "Se"}},
    {"hyper2", "二次曲面のパラメータに誤りがある", {"Sc", "Ss", "Sr", "Sp", "Se"}},
    {"paraboloid", "二次曲面のパラメータに誤りがある", {"Sc", "Ss", "Sr", "Sp", "Se"}},
    {"cylinder", "二次曲面のパラメータに誤りがある", {"Sc", "Ss", "Sr", "Sp", "Se"}},
    {"disk", "diskのパラメータに誤りがある", {"Sp", "Se", "Sc", "Sn", "Sr"}},
    {"cutdisk", "diskのパラメータに誤りがある", {"Sp", "Se", "Sc", "Sn", "Sr"}},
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
            const RiParam right[] = {{name, numbers, RiValueKind::Numbers}, {nullptr, nullptr}};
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

} // namespace
