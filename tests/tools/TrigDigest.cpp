// trig-digest: the engine's sine and cosine over the tests' many arguments (TrigArguments.h), as this
// build's extended format takes them in and gives them back, in one digest: every build, on every
// processor, must print the same line.
//   trig-digest [COUNT]   (the first COUNT arguments, 1,000,000 unless given)
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "Extended.h"
#include "TrigArguments.h"

int main(int argc, char** argv) {
    const std::uint64_t count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1'000'000;
    TrigArguments::Digest digest;
    for (std::uint64_t i = 0; i < count; ++i) {
        const Extended::Ext x = Extended::FromParts(TrigArguments::Argument(i));
        digest.Add(Extended::PartsOf(Extended::Sine(x)));
        digest.Add(Extended::PartsOf(Extended::Cosine(x)));
    }
    std::printf("sine and cosine of %" PRIu64 " arguments: digest %016" PRIx64 "\n", count, digest.Value());
    return 0;
}
