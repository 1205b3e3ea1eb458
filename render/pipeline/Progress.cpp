/*
 * Keeps a status line on standard error and prints messages in its place, after which the next
 * Show draws it anew. Show and Message use Shown without a lock and so belong to one thread; other
 * threads add to Posted, which ShowPosted empties through Message.
 */
#include "Progress.h"

#include <unistd.h>
#include <cstdio>

#include "Report.h"

namespace {

std::string Seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", s);
    return text;
}

}  // namespace

Progress::Progress(std::int64_t total) : Total(total), Terminal(isatty(STDERR_FILENO) == 1) {}

void Progress::Show(std::int64_t done, bool last) {
    if (!Terminal) return;
    const auto now = std::chrono::steady_clock::now();
    if (!last && now - Shown < std::chrono::milliseconds(100)) return;
    Shown = now;
    const double elapsed = std::chrono::duration<double>(now - Begin).count();
    // The carriage return and the erase sequence clear the old line first, so a shorter text
    // leaves no tail.
    std::string line = "\r\x1b[K" + std::to_string(done) +
                       (Total == Unknown ? std::string() : " of " + std::to_string(Total)) + " frames, " +
                       Seconds(elapsed);
    // The time left assumes the average pace so far: 20 of 100 frames in 10 s gives 10 / 20 * 80 =
    // 40.0 s. Testing done > 0 avoids a division by zero.
    if (Total != Unknown && done > 0 && done < Total)
        line += ", " + Seconds(elapsed / static_cast<double>(done) * static_cast<double>(Total - done)) + " left";
    std::fputs(line.c_str(), stderr);
    if (last) std::fputc('\n', stderr);
    std::fflush(stderr);
}

void Progress::Message(const std::string& line) {
    if (Terminal) std::fputs("\r\x1b[K", stderr);
    PrintLine(line);
    // Resets the time of the last Show, so that the erased progress line comes back without the
    // 100 ms wait.
    Shown = {};
}

void Progress::Post(std::string line) {
    std::lock_guard guard(PostLock);
    Posted.push_back(std::move(line));
}

void Progress::ShowPosted() {
    std::lock_guard guard(PostLock);
    for (const std::string& line : Posted) Message(line);
    Posted.clear();
}
