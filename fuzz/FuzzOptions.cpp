// ParseOptions on any command line, the input cut at its NUL bytes into the arguments: a problem with
// its reason, or options that hold together. A sweep's frames are counted, never stepped through: the
// count is checked here to be exactly the values not past TO, from two of them, and a plan that takes
// longer than libFuzzer's -timeout (scripts/fuzz.sh gives this target a second) is a finding too.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzReport.h"
#include "Options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> arguments{"ormelin-render"};
    for (std::size_t start = 0; start < input.size();) {
        const std::size_t end = std::min(input.find('\0', start), input.size());
        arguments.emplace_back(input.substr(start, end - start));
        start = end + 1;
    }
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    RenderOptions options;
    if (const Problem problem = ParseOptions(static_cast<int>(arguments.size()), argv.data(), options)) {
        if (problem.Text().empty()) FuzzReport::Fail("a refusal without a reason", input, nullptr);
        return 0;
    }
    if (options.Help || options.Version) return 0;
    if (options.Batch) {
        if (options.Sweeping || !options.File.isEmpty())
            FuzzReport::Fail("a batch with a sweep or an output file", input, nullptr);
        return 0;
    }
    if (options.File.isEmpty() || options.Format.isEmpty())
        FuzzReport::Fail("a picture without a file or a format", input, nullptr);
    if (!options.Sweeping) return 0;

    const Sweep& sweep = *options.Sweeping;
    const auto past = [&](std::int64_t k) {
        return sweep.Step > 0 ? sweep.Value(k) > sweep.To : sweep.Value(k) < sweep.To;
    };
    const std::string frames = std::to_string(sweep.Frames) + " frames";
    if (sweep.Frames < 1 || sweep.Frames > Sweep::MostFrames)
        FuzzReport::Fail("a frame count out of range", input, frames.c_str());
    if (sweep.From == sweep.To) {
        if (sweep.Frames != 1) FuzzReport::Fail("FROM = TO in more than one frame", input, frames.c_str());
        return 0;
    }
    if (past(sweep.Frames - 1)) FuzzReport::Fail("a last frame past TO", input, frames.c_str());
    if (!past(sweep.Frames)) FuzzReport::Fail("a frame not past TO left out", input, frames.c_str());
    if (sweep.Value(1) == sweep.From) FuzzReport::Fail("a step that does not move FROM", input, frames.c_str());
    return 0;
}
