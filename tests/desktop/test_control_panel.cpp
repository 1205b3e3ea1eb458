// The two windows after start-up, the control panel's controls and their behaviour, the reading of the
// parameters, the error box of a failed Start, and the full stop of an error's message.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <cstdint>
#include <vector>

#include "Control_Panel.h"
#include "Draw3D.h"
#include "ErrorBox.h"

namespace {

// Which windows were shown, in order, with their caption and place at that moment.
class ShowRecorder : public QObject {
public:
    // The texts and place are copied when the Show event arrives, so a later change to the window
    // doesn't alter the record. The pointer isn't owned and serves only to tell which window it
    // was.
    struct Shown {
        QWidget* window;
        QString title;
        QPoint place;  // where the window system is asked to put its outer edge
    };
    std::vector<Shown> Windows;

    // Installed on the application object, the filter sees the events of every object in it. The
    // isWidgetType() test has to come before the static_cast, since objects that aren't widgets
    // can receive Show too, and isWindow() leaves out the child widgets, which get a Show event of
    // their own.
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Show && object->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(object);
            if (widget->isWindow()) Windows.push_back({widget, widget->windowTitle(), widget->pos()});
        }
        // False passes the event on to its receiver; true would swallow it, and the window would
        // miss its own Show event.
        return false;
    }
};

// Each test gets the windows as start-up leaves them.
class StartUp : public ::testing::Test {
protected:
    // The filter must be in place before CreateWindows(), because the Show events arrive during
    // that call. It is removed straight after, so windows that a test shows later add nothing to
    // the record. A failed assertion here makes the framework skip the test body, which may
    // therefore use both pointers unchecked.
    void SetUp() override {
        qApp->installEventFilter(&Shows);
        CreateWindows();
        qApp->removeEventFilter(&Shows);
        ASSERT_NE(nullptr, ControlPanel);
        ASSERT_NE(nullptr, Draw3D);
    }
    // Runs even when an assertion in SetUp() failed, so each test starts without the windows of
    // the one before.
    void TearDown() override { DestroyWindows(); }

    // Keys go to the active window.
    static bool Activate() {
        // Activation is only a request to the window system, so the result has to be waited for.
        // False means that it didn't come in time, and tests that depend on the focus must then
        // stop.
        ControlPanel->activateWindow();
        return QTest::qWaitForWindowActive(ControlPanel);
    }

    ShowRecorder Shows;
};

// The whole raster, row by row, as its bytes.
std::vector<std::uint8_t> RasterBytes() {
    // Each row is fetched through ScanLine() and cut to 3 bytes a pixel, so nothing is assumed
    // about how rows follow one another in memory. In the result, pixel (x, y) begins at 3 * (y *
    // width + x), and 500 by 500 pixels make 750,000 bytes. It is a copy, so it can be compared
    // with the raster after a later drawing.
    TRaster& raster = Draw3D->Image->Raster;
    std::vector<std::uint8_t> bytes;
    for (std::int32_t row = 0; row < raster.Height(); ++row) {
        const std::uint8_t* line = raster.ScanLine(row);
        bytes.insert(bytes.end(), line, line + 3 * raster.Width());
    }
    return bytes;
}

// True for an empty vector as well, so it says something only about a raster known to have a size.
bool AllWhite(const std::vector<std::uint8_t>& bytes) {
    for (const std::uint8_t byte : bytes)
        if (byte != 255) return false;
    return true;
}

// Watches for the modal error box while an action runs, notes what it shows and presses its OK button,
// so that the action can return.
class ErrorBoxWatcher {
public:
    // Holds values rather than the box itself, since the box is already closed when a test looks
    // at them.
    struct Seen {
        QString title, text;
        QMessageBox::Icon icon;
        std::vector<QMessageBox::StandardButton> buttons;
        Qt::WindowModality modality;
    };
    std::vector<Seen> Boxes;

    // A modal box runs its own event loop inside the click that raised it, so the test's next
    // statement can't run until the box closes. The timer keeps firing in that inner loop and is
    // the only way to reach the box; it therefore has to be started before the action.
    ErrorBoxWatcher() {
        Timer.setInterval(5);
        QObject::connect(&Timer, &QTimer::timeout, [this] { Look(); });
        Timer.start();
    }

private:
    void Look() {
        // Most ticks find nothing: the cast gives null both when no modal widget is active and
        // when it isn't a message box. A box not yet visible is left for a later tick.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        // All properties are read before the button is pressed, as the press ends the box. Reading
        // and closing in the same call gives one entry per box.
        Seen seen{box->windowTitle(), box->text(), box->icon(), {}, box->windowModality()};
        for (QAbstractButton* button : box->buttons()) seen.buttons.push_back(box->standardButton(button));
        Boxes.push_back(seen);
        // Without an OK button the box is rejected instead; otherwise the action would never
        // return and the test would hang.
        if (QAbstractButton* ok = box->button(QMessageBox::Ok)) QTest::mouseClick(ok, Qt::LeftButton);
        else box->reject();
    }

    QTimer Timer;
};

// Clicks Start and answers any error box it raises.
std::vector<ErrorBoxWatcher::Seen> ClickStart() {
    // The watcher must exist before the click, which returns only after a raised box is answered.
    // An empty result means that Start raised no box.
    ErrorBoxWatcher watcher;
    QTest::mouseClick(ControlPanel->Button1, Qt::LeftButton);
    return watcher.Boxes;
}

TEST_F(StartUp, ShowsTheViewWindowFirstThenTheControlPanel) {
    // The exact count also shows that start-up opened no further top-level window.
    ASSERT_EQ(2u, Shows.Windows.size());
    EXPECT_EQ(static_cast<QWidget*>(Draw3D), Shows.Windows[0].window);
    EXPECT_EQ("Ormelin", Shows.Windows[0].title);
    EXPECT_EQ(QPoint(370, 100), Shows.Windows[0].place);
    EXPECT_EQ(static_cast<QWidget*>(ControlPanel), Shows.Windows[1].window);
    EXPECT_EQ(QPoint(181, 100), Shows.Windows[1].place);

    EXPECT_TRUE(Draw3D->isVisible());
    EXPECT_TRUE(ControlPanel->isVisible());
    // The view window is the main window: only its closing ends the program.
    EXPECT_TRUE(Draw3D->testAttribute(Qt::WA_QuitOnClose));
    EXPECT_FALSE(ControlPanel->testAttribute(Qt::WA_QuitOnClose));
}

// The panel starts at x = 181 and is 183 wide with its frame, so it ends at 364, six pixels short
// of the view window at 370.
TEST_F(StartUp, ControlPanelHasItsCaptionPlaceSizeAndFont) {
    EXPECT_EQ("Control panel", ControlPanel->windowTitle());
    EXPECT_TRUE(ControlPanel->isWindow());
    // The stated place and size are those of the outer edge, title bar and border included.
    EXPECT_EQ(QRect(181, 100, 183, 232), ControlPanel->frameGeometry());
    EXPECT_EQ(QPoint(181, 100), ControlPanel->pos());

    std::vector<QWidget*> widgets{ControlPanel};
    // findChildren() searches at all depths, so widgets nested inside the controls are checked
    // too.
    for (QWidget* child : ControlPanel->findChildren<QWidget*>()) widgets.push_back(child);
    for (QWidget* widget : widgets) {
        SCOPED_TRACE(widget->property("text").toString().toStdString());
        // QFontInfo tells which font is really used after matching, whereas QFont would only
        // repeat what was asked for.
        const QFontInfo font(widget->font());
        EXPECT_EQ(10, font.pixelSize());
        EXPECT_FALSE(font.bold());
        EXPECT_FALSE(font.italic());
    }
}

TEST_F(StartUp, ControlPanelControlsHaveTheirPlacesAndTexts) {
    struct Control {
        QWidget* widget;
        const char* kind;
        QRect geometry;
        const char* text;
    };
    const TControlPanel& p = *ControlPanel;
    const Control controls[] = {
        {p.Button1, "QPushButton", {7, 7, 65, 26}, "Start"},
        {p.Button2, "QPushButton", {85, 7, 59, 26}, "Exit"},
        {p.StaticText1, "QLabel", {33, 46, 109, 17}, "Cut is perpendicular to"},
        {p.RedButton, "QRadioButton", {7, 72, 39, 13}, "Red"},
        {p.GreenButton, "QRadioButton", {52, 72, 53, 13}, "Green"},
        {p.BlueButton, "QRadioButton", {111, 72, 52, 13}, "Blue"},
        {p.StaticText2, "QLabel", {20, 98, 70, 17}, "Axis Intersect."},
        {p.EditCoor, "QLineEdit", {111, 98, 33, 21}, "128"},
        {p.EditAlfa, "QLineEdit", {111, 124, 33, 21}, "30"},
        {p.EditBeta, "QLineEdit", {111, 150, 33, 21}, "20"},
        {p.StaticText3, "QLabel", {20, 124, 75, 17}, "Horizont. angle"},
        {p.StaticText4, "QLabel", {20, 150, 68, 17}, "Vertical angle"},
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.text);
        ASSERT_NE(nullptr, c.widget);
        // inherits() accepts classes derived from the named one, so a control may be a subclass of
        // the Qt widget. The class name is printed only on failure.
        EXPECT_TRUE(c.widget->inherits(c.kind)) << c.widget->metaObject()->className();
        EXPECT_EQ(static_cast<const QWidget*>(ControlPanel), c.widget->parentWidget());
        EXPECT_EQ(c.geometry, c.widget->geometry());
        // Reading the text as a property by name lets one loop serve buttons, labels and edit
        // boxes, which share no base class with a text() method.
        EXPECT_EQ(c.text, c.widget->property("text").toString());
        EXPECT_TRUE(c.widget->isVisible());
    }
    EXPECT_TRUE(p.RedButton->isChecked());
    EXPECT_FALSE(p.GreenButton->isChecked());
    EXPECT_FALSE(p.BlueButton->isChecked());
}

TEST_F(StartUp, StartReadsTheDefaultParameters) {
    const SceneParameters p = ControlPanel->ReadParameters();
    EXPECT_EQ(30.0, p.Horizontal);
    EXPECT_EQ(20.0, p.Vertical);
    EXPECT_EQ(128, p.Coordinate);
    EXPECT_TRUE(p.Red);
    EXPECT_FALSE(p.Green);
    EXPECT_FALSE(p.Blue);
}

TEST_F(StartUp, RadioButtonsCheckExactlyOneCutAxis) {
    TControlPanel& p = *ControlPanel;
    struct Step {
        QRadioButton* clicked;
        bool red, green, blue;
    };
    // The steps build on each other: each row states what holds after its click, given the state
    // the previous row left. The last one returns to Red, the choice at start-up.
    const Step steps[] = {
        {p.GreenButton, false, true, false},
        {p.GreenButton, false, true, false},  // clicking the checked one keeps it checked
        {p.BlueButton, false, false, true},
        {p.RedButton, true, false, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.clicked->text().toStdString());
        QTest::mouseClick(s.clicked, Qt::LeftButton);
        EXPECT_EQ(s.red, p.RedButton->isChecked());
        EXPECT_EQ(s.green, p.GreenButton->isChecked());
        EXPECT_EQ(s.blue, p.BlueButton->isChecked());
        const SceneParameters read = p.ReadParameters();
        EXPECT_EQ(s.red, read.Red);
        EXPECT_EQ(s.green, read.Green);
        EXPECT_EQ(s.blue, read.Blue);
    }
}

// The widget that has the focus after each press of the key, starting from `from`.
std::vector<QWidget*> FocusWalk(QWidget* from, Qt::Key key, int presses) {
    // The starting widget isn't part of the result. Each key goes to whatever has the focus at
    // that moment, as the previous press has moved it; this needs an active window, since
    // focusWidget() is null without one.
    from->setFocus(Qt::TabFocusReason);
    std::vector<QWidget*> walk;
    for (int i = 0; i < presses; ++i) {
        QTest::keyClick(QApplication::focusWidget(), key);
        walk.push_back(QApplication::focusWidget());
    }
    return walk;
}

TEST_F(StartUp, TabWalksTheControlsInTheirOrderStoppingAtTheCheckedRadioButton) {
    ASSERT_TRUE(Activate());
    TControlPanel& p = *ControlPanel;
    // Six presses make a full round back to Button1. The green and blue buttons are missing
    // because the radio buttons count as a single stop, at the checked one.
    EXPECT_EQ((std::vector<QWidget*>{p.Button2, p.RedButton, p.EditCoor, p.EditAlfa, p.EditBeta, p.Button1}),
              FocusWalk(p.Button1, Qt::Key_Tab, 6));
    EXPECT_EQ((std::vector<QWidget*>{p.EditBeta, p.EditAlfa, p.EditCoor, p.RedButton, p.Button2, p.Button1}),
              FocusWalk(p.Button1, Qt::Key_Backtab, 6));

    // Checking Blue moves the group's stop: Tab from Button2 now lands on BlueButton, and the next
    // press leaves the group for EditCoor.
    QTest::mouseClick(p.BlueButton, Qt::LeftButton);
    EXPECT_EQ((std::vector<QWidget*>{p.BlueButton, p.EditCoor}), FocusWalk(p.Button2, Qt::Key_Tab, 2));
}

TEST_F(StartUp, EditBoxesTakeAnyTextAndNeverChangeIt) {
    ASSERT_TRUE(Activate());
    TControlPanel& p = *ControlPanel;
    // Spaces, signs, letters and symbols that a numeric validator or input mask would refuse.
    const QString ascii = QStringLiteral(" -$1.5e+x,%Z ");
    const QString other = QString::fromUtf8("\xC3\xA9\xEF\xBC\x93");  // e acute, full-width 3
    const QString typed = ascii + other;
    for (QLineEdit* edit : {p.EditCoor, p.EditAlfa, p.EditBeta}) {
        SCOPED_TRACE("box with " + edit->text().toStdString());
        edit->setFocus(Qt::TabFocusReason);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, ascii);
        // keyClicks() turns each character into a Latin-1 key, and the full-width digit has none,
        // so these characters are sent as key events that carry their text.
        for (const QChar c : other)
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        EXPECT_EQ(typed, edit->text());
        QTest::keyClick(edit, Qt::Key_Tab);  // leaving the box does nothing to it
        EXPECT_NE(edit, QApplication::focusWidget());
        EXPECT_EQ(typed, edit->text());
    }
    ClickStart();  // its angles are 0, and it fails, but whatever it does leaves the texts alone
    for (QLineEdit* edit : {p.EditCoor, p.EditAlfa, p.EditBeta}) EXPECT_EQ(typed, edit->text());

    // Any length: a number written with many leading zeros keeps its last digit.
    const QString longText = QString(40000, QLatin1Char('0')) + QLatin1Char('7');
    // These 40,001 characters exceed the 32,767 that a QLineEdit accepts by default, so the box
    // must have a higher limit. Cut at the default, the text would hold only zeros and read as 0
    // instead of 7.
    p.EditCoor->setText(longText);
    EXPECT_EQ(longText.size(), p.EditCoor->text().size());
    EXPECT_EQ(7, p.ReadParameters().Coordinate);
}

TEST_F(StartUp, StartReadsTheEditBoxesAsTheyStandAndLeavesThemUnchanged) {
    struct Case {
        const char* coor;
        const char* alfa;
        const char* beta;
        std::uint8_t coordinate;
        double horizontal, vertical;
    };
    // The coordinate wraps to one byte: 300 gives 300 - 256 = 44, -1 gives 255 and 256 gives 0. An
    // angle depends on what follows the number: "-30" is -30, but "-30 " is 30, "12.5 " is 125 and
    // "2.5e3x" is 25. A leading space is accepted, a leading tab gives 0, and "$FF" is 255 as a
    // coordinate but 0 as an angle.
    const Case cases[] = {
        {"300", "12.5 ", "-30 ", 44, 125, 30},   {"-1", "-30", "", 255, -30, 0},     {"256", "", "$FF", 0, 0, 0},
        {"128 ", "1e2", "2.5e3x", 128, 100, 25}, {"$FF", "\t30", " 20", 255, 0, 20},
    };
    TControlPanel& p = *ControlPanel;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.coor) + " | " + c.alfa + " | " + c.beta);
        p.EditCoor->setText(c.coor);
        p.EditAlfa->setText(c.alfa);
        p.EditBeta->setText(c.beta);
        const SceneParameters read = p.ReadParameters();
        EXPECT_EQ(c.coordinate, read.Coordinate);
        EXPECT_EQ(c.horizontal, read.Horizontal);
        EXPECT_EQ(c.vertical, read.Vertical);
        EXPECT_EQ(c.coor, p.EditCoor->text());
        EXPECT_EQ(c.alfa, p.EditAlfa->text());
        EXPECT_EQ(c.beta, p.EditBeta->text());
    }
}

TEST_F(StartUp, ViewWindowStandsBesideThePanelWithItsWhiteRaster) {
    EXPECT_EQ("Ormelin", Draw3D->windowTitle());
    EXPECT_TRUE(Draw3D->isWindow());
    EXPECT_EQ(QPoint(370, 100), Draw3D->frameGeometry().topLeft());
    EXPECT_EQ(QSize(500, 500), Draw3D->size());

    const QFrame* panel = Draw3D->Panel;
    EXPECT_EQ(static_cast<const QWidget*>(Draw3D), panel->parentWidget());
    EXPECT_EQ(QRect(0, 0, 500, 500), panel->geometry());
    EXPECT_EQ(QFrame::Panel, panel->frameShape());
    EXPECT_EQ(QFrame::Raised, panel->frameShadow());
    EXPECT_EQ(1, panel->lineWidth());

    const ImageWidget* view = Draw3D->ImageView;
    EXPECT_EQ(static_cast<const QWidget*>(panel), view->parentWidget());
    // The view is as large as the panel but shifted by one pixel, so it covers the panel's right
    // and bottom border lines, and its own last row and column fall outside the panel and are
    // clipped.
    EXPECT_EQ(QRect(1, 1, 500, 500), view->geometry());
    EXPECT_TRUE(view->isVisible());
    const TImage* image = Draw3D->Image;
    EXPECT_EQ(500, image->Width());
    EXPECT_EQ(500, image->Height());
    EXPECT_EQ(500, image->Raster.Width());
    EXPECT_EQ(500, image->Raster.Height());
    EXPECT_TRUE(AllWhite(RasterBytes()));

    // What the window shows inside the panel's top and left border lines is white too.
    const QImage shown = Draw3D->grab().toImage();
    // Stops the test if the grab has another size, as on a scaled display, where the pixel
    // positions below wouldn't match.
    ASSERT_EQ(QSize(500, 500), shown.size());
    // Counting gives one failure with a total instead of up to 249,001 separate ones.
    int notWhite = 0;
    for (int y = 1; y < 500; ++y)
        for (int x = 1; x < 500; ++x) notWhite += shown.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_EQ(0, notWhite);
}

TEST_F(StartUp, EnlargedViewWindowKeepsTheRasterAtTheTopLeftWithWhiteAround) {
    Draw3D->resize(640, 600);
    // Lets the events that follow from the resize be handled before the geometry is checked.
    QApplication::processEvents();
    EXPECT_EQ(QRect(0, 0, 500, 500), Draw3D->Panel->geometry());
    EXPECT_EQ(QRect(1, 1, 500, 500), Draw3D->ImageView->geometry());
    EXPECT_EQ(500, Draw3D->Image->Raster.Width());
    EXPECT_EQ(500, Draw3D->Image->Raster.Height());

    const QImage shown = Draw3D->grab().toImage();
    ASSERT_EQ(QSize(640, 600), shown.size());
    // One point right of the panel, one below it, the window's last pixel, and one close to the
    // panel's right edge, which ends at x = 499.
    for (const QPoint at : {QPoint(600, 10), QPoint(10, 560), QPoint(639, 599), QPoint(501, 250)}) {
        SCOPED_TRACE(at.x() * 1000 + at.y());
        EXPECT_EQ(qRgb(255, 255, 255), shown.pixel(at));
    }
}

TEST_F(StartUp, FailedStartShowsTheErrorBoxAndTheNextStartDrawsAfresh) {
    TControlPanel& p = *ControlPanel;
    struct Case {
        QLineEdit* edit;
        const char* text;
        const char* message;
        bool rasterCleared;  // overflow fails while reading, before the raster is touched
    };
    // 1e400 is beyond the largest double, about 1.8e308. Each row spoils one box only, the others
    // keeping valid values, so the message can be traced to that box.
    const Case cases[] = {
        {p.EditBeta, "1e400", "Floating point overflow.", false},
        {p.EditAlfa, "1e400", "Floating point overflow.", false},
        {p.EditAlfa, "0", "Floating point division by zero.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        c.edit->setText(c.text);
        // The coloured pixel makes the two outcomes distinguishable: on a raster still white from
        // start-up, "left alone" and "cleared" would look the same.
        Draw3D->PutPixel(5, 5, 1, 2, 3);
        const std::vector<std::uint8_t> before = RasterBytes();

        const auto boxes = ClickStart();
        // Must stop the test on failure, since boxes[0] is read next.
        ASSERT_EQ(1u, boxes.size());
        const ErrorBoxWatcher::Seen& box = boxes[0];
        EXPECT_EQ(ApplicationTitle(), box.title);
        EXPECT_EQ("test_control_panel", box.title);  // the program file's name
        EXPECT_EQ(c.message, box.text);
        EXPECT_EQ(QMessageBox::Critical, box.icon);
        EXPECT_EQ(std::vector<QMessageBox::StandardButton>{QMessageBox::Ok}, box.buttons);
        EXPECT_EQ(Qt::ApplicationModal, box.modality);

        EXPECT_EQ(c.text, c.edit->text());
        if (c.rasterCleared) EXPECT_TRUE(AllWhite(RasterBytes()));
        else EXPECT_EQ(before, RasterBytes());

        // Puts the start-up value back, 20 for EditBeta and 30 for EditAlfa, so that this Start
        // succeeds and the next row begins with valid boxes.
        c.edit->setText(c.edit == p.EditBeta ? "20" : "30");
        EXPECT_TRUE(ClickStart().empty());
        const std::vector<std::uint8_t> drawn = RasterBytes();
        EXPECT_FALSE(AllWhite(drawn));
        // Index 7515 is the first byte of pixel (5, 5), the one coloured above. None of its bytes
        // was 255, so 255 here means that the old content was wiped and the drawing left that spot
        // white.
        EXPECT_EQ(255, drawn[3 * (5 * 500 + 5)]);  // cleared before drawing
    }
}

TEST(ErrorBox, AddsAFullStopUnlessTheMessageEndsInOneOrBeforeIt) {
    struct Case {
        const char* message;
        const char* shown;
    };
    // Only the last character decides: one that sorts after "." gets a full stop added, "." itself
    // and those before it don't. An empty message has no last character and stays empty.
    const Case cases[] = {
        {"abc", "abc."},
        {"abc.", "abc."},
        {"abc-", "abc-"},  // "-", " " and "!" sort before "."
        {"abc ", "abc "},
        {"abc!", "abc!"},
        {"abc/", "abc/."},  // "/" is the first character after "."
        {"", ""},
        {"Floating point overflow", "Floating point overflow."},
        {"Scan line index out of range", "Scan line index out of range."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(c.shown, WithFullStop(c.message));
    }
    // Beyond ASCII: a character that sorts above "." takes the full stop.
    for (const char* message : {"zu gro\xc3\x9f", "\xe2\x80\xa6"}) {
        EXPECT_EQ(std::string(message) + '.', WithFullStop(message));
    }
}

}  // namespace
