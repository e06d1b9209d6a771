/*
 * Checks the operations that change the current transformation and the stack that saves and
 * restores it. The tests issue calls on the shared render context and then either send a point
 * through the current matrix with apply or compare whole matrices. Points are row vectors, so a
 * translation sits in row 3 and the operation declared last acts on the point first. Since the
 * matrix outlives a single call, loops over several cases call RiBegin before each one.
 */
#include "render/api/transform.h"
#include "render/core/render_context.h"
#include "support/render_fixture.h"

#include <functional>
#include <numbers>

namespace {

using testing_support::expect_near;
using TransformTest = testing_support::RenderTest;

constexpr float Pi = std::numbers::pi_v<float>;

// Reads the matrix at the moment of the call, so the same point gives new results as a test goes
// on.
point apply(const point &p) { return eyetransform(p, fotrel::current_transform()); }

TEST_F(TransformTest, EachOperationMovesPointsAsDescribed)
{
    struct Case {
        const char *name;
        std::function<void()> operation;
        // The point before and after the current transformation.
        point in, out;
    };
    // The axes (0, 0, 5) and (1, 1, 1) are not of length 1, so these cases also show that only the
    // direction counts. A third of a turn about the diagonal carries x to y. An axis of length
    // zero has no direction, and the matrix must stay as it is.
    const Case cases[] = {
        {"translate", [] { RiTranslate(1, -2, 3); }, {1, 1, 1}, {2, -1, 4}},
        {"scale", [] { RiScale(2, 3, -1); }, {1, 1, 1}, {2, 3, -1}},
        {"rotate x", [] { _RiRotX(Pi / 2); }, {0, 1, 0}, {0, 0, 1}},
        {"rotate y", [] { _RiRotY(Pi / 2); }, {0, 0, 1}, {1, 0, 0}},
        {"rotate z", [] { _RiRotZ(Pi / 2); }, {1, 0, 0}, {0, 1, 0}},
        {"rotate about z", [] { _RiRotate(Pi / 2, 0, 0, 5); }, {1, 0, 0}, {0, 1, 0}},
        {"rotate about the diagonal", [] { _RiRotate(2 * Pi / 3, 1, 1, 1); }, {1, 0, 0}, {0, 1, 0}},
        {"rotate about no axis", [] { _RiRotate(1, 0, 0, 0); }, {1, 2, 3}, {1, 2, 3}},
        // The operation declared last applies to the object first: scale, then translate.
        {"translate then scale",
         [] {
             // (1, 0, 0) is scaled to (2, 0, 0) and then moved to (3, 0, 0); the other order would
             // give (4, 0, 0).
             RiTranslate(1, 0, 0);
             RiScale(2, 2, 2);
         },
         {1, 0, 0},
         {3, 0, 0}},
        {"rotate then translate",
         [] {
             // The origin is first moved to (1, 0, 0) and then turned to (0, 1, 0). If the turn
             // came first, it would end at (1, 0, 0).
             _RiRotZ(Pi / 2);
             RiTranslate(1, 0, 0);
         },
         {0, 0, 0},
         {0, 1, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RiBegin(nullptr);
        c.operation();
        expect_near(apply(c.in), c.out);
    }
}

TEST_F(TransformTest, RotationsAboutAnAxisMatchTheAxisRotations)
{
    // Not a special angle: its sine and cosine differ and neither is 0 or 1, so a swapped term or
    // a wrong sign shows up.
    const float angle = 0.37f;
    const struct {
        void (*axis_rotation)(float);
        point axis;
    } cases[] = {{_RiRotX, {1, 0, 0}}, {_RiRotY, {0, 1, 0}}, {_RiRotZ, {0, 0, 1}}};
    for (const auto &c : cases) {
        RiBegin(nullptr);
        // Starting from a translation makes the test cover the product with an existing matrix as
        // well as the rotation itself.
        RiTranslate(1, 2, 3);
        c.axis_rotation(angle);
        // A copy is needed, because the next RiBegin resets the current matrix.
        const Matrix expected = fotrel::current_transform();
        RiBegin(nullptr);
        RiTranslate(1, 2, 3);
        _RiRotate(angle, c.axis.x, c.axis.y, c.axis.z);
        expect_near(fotrel::current_transform(), expected);
    }
}

TEST_F(TransformTest, ConcatTransformKeepsColumnThree)
{
    // The 7s in column 3 are there to be noticed: they enter the product, where the translation by
    // 5 turns each into 35 in column 2, but must not reach column 3 of the result.
    const float m[4][4] = {{2, 0, 0, 7}, {0, 2, 0, 7}, {0, 0, 2, 7}, {1, 1, 1, 7}};
    RiTranslate(0, 0, 5);
    RiConcatTransform(m);
    const Matrix &cur = fotrel::current_transform();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(cur[i][3], i == 3 ? 1.0f : 0.0f);
    expect_near(apply({1, 0, 0}), {3, 1, 71}); // row 0 (2,0,35) + row 3 (1,1,36)

    RiTransform(m); // a plain copy, column 3 included
    EXPECT_EQ(fotrel::current_transform()[0][3], 7.0f);
}

TEST_F(TransformTest, IdentityReturnsToTheInnermostSavedMatrix)
{
    RiTranslate(1, 0, 0);
    // Nothing has been saved yet, so the result is the plain identity matrix.
    RiIdentity(nullptr);
    EXPECT_EQ(fotrel::current_transform(), IdentityMatrix);

    RiTranslate(1, 0, 0);
    RiTransformBegin();
    RiScale(5, 5, 5);
    // Now a matrix is saved, so the scale is dropped but the translation made before
    // RiTransformBegin stays.
    RiIdentity(nullptr);
    expect_near(apply({0, 0, 0}), {1, 0, 0});
    // With the scale still in force this point would land at (6, 0, 0).
    expect_near(apply({1, 0, 0}), {2, 0, 0});
}

TEST_F(TransformTest, StackRestoresInOrder)
{
    RiTranslate(1, 0, 0);
    RiTransformBegin();
    RiTranslate(0, 1, 0);
    RiTransformBegin();
    // A scale by zero has no inverse, so only a saved copy can bring the earlier matrix back.
    RiScale(0, 0, 0);
    RiTransformEnd();
    expect_near(apply({0, 0, 0}), {1, 1, 0});
    RiTransformEnd();
    expect_near(apply({0, 0, 0}), {1, 0, 0});
    RiTransformEnd(); // unmatched: nothing changes
    expect_near(apply({0, 0, 0}), {1, 0, 0});
    EXPECT_TRUE(recorder.messages().empty());
}

// Keeps the message as a string of its own, so it stays valid after the handler has returned.
struct HandlerCall {
    int code, severity;
    std::string message;
};
// The handler is a plain function without a context argument, so it records into this shared list;
// a test clears it before use.
std::vector<HandlerCall> handler_calls;
int recording_handler(int code, int severity, const char *message)
{
    handler_calls.push_back({code, severity, message});
    return IDOK;
}

TEST_F(TransformTest, SixtyFifthPushIsReportedAndRefusedWithoutLosingBalance)
{
    handler_calls.clear();
    RiErrorHandler(recording_handler);
    // Each level saves the matrix and then moves by 1, so the save at level n holds n - 1
    // translations.
    for (int depth = 1; depth <= 64; ++depth) {
        RiTransformBegin();
        RiTranslate(1, 0, 0);
    }
    EXPECT_TRUE(handler_calls.empty());
    RiTransformBegin(); // the 65th
    ASSERT_EQ(handler_calls.size(), 1u);
    EXPECT_EQ(handler_calls[0].code, 0);
    EXPECT_EQ(handler_calls[0].severity, 0);
    EXPECT_EQ(handler_calls[0].message, "transrate matrix alloc");
    // The refused push takes no place in the stack.
    EXPECT_EQ(fotrel::render_context().transforms.used, 64);

    // This acts on the matrix of level 64, giving 64 + 100 = 164. If the next end took a saved
    // matrix for the refused push, the result would be 63 instead.
    RiTranslate(100, 0, 0);
    RiTransformEnd(); // ends the refused push: the transformation stays as it is
    expect_near(apply({0, 0, 0}), {164, 0, 0});
    RiTransformEnd(); // ends the 64th: back to 63 translations
    expect_near(apply({0, 0, 0}), {63, 0, 0});
    for (int depth = 63; depth >= 1; --depth)
        RiTransformEnd();
    EXPECT_EQ(fotrel::current_transform(), IdentityMatrix);
    EXPECT_EQ(fotrel::render_context().transforms.used, 0);
}

} // namespace
