// ormelin-render: the picture of one Start, drawn by the same code into the same raster class by the
// engine alone, without a window, and written to a file; or many such pictures, one after another by
// the one engine, written on every core.
#include <QCoreApplication>
#include <cstdio>

#include "Engine3D.h"
#include "FrameRun.h"
#include "Interrupts.h"
#include "Options.h"
#include "PictureFile.h"
#include "Problem.h"
#include "Report.h"
#include "Start.h"

int main(int argc, char** argv) {
    RenderOptions options;
    if (const Problem problem = ParseOptions(argc, argv, options)) {
        Report(problem);
        PrintLine("Try 'ormelin-render --help'.");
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
        if (const Problem problem = output.Open(options.File, options.Format)) {
            Report(problem);
            return Interrupted() ? 130 : 2;  // a FIFO waits for its reader
        }
    }

    DropToolkitNotes();
    // No window and no window system: the application object is the core's, for the locale it takes
    // from the environment, in which the system's texts read (a file's error) as they always have.
    // The command line is ours alone: the toolkit takes none of its arguments.
    int applicationArgc = 1;
    char* applicationArgv[] = {argv[0], nullptr};
    const QCoreApplication application(applicationArgc, applicationArgv);
    if (!single) return RunFrames(options);

    Engine3D view;
    view.SetImageSize(PictureWidth, PictureHeight);  // as start-up sizes it
    const Problem failure = Start(view, options.Texts, options.Verbose, false);
    if (failure) PrintLine(failure.Text());
    if (Interrupted()) {
        Report(Problem("interrupted"));
        return 130;
    }
    if (const Problem problem = output.Write(view.Image->Raster)) {
        Report(problem);
        return Interrupted() ? 130 : 2;
    }
    return failure ? 1 : 0;
}
