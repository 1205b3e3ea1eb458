// ormelin-render run as a child process, as scripts run it: its pictures against the program's own
// Start, its parameter line, its errors and its refusals.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <charconv>
#include <cstring>
#include <optional>
#include <string>

#include "Control_Panel.h"
#include "Draw3D.h"
#include "ProjectProgram.h"
#include "Scene.h"

namespace {

std::string Shortest(double value) {
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// Where the picture first differs from the raster, or empty when every byte of every pixel is equal.
std::string FirstDifference(const QImage& picture, TRaster& raster) {
    if (picture.isNull()) return "no picture";
    if (picture.width() != raster.Width() || picture.height() != raster.Height())
        return "size " + std::to_string(picture.width()) + "x" + std::to_string(picture.height());
    const QImage bgr = picture.convertToFormat(QImage::Format_BGR888);
    for (int row = 0; row < raster.Height(); ++row) {
        const uchar* got = bgr.constScanLine(row);
        const std::uint8_t* expected = raster.ScanLine(row);
        for (int byte = 0; byte < 3 * raster.Width(); ++byte)
            if (got[byte] != expected[byte])
                return "pixel column " + std::to_string(byte / 3) + " row " + std::to_string(row);
    }
    return {};
}

bool AllWhite(const QImage& picture) {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    for (int row = 0; row < rgb.height(); ++row)
        for (int byte = 0; byte < 3 * rgb.width(); ++byte)
            if (rgb.constScanLine(row)[byte] != 255) return false;
    return true;
}

// A binary PPM exactly: "P6", width, height, 255, one whitespace, then width * height RGB triples
// and nothing after them.
QImage ReadBinaryPpm(const QByteArray& bytes) {
    qsizetype at = 0;
    auto token = [&] {
        while (at < bytes.size() && QChar::isSpace(uchar(bytes[at]))) ++at;
        const qsizetype start = at;
        while (at < bytes.size() && !QChar::isSpace(uchar(bytes[at]))) ++at;
        return bytes.mid(start, at - start);
    };
    if (token() != "P6") return {};
    const int width = token().toInt(), height = token().toInt();
    if (token() != "255" || width <= 0 || height <= 0) return {};
    ++at;
    if (bytes.size() - at != qsizetype(3) * width * height) return {};
    QImage image(width, height, QImage::Format_RGB888);
    for (int row = 0; row < height; ++row)
        std::memcpy(image.scanLine(row), bytes.constData() + at + qsizetype(3) * width * row, 3 * width);
    return image;
}

// The view as start-up makes it, without showing it, so that a failing drawing raises here instead of
// ending in an error box.
struct HiddenView {
    TDraw3D View;
    HiddenView() { View.SetImageSize(500, 500); }
};

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QFileInfo(RendererPath()).isExecutable())
            << "ormelin-render is not built beside ormelin: " << RendererPath().toStdString();
        ASSERT_TRUE(Dir.isValid());
    }
    QString In(const QString& name) const { return Dir.filePath(name); }
    // What the folder holds, by name, in order.
    std::string Entries() const {
        return QDir(Dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(' ').toStdString();
    }

    QTemporaryDir Dir;
};

struct Windows {
    Windows() { CreateWindows(); }
    ~Windows() { DestroyWindows(); }
};

TEST_F(RenderTest, DefaultPictureIsTheProgramsStartPixelForPixel) {
    const Windows windows;
    QTest::mouseClick(ControlPanel->Button1, Qt::LeftButton);

    const RenderRun run = Render({"--verbose", "-o", In("cube.png")});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_EQ(FirstDifference(QImage(In("cube.png")), Draw3D->Image->Raster), "");
    EXPECT_EQ(Entries(), "cube.png") << "the temporary file stays behind";

    // The verbose lines are the fields the program's own drawing left in its view.
    const auto& M = Draw3D->ProjectionMatrix;
    const std::string expected =
        "horizontal 30 vertical 20 coordinate 128 axis red\n"
        "world -250 300 -200 350\n"
        "mapping " +
        Shortest(Draw3D->ScaleX) + " " + Shortest(Draw3D->ScaleY) + " " + Shortest(Draw3D->OffsetX) + " " +
        Shortest(Draw3D->OffsetY) +
        "\n"
        "matrix " +
        Shortest(M[0][0]) + " " + Shortest(M[0][1]) + " " + Shortest(M[1][0]) + " " + Shortest(M[1][1]) + " " +
        Shortest(M[2][0]) + " " + Shortest(M[2][1]) + "\n";
    EXPECT_EQ(run.Err.toStdString(), expected);
    EXPECT_TRUE(run.Out.isEmpty());
}

TEST_F(RenderTest, PngPpmFileAndStandardOutputHoldTheSamePicture) {
    const QStringList scene = {"--axis", "blue", "--coordinate", "200", "--horizontal", "200"};
    ASSERT_EQ(Render(scene + QStringList{"-o", In("cut.png")}).ExitCode, 0);
    ASSERT_EQ(Render(scene + QStringList{"-o", In("cut.ppm")}).ExitCode, 0);
    const RenderRun toOutput = Render(scene + QStringList{"-o", "-"});
    ASSERT_EQ(toOutput.ExitCode, 0) << toOutput.Err.toStdString();

    QFile ppmFile(In("cut.ppm"));
    ASSERT_TRUE(ppmFile.open(QIODevice::ReadOnly));
    const QByteArray ppm = ppmFile.readAll();
    EXPECT_EQ(ppm, toOutput.Out);
    const QImage png(In("cut.png")), fromPpm = ReadBinaryPpm(ppm);
    ASSERT_FALSE(fromPpm.isNull()) << "not a binary PPM of the whole picture";
    ASSERT_EQ(fromPpm.size(), QSize(500, 500));
    EXPECT_TRUE(png.convertToFormat(QImage::Format_RGB888) == fromPpm) << "the PNG and the PPM differ";
    EXPECT_FALSE(AllWhite(png));
    // The PNG's stated resolution is part of its bytes: 96 pixels an inch, with or without a screen.
    EXPECT_EQ(png.dotsPerMeterX(), 3780);
    EXPECT_EQ(png.dotsPerMeterY(), 3780);
}

// It shows nothing, so a window system named in the environment, with no display to reach, changes
// nothing: the same picture and the same lines.
TEST_F(RenderTest, WindowSystemNamedInTheEnvironmentIsNotNeeded) {
    const RenderRun alone = Render({"-o", "-"});
    ASSERT_EQ(alone.ExitCode, 0) << alone.Err.toStdString();
    for (const char* platform : {"xcb", "wayland"}) {
        const RenderRun named = Render({"-o", "-"}, {}, QString::fromLatin1(platform));
        EXPECT_EQ(named.ExitCode, 0) << platform << ": " << named.Err.toStdString();
        EXPECT_EQ(named.Out, alone.Out) << platform;
        EXPECT_EQ(named.Err, alone.Err) << platform;
    }
}

TEST_F(RenderTest, ParameterLineShowsTheTextsAsTheEditBoxesConvertThem) {
    struct Case {
        QStringList Arguments;
        const char* Line;
    };
    const Case cases[] = {
        {{"--horizontal", "12.5 "}, "horizontal 125 vertical 20 coordinate 128 axis red"},
        {{"--coordinate", "300", "--axis", "green"}, "horizontal 30 vertical 20 coordinate 44 axis green"},
        {{"--coordinate", "", "--axis", "blue"}, "horizontal 30 vertical 20 coordinate 0 axis blue"},
        // A value that looks like an option is still the value.
        {{"--horizontal", "-30", "--vertical", "0.1", "--coordinate", "-1"},
         "horizontal -30 vertical 0.1 coordinate 255 axis red"},
    };
    for (const Case& c : cases) {
        const RenderRun run = Render(c.Arguments + QStringList{"-o", In("p.png")});
        EXPECT_EQ(run.ExitCode, 0) << c.Line;
        EXPECT_EQ(run.Err.toStdString(), std::string(c.Line) + "\n");
    }
}

TEST_F(RenderTest, ErrorIsReportedAndThePictureWrittenAsFarAsDrawn) {
    struct Case {
        QStringList Arguments;
        const char* Err;
        std::optional<SceneParameters> Drawn;  // none: the picture stays the fresh white raster
    };
    const Case cases[] = {
        {{"--horizontal", "0"},
         "horizontal 0 vertical 20 coordinate 128 axis red\nFloating point division by zero.\n",
         std::nullopt},
        {{"--vertical", "90"},
         "horizontal 30 vertical 90 coordinate 128 axis red\nScan line index out of range.\n",
         SceneParameters{30, 90, 128, true, false, false}},
        // Reading the texts fails before anything is cleared or drawn, and before the parameter line.
        {{"--vertical", "1e999", "--verbose"}, "Floating point overflow.\n", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Err);
        const RenderRun run = Render(c.Arguments + QStringList{"-o", In("e.png")});
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_EQ(run.Err.toStdString(), c.Err);

        HiddenView expected;
        if (c.Drawn) {
            EXPECT_THROW(DrawRgbCube(expected.View, *c.Drawn), SystemError);
        }
        const QImage picture(In("e.png"));
        EXPECT_EQ(FirstDifference(picture, expected.View.Image->Raster), "");
        EXPECT_EQ(AllWhite(picture), !c.Drawn) << "partly drawn, or white";
    }
}

// A fault in the command line is one line that names it, and a pointer to the help; a file that cannot be
// written is one line too. Either way nothing is written, and an earlier file stays as it was.
TEST_F(RenderTest, BadUsageExitsWithTwoAndWritesNothing) {
    const QByteArray precious = "an earlier picture";
    const QString kept = In("kept.png");
    {
        QFile file(kept);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(precious);
    }
    ASSERT_TRUE(QDir(Dir.path()).mkdir("folder.png"));

    struct Case {
        QStringList Arguments;
        QString Fault;  // the line after "ormelin-render: ", or for a file not written how it begins
        bool Usage = true;
    };
    const Case cases[] = {
        {{"--size", "3", "-o", kept}, "unknown option --size"},
        {{"--size=3", "-o", kept}, "unknown option --size"},
        {{"-vx", "-o", kept}, "unknown option -vx"},  // a group of short options, named as typed
        {{"--verbose=yes", "-o", kept}, "unexpected value after '--verbose'"},
        {{"--horizontal", "30"}, "no output file: -o FILE is required"},
        {{"-o", kept, "--vertical"}, "--vertical needs a value"},
        {{"-o"}, "-o needs a value"},
        {{"--axis", "purple", "-o", kept}, "unknown axis purple (red, green or blue)"},
        {{"--axis=purple", "-o", kept}, "unknown axis purple (red, green or blue)"},
        {{"-o", kept, "stray"}, "unexpected argument stray"},
        {{"--", "-o", kept}, "unexpected argument -o"},  // after "--" nothing is an option
        {{"-o", "--sweep"}, "--sweep: FILE must end in .png or .ppm, or be - for standard output"},  // a value
        // Where a sweep value is due, an option is not read as the value: the value is missing. A
        // negative number is a value.
        {{"--sweep", "horizontal", "1", "360", "-o", kept}, "--sweep needs NAME FROM TO STEP: STEP is missing"},
        {{"--sweep", "horizontal", "-1", "--fps", "5", "-o", kept},
         "--sweep needs NAME FROM TO STEP: TO and STEP are missing"},
        {{"--sweep", "-o", kept}, "--sweep needs NAME FROM TO STEP: NAME, FROM, TO and STEP are missing"},
        {{"--sweep", "horizontal", "-10", "10", "x", "-o", kept}, "--sweep: x is not a finite number"},
        {{"--sweep=horizontal", "0", "1", "1", "-o", kept},
         "--sweep=horizontal: --sweep takes NAME FROM TO STEP as four arguments"},
        {{"-o", In("cube.jpg")}, In("cube.jpg") + ": FILE must end in .png or .ppm, or be - for standard output"},
        {{"-o", In("missing/cube.png")}, In("missing/cube.png") + ": ", false},  // no such folder
        {{"-o", In("folder.png")}, In("folder.png") + ": ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Arguments.join(' ').toStdString());
        const RenderRun run = Render(c.Arguments);
        EXPECT_EQ(run.ExitCode, 2);
        const QString err = QString::fromLocal8Bit(run.Err);
        if (c.Usage) {
            EXPECT_EQ(err.toStdString(),
                      ("ormelin-render: " + c.Fault + "\nTry 'ormelin-render --help'.\n").toStdString());
        } else {
            EXPECT_TRUE(err.startsWith("ormelin-render: " + c.Fault)) << err.toStdString();
            EXPECT_FALSE(err.contains("--help")) << "a file not written is no fault of the command line";
        }
        EXPECT_TRUE(run.Out.isEmpty());
        QFile file(kept);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), precious);
        EXPECT_EQ(Entries(), "folder.png kept.png");
    }
}

// The help and the version go to standard output and end the run: nothing is drawn or written, even
// with a command line that would fail.
TEST_F(RenderTest, HelpAndVersionArePrintedAndNothingElseDone) {
    const RenderRun help = Render({"--help"});
    ASSERT_EQ(help.ExitCode, 0);
    const QString usage = QString::fromLocal8Bit(help.Out);
    EXPECT_TRUE(usage.startsWith("usage: ormelin-render ")) << usage.toStdString();
    for (const char* option : {"--horizontal", "--vertical", "--coordinate", "--axis", "--verbose", "-o", "--sweep",
                               "--fps", "--batch", "-h, --help", "-v, --version", "Exit status"})
        EXPECT_TRUE(usage.contains(QLatin1String(option))) << option << " is not in the help";
    for (const QString& line : usage.split('\n')) EXPECT_LE(line.size(), 100) << line.toStdString();

    struct Case {
        QStringList Arguments;
        QByteArray Out;
    };
    const Case cases[] = {
        {{"-h"}, help.Out},
        {{"-o", In("cube.png"), "--help"}, help.Out},
        {{"--help", "-o", In("cube.jpg")}, help.Out},
        {{"--version"}, "ormelin-render 0.1\n"},
        {{"-v"}, "ormelin-render 0.1\n"},
        {{"--horizontal", "0", "-o", In("cube.png"), "-v"}, "ormelin-render 0.1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Arguments.join(' ').toStdString());
        const RenderRun run = Render(c.Arguments);
        EXPECT_EQ(run.ExitCode, 0);
        EXPECT_EQ(run.Out.toStdString(), c.Out.toStdString());
        EXPECT_EQ(run.Err.toStdString(), "");
        EXPECT_EQ(Entries(), "");
    }
}

// A value joined to its option as --name=value, and an axis named in capitals, are the same texts.
TEST_F(RenderTest, JoinedValuesAndAxisNamesInAnyCaseDrawTheSamePicture) {
    struct Case {
        QStringList Joined, Apart;
        const char* Line;
    };
    const Case cases[] = {
        {{"--horizontal=45"}, {"--horizontal", "45"}, "horizontal 45 vertical 20 coordinate 128 axis red"},
        {{"--vertical=-10", "--coordinate=-1"},
         {"--vertical", "-10", "--coordinate", "-1"},
         "horizontal 30 vertical -10 coordinate 255 axis red"},
        {{"--axis=green"}, {"--axis", "green"}, "horizontal 30 vertical 20 coordinate 128 axis green"},
        {{"--axis", "Green"}, {"--axis", "green"}, "horizontal 30 vertical 20 coordinate 128 axis green"},
        {{"--axis", "BLUE", "--axis", "red"}, {"--axis", "red"}, "horizontal 30 vertical 20 coordinate 128 axis red"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Line);
        const RenderRun joined = Render(c.Joined + QStringList{"-o=-"});
        const RenderRun apart = Render(c.Apart + QStringList{"-o", "-"});
        ASSERT_EQ(joined.ExitCode, 0) << joined.Err.toStdString();
        ASSERT_EQ(apart.ExitCode, 0) << apart.Err.toStdString();
        EXPECT_EQ(joined.Err.toStdString(), std::string(c.Line) + "\n");
        EXPECT_EQ(apart.Err.toStdString(), std::string(c.Line) + "\n");
        EXPECT_FALSE(joined.Out.isEmpty());
        EXPECT_TRUE(joined.Out == apart.Out) << "the pictures differ";
    }
}

}  // namespace
