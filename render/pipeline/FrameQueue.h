#pragma once
// Encoding and writing, the larger part of a frame's cost, on every core while the next frames are
// drawn. A frame's pixels are copied into one of a few buffers; when all are in flight the drawing
// waits, so memory stays the same however many frames there are.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class FrameQueue {
public:
    using Pixels = std::vector<std::uint8_t>;
    using Work = std::function<void(const Pixels&)>;

    // `workers` threads; twice as many buffers, so that each thread has a next frame waiting.
    explicit FrameQueue(unsigned workers, std::size_t bufferBytes);
    ~FrameQueue();  // finishes what was submitted

    // A buffer for the next frame, once one is free.
    Pixels TakeBuffer();
    // Runs work on the pixels on a worker thread, then frees the buffer.
    void Submit(Pixels pixels, Work work);
    // Waits until every submitted frame is done, at most `milliseconds`; true when all are.
    bool WaitAll(int milliseconds);
    std::int64_t Done() const;

private:
    void Run();

    mutable std::mutex Lock;
    std::condition_variable Changed;
    std::vector<Pixels> Free;
    std::deque<std::pair<Pixels, Work>> Waiting;
    std::int64_t Submitted = 0, Finished = 0;
    bool Stopping = false;
    std::vector<std::thread> Threads;
};
