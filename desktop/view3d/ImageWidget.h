#pragma once
// The widget that shows the view's image control on the desktop: its 24-bit raster unscaled from the
// top-left corner, repainted on demand, synchronously. The raster stays 24-bit with its row access;
// what reaches the screen is a copy of it in the format the window's backing store paints into (16, 30
// or 32 bits), brought up to date only where the drawing touched the raster.

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <cstdint>

#include "Image.h"

class ImageWidget : public QWidget {
public:
    // Becomes the screen of `image`: the image's repaints are this widget's.
    ImageWidget(TImage& image, QWidget* parent);

    // Puts the raster's current content on the screen before it returns.
    void Repaint();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void FollowBackingStore(const QPainter& painter);
    QRect SyncScreen();

    TRaster& Raster;
    QImage Screen;                                       // what the screen shows
    QImage::Format ScreenFormat = QImage::Format_RGB32;  // its format, once a paint has shown the store's
};
