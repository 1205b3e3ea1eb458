#include "Canvas.h"

#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

#include "Raster.h"

namespace {

// The painter works in small fixed-point coordinates; a line whose ends lie far outside is cut to a
// margin around the raster first, so that what is drawn is the part of the same line inside it.
constexpr double SafeRange = 1 << 20;
constexpr double Margin = 64;

bool ClipToMargin(QLineF& line, double width, double height) {
    const double x0 = line.x1(), y0 = line.y1(), dx = line.dx(), dy = line.dy();
    double t0 = 0, t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 + Margin, width + Margin - x0, y0 + Margin, height + Margin - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    line = QLineF(x0 + t0 * dx, y0 + t0 * dy, x0 + t1 * dx, y0 + t1 * dy);
    return true;
}

}  // namespace

void TCanvas::LineTo(std::int32_t column, std::int32_t row) {
    const std::int32_t fromX = X, fromY = Y;
    X = column;
    Y = row;
    const int width = Raster.Width(), height = Raster.Height();
    if (width <= 0 || height <= 0) return;

    QLineF line(fromX, fromY, column, row);
    const bool far = std::fabs(line.x1()) > SafeRange || std::fabs(line.y1()) > SafeRange ||
                     std::fabs(line.x2()) > SafeRange || std::fabs(line.y2()) > SafeRange;
    if (far && !ClipToMargin(line, width, height)) return;

    QImage target(Raster.Bits(), width, height, Raster.BytesPerLine(), QImage::Format_BGR888);
    {
        QPainter painter(&target);
        painter.setRenderHint(QPainter::Antialiasing, false);
        const auto channel = [this](int shift) { return static_cast<int>((Pen.Color >> shift) & 0xFF); };
        const QColor colour(channel(0), channel(8), channel(16));
        painter.setPen(QPen(colour, std::max(1, Pen.Width), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawLine(line);
    }  // the painter has finished when it is gone: row access sees the whole line

    const int reach = std::max(1, Pen.Width) + 1;
    const auto clampToRaster = [](double v, int size) {
        return static_cast<std::int32_t>(std::clamp(v, -1.0, static_cast<double>(size)));
    };
    Raster.Touch(clampToRaster(std::min(line.x1(), line.x2()) - reach, width),
                 clampToRaster(std::min(line.y1(), line.y2()) - reach, height));
    Raster.Touch(clampToRaster(std::max(line.x1(), line.x2()) + reach, width),
                 clampToRaster(std::max(line.y1(), line.y2()) + reach, height));
}
