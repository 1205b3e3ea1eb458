#pragma once
// An animated WebP, written frame by frame in order: the container (canvas, loop for ever, the
// whole first frame, then each frame's changed rectangle with its duration) around lossless pictures
// from EncodeWebPFrame. Opened as OutputFile opens a name, a file that goes back to its head at the
// end: a file takes its name only when committed, and until then, and if it never is, there is
// nothing under it; through a link the file it leads to is rewritten.

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>

#include "FrameDelta.h"
#include "OutputFile.h"
#include "Problem.h"

class AnimationFile {
public:
    // Claims FILE for a width by height animation at `fps` frames a second.
    Problem Open(const QString& file, int width, int height, int fps);
    // Frame k, a plain lossless WebP picture of `place`'s size put there, blended onto the frame before
    // or replacing it; the first covers the whole canvas and replaces. Frames come in order 0, 1, 2, ...
    // After a problem the frames that follow are passed over, what was written goes at once, and Commit
    // says the file is not written.
    Problem Add(std::int64_t k, const FrameChange& place, const QByteArray& picture, bool blend);
    Problem Commit();
    // After a problem; on any thread.
    bool Failed() const { return Broken; }

private:
    Problem Failure(const QString& reason);
    Problem Failure(Problem problem);

    QString File;
    OutputFile Output;
    int Width = 0, Height = 0, Fps = 12;
    std::int64_t Next = 0;
    std::atomic<bool> Broken = false;
    bool Alpha = false;  // a frame has transparent pixels
};
