// draw-digest: draws many parameter sets as Start draws them and prints, for each, what the drawing
// left: the view's fields bit for bit, a digest of the raster, and the message it stopped with. Built
// once with each extended format, so that the two builds can be compared over thousands of drawings
// in one process each, and once for the browser, where it runs under node. It needs no window: the
// engine alone draws what the view window shows.
//   stdin: one set per line, tab-separated: horizontal, vertical and coordinate texts, axis (red,
//   green or blue). stdout: one line per set.
#include <bit>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>

#include "Engine3D.h"
#include "Parameters.h"
#include "Scene.h"

namespace {

// FNV-1a over every byte of every row.
std::uint64_t Digest(TRaster& raster) {
    std::uint64_t hash = 0xcbf29ce484222325;
    for (std::int32_t row = 0; row < raster.Height(); ++row) {
        const std::uint8_t* line = raster.ScanLine(row);
        for (std::int32_t i = 0; i < 3 * raster.Width(); ++i) hash = (hash ^ line[i]) * 0x100000001b3;
    }
    return hash;
}

std::string Bits(double v) {
    char text[20];
    std::snprintf(text, sizeof text, " %016" PRIx64, std::bit_cast<std::uint64_t>(v));
    return text;
}

std::string Draw(const std::string& line) {
    std::string fields[4];
    std::size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        const std::size_t end = i < 3 ? line.find('\t', start) : line.size();
        if (end == std::string::npos) return "malformed line";
        fields[i] = line.substr(start, end - start);
        start = end + 1;
    }
    Engine3D view;
    view.SetImageSize(500, 500);
    std::string message = "ok";
    try {
        DrawRgbCube(view, ReadParameters(fields[0], fields[1], fields[2], fields[3] == "red", fields[3] == "green",
                                         fields[3] == "blue"));
    } catch (const std::exception& error) {
        message = error.what();
    }
    std::string out = "picture";
    char digest[20];
    std::snprintf(digest, sizeof digest, " %016" PRIx64, Digest(view.Image->Raster));
    out += digest;
    out += " matrix";
    for (const auto& row : view.ProjectionMatrix)
        for (const double entry : row) out += Bits(entry);
    out += " mapping" + Bits(view.ScaleX) + Bits(view.ScaleY) + Bits(view.OffsetX) + Bits(view.OffsetY);
    out += " world" + Bits(view.XMin) + Bits(view.XMax) + Bits(view.YMin) + Bits(view.YMax);
    return out + " " + message;
}

}  // namespace

int main() {
    std::string line;
    while (std::getline(std::cin, line)) std::cout << Draw(line) << '\n';
    return 0;
}
