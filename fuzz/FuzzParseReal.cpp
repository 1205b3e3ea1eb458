// ParseReal on any bytes: the result is a number, or the error "Floating point overflow", and
// nothing else. The number is checked against the text itself: the grammar is read here a second
// time, and the result is verified to be the correctly rounded value of the decimal it reads, by exact
// whole-number arithmetic (never by a second decimal conversion), sign and all.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string_view>

#include "Conversions.h"
#include "FuzzReport.h"
#include "RealReference.h"
#include "SystemError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    bool overflow = false;
    double result = 0;
    try {
        result = ParseReal(text);
    } catch (const SystemError& error) {
        if (std::strcmp(error.what(), Msg::Overflow) != 0)
            FuzzReport::Fail("an error other than overflow", text, error.what());
        overflow = true;
    } catch (const std::exception& error) {
        FuzzReport::Fail("an exception that is not the system's", text, error.what());
    }
    if (!overflow && !std::isfinite(result)) FuzzReport::Fail("a result that is not finite", text, nullptr);

    const Decimal decimal = ReadDecimal(text);
    if (!overflow && std::signbit(result) != decimal.Negative) FuzzReport::Fail("the wrong sign", text, nullptr);
    if (!RoundsTo(decimal, overflow, std::fabs(result)))
        FuzzReport::Fail(overflow ? "an overflow for a value in range" : "not the correctly rounded value", text,
                         nullptr);
    return 0;
}
