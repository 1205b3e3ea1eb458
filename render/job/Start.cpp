/*
 * Runs one drawing on the engine and turns an exception into a returned Problem. Start converts
 * the texts, prints the parameter line, draws, and with `verbose` prints the fields that the
 * drawing left in the view. The helpers above it only build and print those lines, with numbers in
 * their shortest exact form.
 */
#include "Start.h"

#include <exception>
#include <initializer_list>

#include "Message.h"
#include "Parameters.h"
#include "Report.h"
#include "Scene.h"

namespace {

std::string NamedNumbers(const char* name, std::initializer_list<double> values) {
    std::string line = name;
    for (double value : values) line += ' ' + ShortestText(value);
    return line;
}

std::string ParameterLine(const SceneParameters& p, Scene::Channel axis) {
    // The channel's value is the index, so the names must stand in the order of Scene::Channel.
    static constexpr const char* AxisNames[] = {"red", "green", "blue"};
    return "horizontal " + ShortestText(p.Horizontal) + " vertical " + ShortestText(p.Vertical) + " coordinate " +
           std::to_string(p.Coordinate) + " axis " + AxisNames[axis];
}

// The engine keeps what the drawing used in its fields.
void PrintViewFields(const Engine3D& view, const std::string& prefix) {
    const auto& M = view.ProjectionMatrix;
    PrintLine(prefix + NamedNumbers("world", {view.XMin, view.XMax, view.YMin, view.YMax}));
    PrintLine(prefix + NamedNumbers("mapping", {view.ScaleX, view.ScaleY, view.OffsetX, view.OffsetY}));
    PrintLine(prefix + NamedNumbers("matrix", {M[0][0], M[0][1], M[1][0], M[1][1], M[2][0], M[2][1]}));
}

}  // namespace

Problem Start(Engine3D& view, const FrameTexts& texts, bool verbose, bool quiet, const std::string& prefix) {
    Problem failure;
    bool drawing = false;
    try {
        const SceneParameters p =
            ReadParameters(texts.Horizontal, texts.Vertical, texts.Coordinate, texts.Axis == Scene::Red,
                           texts.Axis == Scene::Green, texts.Axis == Scene::Blue);
        if (!quiet) PrintLine(prefix + ParameterLine(p, texts.Axis));
        // Set once the texts have converted, so a bad text prints no view fields, while a drawing
        // that throws midway still does.
        drawing = true;
        DrawRgbCube(view, p);
    } catch (const std::exception& error) {
        failure = Problem(WithFullStop(MessageOf(error)));
    }
    if (drawing && verbose && !quiet) PrintViewFields(view, prefix);
    return failure;
}
