// The viewing transform: the vector operations, the projection matrix SetViewAngles builds from the
// two angles, what a failing SetViewAngles leaves behind, and the images Project gives.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>

#include "Engine3D.h"
#include "TestSupport.h"

namespace {

// Rows x, y, z; columns X, Y.
using Matrix = std::array<std::array<double, 2>, 3>;

Matrix MatrixOf(const Engine3D& view) {
    Matrix m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c) m[r][c] = view.ProjectionMatrix[r][c];
    return m;
}

// The largest difference between two matrices' entries.
double Distance(const Matrix& a, const Matrix& b) {
    double largest = 0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c) largest = std::fmax(largest, std::fabs(a[r][c] - b[r][c]));
    return largest;
}

std::string Describe(const Matrix& m) {
    std::ostringstream text;
    text.precision(17);
    for (const auto& row : m) text << " (" << row[0] << ", " << row[1] << ")";
    return text.str();
}

// Sine and cosine of an angle in degrees, reduced exactly to one turn first.
constexpr long double PiOver180 = 3.14159265358979323846264338327950288L / 180;
long double SinDegrees(double degrees) { return sinl(fmodl(degrees, 360) * PiOver180); }
long double CosDegrees(double degrees) { return cosl(fmodl(degrees, 360) * PiOver180); }

// The matrix the construction comes to for each angle pair that does not fail: the orthographic
// view, with a horizontal angle of 90 or less depending only on |sin| and |cos| of it, and one of
// 270 or more on those of the angle less a half turn.
Matrix ClosedForm(double horizontal, double vertical) {
    const double s = std::fabs(static_cast<double>(SinDegrees(vertical)));
    const double c = static_cast<double>(CosDegrees(vertical));
    if (horizontal <= 90) {
        const double S = std::fabs(static_cast<double>(SinDegrees(horizontal)));
        const double C = std::fabs(static_cast<double>(CosDegrees(horizontal)));
        return {{{-S, -C * s}, {C, -S * s}, {0, c}}};
    }
    if (horizontal < 270) {
        const double S = static_cast<double>(SinDegrees(horizontal));
        const double C = static_cast<double>(CosDegrees(horizontal));
        return {{{-S, -C * s}, {C, -S * s}, {0, c}}};
    }
    const double S = std::fabs(static_cast<double>(SinDegrees(horizontal - 180)));
    const double C = std::fabs(static_cast<double>(CosDegrees(horizontal - 180)));
    return {{{S, -C * s}, {C, S * s}, {0, c}}};
}

class ViewingTest : public ::testing::Test {
protected:
    ViewingTest() {
        view.SetImageSize(500, 500);
        view.SetWorldWindow(-250, 300, -200, 350);
    }

    Engine3D view;
};

TEST_F(ViewingTest, VectorOperationsWorkInExtendedPrecisionAndStoreTheirResults) {
    // to - from: 1 + 2^-53 + 2^-105 is first rounded to 1 + 2^-53, a half, which then goes to the
    // even double 1 (a double subtraction would give 1 + 2^-52).
    const Point3D from = {-0x1.0000000000001p-53, 1, 0.5}, to = {1, 3, -0.25};
    const Point3D difference = view.VecSub(from, to);
    EXPECT_EQ(1.0, difference.x);
    EXPECT_EQ(2.0, difference.y);
    EXPECT_EQ(-0.75, difference.z);

    // (x + y) + z, in that order and unrounded until the end.
    EXPECT_EQ(0x1p-60, view.VecDot({1, 1, 1}, {1, 0x1p-60, -1}));
    EXPECT_EQ(0.0, view.VecDot({1, 1, 1}, {0x1p64, 1, -0x1p64}));  // 2^64 + 1 is a half, goes to 2^64
    EXPECT_EQ(0.0, view.VecDot({1e300, 1e300, 0}, {1e10, -1e10, 0}));
    EXPECT_EQ(32.0, view.VecDot({1, 2, 3}, {4, 5, 6}));
    EXPECT_EQ(Msg::Overflow, FaultOf([&] { view.VecDot({1e300, 0, 0}, {1e300, 0, 0}); }));

    EXPECT_EQ(13.0, view.VecLength({3, 4, 12}));
    EXPECT_EQ(0x1.6a09e667f3bcdp700, view.VecLength({0x1p700, -0x1p700, 0}));
    EXPECT_EQ(0.0, view.VecLength({0, 0, 0}));
}

TEST_F(ViewingTest, DefaultAnglesTakeTheirCosinesFromTheAxisPoints) {
    constexpr double Degree = 3.14159265358979323846 / 180;
    const Point3D d = {std::cos(30 * Degree) * std::cos(20 * Degree), std::sin(30 * Degree) * std::cos(20 * Degree),
                       std::sin(20 * Degree)};
    const Point3D Px = {1 / d.x, 0, 0}, Py = {0, 1 / d.y, 0}, Pz = {0, 0, 1 / d.z}, O = {0, 0, 0};

    const Point3D PxFromD = view.VecSub(d, Px), PzFromD = view.VecSub(d, Pz);
    EXPECT_NEAR(0.415009, PxFromD.x, 5e-7);
    EXPECT_NEAR(-0.469846, PxFromD.y, 5e-7);
    EXPECT_NEAR(-0.342020, PxFromD.z, 5e-7);
    EXPECT_NEAR(-0.813798, PzFromD.x, 5e-7);
    EXPECT_NEAR(-0.469846, PzFromD.y, 5e-7);
    EXPECT_NEAR(2.581784, PzFromD.z, 5e-7);
    const double dot = view.VecDot(PxFromD, PzFromD);
    EXPECT_NEAR(-1.0, dot, 1e-15);
    EXPECT_NEAR(0.714119, view.VecLength(PxFromD), 5e-7);
    EXPECT_NEAR(2.747477, view.VecLength(PzFromD), 5e-7);

    const auto cosAngle = [&](const Point3D& u, const Point3D& v) {
        return view.VecDot(u, v) / view.VecLength(u) / view.VecLength(v);
    };
    EXPECT_NEAR(-0.509677, cosAngle(PxFromD, PzFromD), 5e-7);
    EXPECT_NEAR(-0.193725, cosAngle(view.VecSub(d, Py), PzFromD), 5e-7);
    const double kx = cosAngle(view.VecSub(Px, O), view.VecSub(Px, d));
    EXPECT_NEAR(0.581148, kx, 5e-7);
    EXPECT_NEAR(std::sqrt(1 - d.x * d.x), kx, 1e-15);
    EXPECT_NEAR(0.882748, cosAngle(view.VecSub(Py, O), view.VecSub(Py, d)), 5e-7);
}

TEST_F(ViewingTest, MatrixOfKnownAngles) {
    struct Case {
        double horizontal, vertical;
        Matrix expected;
    };
    const Case cases[] = {
        {30, 20, {{{-0.500000, -0.296198}, {0.866025, -0.171010}, {0, 0.939693}}}},
        {45, 20, {{{-0.707107, -0.241845}, {0.707107, -0.241845}, {0, 0.939693}}}},
        {90, 20, {{{-1.000000, 0.000000}, {0.000000, -0.342020}, {0, 0.939693}}}},
        {120, 20, {{{-0.866025, 0.171010}, {-0.500000, -0.296198}, {0, 0.939693}}}},
        {180, 20, {{{0.000000, 0.342020}, {-1.000000, 0.000000}, {0, 0.939693}}}},
        {200, 20, {{{0.342020, 0.321394}, {-0.939693, 0.116978}, {0, 0.939693}}}},
        {270, 20, {{{1.000000, 0.000000}, {0.000000, 0.342020}, {0, 0.939693}}}},
        {300, 20, {{{0.866025, -0.171010}, {0.500000, 0.296198}, {0, 0.939693}}}},
        {360, 20, {{{0.000000, -0.342020}, {1.000000, 0.000000}, {0, 0.939693}}}},
        {400, 20, {{{0.642788, -0.262003}, {0.766044, 0.219846}, {0, 0.939693}}}},
        {-30, 20, {{{-0.500000, -0.296198}, {0.866025, -0.171010}, {0, 0.939693}}}},
        {-150, 20, {{{-0.500000, -0.296198}, {0.866025, -0.171010}, {0, 0.939693}}}},
        {30, -20, {{{-0.500000, -0.296198}, {0.866025, -0.171010}, {0, 0.939693}}}},
        {30, 90, {{{-0.500000, -0.866025}, {0.866025, -0.500000}, {0, 0.000000}}}},
        {30, 120, {{{-0.500000, -0.750000}, {0.866025, -0.433013}, {0, -0.500000}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "angles " << c.horizontal << ", " << c.vertical);
        ASSERT_EQ("", FaultOf([&] { view.SetViewAngles(c.horizontal, c.vertical); }));
        const Matrix m = MatrixOf(view);
        EXPECT_LE(Distance(c.expected, m), 5e-7) << Describe(m);
        EXPECT_EQ(0.0, m[2][0]);
    }
}

// Every step rounded as it is stored, from extended sines and cosines: the entries bit for bit, for
// the default angles, for angles turned by a quarter or mirrored into the last quadrant, and for one
// where a cosine is rounded beyond -1.
TEST_F(ViewingTest, MatrixIsExactToTheLastBit) {
    struct Case {
        double horizontal, vertical;
        Matrix expected;
    };
    const Case cases[] = {
        {30,
         20,
         {{{-0x1.fffffffffffffp-2, -0x1.2f4e9034c7355p-2},
           {0x1.bb67ae8584cabp-1, -0x1.5e3a8748a0bf6p-3},
           {0, 0x1.e11f642522d1cp-1}}}},
        {120,
         20,
         {{{-0x1.bb67ae8584cabp-1, 0x1.5e3a8748a0bf6p-3},
           {-0x1.fffffffffffffp-2, -0x1.2f4e9034c7355p-2},
           {0, 0x1.e11f642522d1cp-1}}}},
        {300,
         20,
         {{{0x1.bb67ae8584caap-1, -0x1.5e3a8748a0bf8p-3},
           {0x1.0000000000002p-1, 0x1.2f4e9034c7356p-2},
           {0, 0x1.e11f642522d1cp-1}}}},
        {270, 20, {{{1, -0x1.82531321d5d24p-56}, {0, 0x1.5e3a8748a0bf0p-2}, {0, 0x1.e11f642522d1cp-1}}}},
        {90, 30, {{{-1, -0x1.1a62633145c07p-55}, {0, -0x1.0000000000003p-1}, {0, 0x1.bb67ae8584caap-1}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "angles " << c.horizontal << ", " << c.vertical);
        view.SetViewAngles(c.horizontal, c.vertical);
        EXPECT_EQ(0, Distance(c.expected, MatrixOf(view))) << Describe(MatrixOf(view));
    }
}

TEST_F(ViewingTest, DefaultAnglesPutTheAxisEndsOnTheirPixels) {
    view.SetViewAngles(30, 20);
    struct Case {
        Point3D point;
        double X, Y;
        std::int32_t column, row;
    };
    const Case cases[] = {
        {{0, 0, 0}, 0, 0, 227, 318},
        {{255, 0, 0}, -127.500000, -75.530524, 111, 387},
        {{0, 255, 0}, 220.836478, -43.607568, 428, 358},
        {{0, 0, 255}, 0, 239.621618, 227, 100},
        {{255, 255, 255}, 93.336478, 120.483526, 312, 209},
        {{300, 0, 0}, -150, -88.859440, 91, 399},
        {{0, 300, 0}, 259.807621, -51.303021, 463, 365},
        {{0, 0, 300}, 0, 281.907786, 227, 62},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "point " << c.point.x << ", " << c.point.y << ", " << c.point.z);
        const PlanePoint image = view.Project(c.point);
        EXPECT_NEAR(c.X, image.X, 5e-7);
        EXPECT_NEAR(c.Y, image.Y, 5e-7);
        EXPECT_EQ(c.column, view.ScreenX(image.X));
        EXPECT_EQ(c.row, view.ScreenY(image.Y));
    }
}

// Project reads nothing but the matrix, so a matrix set by hand shows its arithmetic: the sums in
// their order, in extended precision, each coordinate stored.
TEST_F(ViewingTest, ProjectSumsInOrderInExtendedPrecision) {
    for (auto& row : view.ProjectionMatrix) row[0] = row[1] = 1;
    struct Case {
        Point3D point;
        double sum;
    };
    const Case cases[] = {
        {{1, 0x1p-60, -1}, 0x1p-60},
        {{0x1p64, 1, -0x1p64}, 0},  // 2^64 + 1 is a half, goes to 2^64
        {{0x1p1023, 0x1p1023, -0x1p1023}, 0x1p1023},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sum);
        const PlanePoint image = view.Project(c.point);
        EXPECT_EQ(c.sum, image.X);
        EXPECT_EQ(c.sum, image.Y);
    }
    EXPECT_EQ(Msg::Overflow, FaultOf([&] { view.Project({0x1p1023, 0x1p1023, 0}); }));

    view.ProjectionMatrix[0][1] = 2;  // only Y leaves the double range
    EXPECT_EQ(Msg::Overflow, FaultOf([&] { view.Project({0x1p1023, 0, 0}); }));
}

TEST_F(ViewingTest, OriginProjectsToTheOriginWhateverTheAngles) {
    // Until the first angles the matrix is all zeros and every point goes to the origin.
    const PlanePoint before = view.Project({255, 255, 255});
    EXPECT_EQ(0.0, before.X);
    EXPECT_EQ(0.0, before.Y);
    for (const auto& [horizontal, vertical] :
         std::initializer_list<std::pair<double, double>>{{30, 20}, {-150, 75}, {200, -30}, {400, 120}, {1e-7, 30}}) {
        SCOPED_TRACE(::testing::Message() << "angles " << horizontal << ", " << vertical);
        view.SetViewAngles(horizontal, vertical);
        const PlanePoint image = view.Project({0, 0, 0});
        EXPECT_EQ(0.0, image.X);
        EXPECT_EQ(0.0, image.Y);
    }
}

// Every pair in the grid either agrees with the closed form or has an angle of 0 and fails before
// the matrix is touched. The steps hit every multiple of 90, negative angles and angles beyond a turn.
TEST_F(ViewingTest, GridOfAnglesFollowsTheClosedFormOrFailsWithDivisionByZero) {
    view.SetViewAngles(30, 20);
    int mismatches = 0;
    std::ostringstream first;
    for (int h = -60; h <= 108; ++h) {
        for (int v = -52; v <= 52; ++v) {
            const double horizontal = 7.5 * h, vertical = 7.5 * v;
            const Matrix before = MatrixOf(view);
            const std::string fault = FaultOf([&] { view.SetViewAngles(horizontal, vertical); });
            const Matrix after = MatrixOf(view);
            const bool failing = horizontal == 0 || vertical == 0;
            const bool good = failing ? fault == Msg::DivisionByZero && Distance(before, after) == 0
                                      : fault.empty() && Distance(ClosedForm(horizontal, vertical), after) <= 1e-7 &&
                                            after[2][0] == 0;
            if (good) continue;
            if (++mismatches <= 10)
                first << "\n  " << horizontal << ", " << vertical << ": \"" << fault << "\"" << Describe(after);
        }
    }
    EXPECT_EQ(0, mismatches) << "first mismatches:" << first.str();
}

// The rounded cosine can come out one unit beyond -1 where it is -1 in exact arithmetic; then
// 1 - c*c is negative and taken as 0, which gives the limit of the closed form.
TEST_F(ViewingTest, CosineRoundedBeyondMinusOneGivesTheLimitingPicture) {
    for (const auto& angles : std::initializer_list<std::pair<double, double>>{
             {90, 30}, {0.0000001, 30}, {1e-100, 30}, {180, 14}, {270, 75}, {360, 30}, {810, -345}}) {
        // A lambda may capture a structured binding only from Clang 16 on (Emscripten 3.1.6 has 14).
        const auto [horizontal, vertical] = angles;
        SCOPED_TRACE(::testing::Message() << "angles " << horizontal << ", " << vertical);
        ASSERT_EQ("", FaultOf([&, h = horizontal, v = vertical] { view.SetViewAngles(h, v); }));
        EXPECT_LE(Distance(ClosedForm(horizontal, vertical), MatrixOf(view)), 1e-7) << Describe(MatrixOf(view));
    }
    view.SetViewAngles(90, 30);
    EXPECT_EQ(0.0, view.ProjectionMatrix[1][0]);
    view.SetViewAngles(0.0000001, 30);
    EXPECT_EQ(0.0, view.ProjectionMatrix[0][0]);
}

// A component of the view direction that is exactly 0 is a division by zero, one so small that a
// stored value leaves the double range an overflow; either way before the matrix is touched.
TEST_F(ViewingTest, DegenerateAnglesFailAndKeepTheMatrix) {
    struct Case {
        double horizontal, vertical;
        const char* message;
    };
    const Case cases[] = {
        {0, 20, Msg::DivisionByZero},
        {30, 0, Msg::DivisionByZero},
        {-0.0, -0.0, Msg::DivisionByZero},
        {0x1p-1074, 20, Msg::DivisionByZero},  // 0 radians once stored
        {30, 0x1p-1074, Msg::DivisionByZero},
        {1e21, 20, Msg::DivisionByZero},  // 2^63 radians or more: sine and cosine are 0
        {-1e21, 20, Msg::DivisionByZero},
        {5.3e20, 20, Msg::DivisionByZero},
        {30, 1e21, Msg::DivisionByZero},
        {1e-160, 20, Msg::Overflow},  // 1/d.y^2 - 1 is beyond the double range
        {2e-153, 20, Msg::Overflow},
        {-2e-153, 20, Msg::Overflow},
        {30, 1e-310, Msg::Overflow},  // 1/d.z is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "angles " << c.horizontal << ", " << c.vertical);
        view.SetViewAngles(45, 20);
        const Matrix before = MatrixOf(view);
        EXPECT_EQ(c.message, FaultOf([&] { view.SetViewAngles(c.horizontal, c.vertical); }));
        EXPECT_EQ(0, Distance(before, MatrixOf(view))) << Describe(MatrixOf(view));
    }
}

TEST_F(ViewingTest, AnglesJustInsideTheLimitsSucceed) {
    ASSERT_EQ("", FaultOf([&] { view.SetViewAngles(1e-152, 20); }));
    EXPECT_LE(Distance(ClosedForm(1e-152, 20), MatrixOf(view)), 1e-7) << Describe(MatrixOf(view));

    // Below 2^63 radians the turn is taken as it comes; the z axis keeps its image.
    ASSERT_EQ("", FaultOf([&] { view.SetViewAngles(5.2e20, 20); }));
    const Matrix m = MatrixOf(view);
    for (const auto& row : m)
        for (const double entry : row) EXPECT_TRUE(std::isfinite(entry)) << Describe(m);
    EXPECT_EQ(0.0, m[2][0]);
    EXPECT_NEAR(0.939693, m[2][1], 5e-7);
}

TEST_F(ViewingTest, VerticalAnglesOfNinetyAndBeyondLookDownAndTurnTheBlueAxis) {
    // cos of the stored value nearest to pi/2: the blue axis shrinks to a point.
    view.SetViewAngles(30, 90);
    EXPECT_EQ(0x1.1a62633145c07p-54, view.ProjectionMatrix[2][1]);
    const PlanePoint blueEnd = view.Project({0, 0, 300});
    EXPECT_EQ(227, view.ScreenX(blueEnd.X));
    EXPECT_EQ(318, view.ScreenY(blueEnd.Y));

    view.SetViewAngles(30, 120);
    EXPECT_NEAR(-0.5, view.ProjectionMatrix[2][1], 1e-15);
    EXPECT_EQ(455, view.ScreenY(view.Project({0, 0, 300}).Y));
}

TEST_F(ViewingTest, HorizontalAngleUpToNinetyDependsOnlyOnItsSineAndCosineMagnitudes) {
    view.SetViewAngles(30, 20);
    const Matrix of30 = MatrixOf(view);
    for (const double horizontal : {-30.0, -150.0}) {
        SCOPED_TRACE(horizontal);
        view.SetViewAngles(horizontal, 20);
        EXPECT_LE(Distance(of30, MatrixOf(view)), 1e-12) << Describe(MatrixOf(view));
    }

    // Beyond a turn the third form holds: 400 mirrors the x entry and the y tilt of 40.
    view.SetViewAngles(40, 20);
    const Matrix of40 = MatrixOf(view);
    view.SetViewAngles(400, 20);
    Matrix of400 = MatrixOf(view);
    EXPECT_GT(std::fabs(of400[0][0] - of40[0][0]), 1.0);
    of400[0][0] = -of400[0][0];
    of400[1][1] = -of400[1][1];
    EXPECT_LE(Distance(of40, of400), 1e-12) << Describe(of400);
}

}  // namespace
