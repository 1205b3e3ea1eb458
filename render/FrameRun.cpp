/*
 * Draws the frames of a sweep or a batch one after another in a single view and leaves the writing
 * to the jobs of a queue. RunFrames draws a frame, has its pixels taken into a buffer from the
 * queue, and submits that buffer with a job that writes it. The jobs report back through
 * notWritten and posted progress messages. Once the queue has finished, the output is committed
 * and the outcome becomes the exit status.
 */
#include "FrameRun.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "Batch.h"
#include "Engine3D.h"
#include "Encoding.h"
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
    std::vector<FrameJob> batch;
    bool badLine = false;
    if (options.Batch) {
        std::vector<Problem> badLines;
        if (const Problem problem = ReadBatch(*options.Batch, batch, badLines)) {
            Report(problem);
            return 2;
        }
        // Bad lines do not stop the run: the batch is still drawn, and badLine turns the final
        // status into 2.
        for (const Problem& bad : badLines) Report(bad);
        badLine = !badLines.empty();
    }
    const std::int64_t total = options.Sweeping ? options.Sweeping->Frames : static_cast<std::int64_t>(batch.size());

    TEngine3D view;
    view.SetImageSize(500, 500);  // as start-up sizes it
    TRaster& raster = view.Image->Raster;
    const int width = raster.Width(), height = raster.Height(), stride = raster.BytesPerLine();
    FrameOutput output;
    if (const Problem problem = output.Open(options, width, height, stride)) {
        Report(problem);
        return 2;
    }
    Progress progress(total);
    std::atomic<bool> notWritten = false;
    bool drawingFailed = false;
    {
        // hardware_concurrency may return 0 when the count is unknown, hence the minimum of 1. The
        // queue is declared after output, progress and notWritten, which its jobs use by
        // reference, so it is destroyed before them.
        FrameQueue queue(std::max(1u, std::thread::hardware_concurrency()), output.BufferBytes());
        for (std::int64_t k = 0; k < total && !Interrupted(); ++k) {
            const FrameJob job =
                options.Sweeping ? SweepFrame(*options.Sweeping, options, k) : batch[static_cast<std::size_t>(k)];
            const Problem failure = Start(view, job.Texts, options.Verbose, progress.OnTerminal(), job.Label + ": ");
            // A failed drawing is only noted: the raster is still taken and written as it stands.
            if (failure) {
                progress.Message(failure.At(job.Label).Text());
                drawingFailed = true;
            }
            FrameQueue::Pixels pixels = queue.TakeBuffer();
            const FrameChange change = output.Take({raster.Bits(), width, height, stride}, pixels.data());
            // k, change, format and file are copied because the job may run after this pass of the
            // loop has ended, when job and change are gone.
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
    // Returning before Commit leaves an animation uncommitted, and 130 outranks the statuses for
    // bad lines, unwritten files and failed drawings.
    if (Interrupted()) {
        Report(Problem("interrupted"));
        return 130;
    }
    if (const Problem problem = output.Commit()) {
        Report(problem);
        return 2;
    }
    if (badLine || notWritten) return 2;
    return drawingFailed ? 1 : 0;
}
