// ormelin-render: the picture of one Start, drawn by the same code into the same raster class by the
// engine alone, without a window, and written to a file; or many such pictures, one after another by
// the one engine, written on every core.
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <atomic>
#include <chrono>
#include <csignal>
#include <malloc.h>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Animation.h"
#include "Encoding.h"
#include "Engine3D.h"
#include "FrameDelta.h"
#include "FrameQueue.h"
#include "Message.h"
#include "Options.h"
#include "Parameters.h"
#include "PictureFile.h"
#include "Scene.h"

namespace {

// Ctrl+C, a closed terminal or a polite kill: the run stops between frames and cleans up after itself.
// Read by the workers too, so an atomic rather than a sig_atomic_t.
std::atomic<bool> Interrupted = false;
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler may only touch a lock-free atomic");

extern "C" void OnInterrupt(int) { Interrupted = true; }

void CatchInterrupts() {
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

void PrintLine(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

void PrintLine(const QString& line) { PrintLine(line.toStdString()); }

std::string NamedNumbers(const char* name, std::initializer_list<double> values) {
    std::string line = name;
    for (double value : values) line += ' ' + ShortestText(value);
    return line;
}

// Standard error carries the renderer's own lines, for scripts to read: the toolkit's notes about its
// environment (newer versions warn of a locale that is not UTF-8) are dropped; its critical and fatal
// errors are not.
QtMessageHandler ToolkitHandler = nullptr;

void ToolkitErrorsOnly(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if ((type == QtCriticalMsg || type == QtFatalMsg) && ToolkitHandler) ToolkitHandler(type, context, message);
}

std::string ParameterLine(const SceneParameters& p, Scene::Channel axis) {
    static constexpr const char* AxisNames[] = {"red", "green", "blue"};
    return "horizontal " + ShortestText(p.Horizontal) + " vertical " + ShortestText(p.Vertical) + " coordinate " +
           std::to_string(p.Coordinate) + " axis " + AxisNames[axis];
}

// What the drawing used, or had set when it stopped: the view keeps it in its fields.
void PrintViewFields(const TEngine3D& view, const std::string& prefix) {
    const auto& M = view.ProjectionMatrix;
    PrintLine(prefix + NamedNumbers("world", {view.XMin, view.XMax, view.YMin, view.YMax}));
    PrintLine(prefix + NamedNumbers("mapping", {view.ScaleX, view.ScaleY, view.OffsetX, view.OffsetY}));
    PrintLine(prefix + NamedNumbers("matrix", {M[0][0], M[0][1], M[1][0], M[1][1], M[2][0], M[2][1]}));
}

// The Start action; the message of the error that ended it, if one did. A text that fails to
// convert ends it before the raster is cleared. The lines it prints begin with `prefix`; with
// `quiet`, it prints none.
std::optional<QString> Start(TEngine3D& view, const FrameTexts& texts, bool verbose, bool quiet,
                             const std::string& prefix = {}) {
    std::optional<QString> failure;
    bool drawing = false;
    try {
        const SceneParameters p = ReadParameters(texts.Horizontal, texts.Vertical, texts.Coordinate,
                                                 texts.Axis == Scene::Red, texts.Axis == Scene::Green,
                                                 texts.Axis == Scene::Blue);
        if (!quiet) PrintLine(prefix + ParameterLine(p, texts.Axis));
        drawing = true;
        DrawRgbCube(view, p);
    } catch (const std::exception& error) {
        failure = QString::fromStdString(MessageOf(error));
    }
    if (drawing && verbose && !quiet) PrintViewFields(view, prefix);
    return failure;
}

// On a terminal, one line that tells how far the run is; elsewhere nothing.
class Progress {
public:
    explicit Progress(std::int64_t total) : Total(total), Terminal(isatty(STDERR_FILENO) == 1) {}

    bool OnTerminal() const { return Terminal; }

    void Show(std::int64_t done, bool last = false) {
        if (!Terminal) return;
        const auto now = std::chrono::steady_clock::now();
        if (!last && now - Shown < std::chrono::milliseconds(100)) return;
        Shown = now;
        const double elapsed = std::chrono::duration<double>(now - Begin).count();
        std::string line = "\r\x1b[K" + std::to_string(done) + " of " + std::to_string(Total) + " frames, " +
                           Seconds(elapsed);
        if (done > 0 && done < Total)
            line += ", " + Seconds(elapsed / static_cast<double>(done) * static_cast<double>(Total - done)) + " left";
        std::fputs(line.c_str(), stderr);
        if (last) std::fputc('\n', stderr);
        std::fflush(stderr);
    }

    // A line of its own above the progress line.
    void Message(const QString& line) {
        if (Terminal) std::fputs("\r\x1b[K", stderr);
        PrintLine(line);
        Shown = {};
    }

private:
    static std::string Seconds(double s) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f s", s);
        return text;
    }

    std::int64_t Total;
    bool Terminal;
    std::chrono::steady_clock::time_point Begin = std::chrono::steady_clock::now(), Shown{};
};

struct FrameJob {
    FrameTexts Texts;
    QString File;
    std::string Label;  // "frame 12" or "line 7"
};

// The lines of a batch; a bad one is reported with its number and left out.
std::vector<FrameJob> ReadBatch(const QString& name, bool& badLine, QString& failure) {
    QFile file;
    const bool opened = name == QLatin1String("-") ? file.open(stdin, QIODevice::ReadOnly)
                                                    : (file.setFileName(name), file.open(QIODevice::ReadOnly));
    if (!opened) {
        failure = QStringLiteral("%1: %2").arg(name, file.errorString());
        return {};
    }
    std::vector<FrameJob> jobs;
    for (std::int64_t number = 1; !file.atEnd(); ++number) {
        QByteArray line = file.readLine();
        if (line.endsWith('\n')) line.chop(1);
        if (line.isEmpty() || line == "\r") continue;
        FrameJob job;
        job.Label = "line " + std::to_string(number);
        if (const QString problem = ParseBatchLine(line.toStdString(), job.Texts, job.File); !problem.isEmpty()) {
            PrintLine("ormelin-render: " + QString::fromStdString(job.Label) + ": " + problem);
            badLine = true;
            continue;
        }
        jobs.push_back(std::move(job));
    }
    return jobs;
}

// Frames that finish out of order go into the animation in order.
struct InOrder {
    struct Frame {
        FrameChange Place;
        EncodedFrame Encoded;
    };
    std::mutex Lock;
    std::map<std::int64_t, Frame> Waiting;
    std::int64_t Next = 0;
};

int RunFrames(const RenderOptions& options) {
#ifdef __GLIBC__
    // The encoders take and give back some megabytes a frame on every worker thread. Mapped afresh
    // each time they cost a page fault a page, more than the encoding itself; kept in the heap they
    // are used again.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
    bool badLine = false;
    std::vector<FrameJob> batch;
    if (options.Batch) {
        QString failure;
        batch = ReadBatch(*options.Batch, badLine, failure);
        if (!failure.isEmpty()) {
            PrintLine("ormelin-render: " + failure);
            return 2;
        }
    }
    const std::int64_t total = options.Sweeping ? options.Sweeping->Frames : static_cast<std::int64_t>(batch.size());
    const bool animated = options.Sweeping && options.Format == "webp";
    AnimationFile animation;
    if (animated) {
        if (const QString problem = animation.Open(options.File, 500, 500, options.Fps); !problem.isEmpty()) {
            PrintLine("ormelin-render: " + problem);
            return 2;
        }
    } else if (options.Sweeping) {
        // A folder that is not there is found before anything is drawn.
        QSaveFile first(FrameFileName(options.File, 0));
        if (!first.open(QIODevice::WriteOnly)) {
            PrintLine("ormelin-render: " + first.fileName() + ": " + first.errorString());
            return 2;
        }
        first.cancelWriting();
    }

    TEngine3D view;
    view.SetImageSize(500, 500);  // as start-up sizes it
    TRaster& raster = view.Image->Raster;
    const int width = raster.Width(), height = raster.Height(), stride = raster.BytesPerLine();
    Progress progress(total);
    std::mutex reportLock;
    std::vector<QString> reports;  // from the workers, printed by this thread
    std::atomic<bool> notWritten = false;
    InOrder order;
    // An animation's frames after the first are what changed from the frame before, which this
    // thread keeps; a worker gets that rectangle of both.
    FrameDelta delta(animated ? width : 0, animated ? height : 0);
    bool drawingFailed = false;
    {
        FrameQueue queue(std::max(1u, std::thread::hardware_concurrency()),
                         animated ? delta.PackedBytes() : static_cast<std::size_t>(stride) * static_cast<std::size_t>(height));
        const auto flushReports = [&] {
            std::lock_guard guard(reportLock);
            for (const QString& report : reports) progress.Message(report);
            reports.clear();
        };
        for (std::int64_t k = 0; k < total && !Interrupted; ++k) {
            const FrameJob job = options.Sweeping ? FrameJob{options.Sweeping->Frame(k, options.Texts),
                                                             FrameFileName(options.File, k), "frame " + std::to_string(k)}
                                                  : batch[static_cast<std::size_t>(k)];
            const std::optional<QString> failure =
                Start(view, job.Texts, options.Verbose, progress.OnTerminal(), job.Label + ": ");
            if (failure) {
                progress.Message(QString::fromStdString(job.Label + ": " + WithFullStop(failure->toStdString())));
                drawingFailed = true;
            }
            FrameQueue::Pixels pixels = queue.TakeBuffer();
            FrameChange change;
            if (animated) change = delta.Pack({raster.Bits(), width, height, stride}, pixels.data());
            else std::memcpy(pixels.data(), raster.Bits(), pixels.size());
            const QByteArray format = options.Sweeping ? options.Format : PictureFormatOf(job.File, false);
            queue.Submit(std::move(pixels), [&, k, change, format, file = job.File](const FrameQueue::Pixels& bits) {
                const PixelRows rows = {bits.data(), width, height, stride};
                QString problem;
                if (animated) {
                    EncodedFrame encoded = EncodePacked(change, bits.data(), problem);
                    std::lock_guard guard(order.Lock);
                    order.Waiting.emplace(k, InOrder::Frame{change, std::move(encoded)});
                    for (auto next = order.Waiting.begin(); next != order.Waiting.end() && next->first == order.Next;
                         next = order.Waiting.erase(next), ++order.Next) {
                        const InOrder::Frame& frame = next->second;
                        if (const QString added =
                                animation.Add(next->first, frame.Place, frame.Encoded.Picture, frame.Encoded.Blend);
                            !added.isEmpty())
                            problem = added;
                    }
                } else if (!Interrupted) {
                    const QByteArray bytes = EncodePicture(rows, format, problem);
                    if (problem.isEmpty()) problem = WriteWholeFile(file, bytes);
                    else problem = file + ": " + problem;
                }
                if (!problem.isEmpty()) {
                    notWritten = true;
                    std::lock_guard guard(reportLock);
                    reports.push_back("ormelin-render: " + problem);
                }
            });
            flushReports();
            progress.Show(queue.Done());
        }
        while (!queue.WaitAll(100)) progress.Show(queue.Done());
        flushReports();
        progress.Show(queue.Done(), true);
    }
    if (Interrupted) {
        PrintLine(QStringLiteral("ormelin-render: interrupted"));
        return 130;
    }
    if (animated) {
        if (const QString problem = animation.Commit(); !problem.isEmpty()) {
            PrintLine("ormelin-render: " + problem);
            return 2;
        }
    }
    if (badLine || notWritten) return 2;
    return drawingFailed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    RenderOptions options;
    if (const QString problem = ParseOptions(argc, argv, options); !problem.isEmpty()) {
        PrintLine("ormelin-render: " + problem);
        PrintLine(QStringLiteral("Try 'ormelin-render --help'."));
        return 2;
    }
    if (options.Help) {
        std::fputs(UsageText(), stdout);
        return 0;
    }
    if (options.Version) {
        std::puts(VersionText());
        return 0;
    }
    CatchInterrupts();
    PictureFile output;
    const bool single = !options.Sweeping && !options.Batch;
    if (single) {
        if (const QString problem = output.Open(options.File, options.Format); !problem.isEmpty()) {
            PrintLine("ormelin-render: " + problem);
            return 2;
        }
    }

    ToolkitHandler = qInstallMessageHandler(ToolkitErrorsOnly);
    // No window and no window system: the application object is the core's, for the locale it takes
    // from the environment, in which the system's texts read (a file's error) as they always have.
    // The command line is ours alone: the toolkit takes none of its arguments.
    int applicationArgc = 1;
    char* applicationArgv[] = {argv[0], nullptr};
    QCoreApplication application(applicationArgc, applicationArgv);
    if (!single) return RunFrames(options);

    TEngine3D view;
    view.SetImageSize(500, 500);  // as start-up sizes it
    const std::optional<QString> failure = Start(view, options.Texts, options.Verbose, false);
    if (failure) PrintLine(WithFullStop(failure->toStdString()));
    if (Interrupted) {
        PrintLine(QStringLiteral("ormelin-render: interrupted"));
        return 130;
    }
    if (const QString problem = output.Write(view.Image->Raster); !problem.isEmpty()) {
        PrintLine("ormelin-render: " + problem);
        return 2;
    }
    return failure ? 1 : 0;
}
