// The picture on the screen at every depth an X display may have: the real program under an X server
// of 16, 24 and 30 bits, Start clicked, the view window read back from the server. Each pixel is the
// raster's, as exactly as the depth allows: all 8 bits of each channel at 24 bits; at 30 bits each
// channel widened to 10 by repeating its top 2 bits; at 16 bits the top 5, 6 and 5 bits of red,
// green and blue.
#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "DisplayServers.h"
#include "ProjectProgram.h"

namespace {

struct Picture {
    int Width = 0, Height = 0;
    std::vector<std::uint8_t> Rgb;  // red, green, blue per pixel
};

// A binary PPM as ormelin-render writes it.
Picture ReadPpm(const QByteArray& data) {
    Picture picture;
    const QList<QByteArray> header = data.left(32).split('\n');
    if (header.size() < 4 || header[0] != "P6") return picture;
    const QList<QByteArray> size = header[1].split(' ');
    picture.Width = size.value(0).toInt();
    picture.Height = size.value(1).toInt();
    const qsizetype start = header[0].size() + header[1].size() + header[2].size() + 3;
    picture.Rgb.assign(data.begin() + start, data.end());
    return picture;
}

// An X window dump, with the channels as the server's visual holds them, each in its own width.
struct WindowDump {
    int Width = 0, Height = 0;
    std::uint32_t Masks[3] = {};  // red, green, blue
    std::vector<std::uint32_t> Pixels;

    static int Bits(std::uint32_t mask) { return std::popcount(mask); }
    std::uint32_t Channel(int x, int y, int c) const {
        return (Pixels[static_cast<std::size_t>(y) * Width + x] & Masks[c]) >> std::countr_zero(Masks[c]);
    }
};

std::uint32_t Card32(const QByteArray& data, qsizetype at) {
    const auto* b = reinterpret_cast<const std::uint8_t*>(data.constData() + at);
    return std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3];
}

// xwd's format: a header of big-endian 32-bit fields, the colour map, then the rows.
WindowDump ReadXwd(const QByteArray& data) {
    WindowDump dump;
    if (data.size() < 100) return dump;
    const std::uint32_t headerSize = Card32(data, 0), bigEndian = Card32(data, 28), bitsPerPixel = Card32(data, 44),
                        bytesPerLine = Card32(data, 48), colours = Card32(data, 76);
    dump.Width = static_cast<int>(Card32(data, 16));
    dump.Height = static_cast<int>(Card32(data, 20));
    for (int c = 0; c < 3; ++c) dump.Masks[c] = Card32(data, 56 + 4 * c);
    const qsizetype rows = headerSize + 12 * static_cast<qsizetype>(colours);
    if (data.size() < rows + static_cast<qsizetype>(bytesPerLine) * dump.Height ||
        (bitsPerPixel != 16 && bitsPerPixel != 32))
        return {};
    const int bytes = static_cast<int>(bitsPerPixel / 8);
    for (int y = 0; y < dump.Height; ++y)
        for (int x = 0; x < dump.Width; ++x) {
            const auto* p = reinterpret_cast<const std::uint8_t*>(data.constData() + rows +
                                                                  y * qsizetype(bytesPerLine) + x * bytes);
            std::uint32_t v = 0;
            for (int i = 0; i < bytes; ++i) v |= std::uint32_t(p[bigEndian ? bytes - 1 - i : i]) << (8 * i);
            dump.Pixels.push_back(v);
        }
    return dump;
}

// The raster's 8-bit channel in a channel of `bits` bits.
std::uint32_t InDepth(std::uint8_t c, int bits) {
    if (bits >= 8) return std::uint32_t(c) << (bits - 8) | std::uint32_t(c) >> (16 - bits);
    return std::uint32_t(c) >> (8 - bits);
}

QByteArray Dump(const XDisplay& display, const QString& window) {
    return RunToolBytes(NeededTool("xwd", "x11-apps"), {"-silent", "-id", window}, display.Environment);
}

TEST(ScreenDepths, TheViewShowsTheRasterAsExactlyAsTheDisplaysDepthAllows) {
    QTemporaryDir directory;
    const QString expectedFile = directory.filePath("expected.ppm");
    QProcess render;
    StartProjectProgram(render, RendererPath(), {"-o", expectedFile});
    ASSERT_TRUE(render.waitForFinished(60000) && render.exitCode() == 0);
    QFile file(expectedFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const Picture expected = ReadPpm(file.readAll());
    ASSERT_EQ(expected.Width, 500);
    ASSERT_EQ(expected.Height, 500);

    for (const int depth : {24, 30, 16}) {
        SCOPED_TRACE(depth);
        VirtualXServer server;
        ASSERT_EQ(server.Start(depth), "");
        OwnedProcess program;
        QProcessEnvironment environment = server.Environment;
        environment.remove("QT_QPA_PLATFORM");
        WithoutToolkitLeakCheck(environment);
        program.setProcessEnvironment(environment);
        StartProjectProgram(program, ORMELIN_EXECUTABLE, {});
        ASSERT_TRUE(program.waitForStarted());
        const QString panel = server.FindWindow("Control panel"), view = server.FindWindow("Ormelin");
        ASSERT_FALSE(panel.isEmpty());
        ASSERT_FALSE(view.isEmpty());
        const QByteArray blank = SettledBytes([&] { return Dump(server, view); });
        RunTool(server.Xdotool, {"mousemove", "--sync", "--window", panel, "40", "20", "click", "1"},
                server.Environment);
        // The picture is there once the window stops changing.
        QByteArray shown;
        WaitFor([&] {
            shown = SettledBytes([&] { return Dump(server, view); });
            return shown != blank;
        });
        const WindowDump dump = ReadXwd(shown);
        ASSERT_EQ(dump.Width, 500);
        ASSERT_EQ(dump.Height, 500);
        int bits[3];
        for (int c = 0; c < 3; ++c) bits[c] = WindowDump::Bits(dump.Masks[c]);
        EXPECT_EQ(bits[0] + bits[1] + bits[2], depth);
        // The image stands at 1, 1 inside the view's raised border, so the window shows 499 by 499 of it.
        long wrong = 0;
        for (int y = 0; y < 499; ++y)
            for (int x = 0; x < 499; ++x)
                for (int c = 0; c < 3; ++c) {
                    const std::uint8_t want = expected.Rgb[(static_cast<std::size_t>(y) * 500 + x) * 3 + c];
                    const std::uint32_t shown = dump.Channel(x + 1, y + 1, c);
                    if (shown != InDepth(want, bits[c]) && ++wrong <= 3)
                        ADD_FAILURE() << "pixel " << x << "," << y << " channel " << c << ": " << shown
                                      << " on the screen, " << InDepth(want, bits[c]) << " from the raster's "
                                      << int(want);
                }
        EXPECT_EQ(wrong, 0);
    }
}

}  // namespace
