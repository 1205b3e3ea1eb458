// The batch's lines on any input. The bytes are cut into the same numbered lines however they arrive
// (the first byte of the input chooses how they come in pieces, and how long a line may be), a line
// longer than that is taken as too long and nothing of it kept; and ParseBatchLine accepts only lines
// of five fields separated by tabs with an axis it names, and takes the texts as they are.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Batch.h"
#include "FuzzReport.h"

namespace {

struct Line {
    std::int64_t Number;
    std::string Text;
    bool TooLong;
};

void TakeAll(BatchLines& lines, std::vector<Line>& into) {
    Line line;
    while (lines.Take(line.Text, line.Number, line.TooLong)) into.push_back(line);
}

void CheckParsed(const std::string& line, std::string_view input) {
    FrameTexts texts;
    QString file;
    const Problem problem = ParseBatchLine(line, texts, file);
    std::string_view fields(line);
    if (!fields.empty() && fields.back() == '\r') fields.remove_suffix(1);
    std::vector<std::string_view> field;
    for (std::size_t start = 0;;) {
        const std::size_t tab = std::min(fields.find('\t', start), fields.size());
        field.push_back(fields.substr(start, tab - start));
        if (tab == fields.size()) break;
        start = tab + 1;
    }
    const bool axis = field.size() == 5 && (field[3] == "red" || field[3] == "green" || field[3] == "blue");
    if (problem) {
        if (problem.Text().empty()) FuzzReport::Fail("a bad line without a reason", input, nullptr);
        return;
    }
    if (!axis) FuzzReport::Fail("a line accepted without five fields and an axis", input, line.c_str());
    const Scene::Channel named = field[3] == "red" ? Scene::Red : field[3] == "green" ? Scene::Green : Scene::Blue;
    if (texts.Horizontal != field[0] || texts.Vertical != field[1] || texts.Coordinate != field[2] ||
        texts.Axis != named)
        FuzzReport::Fail("the texts are not the line's fields", input, line.c_str());
    if (file.isEmpty()) FuzzReport::Fail("a line accepted without a file", input, line.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (input.empty()) return 0;
    const auto choice = static_cast<unsigned char>(input[0]);
    const std::string_view bytes = input.substr(1);
    const std::size_t piece = choice % 16 + 1, longest = choice / 16 * 4;

    // What the lines are: the bytes between newlines, and after the last one if any are there.
    std::vector<std::string> expected;
    for (std::size_t start = 0; start < bytes.size();) {
        const std::size_t newline = std::min(bytes.find('\n', start), bytes.size());
        expected.emplace_back(bytes.substr(start, newline - start));
        start = newline + 1;
    }

    std::vector<Line> whole, pieces;
    BatchLines all;
    all.Add(bytes);
    all.End();
    TakeAll(all, whole);
    BatchLines cut(longest);
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        cut.Add(bytes.substr(at, piece));
        TakeAll(cut, pieces);
    }
    cut.End();
    TakeAll(cut, pieces);

    if (whole.size() != expected.size() || pieces.size() != expected.size())
        FuzzReport::Fail("not as many lines as newlines say", input, nullptr);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto number = static_cast<std::int64_t>(i) + 1;
        if (whole[i].Number != number || pieces[i].Number != number)
            FuzzReport::Fail("lines numbered out of turn", input, nullptr);
        if (whole[i].TooLong || whole[i].Text != expected[i])
            FuzzReport::Fail("a line that is not the bytes between newlines", input, expected[i].c_str());
        const bool tooLong = expected[i].size() > longest;
        if (pieces[i].TooLong != tooLong || (!tooLong && pieces[i].Text != expected[i]))
            FuzzReport::Fail("a line cut differently when the bytes come in pieces", input, expected[i].c_str());
        CheckParsed(expected[i], input);
    }
    return 0;
}
