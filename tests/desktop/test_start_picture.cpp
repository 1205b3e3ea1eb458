// The RGB cube picture that Start draws, on the real windows (test_scene_order follows its drawing
// call by call).
//
// tests/data/default-scene.png is the raster of the default picture (red cut at 128, angles 30 and 20)
// as this program's own drawing produced it, stored as 8-bit RGB. To make it again, after a deliberate
// change of the picture, run
//     ORMELIN_WRITE_GOLDEN=1 QT_QPA_PLATFORM=offscreen tests/test_start_picture --gtest_filter='*Golden*'
// in the build directory: the test then writes the file from the raster it has drawn. The comparison
// ignores the pixels near the five pen lines, whose rasterisation has tests of its own.
#include <gtest/gtest.h>
#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Control_Panel.h"
#include "CubeLayers.h"
#include "Draw3D.h"
#include "ErrorBox.h"
#include "RasterPixels.h"
#include "Scene.h"

namespace {

constexpr int Size = 500;

std::string FirstDifference(const std::vector<std::uint8_t>& actual, const std::vector<std::uint8_t>& expected) {
    if (actual.size() != expected.size()) return "sizes differ";
    for (std::size_t i = 0; i < actual.size(); ++i)
        if (actual[i] != expected[i]) {
            const auto pixel = static_cast<int>(i / 3);
            return "column " + std::to_string(pixel % Size) + ", row " + std::to_string(pixel / Size) + ", byte " +
                   std::to_string(i % 3) + ": " + std::to_string(actual[i]) + " instead of " +
                   std::to_string(expected[i]);
        }
    return "";
}

struct Place {
    int Column, Row;
};

Place PixelOf(const Engine3D& view, const Point3D& point) {
    const PlanePoint image = view.Project(point);
    return {view.ScreenX(image.X), view.ScreenY(image.Y)};
}

double DistanceFromSegment(double column, double row, Place a, Place b) {
    const double dx = b.Column - a.Column, dy = b.Row - a.Row, length2 = dx * dx + dy * dy;
    double t = length2 == 0 ? 0 : ((column - a.Column) * dx + (row - a.Row) * dy) / length2;
    t = std::fmax(0.0, std::fmin(1.0, t));
    return std::hypot(column - (a.Column + t * dx), row - (a.Row + t * dy));
}

// Pixels this close to a pen line are left to the pen's own tests.
constexpr double LineMargin = 3;

// The picture as the engine places it, for checking a raster pixel by pixel.
struct Picture {
    std::vector<Layer> Layers;
    std::vector<std::array<Place, 2>> LineEnds;  // per layer, for lines
    // Per point set and pixel: how many of its points land there, and the colour of the last of them.
    std::vector<std::vector<std::uint16_t>> Hits;
    std::vector<std::vector<Rgb>> HitColour;
    std::vector<bool> NearLine;  // per pixel

    Picture(const Engine3D& view, const SceneParameters& p) : Layers(LayersOf(p)), LineEnds(Layers.size()) {
        Hits.resize(Layers.size());
        HitColour.resize(Layers.size());
        for (std::size_t k = 0; k < Layers.size(); ++k) {
            const Layer& layer = Layers[k];
            if (layer.IsLine) {
                LineEnds[k] = {PixelOf(view, layer.Line.From), PixelOf(view, layer.Line.To)};
                continue;
            }
            Hits[k].assign(Size * Size, 0);
            HitColour[k].assign(Size * Size, White);
            ForEachPoint(layer, [&](const Point3D& point, Rgb colour) {
                const Place at = PixelOf(view, point);
                if (at.Column < 0 || at.Column >= Size || at.Row < 0 || at.Row >= Size) return;
                const int i = at.Row * Size + at.Column;
                ++Hits[k][i];
                HitColour[k][i] = colour;
            });
        }
        NearLine.assign(Size * Size, false);
        for (std::size_t k = 0; k < Layers.size(); ++k)
            if (Layers[k].IsLine) MarkNear(LineEnds[k], LineMargin, NearLine);
    }

    static void MarkNear(const std::array<Place, 2>& ends, double margin, std::vector<bool>& mask) {
        const int left = std::max(0, std::min(ends[0].Column, ends[1].Column) - int(margin) - 1);
        const int right = std::min(Size - 1, std::max(ends[0].Column, ends[1].Column) + int(margin) + 1);
        const int top = std::max(0, std::min(ends[0].Row, ends[1].Row) - int(margin) - 1);
        const int bottom = std::min(Size - 1, std::max(ends[0].Row, ends[1].Row) + int(margin) + 1);
        for (int row = top; row <= bottom; ++row)
            for (int column = left; column <= right; ++column)
                if (DistanceFromSegment(column, row, ends[0], ends[1]) <= margin) mask[row * Size + column] = true;
    }
};

struct Checked {
    std::vector<int> Shown, Covering;
    int White = 0;
};

// Checks every pixel of the raster away from the pen lines: it shows the last point landing on it of
// the last set landing on it, in the sets' own loop order, or white if none does. Along each line, pixels
// on it that nothing later covers show exactly its colour. Counts, per layer, the pixels checked, and
// separately those where it covers a point of an earlier set.
Checked ExpectPicture(const TRaster& raster, const Picture& picture) {
    Checked checked{std::vector<int>(picture.Layers.size()), std::vector<int>(picture.Layers.size())};
    int failures = 0;
    for (int i = 0; i < Size * Size && failures < 20; ++i) {
        if (picture.NearLine[i]) continue;
        int last = -1;
        bool earlier = false;
        for (std::size_t k = 0; k < picture.Layers.size(); ++k)
            if (!picture.Layers[k].IsLine && picture.Hits[k][i] > 0) {
                earlier = earlier || last >= 0;
                last = int(k);
            }
        const Rgb expected = last < 0 ? White : picture.HitColour[last][i];
        const Rgb actual = PixelAt(raster, i % Size, i / Size);
        if (actual != expected) {
            ++failures;
            ADD_FAILURE() << "column " << i % Size << ", row " << i / Size << ": " << testing::PrintToString(actual)
                          << " instead of " << testing::PrintToString(expected) << " (layer " << last << ")";
        }
        if (last < 0) ++checked.White;
        else {
            ++checked.Shown[last];
            if (earlier) ++checked.Covering[last];
        }
    }

    for (std::size_t k = 0; k < picture.Layers.size(); ++k) {
        if (!picture.Layers[k].IsLine) continue;
        const auto& ends = picture.LineEnds[k];
        std::vector<bool> later(Size * Size, false);
        for (std::size_t m = k + 1; m < picture.Layers.size(); ++m)
            if (picture.Layers[m].IsLine) Picture::MarkNear(picture.LineEnds[m], LineMargin, later);
        for (int column = 0; column < Size; ++column)
            for (int row = 0; row < Size; ++row) {
                const double dx = ends[1].Column - ends[0].Column, dy = ends[1].Row - ends[0].Row;
                const double t = ((column - ends[0].Column) * dx + (row - ends[0].Row) * dy) / (dx * dx + dy * dy);
                if (t < 0.05 || t > 0.95 || DistanceFromSegment(column, row, ends[0], ends[1]) > 0.2) continue;
                const int i = row * Size + column;
                bool covered = later[i];
                for (std::size_t m = k + 1; m < picture.Layers.size(); ++m)
                    covered = covered || (!picture.Layers[m].IsLine && picture.Hits[m][i] > 0);
                if (covered) continue;
                EXPECT_EQ(PixelAt(raster, column, row), picture.Layers[k].Line.Colour)
                    << "line " << k << " at column " << column << ", row " << row;
                ++checked.Shown[k];
            }
    }
    return checked;
}

// ---------------------------------------------------------------------------------------------------
// The real windows.

class SceneTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        CreateWindows();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Draw3D));
        Reference = new TDraw3D();  // never shown: its repaints return at once
        Reference->SetImageSize(Size, Size);
    }
    static void TearDownTestSuite() {
        delete Reference;
        Reference = nullptr;
        DestroyWindows();
    }

    void SetUp() override {
        ControlPanel->EditCoor->setText(QStringLiteral("128"));
        ControlPanel->EditAlfa->setText(QStringLiteral("30"));
        ControlPanel->EditBeta->setText(QStringLiteral("20"));
        ControlPanel->RedButton->setChecked(true);
        QCoreApplication::processEvents();
    }

    static TRaster& Raster() { return Draw3D->Image->Raster; }

    static void ClickStart() { QTest::mouseClick(ControlPanel->Button1, Qt::LeftButton); }

    // The raster of a drawing with these parameters on a second, hidden view window.
    static std::vector<std::uint8_t> ReferencePicture(const SceneParameters& p) {
        DrawRgbCube(*Reference, p);
        return Snapshot(Reference->Image->Raster);
    }

    static TDraw3D* Reference;
};

TDraw3D* SceneTest::Reference = nullptr;

SceneParameters Cut(Channel axis, std::uint8_t c) {
    SceneParameters p;
    p.Coordinate = c;
    p.Red = axis == Red;
    p.Green = axis == Green;
    p.Blue = axis == Blue;
    return p;
}

TEST_F(SceneTest, DefaultPictureShowsEveryPointInItsOwnColourWithLaterDrawingOnTop) {
    ControlPanel->Rez_RGB(ControlPanel->Button1);
    const TRaster& raster = Raster();

    // The places the engine gives the ends of the axes, and the lines there in the axes' pure colours.
    const struct {
        Point3D End;
        Place Pixel;
        Rgb Colour;
    } axes[] = {{{300, 0, 0}, {91, 399}, {255, 0, 0}},
                {{0, 300, 0}, {463, 365}, {0, 255, 0}},
                {{0, 0, 300}, {227, 62}, {0, 0, 255}}};
    for (const auto& axis : axes) {
        const Place end = PixelOf(*Draw3D, axis.End);
        EXPECT_EQ(end.Column, axis.Pixel.Column);
        EXPECT_EQ(end.Row, axis.Pixel.Row);
        EXPECT_EQ(PixelAt(raster, axis.Pixel.Column, axis.Pixel.Row), axis.Colour);
    }

    const Picture picture(*Draw3D, SceneParameters{});
    // The origin, where the axes start, is covered by the cut's points drawn after them: by the last of
    // them landing there. The cut's edges both start at (128, 0, 0); the second, in (128, 0, 255), is on
    // top there.
    const Place origin = PixelOf(*Draw3D, {0, 0, 0});
    EXPECT_EQ(origin.Column, 227);
    EXPECT_EQ(origin.Row, 318);
    ASSERT_GT(picture.Hits[6][318 * Size + 227], 0);
    EXPECT_EQ(PixelAt(raster, 227, 318), picture.HitColour[6][318 * Size + 227]);
    EXPECT_EQ(PixelAt(raster, 227, 318).R, 128);
    const Place cutCorner = PixelOf(*Draw3D, {128, 0, 0});
    EXPECT_EQ(PixelAt(raster, cutCorner.Column, cutCorner.Row), (Rgb{128, 0, 255}));

    const Checked checked = ExpectPicture(raster, picture);
    // Layers: faces 1-3, the three axes, the cut, its two edges. Each shows plenty of pixels of its own,
    // and the cut plenty over the faces.
    for (std::size_t k = 0; k < picture.Layers.size(); ++k)
        EXPECT_GE(checked.Shown[k], picture.Layers[k].IsLine ? 20 : 5000) << "layer " << k;
    EXPECT_GE(checked.Covering[6], 10000);
    EXPECT_GE(checked.White, 100000);

    // The cut in the colours (128, G, B), none of its points beyond 254.
    int cutPixels = 0;
    for (int row = 0; row < Size; ++row)
        for (int column = 0; column < Size; ++column) {
            const Rgb p = PixelAt(raster, column, row);
            if (p.R == 128 && p.G != 255 && p.B != 255) ++cutPixels;
        }
    EXPECT_GE(cutPixels, 20000);
}

TEST_F(SceneTest, DefaultPictureMatchesTheGoldenImageAwayFromThePenLines) {
    ControlPanel->Rez_RGB(ControlPanel->Button1);
    const TRaster& raster = Raster();
    const QString path = QStringLiteral(ORMELIN_TEST_DATA "/default-scene.png");
    if (qEnvironmentVariable("ORMELIN_WRITE_GOLDEN") == QStringLiteral("1")) {
        QImage image(Size, Size, QImage::Format_RGB888);
        for (int row = 0; row < Size; ++row)
            for (int column = 0; column < Size; ++column) {
                const Rgb p = PixelAt(raster, column, row);
                image.setPixel(column, row, qRgb(p.R, p.G, p.B));
            }
        ASSERT_TRUE(image.save(path, "PNG")) << path.toStdString();
    }
    const QImage golden = QImage(path).convertToFormat(QImage::Format_RGB888);
    ASSERT_EQ(golden.size(), QSize(Size, Size)) << path.toStdString();

    const Picture picture(*Draw3D, SceneParameters{});
    int compared = 0, failures = 0;
    for (int row = 0; row < Size; ++row)
        for (int column = 0; column < Size && failures < 20; ++column) {
            if (picture.NearLine[row * Size + column]) continue;
            ++compared;
            const QRgb g = golden.pixel(column, row);
            const Rgb expected = {std::uint8_t(qRed(g)), std::uint8_t(qGreen(g)), std::uint8_t(qBlue(g))};
            if (PixelAt(raster, column, row) != expected) {
                ++failures;
                ADD_FAILURE() << "column " << column << ", row " << row << ": "
                              << testing::PrintToString(PixelAt(raster, column, row)) << " instead of "
                              << testing::PrintToString(expected);
            }
        }
    EXPECT_GT(compared, 240000);
}

// The edit box's integer keeps its low 8 bits; each picture is the one drawn with that coordinate, with
// its cut's points in their own colours and its second edge on top at the cut's corner.
TEST_F(SceneTest, CutCoordinateComesFromTheEditBoxModulo256) {
    const struct {
        const char* Text;
        std::uint8_t Coordinate;
    } cases[] = {{"0", 0}, {"255", 255}, {"256", 0}, {"300", 44}, {"-1", 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("text ") + c.Text);
        ControlPanel->EditCoor->setText(QString::fromUtf8(c.Text));
        ClickStart();
        EXPECT_EQ(FirstDifference(Snapshot(Raster()), ReferencePicture(Cut(Red, c.Coordinate))), "");
        const Place corner = PixelOf(*Draw3D, {double(c.Coordinate), 0, 0});
        EXPECT_EQ(PixelAt(Raster(), corner.Column, corner.Row), (Rgb{c.Coordinate, 0, 255}));
        const Checked checked = ExpectPicture(Raster(), Picture(*Draw3D, Cut(Red, c.Coordinate)));
        EXPECT_GE(checked.Shown[6], 5000);
        EXPECT_EQ(ControlPanel->EditCoor->text(), QString::fromUtf8(c.Text));  // the text stays as typed
    }
}

// The green cut's edges run along the red then the blue axis, the blue cut's along the green then the
// red axis; the second is on top at the corner.
TEST_F(SceneTest, GreenAndBlueCutsDrawTheirPlaneAndEdgesInOrder) {
    const struct {
        QRadioButton* Button;
        Channel Axis;
        Point3D Corner;
        Rgb CornerColour;
    } cases[] = {{ControlPanel->GreenButton, Green, {0, 128, 0}, {0, 128, 255}},
                 {ControlPanel->BlueButton, Blue, {0, 0, 128}, {255, 0, 128}},
                 {ControlPanel->RedButton, Red, {128, 0, 0}, {128, 0, 255}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Button->text().toStdString());
        QTest::mouseClick(c.Button, Qt::LeftButton);
        ASSERT_TRUE(c.Button->isChecked());
        ClickStart();
        const Place corner = PixelOf(*Draw3D, c.Corner);
        EXPECT_EQ(PixelAt(Raster(), corner.Column, corner.Row), c.CornerColour);
        const Picture picture(*Draw3D, Cut(c.Axis, 128));
        const Checked checked = ExpectPicture(Raster(), picture);
        EXPECT_GE(checked.Shown[6], 5000);
        EXPECT_GE(checked.Shown[7], 20);
        EXPECT_GE(checked.Shown[8], 20);
        EXPECT_EQ(FirstDifference(Snapshot(Raster()), ReferencePicture(Cut(c.Axis, 128))), "");
    }
}

// Start always begins with a clear raster: a second Start, and a Start after another cut, draw the same
// picture again; the pen stays 2 pixels wide.
TEST_F(SceneTest, EachStartDrawsAfresh) {
    ClickStart();
    const std::vector<std::uint8_t> first = Snapshot(Raster());
    EXPECT_EQ(Draw3D->Image->Canvas.Pen.Width, 2);
    ClickStart();
    EXPECT_EQ(FirstDifference(Snapshot(Raster()), first), "");
    EXPECT_EQ(Draw3D->Image->Canvas.Pen.Width, 2);

    QTest::mouseClick(ControlPanel->BlueButton, Qt::LeftButton);
    ControlPanel->EditCoor->setText(QStringLiteral("200"));
    ClickStart();
    ASSERT_NE(FirstDifference(Snapshot(Raster()), first), "");
    QTest::mouseClick(ControlPanel->RedButton, Qt::LeftButton);
    ControlPanel->EditCoor->setText(QStringLiteral("128"));
    ClickStart();
    EXPECT_EQ(FirstDifference(Snapshot(Raster()), first), "");
}

// Counts the paints of the image and keeps the raster and the screen as they are at the first one.
class PaintWatcher : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && ++Paints == 1) {
            RasterAtFirst = Snapshot(Draw3D->Image->Raster);
            ScreenAtFirst = Draw3D->screen()->grabWindow(Draw3D->winId()).toImage();
        }
        return false;
    }
    int Paints = 0;
    std::vector<std::uint8_t> RasterAtFirst;
    QImage ScreenAtFirst;
};

// What the screen shows of raster pixel (c, r): the image stands one pixel inside the panel.
Rgb ScreenPixel(const QImage& screen, int column, int row) {
    const QRgb p = screen.pixel(column + 1, row + 1);
    return {std::uint8_t(qRed(p)), std::uint8_t(qGreen(p)), std::uint8_t(qBlue(p))};
}

TEST_F(SceneTest, StartRepaintsTheImage106TimesTheFirstAfterRow0OfFace1) {
    // The previous picture, on the screen.
    Draw3D->ClearImage(10, 20, 30);
    Draw3D->Image->Repaint();
    QCoreApplication::processEvents();

    PaintWatcher watcher;
    Draw3D->ImageView->installEventFilter(&watcher);
    ClickStart();
    Draw3D->ImageView->removeEventFilter(&watcher);
    EXPECT_EQ(watcher.Paints, 106);

    // At the first repaint the raster holds white and the 255 points (0, 0, B) of face 1's first row.
    Reference->ClearImage(255, 255, 255);
    Reference->SetWorldWindow(-250, 300, -200, 350);
    Reference->SetViewAngles(30, 20);
    for (int b = 0; b <= 254; ++b) Reference->PlotPoint3D({0, 0, double(b)}, 0, 0, std::uint8_t(b));
    EXPECT_EQ(FirstDifference(watcher.RasterAtFirst, Snapshot(Reference->Image->Raster)), "");
    // ... while the screen still shows the previous picture.
    ASSERT_FALSE(watcher.ScreenAtFirst.isNull());
    EXPECT_EQ(ScreenPixel(watcher.ScreenAtFirst, 227, 318), (Rgb{10, 20, 30}));
    EXPECT_EQ(ScreenPixel(watcher.ScreenAtFirst, 300, 200), (Rgb{10, 20, 30}));

    // When Start returns, the screen shows the whole raster, as far as the window shows it.
    const QImage screen = Draw3D->screen()->grabWindow(Draw3D->winId()).toImage();
    int failures = 0;
    for (int row = 0; row < Size - 1 && failures < 10; ++row)
        for (int column = 0; column < Size - 1 && failures < 10; ++column)
            if (ScreenPixel(screen, column, row) != PixelAt(Raster(), column, row)) {
                ++failures;
                ADD_FAILURE() << "screen differs at column " << column << ", row " << row;
            }
}

// With vertical 90 face 2 runs below the raster: the drawing ends with the row error where face 2 leaves
// it, and keeps face 1 and the rows of face 2 drawn before.
TEST_F(SceneTest, ErrorMidDrawingEndsItAndKeepsWhatWasDrawn) {
    SceneParameters p;
    p.Vertical = 90;
    try {
        DrawRgbCube(*Draw3D, p);
        ADD_FAILURE() << "no error";
    } catch (const SystemError& error) {
        EXPECT_STREQ(error.what(), "Scan line index out of range");
    }
    // Seen from straight above, the B of a point moves it by less than a pixel: each pixel shows the last
    // point of a row, (0, G, 254) of face 1 or (R, 0, 254) of face 2, and the last row of face 2 inside
    // the raster is R = 230. Nothing of face 3, the axes or the cut is there.
    const TRaster& raster = Raster();
    int face1 = 0, face2 = 0, maxR = 0;
    for (int row = 0; row < Size; ++row)
        for (int column = 0; column < Size; ++column) {
            const Rgb c = PixelAt(raster, column, row);
            if (c == White) continue;
            ASSERT_EQ(c.B, 254) << column << ", " << row;
            ASSERT_TRUE(c.R == 0 || c.G == 0) << column << ", " << row;
            if (c.R == 0) ++face1;
            else ++face2, maxR = std::max(maxR, int(c.R));
        }
    EXPECT_EQ(maxR, 230);
    EXPECT_GE(face1, 200);
    EXPECT_GE(face2, 180);
    const Place last1 = PixelOf(*Draw3D, {0, 254, 254}), last2 = PixelOf(*Draw3D, {230, 0, 254});
    EXPECT_EQ(PixelAt(raster, last1.Column, last1.Row), (Rgb{0, 254, 254}));
    EXPECT_EQ(PixelAt(raster, last2.Column, last2.Row), (Rgb{230, 0, 254}));
    EXPECT_GE(PixelOf(*Draw3D, {231, 0, 0}).Row, Size);
}

// Through the Start button the error is shown in the error box, and the next Start draws afresh.
TEST_F(SceneTest, ErrorDuringStartIsShownAndTheNextStartDrawsAfresh) {
    QString text, title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        closer.stop();
        text = box->text();
        title = box->windowTitle();
        icon = box->icon();
        box->button(QMessageBox::Ok)->click();
    });
    closer.start();

    ControlPanel->EditBeta->setText(QStringLiteral("90"));
    ClickStart();
    closer.stop();
    EXPECT_EQ(text.toStdString(), "Scan line index out of range.");
    EXPECT_EQ(title, ApplicationTitle());
    EXPECT_EQ(icon, QMessageBox::Critical);
    const Place last1 = PixelOf(*Draw3D, {0, 254, 254});
    EXPECT_EQ(PixelAt(Raster(), last1.Column, last1.Row), (Rgb{0, 254, 254}));

    ControlPanel->EditBeta->setText(QStringLiteral("20"));
    ClickStart();
    EXPECT_EQ(FirstDifference(Snapshot(Raster()), ReferencePicture(SceneParameters{})), "");
}

}  // namespace
