#include "Sweep.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

bool ReadNumber(std::string_view text, double& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

// Above 2^53 not every whole number is a double, so a whole step would skip some.
bool Whole(double v) { return std::trunc(v) == v && std::fabs(v) <= 0x1p53; }

// Each of the two roundings of Value is monotonic, so Value is in k: the frames are k = 0 to the last
// k not past TO, and frame k + 1 has passed it. The quotient (To - From) / Step, off by at most a few
// frames where the roundings part from it, says where to look and the frames around it decide; a
// search between the bounds known takes over should they not. So the count is exact and takes a few
// dozen values at most, whatever the step. -1 when there are more than the most a sweep takes.
template <class Passed>
std::int64_t CountFrames(const Sweep& sweep, const Passed& passed) {
    constexpr std::int64_t Most = Sweep::MostFrames;
    if (!passed(Most)) return -1;
    std::int64_t notPassed = 0, past = Most;  // !passed(notPassed) and passed(past)
    const auto narrow = [&](std::int64_t k) {
        if (passed(k)) past = std::min(past, k);
        else notPassed = std::max(notPassed, k);
    };
    const double estimate = std::floor((sweep.To - sweep.From) / sweep.Step);
    if (estimate >= 0 && estimate < static_cast<double>(Most)) {
        const auto near = static_cast<std::int64_t>(estimate);
        for (std::int64_t k = std::max<std::int64_t>(0, near - 1); k <= std::min(Most, near + 2); ++k) narrow(k);
    }
    while (past - notPassed > 1) {
        const std::int64_t middle = notPassed + (past - notPassed) / 2;
        (passed(middle) ? past : notPassed) = middle;
    }
    return past;
}

}  // namespace

Problem Sweep::Set(std::string_view name, std::string_view from, std::string_view to, std::string_view step) {
    if (name == "horizontal") Name = Horizontal;
    else if (name == "vertical") Name = Vertical;
    else if (name == "coordinate") Name = Coordinate;
    else
        return Problem(
            QStringLiteral("unknown sweep %1 (horizontal, vertical or coordinate)").arg(QString::fromUtf8(name)));
    const std::string_view texts[] = {from, to, step};
    double* values[] = {&From, &To, &Step};
    for (int i = 0; i < 3; ++i)
        if (!ReadNumber(texts[i], *values[i]))
            return Problem(QStringLiteral("--sweep: %1 is not a finite number").arg(QString::fromUtf8(texts[i])));
    if (Step == 0) return Problem("--sweep: the step is 0");
    if (Name == Coordinate && !(Whole(From) && Whole(To) && Whole(Step)))
        return Problem("--sweep coordinate: FROM, TO and STEP are whole numbers");

    // FROM = TO is the one value, whatever the step but 0, refused above.
    if (From == To) {
        Frames = 1;
        return {};
    }
    const auto passed = [&](std::int64_t k) { return Step > 0 ? Value(k) > To : Value(k) < To; };
    if (passed(0)) return Problem("--sweep: FROM is already past TO for this step, no frames");
    if (Value(1) == From)
        return Problem("--sweep: the step " + ShortestText(Step) + " does not change the value " + ShortestText(From) +
                       ", so it never reaches TO");
    const std::int64_t frames = CountFrames(*this, passed);
    if (frames < 0) return Problem("--sweep: more than " + std::to_string(MostFrames) + " frames");
    Frames = frames;
    return {};
}

FrameTexts Sweep::Frame(std::int64_t k, const FrameTexts& base) const {
    FrameTexts texts = base;
    const double v = Value(k);
    switch (Name) {
    case Horizontal: texts.Horizontal = ShortestText(v); break;
    case Vertical: texts.Vertical = ShortestText(v); break;
    case Coordinate: texts.Coordinate = std::to_string(static_cast<std::int64_t>(v)); break;
    }
    return texts;
}
