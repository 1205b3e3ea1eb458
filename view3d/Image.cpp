#include "Image.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPaintEvent>
#include <QPainter>

namespace {

// A screen reader announces the view's picture as a graphic, not as an empty pane.
QAccessibleInterface* ImageAccessible(const QString&, QObject* object) {
    if (auto* image = dynamic_cast<TImage*>(object)) return new QAccessibleWidget(image, QAccessible::Graphic);
    return nullptr;
}

}  // namespace

TImage::TImage(QWidget* parent) : QWidget(parent) {
    static const bool accessible = (QAccessible::installFactory(ImageAccessible), true);
    (void)accessible;
    // Every pixel is painted from the raster; nothing needs to be erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TImage::Repaint() {
    if (!isVisible()) return;  // the next paint event brings the screen up to date
    const QRect changed = SyncScreen();
    if (!changed.isEmpty()) repaint(changed);
}

void TImage::paintEvent(QPaintEvent* event) {
    SyncScreen();
    QPainter painter(this);
    const QRect area = event->rect() & Screen.rect();
    painter.drawImage(area.topLeft(), Screen, area);
}

// Converts the pixels written since the last time from blue, green, red bytes to the screen's
// 32-bit words, and says where.
QRect TImage::SyncScreen() {
    if (Screen.width() != Raster.Width() || Screen.height() != Raster.Height()) {
        Screen = QImage(Raster.Width(), Raster.Height(), QImage::Format_RGB32);
        Raster.TouchAll();
    }
    const DirtyRect dirty = Raster.TakeDirty();
    if (dirty.Empty() || Screen.isNull()) return {};
    for (std::int32_t row = dirty.Top; row <= dirty.Bottom; ++row) {
        const std::uint8_t* from = Raster.ScanLine(row) + 3 * static_cast<std::ptrdiff_t>(dirty.Left);
        auto* to = reinterpret_cast<std::uint32_t*>(Screen.scanLine(row)) + dirty.Left;
        for (std::int32_t n = dirty.Right - dirty.Left + 1; n > 0; --n, from += 3)
            *to++ = 0xFF000000u | std::uint32_t(from[2]) << 16 | std::uint32_t(from[1]) << 8 | from[0];
    }
    return QRect(QPoint(dirty.Left, dirty.Top), QPoint(dirty.Right, dirty.Bottom));
}
