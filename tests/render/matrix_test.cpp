/*
 * Checks matrix inversion, the two products and the functions that carry points, directions and
 * normals through a matrix. Points are row vectors multiplied from the left, so a translation
 * stands in the last row. Matrices are built row by row from nested lists, and results are
 * compared with the identity, with hand-worked products or with a second route to the same value.
 * The failure path is checked through the fixture's recorder and the renderer's status, which a
 * singular matrix must set while its destination stays as it was.
 */
#include "render/core/matrix.h"
#include "render/core/render_context.h"
#include "support/render_fixture.h"

#include <numbers>

namespace {

using testing_support::expect_near;
using MatrixTest = testing_support::RenderTest;

Matrix make(std::initializer_list<std::initializer_list<float>> rows)
{
    // The lists are not checked for size, so a caller must not give more than four rows of four
    // values.
    Matrix m;
    int i = 0;
    for (auto row : rows) {
        int j = 0;
        for (float value : row)
            m[i][j++] = value;
        ++i;
    }
    return m;
}

Matrix near_singular()
{
    // The numerators are whole numbers and their sums stay below 2^23, for example 3168566 +
    // 4050114 = 7218680, so they fit the 24-bit mantissa of a float.
    const float k = 1.0f / 4194304; // 2^-22: the sums below stay exact in float
    const float a[3] = {3168566 * k, 3600958 * k, 2218808 * k};
    const float b[3] = {4050114 * k, 3141754 * k, 2314640 * k};
    return make(
        {{a[0], a[1], a[2], 0}, {b[0], b[1], b[2], 0}, {a[0] + b[0], a[1] + b[1], a[2] + b[2], 0}, {0, 0, 0, 1}});
}

TEST_F(MatrixTest, InverseTimesMatrixIsIdentity)
{
    const float c = std::cos(0.7f), s = std::sin(0.7f);
    // Besides the identity these cover a translation, a scale with a mirrored axis, a rotation
    // with a translation, and a general matrix whose upper 3 x 3 part has determinant 1.
    const Matrix cases[] = {
        IdentityMatrix,
        make({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {3, -4, 5, 1}}),
        make({{2, 0, 0, 0}, {0, 0.5f, 0, 0}, {0, 0, -3, 0}, {1, 2, 3, 1}}),
        make({{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {7, 0, -2, 1}}),
        make({{1, 2, 3, 0}, {0, 1, 4, 0}, {5, 6, 0, 0}, {-1, 1, 9, 1}}),
    };
    for (const Matrix &m : cases) {
        Matrix inverse, product;
        ASSERT_EQ(fotrel::matrix_invert(m, inverse), &inverse);
        fotrel::matrix_multiply(m, inverse, product);
        expect_near(product, IdentityMatrix, 1e-4f);
    }
    EXPECT_TRUE(recorder.messages().empty());
    EXPECT_EQ(RiStatus(), 0);
}

TEST_F(MatrixTest, SingularMatrixIsReportedAndLeavesTheDestination)
{
    const Matrix singular[] = {
        make({{1, 2, 3, 0}, {2, 4, 6, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}), // dependent rows
        make({{0, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {5, 5, 5, 1}}), // a zero row
        // Row 2 = row 0 + row 1 exactly, but the determinant's products round in double and
        // leave a determinant of pure rounding noise, which must count as singular.
        near_singular(),
    };
    for (const Matrix &m : singular) {
        // Without this the count of one message below would include those of earlier matrices.
        recorder.clear();
        // Filled with nines so that even a partly written inverse shows.
        Matrix destination = make({{9, 9, 9, 9}, {9, 9, 9, 9}, {9, 9, 9, 9}, {9, 9, 9, 9}});
        const Matrix before = destination;
        EXPECT_EQ(fotrel::matrix_invert(m, destination), nullptr);
        EXPECT_EQ(destination, before);
        ASSERT_EQ(recorder.messages().size(), 1u);
        EXPECT_EQ(recorder.messages()[0].text, "逆行列が有りません");
        EXPECT_EQ(recorder.messages()[0].caption, "Vantelo DLL");
        // The mask keeps just the icon bits, leaving the other style bits free.
        EXPECT_EQ(recorder.messages()[0].style & MB_ICONMASK, MB_ICONERROR);
        EXPECT_EQ(RiStatus(), -1);
    }
}

TEST_F(MatrixTest, ProductsAndPointConversions)
{
    const Matrix a = make({{1, 2, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 1, 1, 1}});
    const Matrix b = make({{2, 0, 0, 0}, {0, 3, 0, 0}, {1, 0, 1, 0}, {0, 0, 0, 1}});
    Matrix ab, abt, bt;
    fotrel::matrix_multiply(a, b, ab);
    // Row 0 is 1 * (2, 0, 0, 0) + 2 * (0, 3, 0, 0) = (2, 6, 0, 0).
    expect_near(ab, make({{2, 6, 0, 0}, {0, 3, 0, 0}, {1, 0, 1, 0}, {3, 3, 1, 1}}));
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            bt[i][j] = b[j][i];
    fotrel::matrix_multiply_transposed(a, b, abt);
    Matrix expected;
    fotrel::matrix_multiply(a, bt, expected);
    expect_near(abt, expected);
    // Writing entries straight into the output would spoil values that later sums still read.
    fotrel::matrix_multiply(ab, b, ab); // out may alias an input
    expect_near(ab, make({{4, 18, 0, 0}, {0, 9, 0, 0}, {3, 0, 1, 0}, {7, 9, 1, 1}}));

    const point p{1, 2, 3};
    // For y this is 1 * 2 + 2 * 1 + 1 = 5. Rotating leaves out the last row and gives 4.
    expect_near(eyetransform(p, a), {2, 5, 4});
    expect_near(eyerotate(p, a), {1, 4, 3});
    expect_near(fotrel::transform_point(p, a), {2, 5, 4});
}

TEST_F(MatrixTest, NormalsFollowTheInverseTranspose)
{
    // Stretching x by 2 tilts a 45-degree normal towards y.
    const Matrix stretch = make({{2, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {10, 10, 10, 1}});
    // The inverse scales x by 0.5. The translation by 10 has no effect and the result is not
    // brought to unit length.
    expect_near(eyenormal({1, 1, 0}, stretch), {0.5f, 1, 0});
    // A rotation carries normals like directions.
    const float c = std::cos(0.3f), s = std::sin(0.3f);
    const Matrix rotation = make({{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}});
    expect_near(eyenormal({0.2f, 0.5f, 1}, rotation), eyerotate({0.2f, 0.5f, 1}, rotation));
    EXPECT_TRUE(recorder.messages().empty());

    const Matrix flat = make({{1, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}});
    // With no inverse to use, the normal comes back unchanged and the failure is still reported
    // once.
    expect_near(eyenormal({0, 1, 0}, flat), {0, 1, 0});
    EXPECT_EQ(recorder.texts(), std::vector<std::string>{"逆行列が有りません"});
}

} // namespace
