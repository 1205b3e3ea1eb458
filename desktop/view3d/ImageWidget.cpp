#include "ImageWidget.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>

#include "ScreenPixels.h"

namespace {

// A screen reader announces the view's picture as a graphic, not as an empty pane.
QAccessibleInterface* ImageAccessible(const QString&, QObject* object) {
    if (auto* image = dynamic_cast<ImageWidget*>(object)) return new QAccessibleWidget(image, QAccessible::Graphic);
    return nullptr;
}

}  // namespace

ImageWidget::ImageWidget(TImage& image, QWidget* parent) : QWidget(parent), Raster(image.Raster) {
    image.ShowOn([](void* view) { static_cast<ImageWidget*>(view)->Repaint(); }, this);
    static const bool accessible = (QAccessible::installFactory(ImageAccessible), true);
    (void)accessible;
    // Every pixel is painted from the raster; nothing needs to be erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ImageWidget::Repaint() {
    if (!isVisible()) return;  // the next paint event brings the screen up to date
    const QRect changed = SyncScreen();
    if (!changed.isEmpty()) repaint(changed);
}

void ImageWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    FollowBackingStore(painter);
    SyncScreen();
    const QRect area = event->rect() & Screen.rect();
    painter.drawImage(area.topLeft(), Screen, area);
}

// The screen copy takes the format of the image the painter paints into, the window's backing store:
// a copy in any other format would be converted again by the toolkit at every repaint.
void ImageWidget::FollowBackingStore(const QPainter& painter) {
    const QPaintEngine* engine = painter.paintEngine();
    const QPaintDevice* store = engine ? engine->paintDevice() : nullptr;
    if (!store || store->devType() != QInternal::Image) return;
    const QImage::Format format = ScreenCopyFormat(static_cast<const QImage*>(store)->format());
    if (format == ScreenFormat) return;
    ScreenFormat = format;
    Screen = QImage();  // made again, whole, in the new format
}

// Converts the pixels written since the last time from blue, green, red bytes to the screen copy's
// format, and says where.
QRect ImageWidget::SyncScreen() {
    if (Screen.width() != Raster.Width() || Screen.height() != Raster.Height()) {
        Screen = QImage(Raster.Width(), Raster.Height(), ScreenFormat);
        Raster.TouchAll();
    }
    const DirtyRect dirty = Raster.TakeDirty();
    if (dirty.Empty() || Screen.isNull()) return {};
    const std::ptrdiff_t bytesPerPixel = Screen.depth() / 8;
    for (std::int32_t row = dirty.Top; row <= dirty.Bottom; ++row)
        ConvertToScreen(Raster.ScanLine(row) + 3 * static_cast<std::ptrdiff_t>(dirty.Left),
                        Screen.scanLine(row) + bytesPerPixel * dirty.Left, dirty.Right - dirty.Left + 1, ScreenFormat);
    return QRect(QPoint(dirty.Left, dirty.Top), QPoint(dirty.Right, dirty.Bottom));
}
