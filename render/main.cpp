// ormelin-render: the picture of one Start, drawn by the same code into the same raster class, in a
// view window that is never shown, and written to a file.
#include <QApplication>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>

#include "Draw3D.h"
#include "Message.h"
#include "Options.h"
#include "Parameters.h"
#include "PictureFile.h"
#include "Scene.h"

namespace {

void PrintLine(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

void PrintLine(const QString& line) { PrintLine(line.toStdString()); }

// The shortest text that reads back as exactly this double.
std::string Shortest(double value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

std::string NamedNumbers(const char* name, std::initializer_list<double> values) {
    std::string line = name;
    for (double value : values) line += ' ' + Shortest(value);
    return line;
}

// Standard error carries the renderer's own lines, for scripts to read: the toolkit's notes about its
// environment (no runtime directory, no display) are dropped; its critical and fatal errors are not.
QtMessageHandler ToolkitHandler = nullptr;

void ToolkitErrorsOnly(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if ((type == QtCriticalMsg || type == QtFatalMsg) && ToolkitHandler) ToolkitHandler(type, context, message);
}

std::string ParameterLine(const SceneParameters& p, Scene::Channel axis) {
    static constexpr const char* AxisNames[] = {"red", "green", "blue"};
    return "horizontal " + Shortest(p.Horizontal) + " vertical " + Shortest(p.Vertical) + " coordinate " +
           std::to_string(p.Coordinate) + " axis " + AxisNames[axis];
}

// What the drawing used, or had set when it stopped: the view keeps it in its fields.
void PrintViewFields(const TDraw3D& view) {
    const auto& M = view.ProjectionMatrix;
    PrintLine(NamedNumbers("world", {view.XMin, view.XMax, view.YMin, view.YMax}));
    PrintLine(NamedNumbers("mapping", {view.ScaleX, view.ScaleY, view.OffsetX, view.OffsetY}));
    PrintLine(NamedNumbers("matrix", {M[0][0], M[0][1], M[1][0], M[1][1], M[2][0], M[2][1]}));
}

// The Start action; the message of the error that ended it, if one did. A text that fails to
// convert ends it before the raster is cleared.
std::optional<QString> Start(TDraw3D& view, const RenderOptions& options) {
    std::optional<QString> failure;
    bool drawing = false;
    try {
        const SceneParameters p =
            ReadParameters(options.Horizontal, options.Vertical, options.Coordinate, options.Axis == Scene::Red,
                           options.Axis == Scene::Green, options.Axis == Scene::Blue);
        PrintLine(ParameterLine(p, options.Axis));
        drawing = true;
        DrawRgbCube(view, p);
    } catch (const std::exception& error) {
        failure = MessageOf(error);
    }
    if (drawing && options.Verbose) PrintViewFields(view);
    return failure;
}

}  // namespace

int main(int argc, char** argv) {
    RenderOptions options;
    if (const QString problem = ParseOptions(argc, argv, options); !problem.isEmpty()) {
        PrintLine("ormelin-render: " + problem);
        std::fputs(UsageText(), stderr);
        return 2;
    }
    if (options.Help) {
        std::fputs(UsageText(), stdout);
        return 0;
    }
    PictureFile output;
    if (const QString problem = output.Open(options.File, options.Format); !problem.isEmpty()) {
        PrintLine("ormelin-render: " + problem);
        return 2;
    }

    ToolkitHandler = qInstallMessageHandler(ToolkitErrorsOnly);
    // The view is a widget, so a widget application it is; but nothing is shown, so no display is
    // needed, whichever window system the environment names.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The command line is ours alone: the toolkit takes none of its arguments.
    int applicationArgc = 1;
    char* applicationArgv[] = {argv[0], nullptr};
    QApplication application(applicationArgc, applicationArgv);

    TDraw3D view;
    view.SetImageSize(500, 500);  // as start-up sizes it
    const std::optional<QString> failure = Start(view, options);
    if (failure) PrintLine(WithFullStop(*failure));

    if (const QString problem = output.Write(view.Image->Raster); !problem.isEmpty()) {
        PrintLine("ormelin-render: " + problem);
        return 2;
    }
    return failure ? 1 : 0;
}
