#pragma once
// An animation's frames finish on the workers in any order and go into the file in order: each waits
// here until every frame before it is in.

#include <cstdint>
#include <map>
#include <mutex>

#include "Animation.h"
#include "Encoding.h"
#include "FrameDelta.h"
#include "Problem.h"

class FrameOrder {
public:
    explicit FrameOrder(AnimationFile& animation) : Animation(animation) {}

    // From any thread: frame k, encoded, at its place; it goes in with those after it that waited for
    // it, once those before it are in. The animation's problem with any of them, if it had one.
    Problem Add(std::int64_t k, const FrameChange& place, EncodedFrame encoded);

private:
    struct Frame {
        FrameChange Place;
        EncodedFrame Encoded;
    };
    AnimationFile& Animation;
    std::mutex Lock;
    std::map<std::int64_t, Frame> Waiting;
    std::int64_t Next = 0;
};
