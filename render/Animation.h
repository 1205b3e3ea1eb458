#pragma once
// An animated WebP, written frame by frame in order: the container (canvas, loop for ever, the
// whole first frame, then each frame's changed rectangle with its duration) around lossless pictures
// from EncodeWebPFrame. The file takes its name only when committed; until then, and if it never is,
// there is nothing under it.

#include <QByteArray>
#include <QSaveFile>
#include <QString>
#include <cstdint>
#include <memory>

#include "FrameDelta.h"
#include "Problem.h"

class AnimationFile {
public:
    // Claims FILE for a width by height animation at `fps` frames a second.
    Problem Open(const QString& file, int width, int height, int fps);
    // Frame k, a plain lossless WebP picture of `place`'s size put there, blended onto the frame before
    // or replacing it; the first covers the whole canvas and replaces. Frames come in order 0, 1, 2, ...
    // After a problem the frames that follow are passed over, and Commit says the file is not written.
    Problem Add(std::int64_t k, const FrameChange& place, const QByteArray& picture, bool blend);
    Problem Commit();

private:
    Problem Failure(const QString& reason);

    QString File;
    std::unique_ptr<QSaveFile> Save;
    int Width = 0, Height = 0, Fps = 12;
    std::int64_t Next = 0;
    bool Failed = false;
    bool Alpha = false;  // a frame has transparent pixels
};
