/*
 * Lends a fixed set of pixel buffers to the drawing thread and runs work on them in worker
 * threads. A buffer goes from Free to the caller in TakeBuffer, into Waiting in Submit, to a
 * worker in Run and back to Free, so each one taken must be submitted or the set shrinks.
 */
#include "FrameQueue.h"

#include <chrono>

FrameQueue::FrameQueue(unsigned workers, std::size_t bufferBytes) {
    // With zero workers there would be no buffers either, and the first TakeBuffer would wait for
    // ever.
    workers = workers ? workers : 1;
    for (unsigned i = 0; i < 2 * workers; ++i) Free.emplace_back(bufferBytes);
    for (unsigned i = 0; i < workers; ++i) Threads.emplace_back([this] { Run(); });
}

FrameQueue::~FrameQueue() {
    {
        std::lock_guard guard(Lock);
        Stopping = true;
    }
    Changed.notify_all();
    for (std::thread& thread : Threads) thread.join();
}

FrameQueue::Pixels FrameQueue::TakeBuffer() {
    std::unique_lock guard(Lock);
    Changed.wait(guard, [this] { return !Free.empty(); });
    Pixels pixels = std::move(Free.back());
    Free.pop_back();
    return pixels;
}

void FrameQueue::Submit(Pixels pixels, Work work) {
    {
        std::lock_guard guard(Lock);
        Waiting.emplace_back(std::move(pixels), std::move(work));
        ++Submitted;
    }
    // Workers, TakeBuffer and WaitAll share this condition variable, so waking just one thread
    // could wake one that cannot go on.
    Changed.notify_all();
}

bool FrameQueue::WaitAll(int milliseconds) {
    std::unique_lock guard(Lock);
    return Changed.wait_for(guard, std::chrono::milliseconds(milliseconds), [this] { return Finished == Submitted; });
}

std::int64_t FrameQueue::Done() const {
    std::lock_guard guard(Lock);
    return Finished;
}

void FrameQueue::Run() {
    std::unique_lock guard(Lock);
    for (;;) {
        // What was submitted is done even when stopping: a frame handed over is a frame promised.
        Changed.wait(guard, [this] { return Stopping || !Waiting.empty(); });
        if (Waiting.empty()) return;
        auto [pixels, work] = std::move(Waiting.front());
        Waiting.pop_front();
        // The lock is released during the work, or the workers would encode one at a time.
        guard.unlock();
        work(pixels);
        guard.lock();
        Free.push_back(std::move(pixels));
        ++Finished;
        Changed.notify_all();
    }
}
