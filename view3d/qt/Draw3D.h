#pragma once
// The 3-D view window on the desktop: a Qt window around the engine, with the panel and the widget
// that shows the engine's image. The window is at once the engine object, as the scene expects.

#include <QFrame>
#include <QWidget>
#include <cstdint>

#include "Engine3D.h"
#include "ImageView.h"

class TDraw3D : public QWidget, public TEngine3D {
public:
    TDraw3D();

    QFrame* Panel;
    TImageView* ImageView;  // shows Image

    // The engine's, and the panel and the image's widget take the same size.
    void SetImageSize(std::int32_t width, std::int32_t height);
};
