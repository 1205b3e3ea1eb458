// The engine's correctly rounded sine and cosine, per call: over the million arguments of their tests
// (every binade up to 2^63, neighbours of multiples of pi/2 among them), over the radians of whole
// degrees as the viewing transform gives them, and at a first precision of 72 bits, which sends about
// two arguments in five to a second round. A drawing takes four calls; the target is under 50 us each.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Extended.h"
#include "SineCosine.h"
#include "TrigArguments.h"

namespace {

using Extended::Ext;

std::vector<Ext> TestArguments() {
    std::vector<Ext> arguments;
    for (std::uint64_t i = 0; i < 4096; ++i) arguments.push_back(Extended::FromParts(TrigArguments::Argument(i)));
    return arguments;
}

std::vector<Ext> DegreeArguments() {
    std::vector<Ext> arguments;
    for (int degrees = -720; degrees <= 720; ++degrees)
        if (degrees != 0)
            arguments.push_back(Ext(Extended::Rounded((Extended::Pi * Ext(degrees)) * Extended::InvOf180)));
    return arguments;
}

template <Ext (*Function)(const Ext&)>
void Calls(benchmark::State& state, const std::vector<Ext>& arguments) {
    Function(arguments.front());  // pi/2 is computed on the first call of the process and kept
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Function(arguments[i]));
        if (++i == arguments.size()) i = 0;
    }
}

void SineOverTheTestArguments(benchmark::State& state) { Calls<Extended::Sine>(state, TestArguments()); }
void CosineOverTheTestArguments(benchmark::State& state) { Calls<Extended::Cosine>(state, TestArguments()); }
void SineOfWholeDegrees(benchmark::State& state) { Calls<Extended::Sine>(state, DegreeArguments()); }
void CosineOfWholeDegrees(benchmark::State& state) { Calls<Extended::Cosine>(state, DegreeArguments()); }

void SineFromALowFirstPrecision(benchmark::State& state) {
    std::vector<ExtendedParts> arguments;
    for (std::uint64_t i = 0; i < 4096; ++i) arguments.push_back(TrigArguments::Argument(i));
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(SineCosine::Nearest(SineCosine::Function::Sine, arguments[i], 72));
        if (++i == arguments.size()) i = 0;
    }
}

BENCHMARK(SineOverTheTestArguments)->Unit(benchmark::kMicrosecond);
BENCHMARK(CosineOverTheTestArguments)->Unit(benchmark::kMicrosecond);
BENCHMARK(SineOfWholeDegrees)->Unit(benchmark::kMicrosecond);
BENCHMARK(CosineOfWholeDegrees)->Unit(benchmark::kMicrosecond);
BENCHMARK(SineFromALowFirstPrecision)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
