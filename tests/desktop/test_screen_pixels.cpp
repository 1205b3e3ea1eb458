// The raster's pixels in the screen copy's formats: every value of every channel, in rows of every
// length up to a few dozen (the converters take four pixels at a time and finish one by one), each
// pixel as the format's rule gives it and nothing written past the row.
#include <gtest/gtest.h>
#include <QImage>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ScreenPixels.h"

namespace {

std::uint32_t Ten(std::uint8_t c) { return std::uint32_t(c) << 2 | c >> 6; }

// The expected screen pixel of blue, green, red bytes.
std::uint32_t Expected(QImage::Format format, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
    switch (format) {
    case QImage::Format_RGB16: return (r >> 3) << 11 | (g >> 2) << 5 | b >> 3;
    case QImage::Format_RGB30: return 0xC0000000u | Ten(r) << 20 | Ten(g) << 10 | Ten(b);
    case QImage::Format_BGR30: return 0xC0000000u | Ten(b) << 20 | Ten(g) << 10 | Ten(r);
    default: return 0xFF000000u | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | b;
    }
}

TEST(ScreenPixels, EveryChannelValueInEveryFormatAndEveryRowLength) {
    // Three channels walking through all byte values at different rates.
    std::vector<std::uint8_t> raster;
    for (int i = 0; i < 3 * 4096; ++i) raster.push_back(static_cast<std::uint8_t>(i * 7 + i / 3 * 13 + i / 771));
    for (const QImage::Format format :
         {QImage::Format_RGB32, QImage::Format_RGB30, QImage::Format_BGR30, QImage::Format_RGB16}) {
        SCOPED_TRACE(format);
        const int size = format == QImage::Format_RGB16 ? 2 : 4;
        for (const int count : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 17, 31, 32, 33, 4095}) {
            const int offset = count % 3;  // rows need not start on a 16-byte boundary
            std::vector<std::uint8_t> screen(static_cast<std::size_t>(size) * (count + 8), 0xA5);
            ConvertToScreen(raster.data() + 3 * offset, screen.data(), count, format);
            for (int i = 0; i < count + 8; ++i) {
                std::uint32_t pixel = 0;
                std::memcpy(&pixel, screen.data() + static_cast<std::size_t>(size) * i, size);
                const std::uint8_t* p = raster.data() + 3 * (offset + i);
                const std::uint32_t want =
                    i < count ? Expected(format, p[0], p[1], p[2]) : (size == 2 ? 0xA5A5u : 0xA5A5A5A5u);
                ASSERT_EQ(pixel, want) << "pixel " << i << " of " << count;
            }
        }
    }
}

TEST(ScreenPixels, CopyFormatFollowsTheBackingStore) {
    const std::pair<QImage::Format, QImage::Format> cases[] = {
        {QImage::Format_RGB16, QImage::Format_RGB16},
        {QImage::Format_A2RGB30_Premultiplied, QImage::Format_RGB30},
        {QImage::Format_RGB30, QImage::Format_RGB30},
        {QImage::Format_A2BGR30_Premultiplied, QImage::Format_BGR30},
        {QImage::Format_BGR30, QImage::Format_BGR30},
        {QImage::Format_RGB32, QImage::Format_RGB32},
        {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32},
        {QImage::Format_RGB888, QImage::Format_RGB32},
    };
    for (const auto& [store, copy] : cases) EXPECT_EQ(ScreenCopyFormat(store), copy) << store;
}

}  // namespace
