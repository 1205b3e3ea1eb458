// Sweeps against their floor, measured in the same run: the drawing of every frame one after another,
// plus the encoding of every frame divided by the number of processors (encoding runs on all of them
// while the next frames are drawn).
//
//   PngSweep    ormelin-render --sweep horizontal 0.5 359.5 1 -o f-%03d.png: 360 PNG files. Each
//               iteration also draws and encodes the same 360 frames in this process, timed apart
//               (counters Drawing, Encoding: totals in ms); Ratio is the sweep over the floor. Once,
//               the same 360 pictures by 360 separate runs: Separate (ms) and Speedup, their time over
//               the sweep's.
//   WebpSweep   ormelin-render --sweep coordinate 0 255 1 -o cut.webp: one lossless animation of 256
//               frames, against its floor in the same way.
// Targets: Ratio <= 1.2 for both; Speedup >= 10.
#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Draw3D.h"
#include "Encoding.h"
#include "Frames.h"
#include "Parameters.h"
#include "Scene.h"

namespace {

template <class Work>
double Milliseconds(Work work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

bool RunRenderer(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(ORMELIN_RENDER), arguments);
    return process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

struct Floor {
    double Drawing = 0, Encoding = 0;
};

// The renderer's frames drawn one after another by one view, and each encoded on this thread.
Floor MeasureFloor(const Sweep& sweep, bool webp) {
    TDraw3D view;
    view.SetImageSize(500, 500);
    TRaster& raster = view.Image->Raster;
    Floor floor;
    for (std::int64_t k = 0; k < sweep.Frames; ++k) {
        const FrameTexts texts = sweep.Frame(k, {});
        floor.Drawing += Milliseconds([&] {
            DrawRgbCube(view, ReadParameters(texts.Horizontal, texts.Vertical, texts.Coordinate, true, false, false));
        });
        const PixelRows rows = {raster.Bits(), raster.Width(), raster.Height(), raster.BytesPerLine()};
        QString error;
        floor.Encoding += Milliseconds([&] {
            const QByteArray bytes = webp ? EncodeWebP(rows, error) : EncodePicture(rows, "png", error);
            benchmark::DoNotOptimize(bytes.constData());
        });
    }
    return floor;
}

void SweepAgainstFloor(benchmark::State& state, const char* name, const char* from, const char* to, const char* step,
                       const char* output, bool separate) {
    Sweep sweep;
    if (!sweep.Set(name, from, to, step).isEmpty()) return state.SkipWithError("bad sweep");
    const double processors = std::max(1u, std::thread::hardware_concurrency());
    QTemporaryDir dir;
    const QString file = dir.filePath(QString::fromLatin1(output));
    double sweeping = 0, drawing = 0, encoding = 0;
    for (auto _ : state) {
        double s = 0;
        bool ok = true;
        s = Milliseconds([&] { ok = RunRenderer({"--sweep", name, from, to, step, "-o", file}); });
        if (!ok) return state.SkipWithError("the sweep failed");
        const Floor floor = MeasureFloor(sweep, !separate);
        sweeping += s;
        drawing += floor.Drawing;
        encoding += floor.Encoding;
        state.SetIterationTime(s / 1e3);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["Drawing"] = drawing / n;
    state.counters["Encoding"] = encoding / n;
    state.counters["Ratio"] = sweeping / (drawing + encoding / processors);
    if (separate) {
        const double single = Milliseconds([&] {
            for (std::int64_t k = 0; k < sweep.Frames; ++k)
                RunRenderer({"--horizontal", QString::fromStdString(sweep.Frame(k, {}).Horizontal), "-o",
                             dir.filePath("single.png")});
        });
        state.counters["Separate"] = single;
        state.counters["Speedup"] = single / (sweeping / n);
    }
}

void PngSweep(benchmark::State& state) {
    SweepAgainstFloor(state, "horizontal", "0.5", "359.5", "1", "f-%03d.png", true);
}
BENCHMARK(PngSweep)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void WebpSweep(benchmark::State& state) {
    SweepAgainstFloor(state, "coordinate", "0", "255", "1", "cut.webp", false);
}
BENCHMARK(WebpSweep)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// Prints the ratios of the last or median runs with their targets.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type != Run::RT_Iteration && !median) continue;
            if (run.counters.find("Ratio") == run.counters.end()) continue;
            auto& line = Lines[run.run_name.function_name];
            if (median || !line.Median) line = {median, run.GetAdjustedRealTime(), Get(run, "Drawing"),
                                                Get(run, "Encoding"), Get(run, "Ratio"), Get(run, "Speedup")};
        }
    }
    void PrintRatios() const {
        for (const auto& [name, l] : Lines) {
            std::printf("\n%s %.0f ms; floor: drawing %.0f ms + encoding %.0f ms / %u processors\n", name.c_str(),
                        l.Real, l.Drawing, l.Encoding, std::max(1u, std::thread::hardware_concurrency()));
            std::printf("  sweep / floor = %.2f (target <= 1.2)\n", l.Ratio);
            if (l.Speedup > 0) std::printf("  separate runs / sweep = %.1f (target >= 10)\n", l.Speedup);
        }
    }

private:
    struct Line {
        bool Median = false;
        double Real = 0, Drawing = 0, Encoding = 0, Ratio = 0, Speedup = 0;
    };
    static double Get(const Run& run, const char* name) {
        const auto c = run.counters.find(name);
        return c == run.counters.end() ? 0 : static_cast<double>(c->second);
    }
    std::map<std::string, Line> Lines;
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
