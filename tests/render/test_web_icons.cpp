// The browser edition's committed icons are the ones this build makes from the program's picture: a
// change to the picture or to the icon tool shows here until web/icons/ is made anew
// (cp build/data/web-icons/*.png web/icons/). Pixels, not bytes, are compared, since another version
// of the PNG library writes the same pixels into other bytes; a level of difference is allowed for a
// toolkit whose smooth scaling rounds otherwise.
#include <gtest/gtest.h>
#include <QImage>
#include <QString>
#include <cstdlib>

namespace {

struct Icon {
    const char* file;
    int size;
    bool opaque;  // the maskable icon is opaque to its edges, as a launcher's mask needs it
};

const Icon Icons[] = {{"icon-192.png", 192, false}, {"icon-512.png", 512, false}, {"icon-maskable-512.png", 512, true}};

TEST(WebIcons, CommittedIconsAreTheOnesThisBuildMakes) {
    for (const Icon& icon : Icons) {
        SCOPED_TRACE(icon.file);
        const QImage made =
            QImage(QString(ORMELIN_WEB_ICONS_MADE "/") + icon.file).convertToFormat(QImage::Format_ARGB32);
        const QImage committed =
            QImage(QString(ORMELIN_WEB_ICONS_COMMITTED "/") + icon.file).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(made.isNull());
        ASSERT_FALSE(committed.isNull());
        ASSERT_EQ(committed.size(), QSize(icon.size, icon.size));
        ASSERT_EQ(made.size(), committed.size());
        int differing = 0, transparent = 0;
        for (int y = 0; y < made.height(); ++y) {
            const QRgb* a = reinterpret_cast<const QRgb*>(made.constScanLine(y));
            const QRgb* b = reinterpret_cast<const QRgb*>(committed.constScanLine(y));
            for (int x = 0; x < made.width(); ++x) {
                const bool near =
                    std::abs(qRed(a[x]) - qRed(b[x])) <= 1 && std::abs(qGreen(a[x]) - qGreen(b[x])) <= 1 &&
                    std::abs(qBlue(a[x]) - qBlue(b[x])) <= 1 && std::abs(qAlpha(a[x]) - qAlpha(b[x])) <= 1;
                differing += near ? 0 : 1;
                transparent += qAlpha(b[x]) == 255 ? 0 : 1;
            }
        }
        EXPECT_EQ(differing, 0);
        if (icon.opaque) {
            EXPECT_EQ(transparent, 0);
        }
    }
}

}  // namespace
