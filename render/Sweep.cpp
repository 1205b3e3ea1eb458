/*
 * Checks the four texts of a sweep, counts its frames and produces the texts for each one. Set
 * must succeed before Frame is used, because Frame computes its value from the From and Step that
 * Set stored and picks the text to replace by Name.
 */
#include "Sweep.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

// Accepts a text only if from_chars consumes all of it, so trailing characters or a leading space
// make it fail.
bool ReadNumber(std::string_view text, double& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

// Above 2^53 not every whole number is a double, so a whole step would skip some.
bool Whole(double v) { return std::trunc(v) == v && std::fabs(v) <= 0x1p53; }

}  // namespace

Problem Sweep::Set(std::string_view name, std::string_view from, std::string_view to, std::string_view step) {
    if (name == "horizontal") Name = Horizontal;
    else if (name == "vertical") Name = Vertical;
    else if (name == "coordinate") Name = Coordinate;
    else
        return Problem(
            QStringLiteral("unknown sweep %1 (horizontal, vertical or coordinate)").arg(QString::fromUtf8(name)));
    // The two arrays run in parallel, so their order must match: from, to, step.
    const std::string_view texts[] = {from, to, step};
    double* values[] = {&From, &To, &Step};
    for (int i = 0; i < 3; ++i)
        if (!ReadNumber(texts[i], *values[i]))
            return Problem(QStringLiteral("--sweep: %1 is not a finite number").arg(QString::fromUtf8(texts[i])));
    if (Step == 0) return Problem("--sweep: the step is 0");
    if (Name == Coordinate && !(Whole(From) && Whole(To) && Whole(Step)))
        return Problem("--sweep coordinate: FROM, TO and STEP are whole numbers");

    // The last k is near (To - From) / Step; the values themselves decide, as rounded.
    const auto passed = [&](std::int64_t k) { return Step > 0 ? Value(k) > To : Value(k) < To; };
    if (passed(0)) return Problem("--sweep: FROM is already past TO for this step, no frames");
    const std::string tooMany = "--sweep: more than " + std::to_string(MostFrames) + " frames";
    const double estimate = std::floor((To - From) / Step);
    if (!(estimate < static_cast<double>(MostFrames))) return Problem(tooMany);
    // From 10 to 0 by -4 the estimate is 2 and the search starts at 1. The value for 2 is 2, still
    // within the range, and the one for 3 is -2, past it, so Frames is 3.
    std::int64_t last = std::max<std::int64_t>(0, static_cast<std::int64_t>(estimate) - 1);
    while (last > 0 && passed(last)) --last;
    while (!passed(last + 1)) ++last;
    Frames = last + 1;
    // The search can end above the estimate, so the limit is checked again on the final count.
    if (Frames > MostFrames) return Problem(tooMany);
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
