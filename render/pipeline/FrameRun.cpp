/*
 * Draws a sweep's or a batch's frames in turn on the calling thread and leaves encoding and
 * writing to a queue of workers. Each pass picks the next job, draws it with Start, waits for a
 * free buffer, copies the picture out and submits it. The workers answer with posted lines and one
 * atomic flag, and once the queue is drained the flags decide the exit status.
 */
#include "FrameRun.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "Batch.h"
#include "Encoding.h"
#include "Engine3D.h"
#include "FileNames.h"
#include "FrameOutput.h"
#include "FrameQueue.h"
#include "Interrupts.h"
#include "Progress.h"
#include "Report.h"
#include "Start.h"

namespace {

FrameJob SweepFrame(const Sweep& sweep, const RenderOptions& options, std::int64_t k) {
    return {sweep.Frame(k, options.Texts), FrameFileName(options.File, k), options.Format,
            "frame " + std::to_string(k)};
}

}  // namespace

int RunFrames(const RenderOptions& options) {
    KeepEncoderMemory();
    BatchReader batch;
    if (options.Batch) {
        if (const Problem problem = batch.Open(*options.Batch)) {
            Report(problem);
            return 2;
        }
    }

    Engine3D view;
    view.SetImageSize(PictureWidth, PictureHeight);  // as start-up sizes it
    TRaster& raster = view.Image->Raster;
    const int width = raster.Width(), height = raster.Height(), stride = raster.BytesPerLine();
    FrameOutput output;
    if (const Problem problem = output.Open(options, width, height, stride)) {
        Report(problem);
        return 2;
    }
    // A batch is read as it is drawn, so how long it is is not known.
    Progress progress(options.Sweeping ? options.Sweeping->Frames : Progress::Unknown);
    std::atomic<bool> notWritten = false;
    bool drawingFailed = false, badLine = false, readFailed = false;
    {
        // The queue ends with this block, which joins its threads before Commit. Their work refers
        // to output, progress and notWritten, so those are declared outside and outlive it.
        FrameQueue queue(std::max(1u, std::thread::hardware_concurrency()), output.BufferBytes());
        // The next frame: the sweep's frame k, or the batch's next usable line once it is read, the bad
        // ones before it reported.
        const auto next = [&](std::int64_t k, FrameJob& job) {
            if (options.Sweeping) {
                if (k == options.Sweeping->Frames) return false;
                job = SweepFrame(*options.Sweeping, options, k);
                return true;
            }
            for (;;) {
                Problem problem;
                switch (batch.Next(job, problem)) {
                case BatchReader::Job: return true;
                case BatchReader::BadLine:
                    progress.Message(ReportLine(problem));
                    badLine = true;
                    // Leaves the switch but not the loop: the next line is read, and the bad one
                    // uses up no frame number.
                    break;
                case BatchReader::Failed:
                    progress.Message(ReportLine(problem));
                    readFailed = true;
                    return false;
                case BatchReader::End:
                case BatchReader::Stopped: return false;
                }
            }
        };
        FrameJob job;
        // The call to next stands last, so that no further batch line is read once the run is
        // interrupted or stopped.
        for (std::int64_t k = 0; !Interrupted() && !output.Stopped() && next(k, job); ++k) {
            const Problem failure = Start(view, job.Texts, options.Verbose, progress.OnTerminal(), job.Label + ": ");
            if (failure) {
                // The failure is noted, and the frame is still written with whatever the raster
                // holds.
                progress.Message(failure.At(job.Label).Text());
                drawingFailed = true;
            }
            FrameQueue::Pixels pixels = queue.TakeBuffer();
            // The copy is made before the next Start draws over the raster, and in frame order, as
            // an animation compares each frame with the one before.
            const FrameChange change = output.Take({raster.Bits(), width, height, stride}, pixels.data());
            // What belongs to this frame is captured by value, since the next pass changes k and
            // job while the work may still be queued.
            const auto write = [&, k, change, format = job.Format, file = job.File](const FrameQueue::Pixels& bits) {
                // Once interrupted, a file not yet begun is not begun; an animation is dropped whole anyway.
                if (!output.Animated() && Interrupted()) return;
                if (const Problem problem = output.Write(k, change, format, file, bits.data())) {
                    notWritten = true;
                    progress.Post(ReportLine(problem));
                }
            };
            queue.Submit(std::move(pixels), write);
            progress.ShowPosted();
            progress.Show(queue.Done());
        }
        while (!queue.WaitAll(100)) progress.Show(queue.Done());
        progress.ShowPosted();
        progress.Show(queue.Done(), true);
    }
    // Returns before Commit, so an interrupted animation does not take its name even if all its
    // frames are in.
    if (Interrupted()) {
        Report(Problem("interrupted"));
        return 130;
    }
    if (const Problem problem = output.Commit()) {
        Report(problem);
        return 2;
    }
    // Input and file problems outrank drawing errors: a run with both gives 2.
    if (badLine || readFailed || notWritten) return 2;
    return drawingFailed ? 1 : 0;
}
