// Build-time tool: the application icon from the program's own picture. The white around the cube
// becomes transparent, the cube is cut out square, and it is scaled to each icon size. A size written
// maskable:SIZE gives the icon that a launcher may cut to any shape (a web app's maskable icon): the
// cube within the middle circle of four fifths of the side, on the picture's white, opaque to the edges.
//
//   ormelin-icon-from-picture PICTURE SIZE|maskable:SIZE OUTPUT.png [SIZE|maskable:SIZE OUTPUT.png]...
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr QRgb White = 0xffffffff;

// The white that the border reaches, through white only, is background; white enclosed by the cube's
// points (gaps between them) stays white, so the cube shows no holes.
void ClearBackground(QImage& image) {
    const int w = image.width(), h = image.height();
    std::vector<QPoint> pending;
    auto reach = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        QRgb* pixel = reinterpret_cast<QRgb*>(image.scanLine(y)) + x;
        if (*pixel != White) return;
        *pixel = 0;  // transparent
        pending.emplace_back(x, y);
    };
    for (int x = 0; x < w; ++x) {
        reach(x, 0);
        reach(x, h - 1);
    }
    for (int y = 0; y < h; ++y) {
        reach(0, y);
        reach(w - 1, y);
    }
    while (!pending.empty()) {
        const QPoint p = pending.back();
        pending.pop_back();
        reach(p.x() - 1, p.y());
        reach(p.x() + 1, p.y());
        reach(p.x(), p.y() - 1);
        reach(p.x(), p.y() + 1);
    }
}

// The smallest rectangle holding every visible pixel, widened to a square about its centre with a
// small margin; parts outside the picture come out transparent when copied.
QRect SquareAroundCube(const QImage& image) {
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(row[x]) != 0) box |= QRect(x, y, 1, 1);
    }
    const int side = std::max(box.width(), box.height()) * 33 / 32;
    QRect square(0, 0, side, side);
    square.moveCenter(box.center());
    return square;
}

int Fail(const char* what, const char* detail) {
    std::fprintf(stderr, "ormelin-icon-from-picture: %s %s\n", what, detail);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc % 2 != 0) {
        std::fputs("usage: ormelin-icon-from-picture PICTURE SIZE|maskable:SIZE OUTPUT.png [...]\n", stderr);
        return 2;
    }
    QImage picture(QString::fromLocal8Bit(argv[1]));
    if (picture.isNull()) return Fail("cannot read", argv[1]);
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    ClearBackground(picture);
    const QRect square = SquareAroundCube(picture);
    if (square.isEmpty()) return Fail("no cube in", argv[1]);
    // Premultiplied, so that smooth scaling mixes no colour of a transparent pixel into the cube's edge.
    const QImage cube = picture.copy(square).convertToFormat(QImage::Format_ARGB32_Premultiplied);

    for (int i = 2; i < argc; i += 2) {
        QString sizeText = QString::fromLatin1(argv[i]);
        const bool maskable = sizeText.startsWith(QLatin1String("maskable:"));
        if (maskable) sizeText.remove(0, 9);
        const int size = sizeText.toInt();
        if (size <= 0) return Fail("not a size:", argv[i]);
        QImage icon;
        if (maskable) {
            // A square whose corners touch the safe circle (radius 0.4 of the side) has a side of
            // 0.4 * sqrt(2) = 0.566 of it.
            const int side = size * 9 / 16, offset = (size - side) / 2;
            icon = QImage(size, size, QImage::Format_ARGB32_Premultiplied);
            icon.fill(White);
            QPainter painter(&icon);
            painter.drawImage(offset, offset, cube.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            painter.end();
            icon = icon.convertToFormat(QImage::Format_RGB32);
        } else {
            icon = cube.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_ARGB32);
        }
        if (!icon.save(QString::fromLocal8Bit(argv[i + 1]), "PNG")) return Fail("cannot write", argv[i + 1]);
    }
    return 0;
}
