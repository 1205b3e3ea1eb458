#pragma once
// How far a run of frames is: on a terminal one line, rewritten in place, with the messages of the run
// on lines of their own above it; elsewhere the messages alone. The workers' messages wait until the
// drawing thread, which alone writes to the terminal, shows them.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class Progress {
public:
    // A total not known, a batch's, shows the frames done alone.
    static constexpr std::int64_t Unknown = -1;

    explicit Progress(std::int64_t total);

    bool OnTerminal() const { return Terminal; }

    // `done` of the frames, at most ten times a second unless it is the `last` time.
    void Show(std::int64_t done, bool last = false);
    // A line of its own above the progress line.
    void Message(const std::string& line);

    // From any thread: a line for the next ShowPosted.
    void Post(std::string line);
    // The lines posted since the last time, as Message shows them.
    void ShowPosted();

private:
    std::int64_t Total;
    bool Terminal;
    std::chrono::steady_clock::time_point Begin = std::chrono::steady_clock::now(), Shown{};
    std::mutex PostLock;
    std::vector<std::string> Posted;
};
