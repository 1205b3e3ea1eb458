#pragma once
// Where a run's frames go: a sweep's into one animation or into a file each, a batch's into the files
// its lines name. The drawing thread hands each frame over in a buffer; a worker encodes and writes it.

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "Animation.h"
#include "Encoding.h"
#include "FrameDelta.h"
#include "FrameOrder.h"
#include "Options.h"
#include "Problem.h"

class FrameOutput {
public:
    FrameOutput() = default;
    FrameOutput(const FrameOutput&) = delete;  // the order adds to this output's animation
    FrameOutput& operator=(const FrameOutput&) = delete;

    // For the run `options` name, of frames width by height pixels in rows of `bytesPerLine`, before
    // anything is drawn: claims the animation's file, or finds out that the first frame's file can be
    // made (a folder that is not there, say).
    Problem Open(const RenderOptions& options, int width, int height, int bytesPerLine);
    bool Animated() const { return Animation; }
    // The animation can no longer be written: a frame drawn now would be drawn for nothing. On any thread.
    bool Stopped() const { return Animation && File.Failed(); }

    // What a frame's buffer takes.
    std::size_t BufferBytes() const;
    // On the drawing thread: the raster's frame into `buffer`, and where it goes on the animation's
    // canvas (an animation keeps the frame before, which only this thread sees, to find what changed).
    FrameChange Take(const PixelRows& raster, std::uint8_t* buffer);
    // On a worker: frame k from its buffer, encoded, into the animation in its turn, or into `file`
    // in `format`.
    Problem Write(std::int64_t k, const FrameChange& change, const QByteArray& format, const QString& file,
                  const std::uint8_t* buffer);
    // After the last frame: the animation takes its name. Files are complete once written. A failure
    // that Write reported is not reported again.
    Problem Commit();

private:
    bool Animation = false;
    int Width = 0, Height = 0, BytesPerLine = 0;
    AnimationFile File;
    FrameOrder Order{File};
    FrameDelta Delta{0, 0};
};
