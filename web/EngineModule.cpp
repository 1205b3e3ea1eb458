// The engine in the browser's worker: the view window's engine object, created and sized as start-up
// sizes it, and Start's drawing on it. Its repaints hand the page the rectangle that the drawing
// changed, as opaque RGBA pixels, the format a canvas takes.
#include <emscripten.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "Engine3D.h"
#include "Parameters.h"
#include "Scene.h"

namespace {

std::unique_ptr<Engine3D> Draw3D;
std::unique_ptr<std::uint8_t[]> Screen;  // one repaint's rectangle, row after row
std::string Message;                     // the last error's, for the page to read
bool Quiet = false;                      // a drawing shown whole at its end: no repaints on the way

// Copies the pixels out of the module's memory at once: the page owns them from here on.
EM_JS(void, ShowRectangle, (const std::uint8_t* pixels, int left, int top, int width, int height),
      { Module["showRectangle"](HEAPU8.slice(pixels, pixels + 4 * width * height), left, top, width, height); });

// Converts what the drawing changed since the last repaint to RGBA and hands it over.
void Repaint(void* screen) {
    if (Quiet) return;  // what changed stays marked, for the one whole repaint at the end
    TRaster& raster = static_cast<Engine3D*>(screen)->Image->Raster;
    const DirtyRect changed = raster.TakeDirty();
    if (changed.Empty()) return;
    const std::int32_t width = changed.Right - changed.Left + 1;
    std::uint8_t* to = Screen.get();
    for (std::int32_t row = changed.Top; row <= changed.Bottom; ++row) {
        const std::uint8_t* from = raster.ScanLine(row) + 3 * static_cast<std::ptrdiff_t>(changed.Left);
        for (std::int32_t column = 0; column < width; ++column, from += 3, to += 4) {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
            to[3] = 255;
        }
    }
    ShowRectangle(Screen.get(), changed.Left, changed.Top, width, changed.Bottom - changed.Top + 1);
}

// Start's drawing and the warm-up's are this one function, so that warming it up warms the code that
// Start runs: a browser tiers up each function by its own use.
[[gnu::noinline]] void Draw(Engine3D& view, const SceneParameters& parameters) { DrawRgbCube(view, parameters); }

// Runs one handler; its error ends it, and its message goes to the page's error box.
template <class Handler>
const char* Reporting(Handler handler) {
    try {
        handler();
        return nullptr;
    } catch (const std::bad_alloc&) {
        Message = "Out of memory";
    } catch (const std::exception& error) {
        Message = error.what();
    }
    return Message.c_str();
}

// Runs a drawing without its repaints, then shows the whole raster at once when the drawing changed
// any of it, so that the screen goes from one whole picture to the next, never through a mix. A
// text that fails to convert stops before the raster is cleared, and the screen keeps its picture.
template <class Drawing>
const char* Whole(Drawing drawing) {
    Quiet = true;
    const char* stopped = Reporting(drawing);
    Quiet = false;
    TRaster& raster = Draw3D->Image->Raster;
    if (!raster.TakeDirty().Empty()) {
        raster.TouchAll();
        Repaint(Draw3D.get());
    }
    return stopped;
}

}  // namespace

extern "C" {

// Start-up: the view window's engine with its white 500 by 500 raster.
EMSCRIPTEN_KEEPALIVE const char* SetDraw3D() {
    return Reporting([] {
        Draw3D = std::make_unique<Engine3D>();
        Draw3D->SetImageSize(PictureWidth, PictureHeight);
        Screen = std::make_unique<std::uint8_t[]>(4 * std::size_t{PictureWidth} * PictureHeight);
        Draw3D->Image->ShowOn(Repaint, Draw3D.get());
    });
}

// Start, with the three texts as UTF-8 (any bytes, a zero among them) and the three radio buttons'
// states; null when the drawing ran to its end, else the message it stopped with.
EMSCRIPTEN_KEEPALIVE const char* Rez_RGB(const char* horizontal, std::size_t horizontalLength, const char* vertical,
                                         std::size_t verticalLength, const char* coordinate,
                                         std::size_t coordinateLength, bool red, bool green, bool blue) {
    return Reporting([&] {
        Draw(*Draw3D, ReadParameters({horizontal, horizontalLength}, {vertical, verticalLength},
                                     {coordinate, coordinateLength}, red, green, blue));
    });
}

// What Start draws for these texts, shown whole once drawn: a slider's drawing, or with `white` a
// sweep's frame as ormelin-render writes it. The renderer's engine starts white, and a text that fails
// to convert fails every frame of a sweep alike, before the drawing clears the raster, so that every
// frame of such a sweep is white; a frame's raster is cleared first to give the same.
EMSCRIPTEN_KEEPALIVE const char* Picture(const char* horizontal, std::size_t horizontalLength, const char* vertical,
                                         std::size_t verticalLength, const char* coordinate,
                                         std::size_t coordinateLength, bool red, bool green, bool blue, bool white) {
    return Whole([&] {
        if (white) Draw3D->ClearImage(255, 255, 255);
        Draw(*Draw3D, ReadParameters({horizontal, horizontalLength}, {vertical, verticalLength},
                                     {coordinate, coordinateLength}, red, green, blue));
    });
}

// What the drawing wrote since the last repaint, shown as the window system's own repaint would.
EMSCRIPTEN_KEEPALIVE void ShowRest() { Draw3D->Image->Repaint(); }

// One whole drawing into a scratch engine, its repaints converted and handed to the worker as Start's
// are (the worker keeps them from the page), so that the browser has compiled the drawing's code and
// the repaint's at full speed before the first Start.
EMSCRIPTEN_KEEPALIVE void WarmUp() {
    if (!Screen) return;  // start-up failed: there is nothing to draw for
    Engine3D scratch;
    scratch.SetImageSize(PictureWidth, PictureHeight);
    scratch.Image->ShowOn(Repaint, &scratch);
    Draw(scratch, SceneParameters{});
}

}  // extern "C"
