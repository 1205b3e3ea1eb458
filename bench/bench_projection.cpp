// The per-point path of a face: Project, then ScreenX and ScreenY, for the 255 by 255 points of the
// face R = 0 with the default angles and the scene's world window. Against it, the same arithmetic
// bare: the extended multiply-adds, the stores to double and the round half to even into 32 bits,
// written out inline with no fault checks and no calls. Both fold their pixels into a checksum, so
// nothing is dropped, and main makes sure the two checksums agree before anything is timed.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>

#include "Engine3D.h"

namespace {

// The bare arithmetic is the x87 unit's own.
using Wide = long double;

constexpr int FaceSide = 255;

Engine3D* View;

struct Checksum {
    std::int64_t columns = 0, rows = 0;
    bool operator==(const Checksum&) const = default;
};

Checksum EngineFace(const Engine3D& view) {
    Checksum sum;
    for (int outer = 0; outer < FaceSide; ++outer) {
        for (int inner = 0; inner < FaceSide; ++inner) {
            const Point3D point = {0, double(outer), double(inner)};
            const PlanePoint image = view.Project(point);
            sum.columns += view.ScreenX(image.X);
            sum.rows += view.ScreenY(image.Y);
        }
    }
    return sum;
}

// The hardware's own conversion under its round-to-nearest mode: halves go to the even integer.
inline std::int32_t NearestInt32(long double v) {
    std::int32_t result;
    asm("fistpl %0" : "=m"(result) : "t"(v) : "st");
    return result;
}

Checksum BareFace(const Engine3D& view) {
    const auto& M = view.ProjectionMatrix;
    const double m00 = M[0][0], m10 = M[1][0], m20 = M[2][0], m01 = M[0][1], m11 = M[1][1], m21 = M[2][1];
    const double scaleX = view.ScaleX, scaleY = view.ScaleY, offsetX = view.OffsetX, offsetY = view.OffsetY;
    Checksum sum;
    for (int outer = 0; outer < FaceSide; ++outer) {
        for (int inner = 0; inner < FaceSide; ++inner) {
            const double x = 0, y = outer, z = inner;
            const double X = static_cast<double>((Wide(m00) * x + Wide(m10) * y) + Wide(m20) * z);
            const double Y = static_cast<double>((Wide(m01) * x + Wide(m11) * y) + Wide(m21) * z);
            sum.columns += NearestInt32(Wide(scaleX) * X + offsetX);
            sum.rows += NearestInt32(Wide(offsetY) - Wide(scaleY) * Y);
        }
    }
    return sum;
}

template <Checksum (*Face)(const Engine3D&)>
void ProjectFace(benchmark::State& state) {
    for (auto _ : state) {
        Checksum sum = Face(*View);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * FaceSide * FaceSide);
}

BENCHMARK(ProjectFace<EngineFace>)->Name("ProjectAndMapFace/Engine")->Unit(benchmark::kMicrosecond);
BENCHMARK(ProjectFace<BareFace>)->Name("ProjectAndMapFace/Bare")->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    Engine3D view;
    view.SetImageSize(500, 500);
    view.SetWorldWindow(-250, 300, -200, 350);
    view.SetViewAngles(30, 20);
    View = &view;

    const Checksum engine = EngineFace(view), bare = BareFace(view);
    if (!(engine == bare)) {
        std::fprintf(stderr, "the bare face lands on other pixels than the engine's\n");
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
