// The cost of the picture: the drawing against the bare work of its points, and a whole Start with its
// 106 repaints against the drawing plus as many full repaints of a native 32-bit image.
//
//   Drawing          Start's drawing (Rez_RGB, DrawRgbCube with the default parameters) on the hidden
//                    view window, whose repaints return at once: 260,100 points, 5 lines. Each iteration
//                    also runs the bare points once, timed apart, so that the two take turns and see the
//                    machine in the same state: on a shared machine the speed drifts by half within a
//                    minute, far more than the difference measured. The time shown is the drawing's;
//                    the counter BarePoints is the bare points' time per iteration (ms) and Ratio the
//                    drawings' total over the bare points' total.
//   BarePoints       (within Drawing) the same 260,100 points as plain arithmetic and byte stores: per
//                    point the two extended multiply-adds of the projection rounded to doubles, the two
//                    extended multiply-adds of the mapping rounded half to even, three byte stores into a
//                    500 x 500 x 3 buffer; no checks, no calls.
//   WholeStart       a click of Start with both windows shown on the (offscreen) platform: the drawing
//                    and its 106 synchronous repaints.
//   NativeRepaints   106 synchronous full repaints of a shown 500 x 500 widget painting a QImage in
//                    QImage::Format_RGB32.
// Targets: Drawing / BarePoints <= 1.5; WholeStart / (Drawing + NativeRepaints) <= 2. The ratios of the
// medians are printed after the table; run with --benchmark_repetitions=N for medians of N runs.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QWidget>
#include <QWindow>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Control_Panel.h"
#include "Draw3D.h"

namespace {

constexpr int Size = 500;

void WaitUntilExposed(QWidget* window) {
    window->show();
    for (int i = 0; i < 1000 && !(window->windowHandle() && window->windowHandle()->isExposed()); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
}

TDraw3D& HiddenView() {
    static TDraw3D* view = [] {
        auto* v = new TDraw3D();
        v->SetImageSize(Size, Size);
        return v;
    }();
    return *view;
}

// The four point sets of the default picture (faces R = 0, G = 0, B = 0 and the red cut at 128), with
// the mapping of that picture, as bare arithmetic into a white buffer.
struct Mapping {
    double M[3][2];
    double ScaleX, ScaleY, OffsetX, OffsetY;
};

// The processor's integer store in its default mode: to nearest, halves to even; no range check.
inline std::int32_t Nearest(long double v) {
    long long n;
    asm("fistpll %0" : "=m"(n) : "t"(v) : "st");
    return static_cast<std::int32_t>(n);
}

void BarePlanes(const Mapping& k, std::uint8_t* bits) {
    using Wide = long double;  // the x87 unit's own arithmetic
    const auto& m = k.M;
    const double scaleX = k.ScaleX, scaleY = k.ScaleY, offsetX = k.OffsetX, offsetY = k.OffsetY;
    const auto plane = [&](int fixed, std::uint8_t value) {
        for (int outer = 0; outer <= 254; ++outer)
            for (int inner = 0; inner <= 254; ++inner) {
                std::uint8_t rgb[3];
                rgb[fixed] = value;
                rgb[fixed == 0 ? 1 : 0] = static_cast<std::uint8_t>(outer);
                rgb[fixed == 2 ? 1 : 2] = static_cast<std::uint8_t>(inner);
                const double x = rgb[0], y = rgb[1], z = rgb[2];
                const double X = static_cast<double>((Wide(m[0][0]) * x + Wide(m[1][0]) * y) + Wide(m[2][0]) * z);
                const double Y = static_cast<double>((Wide(m[0][1]) * x + Wide(m[1][1]) * y) + Wide(m[2][1]) * z);
                const std::int32_t column = Nearest(Wide(scaleX) * X + offsetX);
                const std::int32_t row = Nearest(Wide(offsetY) - Wide(scaleY) * Y);
                std::uint8_t* pixel = bits + row * (3 * Size) + 3 * column;
                pixel[0] = rgb[2];
                pixel[1] = rgb[1];
                pixel[2] = rgb[0];
            }
    };
    plane(0, 0);
    plane(1, 0);
    plane(2, 0);
    plane(0, 128);
}

template <class Work>
double Milliseconds(Work work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The drawing as the program runs it: Start's own code on the view window, hidden, so that its repaints
// return at once. This file instantiates neither the scene's templates nor the per-point operation for
// the view window: the linker keeps the first copy it meets of such code, and a copy compiled here,
// with this file's inlining, would be measured instead of the program's.
void Drawing(benchmark::State& state) {
    TDraw3D& engine = HiddenView();
    engine.SetWorldWindow(-250, 300, -200, 350);
    engine.SetViewAngles(30, 20);
    Mapping k;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c) k.M[r][c] = engine.ProjectionMatrix[r][c];
    k.ScaleX = engine.ScaleX;
    k.ScaleY = engine.ScaleY;
    k.OffsetX = engine.OffsetX;
    k.OffsetY = engine.OffsetY;
    benchmark::DoNotOptimize(k);  // a whole struct: the values stay unknown to the compiler, and intact
    const auto buffer = std::make_unique<std::uint8_t[]>(Size * Size * 3);
    std::uint8_t* const bits = buffer.get();

    // The same work as the engine's points: the same bytes as its drawing of the four sets.
    std::fill(bits, bits + Size * Size * 3, 255);
    BarePlanes(k, bits);
    engine.ClearImage(255, 255, 255);
    for (const auto& [fixed, value] : {std::pair{0, 0}, {1, 0}, {2, 0}, {0, 128}})
        for (int outer = 0; outer <= 254; ++outer)
            for (int inner = 0; inner <= 254; ++inner) {
                double rgb[3];
                rgb[fixed] = value;
                rgb[fixed == 0 ? 1 : 0] = outer;
                rgb[fixed == 2 ? 1 : 2] = inner;
                const PlanePoint image = engine.Project({rgb[0], rgb[1], rgb[2]});
                engine.PutPixel(engine.ScreenX(image.X), engine.ScreenY(image.Y), std::uint8_t(rgb[0]),
                                std::uint8_t(rgb[1]), std::uint8_t(rgb[2]));
            }
    for (int row = 0; row < Size; ++row)
        if (!std::equal(bits + row * 3 * Size, bits + (row + 1) * 3 * Size, engine.Image->Raster.ScanLine(row))) {
            state.SkipWithError("the bare points differ from the engine's");
            return;
        }

    if (!ControlPanel) CreateWindows();
    Draw3D->hide();
    QCoreApplication::processEvents();
    double drawing = 0, bare = 0;
    for (auto _ : state) {
        const double d = Milliseconds([] {
            ControlPanel->Rez_RGB(ControlPanel->Button1);
            benchmark::DoNotOptimize(Draw3D->Image->Raster.Bits());
            benchmark::ClobberMemory();
        });
        const double b = Milliseconds([&] {
            BarePlanes(k, bits);
            std::uint8_t* written = bits;
            benchmark::DoNotOptimize(written);
            benchmark::ClobberMemory();
        });
        state.SetIterationTime(d / 1e3);
        drawing += d;
        bare += b;
    }
    state.counters["BarePoints"] = bare / static_cast<double>(state.iterations());
    state.counters["Ratio"] = drawing / bare;
}
BENCHMARK(Drawing)->UseManualTime()->Unit(benchmark::kMillisecond);

void WholeStart(benchmark::State& state) {
    if (!ControlPanel) CreateWindows();
    WaitUntilExposed(Draw3D);
    ControlPanel->Button1->click();  // the first picture, not timed
    for (auto _ : state) {
        ControlPanel->Button1->click();
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(WholeStart)->Unit(benchmark::kMillisecond);

// A plain widget that shows a native 32-bit image.
class NativeImageWidget : public QWidget {
public:
    NativeImageWidget() : Picture(Size, Size, QImage::Format_RGB32) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        Picture.fill(Qt::white);
        resize(Size, Size);
    }
    QImage Picture;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(0, 0, Picture);
    }
};

void NativeRepaints(benchmark::State& state) {
    NativeImageWidget widget;
    WaitUntilExposed(&widget);
    for (auto _ : state) {
        for (int i = 0; i < 106; ++i) {
            widget.Picture.setPixel(i, i, 0xFF000000u | static_cast<unsigned>(i));
            widget.repaint();
        }
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(NativeRepaints)->Unit(benchmark::kMillisecond);

// A run that stopped with an error: Google Benchmark 1.8 renamed the flag that says so.
template <class Run>
bool Failed(const Run& run) {
    if constexpr (requires { run.skipped; })
        return run.skipped != 0;
    else
        return run.error_occurred;
}

// Keeps the median (or the only) real and CPU time and counters of each benchmark and prints the
// ratios at the end. The drawing's time is measured by hand and has no CPU time of its own; on a busy
// machine the CPU times of the other two are the steadier measure.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (Failed(run)) continue;
            const std::string name = run.run_name.function_name;
            Result r = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime(), 0, 0};
            if (const auto c = run.counters.find("BarePoints"); c != run.counters.end()) r.BarePoints = c->second;
            if (const auto c = run.counters.find("Ratio"); c != run.counters.end()) r.Ratio = c->second;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") Medians[name] = r;
            else if (run.run_type == Run::RT_Iteration) Singles[name] = r;
        }
    }
    void PrintRatios() const {
        const Result drawing = Find("Drawing"), start = Find("WholeStart"), native = Find("NativeRepaints");
        std::printf("\nDrawing %.3f ms, BarePoints %.3f ms (taking turns)\n", drawing.Real, drawing.BarePoints);
        if (drawing.Ratio > 0)
            std::printf("  Drawing / BarePoints                    = %.2f (target <= 1.5)\n", drawing.Ratio);
        for (const bool cpu : {false, true}) {
            const double c = cpu ? start.Cpu : start.Real, d = cpu ? native.Cpu : native.Real;
            std::printf("%s: WholeStart %.3f ms, NativeRepaints %.3f ms\n", cpu ? "CPU time" : "Real time", c, d);
            if (drawing.Real > 0 && c > 0 && d > 0)
                std::printf("  WholeStart / (Drawing + NativeRepaints) = %.2f (target <= 2)\n", c / (drawing.Real + d));
        }
    }

private:
    struct Result {
        double Real, Cpu, BarePoints, Ratio;
    };
    Result Find(const std::string& name) const {
        for (const auto* table : {&Medians, &Singles})
            if (const auto r = table->find(name); r != table->end()) return r->second;
        return {};
    }
    std::map<std::string, Result> Medians, Singles;
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    DestroyWindows();
    return 0;
}
