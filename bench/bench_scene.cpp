// The cost of the picture against its floors: the drawing against the bare work of its points, and a
// whole Start against the drawing plus the repaints Start makes, done as cheaply as the display allows.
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
//   WholeStart       a click of Start with both windows shown: the drawing, its 106 synchronous repaints
//                    and, on an X display, one round trip to the server, so that the server has done its
//                    part of the work before the clock stops. Each iteration also runs, timed apart and
//                    in turns with it, the drawing alone (on the hidden view) and the repaint floor; the
//                    counters Drawing and RepaintFloor are their times per iteration (ms), Ratio is
//                    Start's total over the two's.
//   RepaintFloor     (within WholeStart) the same 106 rectangles Start repaints (recorded from a
//                    Start), repainted synchronously on a shown 500 x 500 widget beside the view from an
//                    image already in the format of the view's screen copy for that display, ending in
//                    the same round trip.
// Targets: Drawing / BarePoints <= 1.3; WholeStart / (Drawing + RepaintFloor) <= 1.2. The ratios of the
// medians are printed after the table; run with --benchmark_repetitions=N for medians of N runs. The
// offscreen platform is the default; scripts/bench-displays.sh runs WholeStart and RepaintFloor on X
// servers of 16, 24 and 30 bits.
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QWidget>
#include <QWindow>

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
#include "ScreenPixels.h"

#ifdef ORMELIN_BENCH_XCB
#include <xcb/xcb.h>
#endif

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

// One face or cut, its fixed channel known to the compiler as in the scene.
template <int Fixed>
void BarePlane(const Mapping& k, std::uint8_t* bits, std::uint8_t value) {
    using Wide = long double;  // the x87 unit's own arithmetic
    // The mapping is read where it is used, as doubles: kept widened in locals, it would be spilled
    // and reloaded in the unit's slow 80-bit form at every point.
    const auto& m = k.M;
    for (int outer = 0; outer <= 254; ++outer)
        for (int inner = 0; inner <= 254; ++inner) {
            std::uint8_t rgb[3];
            rgb[Fixed] = value;
            rgb[Fixed == 0 ? 1 : 0] = static_cast<std::uint8_t>(outer);
            rgb[Fixed == 2 ? 1 : 2] = static_cast<std::uint8_t>(inner);
            const double x = rgb[0], y = rgb[1], z = rgb[2];
            const double X = static_cast<double>((Wide(m[0][0]) * x + Wide(m[1][0]) * y) + Wide(m[2][0]) * z);
            const double Y = static_cast<double>((Wide(m[0][1]) * x + Wide(m[1][1]) * y) + Wide(m[2][1]) * z);
            const std::int32_t column = Nearest(Wide(k.ScaleX) * X + k.OffsetX);
            const std::int32_t row = Nearest(Wide(k.OffsetY) - Wide(k.ScaleY) * Y);
            std::uint8_t* pixel = bits + row * (3 * Size) + 3 * column;
            pixel[0] = rgb[2];
            pixel[1] = rgb[1];
            pixel[2] = rgb[0];
        }
}

void BarePlanes(const Mapping& k, std::uint8_t* bits) {
    BarePlane<0>(k, bits, 0);
    BarePlane<1>(k, bits, 0);
    BarePlane<2>(k, bits, 0);
    BarePlane<0>(k, bits, 128);
}

// On an X display, one request answered by the server: everything sent before it has been done.
void RoundTrip() {
#ifdef ORMELIN_BENCH_XCB
    static xcb_connection_t* connection = [] {
        const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        return x11 ? x11->connection() : nullptr;
    }();
    if (connection) std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
#endif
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

// The rectangles a Start repaints, in the image's coordinates, as its paint events receive them.
class PaintRecorder : public QObject {
public:
    std::vector<QRect> Rectangles;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) Rectangles.push_back(static_cast<QPaintEvent*>(event)->rect());
        return false;
    }
};

const std::vector<QRect>& StartRectangles() {
    static const std::vector<QRect> rectangles = [] {
        if (!ControlPanel) CreateWindows();
        WaitUntilExposed(Draw3D);
        ControlPanel->Button1->click();
        QCoreApplication::processEvents();
        PaintRecorder recorder;
        Draw3D->ImageView->installEventFilter(&recorder);
        ControlPanel->Button1->click();
        Draw3D->ImageView->removeEventFilter(&recorder);
        QCoreApplication::processEvents();
        return recorder.Rectangles;
    }();
    return rectangles;
}

// A plain widget showing an image in the format the view's screen copy takes for its backing store
// (the store's own, or for a store with alpha the same pixels without), learnt at its first paint, so
// that a repaint converts nothing the view would not.
class NativeImageWidget : public QWidget {
public:
    NativeImageWidget() : Picture(Size, Size, QImage::Format_RGB32) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        Picture.fill(Qt::white);
        resize(Size, Size);
    }
    QImage Picture;
    long Paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override {
        ++Paints;
        QPainter painter(this);
        const QPaintDevice* store = painter.paintEngine()->paintDevice();
        if (store && store->devType() == QInternal::Image) {
            const QImage::Format format = ScreenCopyFormat(static_cast<const QImage*>(store)->format());
            if (format != Picture.format()) Picture = Picture.convertToFormat(format);
        }
        painter.drawImage(event->rect().topLeft(), Picture, event->rect());
    }
};

// Start, the drawing alone and the floor's repaints take turns in every iteration, each timed apart,
// for the reason the drawing and the bare points do. The time shown is Start's; the counters are the
// drawing's and the floor's times per iteration (ms) and Ratio is Start's total over theirs.
void WholeStart(benchmark::State& state) {
    const std::vector<QRect> rectangles = StartRectangles();
    NativeImageWidget floor;
    floor.move(900, 100);  // right of the view (370 to 870), covering nothing and covered by nothing
    WaitUntilExposed(&floor);
    floor.repaint();
    TDraw3D& hidden = HiddenView();
    double start = 0, drawing = 0, repaints = 0;
    const long paintsBefore = floor.Paints;
    for (auto _ : state) {
        const double s = Milliseconds([] {
            ControlPanel->Button1->click();
            RoundTrip();
        });
        QCoreApplication::processEvents();
        // The program's own drawing code, pointed at the hidden view for the while.
        TDraw3D* const shown = Draw3D;
        Draw3D = &hidden;
        const double d = Milliseconds([] {
            ControlPanel->Rez_RGB(ControlPanel->Button1);
            benchmark::DoNotOptimize(Draw3D->Image->Raster.Bits());
            benchmark::ClobberMemory();
        });
        Draw3D = shown;
        const double f = Milliseconds([&] {
            for (const QRect& rectangle : rectangles) floor.repaint(rectangle);
            RoundTrip();
        });
        QCoreApplication::processEvents();
        state.SetIterationTime(s / 1e3);
        start += s;
        drawing += d;
        repaints += f;
    }
    const double n = static_cast<double>(state.iterations());
    // A widget the window system does not show is not painted, and its repaints cost nothing.
    if (floor.Paints - paintsBefore < static_cast<long>(rectangles.size()) * static_cast<long>(state.iterations())) {
        state.SkipWithError("the floor's widget was not painted: it is not shown");
        return;
    }
    state.counters["Drawing"] = drawing / n;
    state.counters["RepaintFloor"] = repaints / n;
    state.counters["Rectangles"] = static_cast<double>(rectangles.size());
    state.counters["Ratio"] = start / (drawing + repaints);
}
BENCHMARK(WholeStart)->UseManualTime()->Unit(benchmark::kMillisecond);

// A run that stopped with an error: Google Benchmark 1.8 renamed the flag that says so.
template <class Run>
bool Failed(const Run& run) {
    if constexpr (requires { run.skipped; }) return run.skipped != 0;
    else return run.error_occurred;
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
            Result r = {run.GetAdjustedRealTime(), Counter(run, "BarePoints"), Counter(run, "Drawing"),
                        Counter(run, "RepaintFloor"), Counter(run, "Ratio")};
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") Medians[name] = r;
            else if (run.run_type == Run::RT_Iteration) Singles[name] = r;
        }
    }
    void PrintRatios() const {
        const Result drawing = Find("Drawing"), start = Find("WholeStart");
        std::printf("\nDrawing %.3f ms, BarePoints %.3f ms (taking turns)\n", drawing.Real, drawing.BarePoints);
        if (drawing.Ratio > 0)
            std::printf("  Drawing / BarePoints                  = %.2f (target <= 1.3)\n", drawing.Ratio);
        std::printf("WholeStart %.3f ms, Drawing %.3f ms, RepaintFloor %.3f ms (taking turns)\n", start.Real,
                    start.Drawing, start.Floor);
        if (start.Ratio > 0)
            std::printf("  WholeStart / (Drawing + RepaintFloor) = %.2f (target <= 1.2)\n", start.Ratio);
    }

private:
    // The real time is the measure: on an X display part of the work is the server's, which no CPU
    // time of this process shows.
    struct Result {
        double Real, BarePoints, Drawing, Floor, Ratio;
    };
    static double Counter(const Run& run, const char* name) {
        const auto c = run.counters.find(name);
        return c == run.counters.end() ? 0 : static_cast<double>(c->second);
    }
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
