// Sweeps against their floor, measured in the same run: the drawing of every frame one after another,
// plus the encoding of every frame divided by the number of processors (encoding runs on all of them
// while the next frames are drawn).
//
//   PngSweep     ormelin-render --sweep horizontal 0.5 359.5 1 -o f-%03d.png: 360 PNG files. Each
//                iteration also draws and encodes the same 360 frames in this process, timed apart
//                (counters Drawing, Encoding: totals in ms); Ratio is the sweep over the floor. Once,
//                the same 360 pictures by 360 separate runs: Separate (ms) and Speedup, their time over
//                the sweep's.
//   MovingCut    ormelin-render --axis blue --sweep coordinate 0 255 1 --fps 25 -o moving-cut.webp and
//   TurningCube  ormelin-render --sweep horizontal 1 360 1 -o turning-cube.webp: the README's lossless
//                animations, against their floor in the same way, its encoding being the animation's
//                own (finding what changed from the frame before, Delta, and encoding that). Once, the
//                same frames as PNG files made into an animation by `img2webp -lossless` (one core):
//                Size and Img2webpSize (bytes), Img2webpTime (ms), SizeRatio (Size over Img2webpSize)
//                and TimeRatio (the sweep's time over img2webp's).
// Targets: Ratio <= 1.2 for all; Speedup >= 10; SizeRatio <= 1 and TimeRatio <= 0.25.
#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Encoding.h"
#include "Engine3D.h"
#include "FrameDelta.h"
#include "Parameters.h"
#include "Scene.h"
#include "Sweep.h"

namespace {

template <class Work>
double Milliseconds(Work work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

bool RunProgram(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool RunRenderer(const QStringList& arguments) { return RunProgram(QStringLiteral(ORMELIN_RENDER), arguments); }

// One sweep of the renderer: into PNG files, or into an animation when Output ends in .webp.
struct SweepRun {
    const char *Name, *From, *To, *Step;
    Scene::Channel Axis;
    int Fps;
    const char* Output;

    bool Animated() const { return QByteArray(Output).endsWith(".webp"); }
    QStringList Arguments(const QString& file) const {
        static constexpr const char* AxisNames[] = {"red", "green", "blue"};
        QStringList arguments = {"--axis", AxisNames[Axis], "--sweep", Name, From, To, Step};
        if (Animated()) arguments << "--fps" << QString::number(Fps);
        return arguments << "-o" << file;
    }
};

struct Floor {
    double Drawing = 0, Encoding = 0, Delta = 0;
    bool Failed = false;  // an encoder failed
};

// The renderer's frames drawn one after another by one engine, and each encoded on this thread as the
// renderer does: a PNG picture, or an animation's frame (what changed, then its encoding).
Floor MeasureFloor(const SweepRun& run, const Sweep& sweep) {
    Engine3D view;
    view.SetImageSize(500, 500);
    TRaster& raster = view.Image->Raster;
    FrameDelta delta(raster.Width(), raster.Height());
    std::vector<std::uint8_t> packed(delta.PackedBytes());
    FrameTexts base;
    base.Axis = run.Axis;
    Floor floor;
    for (std::int64_t k = 0; k < sweep.Frames; ++k) {
        const FrameTexts texts = sweep.Frame(k, base);
        floor.Drawing += Milliseconds([&] {
            DrawRgbCube(view,
                        ReadParameters(texts.Horizontal, texts.Vertical, texts.Coordinate, texts.Axis == Scene::Red,
                                       texts.Axis == Scene::Green, texts.Axis == Scene::Blue));
        });
        const PixelRows rows = {raster.Bits(), raster.Width(), raster.Height(), raster.BytesPerLine()};
        if (!run.Animated()) {
            floor.Encoding += Milliseconds([&] {
                QByteArray bytes;
                if (EncodePicture(rows, "png", bytes)) floor.Failed = true;
                benchmark::DoNotOptimize(bytes.constData());
            });
            continue;
        }
        FrameChange change;
        const double finding = Milliseconds([&] { change = delta.Pack(rows, packed.data()); });
        floor.Delta += finding;
        floor.Encoding += finding + Milliseconds([&] {
                              EncodedFrame frame;
                              if (EncodePacked(change, packed.data(), frame)) floor.Failed = true;
                              benchmark::DoNotOptimize(frame.Picture.constData());
                          });
    }
    return floor;
}

struct Reference {
    bool Made = false;
    double Size = 0, Time = 0;
};

// The same frames by `img2webp -lossless`, from PNG files the renderer writes: its size and time,
// once for each sweep however often the benchmark repeats. Not made without img2webp.
Reference Img2webp(const SweepRun& run) {
    static std::map<std::string, Reference> made;
    Reference& reference = made[run.Output];
    if (reference.Made) return reference;
    const QString program = QStandardPaths::findExecutable(QStringLiteral("img2webp"));
    if (program.isEmpty()) {
        std::fprintf(stderr, "%s: img2webp not installed (Debian package webp): no comparison with it\n", run.Output);
        return reference;
    }
    QTemporaryDir dir;
    SweepRun pictures = run;
    pictures.Output = "f%03d.png";
    if (!RunRenderer(pictures.Arguments(dir.filePath(QString::fromLatin1(pictures.Output))))) return reference;
    QStringList arguments = {"-lossless", "-d", QString::number(std::lround(1000.0 / run.Fps))};
    for (int k = 0; QFileInfo::exists(dir.filePath(QString::asprintf("f%03d.png", k))); ++k)
        arguments << dir.filePath(QString::asprintf("f%03d.png", k));
    const QString file = dir.filePath(QStringLiteral("img2webp.webp"));
    arguments << "-o" << file;
    bool ok = false;
    reference.Time = Milliseconds([&] { ok = RunProgram(program, arguments); });
    reference.Size = static_cast<double>(QFileInfo(file).size());
    reference.Made = ok;
    return reference;
}

void SweepAgainstFloor(benchmark::State& state, const SweepRun& run, bool separate) {
    Sweep sweep;
    if (sweep.Set(run.Name, run.From, run.To, run.Step)) return state.SkipWithError("bad sweep");
    const double processors = std::max(1u, std::thread::hardware_concurrency());
    QTemporaryDir dir;
    const QString file = dir.filePath(QString::fromLatin1(run.Output));
    double sweeping = 0, drawing = 0, encoding = 0, delta = 0;
    for (auto _ : state) {
        double s = 0;
        bool ok = true;
        s = Milliseconds([&] { ok = RunRenderer(run.Arguments(file)); });
        if (!ok) return state.SkipWithError("the sweep failed");
        const Floor floor = MeasureFloor(run, sweep);
        if (floor.Failed) return state.SkipWithError("an encoder failed on the floor's frames");
        sweeping += s;
        drawing += floor.Drawing;
        encoding += floor.Encoding;
        delta += floor.Delta;
        state.SetIterationTime(s / 1e3);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["Drawing"] = drawing / n;
    state.counters["Encoding"] = encoding / n;
    state.counters["Ratio"] = sweeping / (drawing + encoding / processors);
    if (run.Animated()) {
        state.counters["Delta"] = delta / n;
        const double size = static_cast<double>(QFileInfo(file).size());
        state.counters["Size"] = size;
        if (const Reference reference = Img2webp(run); reference.Made) {
            state.counters["Img2webpSize"] = reference.Size;
            state.counters["Img2webpTime"] = reference.Time;
            state.counters["SizeRatio"] = size / reference.Size;
            state.counters["TimeRatio"] = sweeping / n / reference.Time;
        }
    }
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
    SweepAgainstFloor(state, {"horizontal", "0.5", "359.5", "1", Scene::Red, 12, "f-%03d.png"}, true);
}
BENCHMARK(PngSweep)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void MovingCut(benchmark::State& state) {
    SweepAgainstFloor(state, {"coordinate", "0", "255", "1", Scene::Blue, 25, "moving-cut.webp"}, false);
}
BENCHMARK(MovingCut)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void TurningCube(benchmark::State& state) {
    SweepAgainstFloor(state, {"horizontal", "1", "360", "1", Scene::Red, 12, "turning-cube.webp"}, false);
}
BENCHMARK(TurningCube)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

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
            if (median || !line.Median)
                line = {median,
                        run.GetAdjustedRealTime(),
                        Get(run, "Drawing"),
                        Get(run, "Encoding"),
                        Get(run, "Delta"),
                        Get(run, "Ratio"),
                        Get(run, "Speedup"),
                        Get(run, "Size"),
                        Get(run, "Img2webpSize"),
                        Get(run, "Img2webpTime"),
                        Get(run, "SizeRatio"),
                        Get(run, "TimeRatio")};
        }
    }
    void PrintRatios() const {
        for (const auto& [name, l] : Lines) {
            std::printf("\n%s %.0f ms; floor: drawing %.0f ms + encoding %.0f ms / %u processors\n", name.c_str(),
                        l.Real, l.Drawing, l.Encoding, std::max(1u, std::thread::hardware_concurrency()));
            if (l.Delta > 0) std::printf("  (of the encoding, %.0f ms finding what changed)\n", l.Delta);
            std::printf("  sweep / floor = %.2f (target <= 1.2)\n", l.Ratio);
            if (l.Speedup > 0) std::printf("  separate runs / sweep = %.1f (target >= 10)\n", l.Speedup);
            if (l.Size > 0) std::printf("  size %.0f bytes\n", l.Size);
            if (l.ReferenceSize > 0) {
                std::printf("  img2webp -lossless: %.0f bytes in %.0f ms\n", l.ReferenceSize, l.ReferenceTime);
                std::printf("  size / img2webp's = %.2f (target <= 1), time / img2webp's = %.3f (target <= 0.25)\n",
                            l.SizeRatio, l.TimeRatio);
            }
        }
    }

private:
    struct Line {
        bool Median = false;
        double Real = 0, Drawing = 0, Encoding = 0, Delta = 0, Ratio = 0, Speedup = 0, Size = 0, ReferenceSize = 0,
               ReferenceTime = 0, SizeRatio = 0, TimeRatio = 0;
    };
    static double Get(const Run& run, const char* name) {
        const auto c = run.counters.find(name);
        return c == run.counters.end() ? 0 : static_cast<double>(c->second);
    }
    std::map<std::string, Line> Lines;
};

}  // namespace

int main(int argc, char** argv) {
    // The encoders' buffers kept in the heap, as the renderer keeps them, so that the floor's encoding
    // costs what the renderer's does.
    KeepEncoderMemory();
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
