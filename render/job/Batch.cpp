/*
 * Reads a batch from a descriptor and turns it into frame jobs, a line at a time.
 * BatchReader::Next asks BatchLines for a whole line; while there is none, Read waits for bytes,
 * which go in through Add, or for the end of the input, marked by End. A whole line goes to
 * ParseBatchLine, whose problem is labelled with the line's number. After a bad line Next can be
 * called again for the one after it.
 */
#include "Batch.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <vector>

#include "FileNames.h"
#include "Interrupts.h"
#include "NameBytes.h"

Problem ParseBatchLine(std::string_view line, FrameTexts& texts, QString& file) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        // Empty fields count: two tabs in a row give an empty field between them, and a line with
        // no tab is one field.
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    if (fields.size() != 5)
        return Problem(std::to_string(fields.size()) +
                       " fields, not 5 (horizontal, vertical, coordinate, axis, file; separated by tabs)");
    texts.Horizontal = fields[0];
    texts.Vertical = fields[1];
    texts.Coordinate = fields[2];
    if (fields[3] == "red") texts.Axis = Scene::Red;
    else if (fields[3] == "green") texts.Axis = Scene::Green;
    else if (fields[3] == "blue") texts.Axis = Scene::Blue;
    else return Problem(QStringLiteral("unknown axis %1 (red, green or blue)").arg(QString::fromUtf8(fields[3])));
    // The system would end the name at a NUL and write another file.
    if (fields[4].find('\0') != std::string_view::npos) return Problem("a file name cannot hold a NUL byte");
    file = FileNameText(fields[4]);
    if (PictureFormatOf(file, false).isEmpty())
        return Problem(QStringLiteral("%1: the file must end in .png or .ppm")
                           .arg(file.isEmpty() ? QStringLiteral("\"\"") : file));
    return {};
}

namespace {

// The system's reason, after the file's name.
Problem SystemFailure(const QString& name) { return Problem(FileNameBytes(name) + ": " + std::strerror(errno)); }

}  // namespace

void BatchLines::Add(std::string_view bytes) {
    Pending.erase(0, Begin);
    Begin = 0;
    Pending.append(bytes);
    // Over the limit with no newline in sight, the bytes go and only the mark stays. With a limit
    // of 4, "abcdef" is cleared; when "gh", a newline and "ij" follow, Take reports one line too
    // long and keeps "ij".
    if (Pending.size() > Longest && Pending.find('\n') == std::string::npos) {
        Pending.clear();
        Dropping = true;
    }
}

bool BatchLines::Take(std::string& line, std::int64_t& number, bool& tooLong) {
    const std::size_t newline = Pending.find('\n', Begin);
    // Without a newline a line is whole only at the end of the input, and only if something of it is left.
    const bool lastLine = Ended && (Begin < Pending.size() || Dropping);
    if (newline == std::string::npos && !lastLine) return false;
    const std::size_t end = newline == std::string::npos ? Pending.size() : newline;
    number = ++Number;
    tooLong = Dropping || end - Begin > Longest;
    line = tooLong ? std::string() : Pending.substr(Begin, end - Begin);
    // The mark is for one line; left set at the end of the input, it would make Take give last
    // lines for ever.
    Dropping = false;
    Begin = newline == std::string::npos ? end : newline + 1;
    return true;
}

BatchReader::~BatchReader() {
    if (Own) close(Descriptor);
}

Problem BatchReader::Open(const QString& name) {
    Name = name;
    if (name == QLatin1String("-")) {
        Descriptor = STDIN_FILENO;
        return {};
    }
    Descriptor = open(FileNameBytes(name).c_str(), O_RDONLY | O_CLOEXEC);
    if (Descriptor < 0) return SystemFailure(name);
    Own = true;
    return {};
}

bool BatchReader::Read(Problem& problem) {
    // The wait ends at an interrupt as well as at input: on a terminal or a pipe that says nothing,
    // Ctrl+C must not wait for the next line.
    pollfd waits[] = {{Descriptor, POLLIN, 0}, {InterruptDescriptor(), POLLIN, 0}};
    char bytes[65536];
    while (!Interrupted()) {
        if (poll(waits, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (Interrupted()) return false;
        // Only the interrupt descriptor woke the wait. A closed pipe may set POLLHUP without
        // POLLIN, so any event here leads to read, which then reports the end.
        if (waits[0].revents == 0) continue;
        const ssize_t got = read(Descriptor, bytes, sizeof bytes);
        if (got > 0) Lines.Add(std::string_view(bytes, static_cast<std::size_t>(got)));
        else if (got == 0) Lines.End();
        else if (errno == EINTR || errno == EAGAIN) continue;
        else break;
        // The end returns true as well: Next must call Take again for a last line without a
        // newline before it looks at AtEnd.
        return true;
    }
    // An interrupt leaves the problem unset, which is how Next tells Stopped from Failed, so it
    // must come in empty.
    if (!Interrupted()) problem = SystemFailure(Name);
    return false;
}

BatchReader::Outcome BatchReader::Next(FrameJob& job, Problem& problem) {
    for (;;) {
        std::string line;
        std::int64_t number = 0;
        bool tooLong = false;
        while (!Lines.Take(line, number, tooLong)) {
            if (Lines.AtEnd()) return End;
            if (!Read(problem)) return problem ? Failed : Stopped;
        }
        // Blank lines are skipped after Take has numbered them, so labels match the input's lines.
        // A line too long also comes back empty, hence the first test.
        if (!tooLong && (line.empty() || line == "\r")) continue;
        job = FrameJob();
        job.Label = "line " + std::to_string(number);
        if (tooLong) {
            problem = Problem("longer than " + std::to_string(BatchLines::LongestLine) + " bytes").At(job.Label);
            return BadLine;
        }
        if (const Problem bad = ParseBatchLine(line, job.Texts, job.File)) {
            problem = bad.At(job.Label);
            return BadLine;
        }
        job.Format = PictureFormatOf(job.File, false);
        return Job;
    }
}
