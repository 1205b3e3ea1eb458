// The software extended format against the x87 unit: Start's drawing with the default parameters,
// in two programs built from the same sources with the two formats, taking turns drawing once each
// per iteration, so that both see the machine in the same state. The time shown is the software
// format's; the counter Unit is the unit's time per drawing (ms) and Ratio the software drawings'
// total over the unit's. Target: Ratio <= 2.
#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QProcess>

#include <cstdio>
#include <memory>

namespace {

// One of the two drawing programs, kept running over the whole benchmark.
class Timer {
public:
    explicit Timer(const char* program) {
        Process.start(QString::fromUtf8(program), {});
        Process.waitForStarted();
    }
    ~Timer() {
        Process.closeWriteChannel();
        Process.waitForFinished();
    }
    // The time of one drawing in milliseconds, or a negative value if the program did not answer.
    double Draw() {
        Process.write("\n");
        while (!Process.canReadLine())
            if (!Process.waitForReadyRead(60000)) return -1;
        return Process.readLine().trimmed().toDouble() / 1e6;
    }

private:
    QProcess Process;
};

double UnitTotal = 0, SoftwareTotal = 0;

void SoftwareAgainstUnit(benchmark::State& state) {
    Timer unit(ORMELIN_DRAW_TIMER_HARDWARE), software(ORMELIN_DRAW_TIMER_SOFTWARE);
    if (unit.Draw() < 0 || software.Draw() < 0) {  // the first drawing of each, not timed
        state.SkipWithError("a drawing program did not answer");
        return;
    }
    double unitTime = 0, softwareTime = 0;
    for (auto _ : state) {
        const double u = unit.Draw(), s = software.Draw();
        if (u < 0 || s < 0) {
            state.SkipWithError("a drawing program did not answer");
            return;
        }
        state.SetIterationTime(s / 1e3);
        unitTime += u;
        softwareTime += s;
    }
    state.counters["Unit"] = unitTime / static_cast<double>(state.iterations());
    state.counters["Ratio"] = softwareTime / unitTime;
    UnitTotal += unitTime;
    SoftwareTotal += softwareTime;
}
BENCHMARK(SoftwareAgainstUnit)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (UnitTotal > 0)
        std::printf("\nSoftware format / x87 unit over all runs = %.2f (target <= 2)\n", SoftwareTotal / UnitTotal);
    return 0;
}
