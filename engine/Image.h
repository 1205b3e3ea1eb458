#pragma once
// The view's image control as the engine sees it: the 24-bit raster with its pen, the control's width
// and height, and a repaint that puts the raster on the screen before it returns. Which screen that is
// belongs to the window layer, which hands the image its repaint as a plain function: a Qt widget on
// the desktop, the page in a browser, none at all for a picture that is only written to a file. A new
// size of the image reaches the window layer the same way, so that its widgets follow the image
// however the engine was reached.

#include <cstdint>

#include "Canvas.h"
#include "Raster.h"

class TImage {
public:
    TImage() = default;
    TImage(const TImage&) = delete;  // the pen draws into this image's own raster
    TImage& operator=(const TImage&) = delete;

    TRaster Raster;
    TCanvas Canvas{Raster};

    // The control's size, which the view keeps equal to the raster's.
    std::int32_t Width() const { return ControlWidth; }
    std::int32_t Height() const { return ControlHeight; }
    void Resize(std::int32_t width, std::int32_t height) {
        ControlWidth = width;
        ControlHeight = height;
    }

    // Shows the raster's current content, synchronously, on whatever screen the window layer gave.
    void Repaint() {
        if (Show) Show(Screen);
    }
    void ShowOn(void (*show)(void* screen), void* screen) {
        Show = show;
        Screen = screen;
    }

    // Gives the window layer's widgets around the image a new size of the image, where it gave a hook.
    void ResizeWindow(std::int32_t width, std::int32_t height) {
        if (Fit) Fit(Window, width, height);
    }
    void ResizeOn(void (*fit)(void* window, std::int32_t width, std::int32_t height), void* window) {
        Fit = fit;
        Window = window;
    }

private:
    std::int32_t ControlWidth = 0, ControlHeight = 0;
    void (*Show)(void*) = nullptr;
    void* Screen = nullptr;
    void (*Fit)(void*, std::int32_t, std::int32_t) = nullptr;
    void* Window = nullptr;
};
