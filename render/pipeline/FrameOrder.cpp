/*
 * Keeps finished frames in a map by number and, under one lock, passes on the unbroken run that
 * starts at Next.
 */
#include "FrameOrder.h"

#include <utility>

Problem FrameOrder::Add(std::int64_t k, const FrameChange& place, EncodedFrame encoded) {
    Problem problem;
    std::lock_guard guard(Lock);
    Waiting.emplace(k, Frame{place, std::move(encoded)});
    // With Next at 2 and frames 3 and 4 waiting, adding 2 sends all three and leaves Next at 5.
    for (auto next = Waiting.begin(); next != Waiting.end() && next->first == Next;
         next = Waiting.erase(next), ++Next) {
        const Frame& frame = next->second;
        if (Problem added = Animation.Add(next->first, frame.Place, frame.Encoded.Picture, frame.Encoded.Blend))
            problem = std::move(added);
    }
    return problem;
}
