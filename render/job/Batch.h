#pragma once
// A batch: one picture a line, each line the horizontal, vertical and coordinate texts, the axis and
// the output file, separated by tabs. Read as it comes, a line at a time, so that a batch of any
// length, even one that never ends, is drawn as it goes in the same memory.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Frame.h"
#include "Problem.h"

// One line; a final carriage return is dropped. A problem when it is not usable.
Problem ParseBatchLine(std::string_view line, FrameTexts& texts, QString& file);

// The input's bytes, as they are read, cut into numbered lines. A line longer than `longest` bytes is
// dropped as it comes, for memory's sake, and taken as too long.
class BatchLines {
public:
    static constexpr std::size_t LongestLine = std::size_t{1} << 20;

    explicit BatchLines(std::size_t longest = LongestLine) : Longest(longest) {}

    void Add(std::string_view bytes);
    // The input has ended: bytes after the last newline are the last line.
    void End() { Ended = true; }
    bool AtEnd() const { return Ended; }
    // The next whole line, without its newline, and its number from 1; false until one is in.
    bool Take(std::string& line, std::int64_t& number, bool& tooLong);

private:
    std::size_t Longest;
    std::string Pending;  // bytes from Begin on are not yet taken
    std::size_t Begin = 0;
    std::int64_t Number = 0;
    bool Ended = false, Dropping = false;
};

// The lines of FILE, or of standard input for "-", waited for one at a time.
class BatchReader {
public:
    enum Outcome : std::uint8_t { Job, BadLine, End, Stopped, Failed };

    BatchReader() = default;
    BatchReader(const BatchReader&) = delete;
    BatchReader& operator=(const BatchReader&) = delete;
    ~BatchReader();

    Problem Open(const QString& name);
    // The next line that is not blank: a job to draw, labelled with its number; or a bad line, its
    // problem with its number; or the end of the input; or an interrupt, which ends the wait for
    // input at once; or a read that failed, its problem.
    Outcome Next(FrameJob& job, Problem& problem);

private:
    // Waits for more bytes, or the end; false when interrupted or the read failed (`problem`).
    bool Read(Problem& problem);

    QString Name;
    int Descriptor = -1;
    bool Own = false;
    BatchLines Lines;
};
