#pragma once
// The 3-D view window on the desktop: a Qt window around the engine, with its `Panel` and the widget
// that shows the engine's image. The window is at once the engine object, as the scene expects; the
// engine's SetImageSize gives `Panel` and the image's widget the image's size too.

#include <QFrame>
#include <QWidget>
#include <cstdint>

#include "Engine3D.h"
#include "ImageWidget.h"

class TDraw3D : public QWidget, public Engine3D {
public:
    TDraw3D();

    QFrame* Panel;
    ImageWidget* ImageView;  // shows Image

private:
    // The image's new size, which `Panel` and the image's widget take, the widget shown.
    void FitWidgets(std::int32_t width, std::int32_t height);
};
