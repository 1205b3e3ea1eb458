/*
 * Works out what a run draws and where it goes: the values of a sweep, the fields of a batch line,
 * and the name and format of a picture file. Sweep::Set checks the command line's texts and counts
 * the frames, after which Sweep::Frame gives the texts for a k below that count. CheckFramePattern
 * must accept a name before FrameFileName expands it, because the expansion does no checks of its
 * own. Set, CheckFramePattern and ParseBatchLine return the reason for a refusal, or an empty
 * string on success.
 */
#include "Frames.h"

#include <QFile>
#include <charconv>
#include <cmath>
#include <vector>

namespace {

// The number must fill the whole text: "12x" stops before the end, an empty text gives an error,
// and "inf" parses but is not finite.
bool ReadNumber(std::string_view text, double& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

// Above 2^53 not every whole number is a double, so a whole step would skip some.
bool Whole(double v) { return std::trunc(v) == v && std::fabs(v) <= 0x1p53; }

}  // namespace

// The longest shortest form of a double has 24 characters, as in -2.2250738585072014e-308, so 32
// are enough. to_chars adds no terminator, so the string is built from the range.
std::string ShortestText(double value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

// The fields are filled while the texts are being checked, so after a refusal the sweep may be
// half set and must not be used.
QString Sweep::Set(std::string_view name, std::string_view from, std::string_view to, std::string_view step) {
    if (name == "horizontal") Name = Horizontal;
    else if (name == "vertical") Name = Vertical;
    else if (name == "coordinate") Name = Coordinate;
    else return QStringLiteral("unknown sweep %1 (horizontal, vertical or coordinate)").arg(QString::fromUtf8(name));
    const std::string_view texts[] = {from, to, step};
    double* values[] = {&From, &To, &Step};
    for (int i = 0; i < 3; ++i)
        if (!ReadNumber(texts[i], *values[i]))
            return QStringLiteral("--sweep: %1 is not a finite number").arg(QString::fromUtf8(texts[i]));
    if (Step == 0) return QStringLiteral("--sweep: the step is 0");
    if (Name == Coordinate && !(Whole(From) && Whole(To) && Whole(Step)))
        return QStringLiteral("--sweep coordinate: FROM, TO and STEP are whole numbers");

    // The last k is near (To - From) / Step; the values themselves decide, as rounded.
    const auto passed = [&](std::int64_t k) { return Step > 0 ? Value(k) > To : Value(k) < To; };
    // The sign of Step decides which side of To counts as past, so 10 to 0 by -5 is a sweep and 10
    // to 0 by 5 has no frames.
    if (passed(0)) return QStringLiteral("--sweep: FROM is already past TO for this step, no frames");
    const double estimate = std::floor((To - From) / Step);
    // Written as a negated "less than" so that an infinite estimate is refused too: To - From can
    // overflow even when both are finite. The cast below needs this bound.
    if (!(estimate < static_cast<double>(MostFrames)))
        return QStringLiteral("--sweep: more than %1 frames").arg(MostFrames);
    // Starting one below the estimate, last moves until its value is within To and the next one is
    // past it. From 0 to 1 by 0.1 the estimate is 10, the search starts at 9 and stops at 10, and
    // Frames is 11.
    std::int64_t last = std::max<std::int64_t>(0, static_cast<std::int64_t>(estimate) - 1);
    while (last > 0 && passed(last)) --last;
    while (!passed(last + 1)) ++last;
    Frames = last + 1;
    if (Frames > MostFrames) return QStringLiteral("--sweep: more than %1 frames").arg(MostFrames);
    return {};
}

FrameTexts Sweep::Frame(std::int64_t k, const FrameTexts& base) const {
    FrameTexts texts = base;
    const double v = Value(k);
    switch (Name) {
    case Horizontal: texts.Horizontal = ShortestText(v); break;
    case Vertical: texts.Vertical = ShortestText(v); break;
    // ShortestText would turn 100000 into "1e+05", so the coordinate goes through an integer to
    // keep plain digits. Set has already refused fractions.
    case Coordinate: texts.Coordinate = std::to_string(static_cast<std::int64_t>(v)); break;
    }
    return texts;
}

QString CheckFramePattern(const QString& pattern, bool& numbered) {
    numbered = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != QLatin1Char('%')) continue;
        qsizetype j = i + 1;
        if (j < pattern.size() && pattern[j] == QLatin1Char('%')) {
            i = j;
            continue;
        }
        // The zero flag is skipped before the width is counted, so %05d has the one-digit width 5.
        // In %100d the width stops after two digits, the next character is not 'd', and the name
        // is refused.
        if (j < pattern.size() && pattern[j] == QLatin1Char('0')) ++j;
        const qsizetype digits = j;
        while (j < pattern.size() && pattern[j].isDigit() && j - digits < 2) ++j;
        if (j >= pattern.size() || pattern[j] != QLatin1Char('d'))
            return QStringLiteral("%1: a frame number is %d, %5d or %05d (width up to 99), and %% a per cent sign")
                .arg(pattern);
        if (numbered) return QStringLiteral("%1: more than one frame number in the name").arg(pattern);
        numbered = true;
        i = j;
    }
    return {};
}

QString FrameFileName(const QString& pattern, std::int64_t k) {
    QString name;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != QLatin1Char('%')) {
            name += pattern[i];
            continue;
        }
        if (pattern[i + 1] == QLatin1Char('%')) {
            name += QLatin1Char('%');
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        const bool zeros = pattern[j] == QLatin1Char('0');
        if (zeros) ++j;
        int width = 0;
        for (; pattern[j].isDigit(); ++j) width = width * 10 + pattern[j].digitValue();
        name += QStringLiteral("%1").arg(k, width, 10, QLatin1Char(zeros ? '0' : ' '));
        i = j;  // the 'd'
    }
    return name;
}

QByteArray PictureFormatOf(const QString& file, bool animation) {
    for (const char* suffix : {"png", "ppm", "webp"}) {
        if (!animation && std::string_view(suffix) == "webp") continue;
        if (file.endsWith(QLatin1Char('.') + QLatin1String(suffix), Qt::CaseInsensitive)) return suffix;
    }
    return {};
}

QString ParseBatchLine(std::string_view line, FrameTexts& texts, QString& file) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const std::size_t tab = line.find('\t', start);
        // Without a further tab the length is npos, which takes the rest of the line. Empty fields
        // are kept, so an empty line counts as one field and is refused.
        fields.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    if (fields.size() != 5)
        return QStringLiteral("%1 fields, not 5 (horizontal, vertical, coordinate, axis, file; separated by tabs)")
            .arg(fields.size());
    texts.Horizontal = fields[0];
    texts.Vertical = fields[1];
    texts.Coordinate = fields[2];
    if (fields[3] == "red") texts.Axis = Scene::Red;
    else if (fields[3] == "green") texts.Axis = Scene::Green;
    else if (fields[3] == "blue") texts.Axis = Scene::Blue;
    else return QStringLiteral("unknown axis %1 (red, green or blue)").arg(QString::fromUtf8(fields[3]));
    file = QFile::decodeName(QByteArray(fields[4].data(), static_cast<qsizetype>(fields[4].size())));
    // With animation false a .webp name is refused here, and so is "-", which has no ending.
    if (PictureFormatOf(file, false).isEmpty())
        return QStringLiteral("%1: the file must end in .png or .ppm").arg(file.isEmpty() ? QStringLiteral("\"\"") : file);
    return {};
}
