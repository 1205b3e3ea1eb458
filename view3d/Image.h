#pragma once
// The image control of the view: shows its 24-bit raster unscaled from its top-left corner and
// repaints on demand, synchronously. The raster stays 24-bit with its row access; what reaches the
// screen is a copy of it in the format the window's backing store paints into (16, 30 or 32 bits),
// brought up to date only where the drawing touched the raster.

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <cstdint>

#include "Canvas.h"
#include "Raster.h"

class TImage : public QWidget {
public:
    explicit TImage(QWidget* parent);

    TRaster Raster;
    TCanvas Canvas{Raster};

    std::int32_t Width() const { return width(); }
    std::int32_t Height() const { return height(); }

    // Puts the raster's current content on the screen before it returns.
    void Repaint();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void FollowBackingStore(const QPainter& painter);
    QRect SyncScreen();

    QImage Screen;  // what the screen shows
    QImage::Format ScreenFormat = QImage::Format_RGB32;  // its format, once a paint has shown the store's
};
