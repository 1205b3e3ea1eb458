// Any pair of angles, typed as any text: the drawing either completes or stops with one of the
// system's four messages, never writes outside the raster, and after a failure the raster holds
// exactly what the drawing had done before the failing step.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "Engine3D.h"
#include "Parameters.h"
#include "Raster.h"
#include "Scene.h"
#include "SystemError.h"

namespace {

bool IsSystemMessage(const std::string& message) {
    for (const char* known : {Msg::DivisionByZero, Msg::InvalidOperation, Msg::Overflow, Msg::ScanLineOutOfRange})
        if (message == known) return true;
    return false;
}

// The view through which the scene drives a real engine, counting the engine operations that
// complete; with a limit it stops the scene before that operation, as if the drawing had failed there.
struct StopDrawing {};

struct CountingView {
    CountingView(Engine3D& view, long limit) : View(view), Image(view.Image), Limit(limit) {}

    Engine3D& View;
    TImage* Image;
    long Limit, Done = 0;
    Point3D PointA, PointB;
    double XMin = 0, XMax = 0, YMin = 0, YMax = 0;

    template <class Operation>
    void Run(Operation operation) {
        if (Done == Limit) throw StopDrawing{};
        operation();
        ++Done;
    }
    void ClearImage(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        Run([&] { View.ClearImage(r, g, b); });
    }
    void SetWorldWindow(double x0, double x1, double y0, double y1) {
        Run([&] { View.SetWorldWindow(x0, x1, y0, y1); });
    }
    void SetViewAngles(double h, double v) {
        Run([&] { View.SetViewAngles(h, v); });
    }
    void PlotPoint3D(const Point3D& p, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        Run([&] { View.PlotPoint3D(p, r, g, b); });
    }
    void DrawSegment3D(const Point3D& from, const Point3D& to, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        Run([&] { View.DrawSegment3D(from, to, r, g, b); });
    }
};

// A raster 23 pixels wide has rows of 69 bytes padded to 72: the three padding bytes of every row
// are where a pixel one column beyond either side would land, so they must never change. The world
// window, taller than wide, lets most angles draw the whole cube while some carry points above or
// below the raster and some columns off either side.
constexpr std::int32_t W = 23, H = 37;
constexpr std::ptrdiff_t RowBytes = 3 * std::ptrdiff_t{W};
constexpr std::uint8_t Guard = 0x5A;

class AnyAngle : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Drawn = new Engine3D;
        Replayed = new Engine3D;
        for (Engine3D* view : {Drawn, Replayed}) view->SetImageSize(W, H);
        ASSERT_GT(Drawn->Image->Raster.BytesPerLine(), RowBytes);
    }
    static void TearDownTestSuite() {
        delete Drawn;
        delete Replayed;
    }

    static void SetGuards(Engine3D& view) {
        TRaster& raster = view.Image->Raster;
        for (std::int32_t row = 0; row < H; ++row)
            std::memset(raster.ScanLine(row) + RowBytes, Guard,
                        static_cast<std::size_t>(raster.BytesPerLine() - RowBytes));
    }
    static bool GuardsIntact(Engine3D& view) {
        TRaster& raster = view.Image->Raster;
        for (std::int32_t row = 0; row < H; ++row)
            for (std::ptrdiff_t i = RowBytes; i < raster.BytesPerLine(); ++i)
                if (raster.ScanLine(row)[i] != Guard) return false;
        return true;
    }
    static std::vector<std::uint8_t> Pixels(Engine3D& view) {
        std::vector<std::uint8_t> pixels;
        for (std::int32_t row = 0; row < H; ++row) {
            const std::uint8_t* line = view.Image->Raster.ScanLine(row);
            pixels.insert(pixels.end(), line, line + RowBytes);
        }
        return pixels;
    }

    struct Outcome {
        std::optional<std::string> Failure;
        long Steps = 0;  // the engine operations done before the failure
    };

    // One whole drawing on a real engine. On a failure the scene is driven again on a second one and
    // stopped right before the failing step, and both rasters must agree byte for byte.
    static Outcome Draw(const SceneParameters& p) {
        SetGuards(*Drawn);
        std::optional<std::string> failure;
        try {
            DrawRgbCube(*Drawn, p);
        } catch (const SystemError& error) {
            failure = error.what();
        }
        EXPECT_TRUE(GuardsIntact(*Drawn)) << Describe(p);
        if (!failure) return {};
        EXPECT_TRUE(IsSystemMessage(*failure)) << *failure << " for " << Describe(p);

        CountingView counting(*Replayed, -1);
        try {
            DrawRgbCube(counting, p);
            ADD_FAILURE() << "the second drawing did not fail for " << Describe(p);
        } catch (const SystemError& error) {
            EXPECT_EQ(error.what(), *failure) << Describe(p);
        }
        CountingView stopping(*Replayed, counting.Done);
        EXPECT_THROW(DrawRgbCube(stopping, p), StopDrawing);
        EXPECT_EQ(Pixels(*Drawn), Pixels(*Replayed)) << "the raster after " << *failure << " for " << Describe(p)
                                                     << " is not what the " << counting.Done << " steps before it drew";
        return {failure, counting.Done};
    }

    static std::string Describe(const SceneParameters& p) {
        char text[96];
        std::snprintf(text, sizeof text, "angles %.17g, %.17g, cut %d", p.Horizontal, p.Vertical, p.Coordinate);
        return text;
    }

    static inline Engine3D *Drawn, *Replayed;
};

// Clearing, the world window, the angles, three faces and three axes.
constexpr long StepsBeforeTheCut = 3 + 3 * 255 * 255 + 3;

constexpr double Largest = std::numeric_limits<double>::max();
constexpr double SmallestDenormal = std::numeric_limits<double>::denorm_min();

// The boundaries of the viewing transform, where the quadrant turns and the faults lie.
const double Boundaries[] = {
    0,
    -0.0,
    90,
    180,
    270,
    360,
    -30,
    -90,
    -150,
    -180,
    -270,
    -360,
    -720,
    30,
    45,
    120,
    200,
    300,
    400,
    89.99999999999999,
    90.00000000000001,
    179.99999999999997,
    269.99999999999994,
    270.00000000000006,
    1e21,
    -1e21,
    5.28e20,
    1e300,
    -1e300,
    Largest,
    -Largest,
    123456.789,
    1e-300,
    -1e-300,
    1e-160,
    4e-153,
    5e-153,
    1e-152,
    1e-20,
    SmallestDenormal,
};

TEST_F(AnyAngle, WholeDrawingsFailOnlyWithTheSystemMessagesAndKeepWhatWasDrawnBefore) {
    // Each boundary as the horizontal angle with the default vertical one, and the other way round,
    // with the three cuts at the ends and the middle of the axis.
    int drawings = 0, failures = 0;
    const std::uint8_t cuts[] = {0, 128, 255};
    for (const double boundary : Boundaries) {
        for (const bool horizontal : {true, false}) {
            SceneParameters p;
            (horizontal ? p.Horizontal : p.Vertical) = boundary;
            p.Coordinate = cuts[drawings % 3];
            p.Red = drawings % 3 == 0;
            p.Green = drawings % 3 == 1;
            p.Blue = drawings % 3 == 2;
            failures += Draw(p).Failure.has_value();
            ++drawings;
        }
    }
    // Angles that turn the cube's bottom below the raster: the drawing fails in the middle.
    for (const double vertical : {100.0, 120.0, 150.0, 180.0, 240.0}) {
        SceneParameters p;
        p.Vertical = vertical;
        failures += Draw(p).Failure.has_value();
        ++drawings;
    }
    // Angles at which the faces fit but a cut at 255 reaches below the raster: the failure comes after
    // the axes' pen lines.
    for (const auto& [horizontal, vertical, red, green] :
         {std::tuple(45.0, 31.5, true, false), std::tuple(120.0, 58.5, false, true)}) {
        SceneParameters p;
        p.Horizontal = horizontal;
        p.Vertical = vertical;
        p.Coordinate = 255;
        p.Red = red;
        p.Green = green;
        const Outcome outcome = Draw(p);
        EXPECT_EQ(outcome.Failure, Msg::ScanLineOutOfRange) << Describe(p);
        EXPECT_GE(outcome.Steps, StepsBeforeTheCut) << Describe(p);
    }
    // Both kinds of ending must be among the pairs, or it shows nothing.
    EXPECT_GT(failures, 10);
    EXPECT_LT(failures, drawings - 10);
}

// The texts Start reads, through the same conversions: what is not a number gives a defined angle,
// and only a value beyond the double range stops Start, with the overflow message.
TEST_F(AnyAngle, TypedAnglesFailOnlyWithTheSystemMessages) {
    const char* texts[] = {"nan",   "NaN",   "inf", "-inf", "1e400", "-1e400", "-0",  "0",    " -30 ", "1e-400", "1e21",
                           "1e300", "0x1p3", "",    " ",    "90",    "1e-160", "$FF", "12,5", "1.5e1", "360.",   ".5"};
    for (const char* horizontal : texts) {
        for (const char* vertical : {"20", "nan", "1e400", "-0", "120"}) {
            SceneParameters p;
            try {
                p = ReadParameters(horizontal, vertical, "128", true, false, false);
            } catch (const SystemError& error) {
                EXPECT_STREQ(error.what(), Msg::Overflow) << horizontal << ", " << vertical;
                continue;
            }
            Draw(p);
        }
    }
}

std::array<std::uint64_t, 6> MatrixBits(const Engine3D& view) {
    std::array<std::uint64_t, 6> bits{};
    for (int i = 0; i < 6; ++i) bits[i] = std::bit_cast<std::uint64_t>(view.ProjectionMatrix[i / 2][i % 2]);
    return bits;
}

// Thousands of pairs through the transform and the mapping of the scene's outermost points: the
// corners of the faces and of the cut, and the ends of the axes and edges. A pair is refused by the
// transform with an arithmetic message and leaves the matrix as it was, or gives a matrix whose images
// of the unit vectors are no longer than 1, with which every point of the scene maps to a pixel.
TEST_F(AnyAngle, ThousandsOfAnglePairsGiveOnlyTheSystemMessages) {
    std::vector<double> angles(std::begin(Boundaries), std::end(Boundaries));
    for (double a = -720; a <= 720; a += 15) angles.push_back(a);
    std::mt19937_64 bits(20240611);
    for (int i = 0; i < 60; ++i) {
        double a;
        do a = std::bit_cast<double>(bits());
        while (!std::isfinite(a));
        angles.push_back(a);
    }
    std::vector<Point3D> extremes;
    for (const double x : {0.0, 255.0, 300.0})
        for (const double y : {0.0, 255.0, 300.0})
            for (const double z : {0.0, 255.0, 300.0}) extremes.push_back({x, y, z});

    long pairs = 0, refused = 0;
    for (const double horizontal : angles) {
        for (const double vertical : angles) {
            ++pairs;
            const auto before = MatrixBits(*Drawn);
            try {
                Drawn->SetViewAngles(horizontal, vertical);
            } catch (const SystemError& error) {
                const std::string message = error.what();
                ASSERT_TRUE(message == Msg::DivisionByZero || message == Msg::Overflow ||
                            message == Msg::InvalidOperation)
                    << message << " at " << horizontal << ", " << vertical;
                ASSERT_EQ(MatrixBits(*Drawn), before) << horizontal << ", " << vertical;
                ++refused;
                continue;
            }
            for (const auto& row : Drawn->ProjectionMatrix)
                for (const double entry : row)
                    ASSERT_LE(std::fabs(entry), 1 + 0x1p-40) << horizontal << ", " << vertical;
            for (const Point3D& point : extremes) {
                const PlanePoint image = Drawn->Project(point);
                Drawn->ScreenX(image.X);
                Drawn->ScreenY(image.Y);
            }
        }
    }
    EXPECT_GT(pairs, 30'000);
    EXPECT_GT(refused, 0);
    EXPECT_LT(refused, pairs / 2);
}

// A raster too wide for memory is the exhausted resource it is, refused before anything is written.
TEST(RasterSize, AWidthBeyondMemoryIsAnExhaustedResource) {
    TRaster raster;
    EXPECT_THROW(raster.SetSize(1'000'000'000, 1), std::bad_alloc);
    EXPECT_EQ(raster.Width(), 0);
}

}  // namespace
