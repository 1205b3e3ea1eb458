// ormelin-render's sweeps and batches: the frames against single pictures of the same values, the
// animation decoded frame by frame, the step arithmetic, the file-name patterns, bad lines and failing
// frames (interrupted runs and streamed batches: test_render_interrupts).
#include <gtest/gtest.h>
#include <webp/demux.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Animation.h"
#include "Encoding.h"
#include "FileNames.h"
#include "FrameDelta.h"
#include "FrameOrder.h"
#include "ProjectProgram.h"
#include "Sweep.h"

namespace {

QByteArray Contents(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// The frames of an animated WebP as RGBA pictures, with the time each ends (ms).
struct Animation {
    std::vector<QImage> Frames;
    std::vector<int> Ends;
    int Loops = -1;
};

Animation Decode(const QByteArray& bytes) {
    Animation animation;
    const WebPData data = {reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size())};
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) return animation;
    options.color_mode = MODE_RGBA;
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
    if (!decoder) return animation;
    WebPAnimInfo info;
    if (WebPAnimDecoderGetInfo(decoder, &info)) animation.Loops = static_cast<int>(info.loop_count);
    while (WebPAnimDecoderHasMoreFrames(decoder)) {
        uint8_t* rgba = nullptr;
        int end = 0;
        if (!WebPAnimDecoderGetNext(decoder, &rgba, &end)) break;
        animation.Frames.push_back(QImage(rgba, static_cast<int>(info.canvas_width),
                                          static_cast<int>(info.canvas_height), QImage::Format_RGBA8888)
                                       .convertToFormat(QImage::Format_RGB888));
        animation.Ends.push_back(end);
    }
    WebPAnimDecoderDelete(decoder);
    return animation;
}

class RenderFramesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Dir.isValid()); }
    QString In(const QString& name) const { return Dir.filePath(name); }
    std::string Entries() const {
        return QDir(Dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(' ').toStdString();
    }
    // The single picture of these texts, as one run draws it.
    QByteArray Single(const QStringList& arguments, const QString& name) {
        Render(arguments + QStringList{"-o", In(name)});
        return Contents(In(name));
    }
    QTemporaryDir Dir;
};

TEST_F(RenderFramesTest, SweepFramesAreTheSinglePicturesOfTheSameValues) {
    // 10, 25, 40: TO reached exactly; the other options hold for every frame.
    const RenderRun run = Render(
        {"--axis", "green", "--coordinate", "200", "--sweep", "horizontal", "10", "40", "15", "-o", In("f-%02d.png")});
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Err.toStdString(),
              "frame 0: horizontal 10 vertical 20 coordinate 200 axis green\n"
              "frame 1: horizontal 25 vertical 20 coordinate 200 axis green\n"
              "frame 2: horizontal 40 vertical 20 coordinate 200 axis green\n");
    const char* values[] = {"10", "25", "40"};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(Contents(In(QStringLiteral("f-%1.png").arg(k, 2, 10, QLatin1Char('0')))),
                  Single({"--axis", "green", "--coordinate", "200", "--horizontal", values[k]}, "single.png"));
    }
    // A vertical sweep into PPM, by fractional steps: each value as its shortest text would be typed.
    ASSERT_EQ(Render({"--sweep", "vertical", "0.1", "0.35", "0.1", "-o", In("v%d.ppm")}).ExitCode, 0);
    EXPECT_EQ(Contents(In("v2.ppm")), Single({"--vertical", "0.30000000000000004"}, "single.ppm"));
    EXPECT_FALSE(QFileInfo::exists(In("v3.ppm")));
}

TEST_F(RenderFramesTest, AnimationHoldsTheFramesExactlyAtItsRate) {
    // The cut from 250 by 3: 250, 253, 256 (drawn as its low 8 bits, 0), 259; TO 260 not reached.
    const RenderRun run = Render({"--sweep", "coordinate", "250", "260", "3", "--fps", "12", "-o", In("cut.webp")});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_NE(run.Err.indexOf("frame 2: horizontal 30 vertical 20 coordinate 0 axis red"), -1);
    const Animation animation = Decode(Contents(In("cut.webp")));
    ASSERT_EQ(animation.Frames.size(), 4u);
    EXPECT_EQ(animation.Loops, 0) << "plays for ever";
    EXPECT_EQ(animation.Ends, (std::vector<int>{83, 167, 250, 333})) << "1000 / 12 ms a frame, without drift";
    const char* values[] = {"250", "253", "256", "259"};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const QImage expected = QImage::fromData(Single({"--coordinate", values[k]}, "single.ppm"), "PPM")
                                    .convertToFormat(QImage::Format_RGB888);
        ASSERT_EQ(expected.size(), QSize(500, 500));
        EXPECT_TRUE(animation.Frames[static_cast<std::size_t>(k)] == expected) << "not the single picture";
    }
    EXPECT_EQ(Entries(), "cut.webp single.ppm");
}

// After the first frame each holds only what changed: whatever changed, and however little, every
// frame decodes to the sweep's own picture, at the rate asked for. The pictures are the same sweep's
// PPM frames, which are the single pictures.
TEST_F(RenderFramesTest, AnimationFramesAreTheSweepsPicturesWhateverChanged) {
    struct Case {
        const char* What;
        QStringList Sweep;
        int Fps, ExitCode;
    };
    const Case cases[] = {
        {"the turning cube: most of the picture changes", {"--sweep", "horizontal", "1", "20", "1"}, 12, 0},
        {"the moving cut: a band changes, beside faces that do not",
         {"--axis", "blue", "--sweep", "coordinate", "0", "30", "3"},
         25,
         0},
        {"the same picture again and again: nothing changes", {"--sweep", "coordinate", "0", "512", "256"}, 12, 0},
        {"a frame that failed half drawn, and a whole one after it",
         {"--sweep", "horizontal", "-15", "15", "15"},
         12,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const RenderRun run = Render(c.Sweep + QStringList{"--fps", QString::number(c.Fps), "-o", In("a.webp")});
        ASSERT_EQ(run.ExitCode, c.ExitCode) << run.Err.toStdString();
        ASSERT_EQ(Render(c.Sweep + QStringList{"-o", In("f%d.ppm")}).ExitCode, c.ExitCode);
        const Animation animation = Decode(Contents(In("a.webp")));
        const auto frames = static_cast<int>(QDir(Dir.path()).entryList({"f*.ppm"}, QDir::Files).size());
        ASSERT_EQ(static_cast<int>(animation.Frames.size()), frames);
        for (int k = 0; k < frames; ++k) {
            SCOPED_TRACE(k);
            const QImage expected = QImage(In(QStringLiteral("f%1.ppm").arg(k))).convertToFormat(QImage::Format_RGB888);
            ASSERT_EQ(expected.size(), QSize(500, 500));
            EXPECT_TRUE(animation.Frames[static_cast<std::size_t>(k)] == expected) << "not the sweep's picture";
            EXPECT_EQ(animation.Ends[static_cast<std::size_t>(k)], std::lround((k + 1) * 1000.0 / c.Fps));
        }
        for (const QString& name : QDir(Dir.path()).entryList(QDir::Files)) QFile::remove(In(name));
    }
}

// Small pictures through the animation's own parts: each frame's rectangle, from the changed pixels
// to even offsets, with the pixels that kept their colour left transparent where that pays, and every
// frame decoded exactly, black and white included.
TEST_F(RenderFramesTest, DeltaFramesHoldTheChangedRectangleExactly) {
    constexpr int Width = 40, Height = 30, Stride = 3 * Width;
    constexpr std::size_t Bytes = std::size_t{Stride} * Height;
    using Picture = std::vector<std::uint8_t>;  // blue, green, red rows
    const auto set = [](Picture& p, int x, int y, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
        const std::size_t at = std::size_t{Stride} * static_cast<std::size_t>(y) + 3 * static_cast<std::size_t>(x);
        p[at] = b;
        p[at + 1] = g;
        p[at + 2] = r;
    };
    const auto gradient = [&](int shift) {
        Picture p(Bytes);
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
                set(p, x, y, static_cast<std::uint8_t>(7 * x + shift), static_cast<std::uint8_t>(5 * y),
                    static_cast<std::uint8_t>(x * y + shift));
        return p;
    };
    struct Step {
        const char* What;
        std::function<void(Picture&)> Change;
        QRect Place;
        int Blend;  // 1 or 0 where the choice is plain, -1 where either will do
    };
    const Step steps[] = {
        {"the first: all of it", [&](Picture& p) { p = gradient(0); }, {0, 0, Width, Height}, 0},
        {"one pixel at odd offsets", [&](Picture& p) { set(p, 3, 5, 0, 0, 0); }, {2, 4, 2, 2}, -1},
        {"the last pixel", [&](Picture& p) { set(p, Width - 1, Height - 1, 255, 255, 255); }, {38, 28, 2, 2}, -1},
        {"nothing", [](Picture&) {}, {0, 0, 1, 1}, -1},
        {"the first pixel", [&](Picture& p) { set(p, 0, 0, 1, 2, 3); }, {0, 0, 1, 1}, -1},
        {"two far corners, the detailed picture between them unchanged",
         [&](Picture& p) {
             set(p, 1, 1, 0, 0, 0);
             set(p, Width - 2, Height - 2, 255, 255, 255);
         },
         {0, 0, Width - 1, Height - 1},
         1},
        {"a column and a row",
         [&](Picture& p) {
             for (int y = 0; y < Height; ++y) set(p, 17, y, 9, 9, 9);
             for (int x = 0; x < Width; ++x) set(p, x, 21, 0, 0, 0);
         },
         {0, 0, Width, Height},
         1},
        {"all of it again", [&](Picture& p) { p = gradient(100); }, {0, 0, Width, Height}, 0},
        {"back to the first", [&](Picture& p) { p = gradient(0); }, {0, 0, Width, Height}, 0},
    };
    AnimationFile file;
    ASSERT_EQ(file.Open(In("small.webp"), Width, Height, 10).Text(), "");
    FrameDelta delta(Width, Height);
    std::vector<std::uint8_t> packed(delta.PackedBytes());
    std::vector<QImage> pictures;
    Picture picture(Bytes);
    for (std::size_t k = 0; k < std::size(steps); ++k) {
        SCOPED_TRACE(steps[k].What);
        steps[k].Change(picture);
        pictures.push_back(QImage(picture.data(), Width, Height, Stride, QImage::Format_BGR888)
                               .convertToFormat(QImage::Format_RGB888));
        const FrameChange change = delta.Pack({picture.data(), Width, Height, Stride}, packed.data());
        EncodedFrame frame;
        ASSERT_EQ(EncodePacked(change, packed.data(), frame).Text(), "");
        ASSERT_EQ(file.Add(static_cast<std::int64_t>(k), change, frame.Picture, frame.Blend).Text(), "");
    }
    ASSERT_EQ(file.Commit().Text(), "");

    const QByteArray bytes = Contents(In("small.webp"));
    const Animation animation = Decode(bytes);
    ASSERT_EQ(animation.Frames.size(), std::size(steps));
    const WebPData data = {reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size())};
    WebPDemuxer* demux = WebPDemux(&data);
    ASSERT_NE(demux, nullptr);
    EXPECT_NE(WebPDemuxGetI(demux, WEBP_FF_FORMAT_FLAGS) & ALPHA_FLAG, 0u) << "blended frames have alpha";
    for (std::size_t k = 0; k < std::size(steps); ++k) {
        SCOPED_TRACE(steps[k].What);
        EXPECT_TRUE(animation.Frames[k] == pictures[k]) << "not the picture";
        WebPIterator frame;
        ASSERT_TRUE(WebPDemuxGetFrame(demux, static_cast<int>(k) + 1, &frame));
        EXPECT_EQ(QRect(frame.x_offset, frame.y_offset, frame.width, frame.height), steps[k].Place);
        if (steps[k].Blend >= 0) {
            EXPECT_EQ(frame.blend_method == WEBP_MUX_BLEND, steps[k].Blend == 1);
        }
        WebPDemuxReleaseIterator(&frame);
    }
    WebPDemuxDelete(demux);
}

TEST_F(RenderFramesTest, FailingFrameIsWrittenAsFarAsDrawnAndTheSweepGoesOn) {
    // Horizontal 0 divides by zero while the view is set, after the raster was cleared.
    const RenderRun run = Render({"--sweep", "horizontal", "-15", "15", "15", "-o", In("t%d.png")});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.indexOf("frame 1: horizontal 0 vertical 20 coordinate 128 axis red\n"
                              "frame 1: Floating point division by zero.\n"),
              -1)
        << run.Err.toStdString();
    EXPECT_EQ(Contents(In("t1.png")), Single({"--horizontal", "0"}, "single.png"));
    EXPECT_EQ(Contents(In("t2.png")), Single({"--horizontal", "15"}, "single.png"));
    EXPECT_EQ(Entries(), "single.png t0.png t1.png t2.png");
}

TEST_F(RenderFramesTest, BatchDrawsItsGoodLinesAndReportsTheBadOnes) {
    const QByteArray lines = "45\t20\t128\tblue\t" + QFile::encodeName(In("a.png")) +
                             "\n"
                             "45\t20\tblue\t" +
                             QFile::encodeName(In("b.png")) +
                             "\n"  // a field short
                             "\n"  // skipped
                             "45\t20\t128\tpurple\t" +
                             QFile::encodeName(In("c.png")) +
                             "\n"
                             " 45 \t 1e1 \t $FF \tred\t" +
                             QFile::encodeName(In("d.ppm")) +
                             "\r\n"  // blanks kept
                             "45\t20\t128\tred\t" +
                             QFile::encodeName(In("e.jpg")) + "\n";
    const RenderRun run = Render({"--batch", "-"}, lines);
    EXPECT_EQ(run.ExitCode, 2) << "a line was bad";
    const std::string err = run.Err.toStdString();
    EXPECT_NE(err.find("ormelin-render: line 2: 4 fields, not 5"), std::string::npos) << err;
    EXPECT_NE(err.find("ormelin-render: line 4: unknown axis purple"), std::string::npos) << err;
    EXPECT_NE(err.find("ormelin-render: line 6: "), std::string::npos) << err;
    EXPECT_EQ(Contents(In("a.png")), Single({"--horizontal", "45", "--axis", "blue"}, "single.png"));
    // The edit boxes take " 45 " and " $FF " with their blanks: as typed there, the texts fail or
    // pass exactly as in a single run of them.
    const RenderRun single =
        Render({"--horizontal", " 45 ", "--vertical", " 1e1 ", "--coordinate", " $FF ", "-o", In("single.ppm")});
    EXPECT_EQ(Contents(In("d.ppm")), Contents(In("single.ppm")));
    EXPECT_NE(err.find("line 5: " + single.Err.toStdString().substr(0, single.Err.indexOf('\n'))), std::string::npos)
        << err;
    EXPECT_EQ(Entries(), "a.png d.ppm single.png single.ppm");
}

// The workers finish frames in any order: each goes into the animation once those before it are in,
// and a frame the encoder failed is reported by whichever worker's frame let it in.
TEST_F(RenderFramesTest, FramesFinishedOutOfOrderGoIntoTheAnimationInOrder) {
    constexpr int Width = 8, Height = 6, Stride = 3 * Width;
    const auto solid = [](std::uint8_t grey) {
        const std::vector<std::uint8_t> bgr(std::size_t{Stride} * Height, grey);
        EncodedFrame frame;
        EXPECT_EQ(EncodeWebPFrame({bgr.data(), Width, Height, Stride}, nullptr, frame).Text(), "");
        return frame;
    };
    const FrameChange whole = {0, 0, Width, Height, true};
    struct Case {
        const char* What;
        std::vector<std::int64_t> Finished;  // the order in which frames 0, 1, 2 come
        std::int64_t Broken;                 // the frame whose encoding failed, or -1
        std::vector<std::string> Problems;   // each Add's, in the order above
    };
    const QString file = In("order.webp");
    const std::string failed = file.toStdString() + ": frame 1 is not a plain lossless WebP picture";
    const Case cases[] = {
        {"last first", {2, 0, 1}, -1, {"", "", ""}},
        {"in order", {0, 1, 2}, -1, {"", "", ""}},
        {"a failed frame let in by the one before it", {1, 2, 0}, 1, {"", "", failed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        AnimationFile animation;
        ASSERT_EQ(animation.Open(file, Width, Height, 10).Text(), "");
        FrameOrder order(animation);
        for (std::size_t i = 0; i < c.Finished.size(); ++i) {
            const std::int64_t k = c.Finished[i];
            EncodedFrame frame = k == c.Broken ? EncodedFrame{} : solid(static_cast<std::uint8_t>(60 * k));
            EXPECT_EQ(order.Add(k, whole, std::move(frame)).Text(), c.Problems[i]) << "frame " << k;
        }
        if (c.Broken >= 0) {
            EXPECT_EQ(animation.Commit().Text(), file.toStdString() + ": not written");
            continue;
        }
        ASSERT_EQ(animation.Commit().Text(), "");
        const Animation decoded = Decode(Contents(file));
        ASSERT_EQ(decoded.Frames.size(), 3u);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(decoded.Frames[static_cast<std::size_t>(k)].pixel(0, 0), qRgb(60 * k, 60 * k, 60 * k)) << k;
    }
}

TEST(SweepSteps, ValuesAreComputedOncePerFrameAndStopAtTo) {
    struct Case {
        const char *Name, *From, *To, *Step;
        std::int64_t Frames;
        double Last;
    };
    const Case cases[] = {
        {"horizontal", "0", "1", "0.1", 11, 1.0},                      // 10 * 0.1 rounds to 1: TO is reached
        {"horizontal", "0", "10", "3", 4, 9},                          // TO not reached
        {"vertical", "10", "0", "-2.5", 5, 0},                         // downwards
        {"vertical", "5", "5", "1", 1, 5},                             // one frame
        {"horizontal", "0.1", "0.35", "0.1", 3, 0.30000000000000004},  // 0.1 + 2 * 0.1, not 0.1 + 0.1 + 0.1
        {"coordinate", "0", "255", "1", 256, 255},
        {"coordinate", "300", "-300", "-100", 7, -300},
        {"horizontal", "1", "360", "1", 360, 360},  // the README's two animations
        {"coordinate", "0", "255", "1", 256, 255},
        {"horizontal", "0", "99999", "1", 100000, 99999},  // the most a sweep takes
        {"horizontal", "1", "1", "1e-300", 1, 1},          // FROM = TO: one frame, whatever the step
        {"horizontal", "45", "45", "-1e-300", 1, 45},
        {"horizontal", "1e300", "1e300", "1", 1, 1e300},
        {"horizontal", "1", "1", "1e-20", 1, 1},
        {"vertical", "1e20", "1e20", "1", 1, 1e20},
        {"vertical", "5", "5", "-1", 1, 5},
        {"horizontal", "1", "1.000000000001", "1.5e-16", 6668, 1.000000000001},  // below FROM's spacing: repeats
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Name) + " " + c.From + " " + c.To + " " + c.Step);
        Sweep sweep;
        ASSERT_EQ(sweep.Set(c.Name, c.From, c.To, c.Step).Text(), "");
        EXPECT_EQ(sweep.Frames, c.Frames);
        EXPECT_EQ(sweep.Value(sweep.Frames - 1), c.Last);
    }
    Sweep sweep;
    ASSERT_EQ(sweep.Set("horizontal", "0.1", "1", "0.1").Text(), "");
    EXPECT_EQ(sweep.Frame(2, {}).Horizontal, "0.30000000000000004");
    EXPECT_EQ(sweep.Frame(2, {}).Vertical, "20");
    ASSERT_EQ(sweep.Set("coordinate", "-2", "2", "2").Text(), "");
    EXPECT_EQ(sweep.Frame(0, {}).Coordinate, "-2");

    const char* refused[][4] = {
        {"horizontal", "1", "2", "1e-300"},  // a step that does not change FROM
        {"vertical", "1e20", "1e21", "1"},
        {"horizontal", "45", "44", "-1e-300"},
        {"horizontal", "0", "1", "0"},   // a zero step
        {"horizontal", "0", "1", "-1"},  // away from TO
        {"vertical", "1", "0", "1"},
        {"horizontal", "0", "1", "1e-9"},  // more frames than a sweep takes
        {"horizontal", "-1e308", "1e308", "1"},
        {"horizontal", "0", "inf", "1"},  // not finite
        {"horizontal", "nan", "1", "1"},
        {"horizontal", "0", "1", "0.5x"},  // not a number
        {"horizontal", "", "1", "1"},
        {"coordinate", "0", "255", "0.5"},  // the coordinate is whole
        {"coordinate", "0.5", "255", "1"},
        {"turn", "0", "1", "1"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(std::string(r[0]) + " " + r[1] + " " + r[2] + " " + r[3]);
        EXPECT_TRUE(static_cast<bool>(Sweep().Set(r[0], r[1], r[2], r[3])));
    }
    EXPECT_EQ(Sweep().Set("vertical", "1e20", "1e21", "1").Text(),
              "--sweep: the step 1 does not change the value 1e+20, so it never reaches TO");
}

// The count against stepping through the frames one by one, as rounded, on sweeps whose TO lies on,
// just beside or between the values, with steps that round in every way and some near the most
// frames a sweep takes.
TEST(SweepSteps, FrameCountIsExactlyTheValuesNotPastTo) {
    std::mt19937_64 random(20250611);
    const double froms[] = {0, 1, -1, 0.1, 123.456, -1e6, 1e15, 3e-300, 9007199254740991.0};
    const double steps[] = {1, 0.1, 1.0 / 3, 2.5e-16, 7.77e-5, 1e10, 0x1p-40, 3};
    const auto stepped = [](const Sweep& sweep) {  // the frames, by stepping
        std::int64_t k = 0;
        while (k <= Sweep::MostFrames && (sweep.Step > 0 ? sweep.Value(k) <= sweep.To : sweep.Value(k) >= sweep.To))
            ++k;
        return k;
    };
    int counted = 0;
    for (int i = 0; i < 3000; ++i) {
        const double from = froms[random() % std::size(froms)];
        const double step = steps[random() % std::size(steps)] * (random() % 2 ? 1 : -1);
        const std::int64_t n = i % 500 == 0 ? Sweep::MostFrames - 3 + static_cast<std::int64_t>(random() % 6)
                                            : static_cast<std::int64_t>(random() % 2000);
        double to = from + static_cast<double>(n) * step;
        switch (random() % 4) {
        case 0: break;
        case 1: to = std::nextafter(to, HUGE_VAL); break;
        case 2: to = std::nextafter(to, -HUGE_VAL); break;
        case 3: to += step / 2; break;
        }
        Sweep sweep;
        const std::string texts[] = {ShortestText(from), ShortestText(to), ShortestText(step)};
        SCOPED_TRACE(texts[0] + " " + texts[1] + " " + texts[2]);
        const Problem problem = sweep.Set("horizontal", texts[0], texts[1], texts[2]);
        const std::int64_t expected = from == to ? 1 : stepped(sweep);
        if (problem) {
            const bool unmoved = sweep.Value(1) == from, tooMany = expected > Sweep::MostFrames;
            EXPECT_TRUE(unmoved || tooMany || expected == 0) << problem.Text();
            continue;
        }
        EXPECT_EQ(sweep.Frames, expected);
        ++counted;
    }
    EXPECT_GT(counted, 2000);
}

TEST(FramePattern, TakesOnePrintfStyleFrameNumber) {
    struct Case {
        const char* Pattern;
        bool Numbered;
        const char* Frame7;
    };
    const Case usable[] = {
        {"cube-%d.png", true, "cube-7.png"},    {"cube-%03d.png", true, "cube-007.png"},
        {"cube-%3d.png", true, "cube-  7.png"}, {"100%%/c%d.png", true, "100%/c7.png"},
        {"still.png", false, "still.png"},      {"%%d.png", false, "%d.png"},
    };
    for (const Case& c : usable) {
        SCOPED_TRACE(c.Pattern);
        bool numbered = !c.Numbered;
        EXPECT_EQ(CheckFramePattern(c.Pattern, numbered).Text(), "");
        EXPECT_EQ(numbered, c.Numbered);
        EXPECT_EQ(FrameFileName(c.Pattern, 7).toStdString(), c.Frame7);
    }
    EXPECT_EQ(FrameFileName("f%02d.png", 123).toStdString(), "f123.png") << "a width is the least";
    for (const char* pattern :
         {"cube-%s.png", "cube-%d-%d.png", "cube-%.png", "cube-%100d.png", "cube-%", "%x.png", "cube-%-3d.png"}) {
        SCOPED_TRACE(pattern);
        bool numbered = false;
        EXPECT_TRUE(static_cast<bool>(CheckFramePattern(pattern, numbered)));
    }
}

TEST_F(RenderFramesTest, SweepCommandLinesThatCannotWorkAreRefusedBeforeDrawing) {
    struct Case {
        QStringList Arguments;
        bool Usage = true;  // a fault of the command line, which points to the help; else a file not reached
    };
    const Case cases[] = {
        {{"--sweep", "horizontal", "0", "30", "15", "-o", In("same.png")}},  // three frames, one name
        {{"--sweep", "horizontal", "0", "30", "15", "-o", In("f%d.webp")}},  // an animation is one file
        {{"--sweep", "horizontal", "0", "30", "15", "-o", "-"}},
        {{"--sweep", "horizontal", "0", "30", "15", "-o", In("f%d.png"), "--fps", "10"}},
        {{"--sweep", "horizontal", "0", "30", "15", "-o", In("a.webp"), "--fps", "0"}},
        {{"--sweep", "horizontal", "0", "30", "15", "--sweep", "vertical", "0", "1", "1", "-o", In("f%d.png")}},
        {{"--sweep", "horizontal", "0", "30", "-o", In("f%d.png")}},  // a value short
        {{"--sweep", "horizontal", "0", "30", "15", "-o", In("missing/f%d.png")}, false},
        {{"--batch", "-", "-o", In("f.png")}},
        {{"--batch", In("no such batch")}, false},
        {{"--horizontal", "30", "-o", In("still.webp")}},                      // one picture is PNG or PPM
        {{"--sweep", "horizontal", "1", "2", "1e-300", "-o", In("f%d.png")}},  // steps that never move
        {{"--sweep", "vertical", "1e20", "1e21", "1", "-o", In("f%d.png")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Arguments.join(' ').toStdString());
        const RenderRun run = Render(c.Arguments);
        EXPECT_EQ(run.ExitCode, 2);
        EXPECT_TRUE(run.Err.startsWith("ormelin-render: ")) << "no reason given";
        EXPECT_EQ(run.Err.endsWith("\nTry 'ormelin-render --help'.\n"), c.Usage) << run.Err.toStdString();
        EXPECT_EQ(Entries(), "");
    }
    // One frame needs no number; negative values are values, not options. FROM = TO is that one frame,
    // however small or large the step beside it (drawn or failing as that angle does).
    const std::pair<QStringList, int> single[] = {
        {{"horizontal", "-30", "-30", "-15"}, 0},   {{"horizontal", "1", "1", "1e-300"}, 0},
        {{"horizontal", "45", "45", "-1e-300"}, 0}, {{"horizontal", "1", "1", "1e-20"}, 0},
        {{"horizontal", "1e300", "1e300", "1"}, 1}, {{"vertical", "1e20", "1e20", "1"}, 1},
    };
    for (const auto& [sweep, exitCode] : single) {
        SCOPED_TRACE(sweep.join(' ').toStdString());
        const RenderRun run = Render(QStringList{"--sweep"} + sweep + QStringList{"-o", In("one.png")});
        EXPECT_EQ(run.ExitCode, exitCode) << run.Err.toStdString();
        EXPECT_EQ(run.Err.count("frame 0: "), exitCode + 1) << run.Err.toStdString();
        EXPECT_EQ(Entries(), "one.png");
        QFile::remove(In("one.png"));
    }
}

// On a terminal one line tells how far the run is, rewritten in place, and the frames' parameter lines
// stay away; a failing frame's message still gets a line of its own.
TEST_F(RenderFramesTest, TerminalShowsOneProgressLine) {
    if (QStandardPaths::findExecutable("script").isEmpty()) GTEST_SKIP() << "no script(1) to make a terminal";
    const QString command = QStringLiteral("%1 '%2' --sweep horizontal -5 40 5 -o '%3'")
                                .arg(QString::fromUtf8(ORMELIN_EMULATOR), RendererPath(), In("p-%02d.png"));
    QProcess terminal;
    terminal.start("script", {"-qec", command, "/dev/null"});
    ASSERT_TRUE(terminal.waitForFinished(60000));
    const QByteArray shown = terminal.readAllStandardOutput();
    EXPECT_NE(shown.indexOf("\r\x1b[K10 of 10 frames, "), -1) << shown.toStdString();
    EXPECT_NE(shown.indexOf("\r\x1b[Kframe 1: Floating point division by zero."), -1) << shown.toStdString();
    EXPECT_EQ(shown.indexOf("horizontal"), -1) << "a parameter line on the terminal";
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files).size(), 10);
}

}  // namespace
