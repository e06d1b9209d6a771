// The renderer binding: script snippets and the renderer state or messages they leave.
#include "binding_fixture.h"
#include "fotrel/reflectance.h"

#include "render/api/transform.h"

#include "fotrel/options.h"
#include "fotrel/scene.h"
#include "fotrel/transform.h"

#include <cmath>
#include <functional>
#include <numbers>

namespace script_testing {
namespace {

using script::HandleKind;

constexpr float pi = std::numbers::pi_v<float>;

TEST(BindingTable, EveryRowIsComplete)
{
    // Besides the validity check, the first and last names are pinned, so a table cut short at
    // either end is noticed.
    EXPECT_TRUE(script::builtin_table_is_valid(script::builtin_table()));
    EXPECT_EQ(script::builtin_table().front().name, std::string("Begin"));
    EXPECT_EQ(script::builtin_table().back().name, std::string("srand"));
}

struct ColorCase {
    const char *script;
    // The surface colour that the script must leave in the current attributes.
    color expected;
};

TEST_F(BindingTest, FloatArgumentsExtendNumbersAndFillBracketListsWithZeros)
{
    // A number with too few components repeats its last one, so [1, 0.5] becomes (1, 0.5, 0.5).
    // The same list with a variable in it is no constant; its elements are read one by one and the
    // missing third is 0.
    const ColorCase cases[] = {
        {"Color 1", {1, 1, 1}},
        {"Color [1, 0.5]", {1, 0.5f, 0.5f}},                    // folded to a 2-component number
        {"a = 1\nColor [a, 0.5]", {1, 0.5f, 0}},                // a bracket list evaluated at run time
        {"Color [0.25, 0.5, 0.75, 0.9]", {0.25f, 0.5f, 0.75f}}, // extra elements are not read
        {"c = [0.1, 0.2, 0.3]\nColor c", {0.1f, 0.2f, 0.3f}},
    };
    for (const ColorCase &c : cases) {
        // Resets the attributes, so the colour of the case before cannot pass for the result of
        // this one.
        RiBegin(nullptr);
        ASSERT_TRUE(run(c.script)) << c.script;
        EXPECT_EQ(attributes().surface_color, c.expected) << c.script;
        EXPECT_TRUE(error_messages().empty()) << c.script;
    }
}

TEST_F(BindingTest, AttributeSettersReachTheCurrentRecord)
{
    // The four calls set different fields of the same record, so a setter that wrote to the wrong
    // field would disturb one of the checks below.
    ASSERT_TRUE(run("Opacity [0.5, 0.25, 1]\nRefract 1.5\nIsotropic 0.2 0.4\nBackColor [0, 0, 1]"));
    EXPECT_EQ(attributes().opacity, color(0.5f, 0.25f, 1));
    EXPECT_FLOAT_EQ(attributes().refraction_index, 1.5f);
    EXPECT_FLOAT_EQ(attributes().isotropic[0], 0.2f);
    EXPECT_FLOAT_EQ(attributes().isotropic[1], 0.4f);
    EXPECT_EQ(attributes().backcolor, color(0, 0, 1));
}

TEST_F(BindingTest, ShadingNamesTextureCornersAndWrapModes)
{
    // The eight numbers are four pairs of s and t, one for each corner: (0, 0), (2, 0), (0, 3) and
    // (2, 3). Hence corner 1 has s = 2 and corner 3 has t = 3.
    ASSERT_TRUE(run("Shading \"phong\"\nTextureCoordinates 0 0 2 0 0 3 2 3\nMakeTexture \"clamp\" \"black\""));
    EXPECT_EQ(attributes().shading, phong);
    EXPECT_FLOAT_EQ(attributes().texture_s[1], 2);
    EXPECT_FLOAT_EQ(attributes().texture_t[3], 3);
    EXPECT_EQ(attributes().s_wrap, WRAP_CLAMP);
    EXPECT_EQ(attributes().t_wrap, WRAP_BLACK);
    ASSERT_TRUE(run("Shading \"Phong\"")); // names are exact: another one changes nothing
    EXPECT_EQ(attributes().shading, phong);
}

// A script and the direct renderer calls that must leave the same matrix.
struct TransformCase {
    const char *script;
    std::function<void()> reference;
};

TEST_F(BindingTest, TransformationsTakeDegreesAndMatricesRowByRow)
{
    // Scripts give angles in degrees, the renderer's functions take radians: 30 becomes pi / 6. An
    // empty reference stands for a matrix that must end up as RiBegin left it.
    const TransformCase cases[] = {
        {"Rotate 90 0 0 1", [] { _RiRotate(pi / 2, 0, 0, 1); }},
        {"RotX 30", [] { _RiRotX(pi / 6); }},
        {"RotY -45", [] { _RiRotY(-pi / 4); }},
        {"RotZ 180", [] { _RiRotZ(pi); }},
        {"Translate 1 2 3\nScale 2 3 4",
         [] {
             RiTranslate(1, 2, 3);
             RiScale(2, 3, 4);
         }},
        {"ConcatTransform [1 0 0 0  0 2 0 0  0 0 3 0  4 5 6 1]",
         [] {
             const Matrix m{{{1, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 3, 0}, {4, 5, 6, 1}}};
             RiConcatTransform(m);
         }},
        {"Translate 1 1 1\nTransform [0 1 0 0  1 0 0 0  0 0 1 0  0 0 0 1]",
         [] {
             const Matrix m{{{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
             RiTransform(m);
         }},
        {"TransformBegin\nTranslate 5 5 5\nTransformEnd", [] {}},
        {"Translate 5 5 5\nIdentity", [] {}},
    };
    for (const TransformCase &c : cases) {
        RiBegin(nullptr);
        ASSERT_TRUE(run(c.script)) << c.script;
        // Copied before the second RiBegin, which resets the matrix for the reference calls.
        const Matrix actual = fotrel::current_transform();
        RiBegin(nullptr);
        c.reference();
        const Matrix expected = fotrel::current_transform();
        // Compared with a small tolerance, as the conversion from degrees may round differently
        // from the constant in the reference.
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                EXPECT_NEAR(actual[i][j], expected[i][j], 1e-6f) << c.script << " element " << i << "," << j;
    }
    // A quarter turn about z carries the x axis to the y axis (or its opposite, by convention),
    // never leaving it where it was.
    RiBegin(nullptr);
    // The cases above compare the binding only with the renderer's own function; this check looks
    // at the matrix itself.
    ASSERT_TRUE(run("Rotate 90 0 0 1"));
    const Matrix m = fotrel::current_transform();
    EXPECT_NEAR(std::fabs(m[0][1]), 1, 1e-6f);
    EXPECT_NEAR(m[0][0], 0, 1e-6f);
}

// A script with one wrong call and the message that names the built-in concerned.
struct BadCallCase {
    const char *script;
    const char *message;
};

TEST_F(BindingTest, BadArgumentsAreParameterErrorsThatStopLaterBuiltins)
{
    // After a name, parameters come in pairs, so the number of slots for Surface must be odd. Ten
    // pairs and the name make 21 slots, which is over the limit. Handles are checked by kind and
    // must still be alive: the second Begin releases the sphere, so using p afterwards is an
    // error.
    const BadCallCase cases[] = {
        {"Surface \"plastic\" \"Ks\"", "Surfaceの関数パラメータが違います"}, // an even count
        {"Surface 1", "Surfaceの関数パラメータが違います"},                  // no name
        {"Primitive \"sphere\" 1 2", "Primitiveの関数パラメータが違います"}, // a number as a parameter name
        {"p = Primitive \"sphere\"\nSurface \"plastic\" p 1",
         "Surfaceの関数パラメータが違います"}, // a handle as a name
        {"Format 320 \"a\" 1", "Formatの関数パラメータが違います"},
        {"Translate \"x\" 1 2", "Translateの関数パラメータが違います"},
        {"Display \"a.rgb\" \"file\"", "Displayの関数パラメータが違います"},
        {"Display \"a\" \"file\" \"rgb\" \"origin\" 1 \"step\" 1 \"origin\" 1 \"step\" 1",
         "Displayの関数パラメータが違います"}, // four pairs
        {"Surface \"s\" \"a\" 1 \"b\" 1 \"c\" 1 \"d\" 1 \"e\" 1 \"f\" 1 \"g\" 1 \"h\" 1 \"i\" 1 \"j\" 1",
         "Surfaceの関数パラメータが違います"},                                   // 21 slots
        {"SolidInstance \"sphere\"", "SolidInstanceの関数パラメータが違います"}, // a text is no object
        {"Illuminate \"key\" 0", "Illuminateの関数パラメータが違います"},
        {"p = Primitive \"sphere\"\nIlluminate p 0", "Illuminateの関数パラメータが違います"}, // an object is no light
        {"a = AttributeBegin\nAttributeEnd\nSolidInstance a", "SolidInstanceの関数パラメータが違います"},
        {"p = Primitive \"sphere\"\nBegin \"next\"\nSolidInstance p",
         "SolidInstanceの関数パラメータが違います"}, // released
        {"p = Primitive \"sphere\"\nRegistName p p", "RegistNameの関数パラメータが違います"},
        {"RegistName \"key\" \"text\"", "RegistNameの関数パラメータが違います"},
        {"p = Primitive \"sphere\"\nBegin p", "Beginの関数パラメータが違います"},
    };
    for (const BadCallCase &c : cases) {
        RiBegin(nullptr);
        script::reset_binding();
        // The added Color would turn the surface grey if the run went on after the bad call.
        const std::string script = std::string(c.script) + "\nColor 0.5";
        // run() still returns true, because these scripts parse without error and fail only during
        // execution.
        ASSERT_TRUE(run(script)) << c.script;
        // The whole list is compared, so a second message from a later call would fail the test
        // too.
        EXPECT_EQ(error_messages(), std::vector<std::string>{c.message}) << c.script;
        EXPECT_NE(attributes().surface_color, color(0.5f, 0.5f, 0.5f)) << c.script << ": a later built-in ran";
    }
}

TEST_F(BindingTest, HandlesTravelAsStringValuesAndCanBeNamed)
{
    // Covers handles of an object, an instance and an attribute block, each stored in a script
    // variable.
    ASSERT_TRUE(run("s = Primitive \"sphere\" \"Sr\" 2\ni = SolidInstance s\nRegistName \"ball\" s\n"
                    "a = AttributeBegin\nAttributeEnd"));
    EXPECT_TRUE(error_messages().empty());
    const script::T_TREE *s_value = variable("s");
    ASSERT_NE(s_value, nullptr);
    EXPECT_EQ(s_value->code, script::STORE_STRING);
    // A handle shares the string type with texts. It is told apart by its null text and its set
    // handle, so code that reads a string value has to look at both fields.
    EXPECT_EQ(s_value->str.text, nullptr);
    ASSERT_NE(s_value->str.handle, nullptr);
    // The name leads to the very same object, not to a copy.
    EXPECT_EQ(RiGetName("ball"), s_value->str.handle);
    EXPECT_NE(variable("i")->str.handle, nullptr);
    EXPECT_NE(variable("a")->str.handle, nullptr);
}

TEST_F(BindingTest, DisplayPassesItsParametersAsSixteenBitPairs)
{
    // The fractions are cut towards zero: 3.7 becomes 3 and -2.2 becomes -2, where rounding down
    // would give -3.
    ASSERT_TRUE(run("Display \"pic.rgb\" \"file\" \"rgba\" \"origin\" [3.7, -2.2] \"step\" [2, 3]"));
    EXPECT_TRUE(error_messages().empty());
    EXPECT_EQ(context().display.name, "pic.rgb");
    EXPECT_EQ(context().display.type, "file");
    EXPECT_EQ(context().display.origin_x, 3);
    EXPECT_EQ(context().display.origin_y, -2);
    EXPECT_EQ(context().display.step_x, 2);
    EXPECT_EQ(context().display.step_y, 3);
    // The binding keeps a record of its own beside the renderer's, and both must follow the call.
    EXPECT_EQ(script::display_record().name, "pic.rgb");
    EXPECT_EQ(script::display_record().mode, "rgba");
}

TEST_F(BindingTest, AMemoryDisplayNeverGetsAScriptTextAsItsBuffer)
{
    // The first script asks for a memory display itself. In the second the mode "pri" makes the
    // display one, although the call says "file".
    for (const char *script :
         {"Display \"buffer\" \"mem\" \"rgb\"", "Begin \"pri\"\nDisplay \"out.rgb\" \"file\" \"rgb\""}) {
        RiBegin(nullptr);
        ASSERT_TRUE(run(script)) << script;
        EXPECT_EQ(context().display.type, "mem") << script;
        // In a memory display this pointer stands for the pixel buffer. If it held the script's
        // text, the picture would be written over that text.
        EXPECT_EQ(context().display.name_pointer, nullptr) << script;
        EXPECT_EQ(script::display_record().type, "mem") << script;
    }
}

TEST_F(BindingTest, BeginTakesTheRunModeOverTheScriptsName)
{
    // Run mode 0 leaves the script's own name in force, while 1 and 2 replace it with "wire" and
    // "clear".
    const struct {
        int wire_flag;
        const char *expected;
    } cases[] = {{0, "anti"}, {1, "wire"}, {2, "clear"}};
    for (const auto &c : cases) {
        ASSERT_TRUE(run("Begin \"anti\"", c.wire_flag));
        EXPECT_EQ(context().mode_name, c.expected) << "run mode " << c.wire_flag;
    }
    // Under a run mode the name is not even evaluated: a wrong one is no error.
    ASSERT_TRUE(run("Begin 5", 1));
    EXPECT_TRUE(error_messages().empty());
    EXPECT_EQ(context().mode_name, "wire");
}

TEST_F(BindingTest, FilterAndErrorHandlerNamesIgnoreCaseAndUnknownNamesDoNothing)
{
    // Case does not matter, but the name must be complete: "Gaussian" without the ending is
    // unknown. Its null entry means that the filter stays as RiBegin left it.
    const struct {
        const char *script;
        RtFilterFunc filter;
    } filters[] = {
        {"PixelFilter \"gaussianfilter\" 2 3", RiGaussianFilter},
        {"PixelFilter \"BOXFILTER\" 2 3", RiBoxFilter},
        {"PixelFilter \"TriangleFilter\" 2 3", RiTriangleFilter},
        {"PixelFilter \"catmullromfilter\" 2 3", RiCatmullRomFilter},
        {"PixelFilter \"SincFilter\" 2 3", RiSincFilter},
        {"PixelFilter \"Gaussian\" 2 3", nullptr},
    };
    for (const auto &c : filters) {
        RiBegin(nullptr);
        ASSERT_TRUE(run(c.script)) << c.script;
        EXPECT_EQ(context().options.filter_record.function, c.filter) << c.script;
        // The width is checked only where a filter was accepted, as an unknown name sets nothing.
        if (c.filter) {
            EXPECT_FLOAT_EQ(context().options.filter_record.ywidth, 3) << c.script;
        }
        EXPECT_TRUE(error_messages().empty()) << c.script;
    }

    // No RiBegin comes between these runs, so the handler carries over from one to the next.
    ASSERT_TRUE(run("ErrorHandler \"print\""));
    EXPECT_EQ(context().error_handler, RiErrorPrint);
    ASSERT_TRUE(run("ErrorHandler \"ABORT\""));
    EXPECT_EQ(context().error_handler, RiErrorAbort);
    // "Ignore" is not among the known names, so the printing handler set just before it stays.
    ASSERT_TRUE(run("ErrorHandler \"Print\"\nErrorHandler \"Ignore\""));
    EXPECT_EQ(context().error_handler, RiErrorPrint);
}

TEST_F(BindingTest, OptionsReachTheRenderer)
{
    // Several calls take a pair of values, and the checks look mostly at the second one, which
    // would be wrong if the arguments were shifted or repeated.
    ASSERT_TRUE(run("Format 320 240 1\nPixelStep 1 2\nPixelSamples 2 4\nClipping 0.5 100\n"
                    "CropWindow 0 0.5 0 1\nProjection \"orthographic\""));
    EXPECT_TRUE(error_messages().empty());
    const fotrel::Options &o = context().options;
    EXPECT_EQ(o.format_xres, 320);
    EXPECT_EQ(o.format_yres, 240);
    EXPECT_FLOAT_EQ(o.pixel_step_y, 2);
    EXPECT_FLOAT_EQ(o.samples_max, 4);
    EXPECT_FLOAT_EQ(o.far_clip, 100);
    EXPECT_FLOAT_EQ(o.crop_xmax, 0.5f);
    EXPECT_EQ(o.projection, "orthographic");
    // Format also reaches the binding's own display record.
    EXPECT_EQ(script::display_record().xres, 320);
}

struct NumberCase {
    const char *expression;
    float expected;
    // The permitted difference; 0 asks for the exact value.
    float tolerance;
};

TEST_F(BindingTest, NumericBuiltinsReturnOneComponentNumbers)
{
    // int cuts towards zero, so -2.7 gives -2, and it stops at the largest 16-bit value, so 40000
    // gives 32767. An exponential beyond the range of a float becomes infinity and is no error.
    const NumberCase cases[] = {
        {"sin(1.5708)", 1, 1e-6f},     {"cos(0)", 1, 0},   {"atan2(1, 1)", pi / 4, 1e-6f},
        {"exp(1)", 2.7182817f, 1e-6f}, {"log(1)", 0, 0},   {"sqrt(16)", 4, 0},
        {"int(-2.7)", -2, 0},          {"int(2.7)", 2, 0}, {"int(40000)", 32767, 0},
        {"exp(1000)", HUGE_VALF, 0},
    };
    for (const NumberCase &c : cases) {
        ASSERT_TRUE(run(std::string("x = ") + c.expression)) << c.expression;
        const script::T_TREE *x = variable("x");
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(x->count, 1) << c.expression;
        // Infinity needs a plain comparison: the difference of two infinities is not a number, so
        // EXPECT_NEAR would fail even on the right value.
        if (std::isinf(c.expected)) {
            EXPECT_EQ(x->v[0], c.expected) << c.expression;
        } else {
            EXPECT_NEAR(x->v[0], c.expected, c.tolerance) << c.expression;
        }
    }
}

TEST_F(BindingTest, RandIsAFifteenBitValueThatSrandRepeats)
{
    // The second rand() moves the sequence on, so c can equal a only because srand with the same
    // seed starts it again.
    ASSERT_TRUE(run("srand 7\na = rand()\nb = rand()\nsrand 7\nc = rand()"));
    const float a = variable("a")->v[0];
    EXPECT_GE(a, 0);
    // The largest value of 15 bits is 2 to the power 15, less 1.
    EXPECT_LE(a, 32767);
    EXPECT_EQ(a, std::floor(a));
    EXPECT_EQ(variable("c")->v[0], a);
}

TEST_F(BindingTest, BlockKeywordsIssueTheRenderersPairs)
{
    // The picture's path lies in the test's own directory, so whatever is written there disappears
    // with it.
    const std::string display = "Display \"" + (dir_.path() / "pic.rgb").string() + "\" \"file\" \"rgb\"\n";
    // Uses a block with no name, one named by a text and one named by a handle, then the World
    // block that ends the frame.
    ASSERT_TRUE(run(display + "att {\n  Color 0.25\n}\n"
                              "Solid \"union\" {\n  Primitive \"sphere\"\n}\n"
                              "p = Primitive \"sphere\"\nPrim p {\n  Color 1\n}\n"
                              "World {\n  Translate 0 0 1\n}"));
    EXPECT_TRUE(error_messages().empty());
    EXPECT_TRUE(boxes().empty());
    EXPECT_NE(attributes().surface_color, color(0.25f, 0.25f, 0.25f)); // restored by the att block
    EXPECT_TRUE(script::world_ended());
}

TEST_F(BindingTest, ABlockNameTheRendererCannotTakeStopsTheRun)
{
    // A text is no object, an object is no light, and the handle of an attribute block fits
    // neither.
    const struct {
        const char *script;
        const char *message;
    } cases[] = {
        {"Prim \"sphere\" {\n  Color 0.5\n}", "Primブロックの名前が違います"},
        {"p = Primitive \"sphere\"\nLig p {\n  Color 0.5\n}", "Ligブロックの名前が違います"},
        {"a = AttributeBegin\nRefl a {\n  Color 0.5\n}", "Reflブロックの名前が違います"},
    };
    for (const auto &c : cases) {
        RiBegin(nullptr);
        script::reset_binding();
        ASSERT_TRUE(run(std::string(c.script) + "\nColor 0.5")) << c.script;
        // The recorded boxes are not cleared between the cases, so the last one belongs to this
        // run.
        EXPECT_EQ(boxes().back(), c.message) << c.script;
        EXPECT_EQ(s.lex_error, -1) << c.script;
        EXPECT_NE(attributes().surface_color, color(0.5f, 0.5f, 0.5f)) << c.script;
    }
}

TEST_F(BindingTest, ARendererErrorSkipsEveryLaterBuiltinWithoutAnErrorFile)
{
    // The call is well formed, so the binding accepts it; the error comes from the renderer, which
    // does not know the shader.
    ASSERT_TRUE(run("Surface \"no such shader\"\nColor 0.5"));
    EXPECT_EQ(s.lex_error, -1);
    // An empty name means that no error file was made for this run.
    EXPECT_TRUE(s.lex_name.empty());
    EXPECT_NE(attributes().surface_color, color(0.5f, 0.5f, 0.5f));
}

TEST_F(BindingTest, DisplayAccessMustBeATextAndTheRendererSaysSo)
{
    ASSERT_TRUE(run("Display \"x.rgb\" \"file\" \"rgb\" \"access\" \"a\""));
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(s.lex_error, 0);
    // The access text "a" switches the display to appending.
    EXPECT_TRUE(context().display.setup.append);

    ASSERT_TRUE(run("Display \"x.rgb\" \"file\" \"rgb\" \"access\" 1\nColor 0.5"));
    EXPECT_EQ(boxes(), std::vector<std::string>{"RiDisplayのパラメータに誤りがある"});
    EXPECT_TRUE(error_messages().empty()); // a renderer error, not a parameter error of the call
    EXPECT_EQ(s.lex_error, -1);
    // There is no RiBegin between the two runs, so the failed call itself has dropped the append
    // setting of the first.
    EXPECT_FALSE(context().display.setup.append);
    EXPECT_NE(attributes().surface_color, color(0.5f, 0.5f, 0.5f));
}

} // namespace
} // namespace script_testing
