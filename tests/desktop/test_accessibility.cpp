// The program without a mouse and with a screen reader: the keyboard walks the controls in their tab
// order, arrows move within the radio group, Space and Enter press a focused button; every control
// tells a screen reader its caption, each edit box the label beside it, and the view image what it
// shows.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <cstdint>
#include <string>
#include <vector>

#include "Control_Panel.h"
#include "Draw3D.h"
#include "ProjectProgram.h"

namespace {

class Keyboard : public ::testing::Test {
protected:
    void SetUp() override {
        CreateWindows();
        ASSERT_NE(nullptr, ControlPanel);
        ControlPanel->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(ControlPanel));
    }
    void TearDown() override { DestroyWindows(); }
};

using ScreenReader = Keyboard;

bool RasterIsWhite() {
    TRaster& raster = Draw3D->Image->Raster;
    for (std::int32_t row = 0; row < raster.Height(); ++row) {
        const std::uint8_t* line = raster.ScanLine(row);
        for (std::int32_t i = 0; i < 3 * raster.Width(); ++i)
            if (line[i] != 255) return false;
    }
    return true;
}

// A key as the user presses it: to whichever widget has the focus.
void Press(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }

const char* KeyName(Qt::Key key) {
    switch (key) {
    case Qt::Key_Space: return "Space";
    case Qt::Key_Return: return "Return";
    case Qt::Key_Enter: return "Enter";
    case Qt::Key_Tab: return "Tab";
    case Qt::Key_Left: return "Left";
    case Qt::Key_Right: return "Right";
    case Qt::Key_Backtab: return "Backtab";
    default: return "another key";
    }
}

// A user's whole session without the mouse: the radio group is one stop of the tab order, an arrow
// picks the cut's axis, typing replaces a box's text, and Space on Start draws with what was chosen.
TEST_F(Keyboard, TabAndArrowsReachEveryControlAndSpaceStartsWithWhatWasChosen) {
    TControlPanel& p = *ControlPanel;
    struct Step {
        Qt::Key key;
        QWidget* focus;         // the widget with the focus after the key
        QRadioButton* checked;  // the one radio button checked then
    };
    const Step steps[] = {
        {Qt::Key_Tab, p.Button2, p.RedButton},         {Qt::Key_Tab, p.RedButton, p.RedButton},
        {Qt::Key_Right, p.GreenButton, p.GreenButton}, {Qt::Key_Tab, p.EditCoor, p.GreenButton},
        {Qt::Key_Tab, p.EditAlfa, p.GreenButton},      {Qt::Key_Tab, p.EditBeta, p.GreenButton},
        {Qt::Key_Tab, p.Button1, p.GreenButton},
    };
    p.Button1->setFocus(Qt::TabFocusReason);
    int number = 0;
    for (const Step& s : steps) {
        Press(s.key);
        SCOPED_TRACE("step " + std::to_string(++number) + ", " + KeyName(s.key));
        ASSERT_EQ(s.focus, QApplication::focusWidget());
        for (QRadioButton* radio : {p.RedButton, p.GreenButton, p.BlueButton})
            EXPECT_EQ(radio == s.checked, radio->isChecked()) << radio->text().toStdString();
        // A box reached by Tab has its whole text selected, so typing replaces it.
        if (s.focus == p.EditCoor) QTest::keyClicks(p.EditCoor, QStringLiteral("200"));
    }
    EXPECT_EQ("200", p.EditCoor->text());
    const SceneParameters read = p.ReadParameters();
    EXPECT_TRUE(read.Green);
    EXPECT_FALSE(read.Red);
    EXPECT_EQ(200, read.Coordinate);

    ASSERT_TRUE(RasterIsWhite());
    Press(Qt::Key_Space);
    EXPECT_FALSE(RasterIsWhite());
}

// Left and Right move along the row of radio buttons, checking the one they reach and stopping at
// either end; Tab and Backtab leave the group from, and come back to, whichever is checked.
TEST_F(Keyboard, LeftAndRightMoveTheCheckWithinTheRadioGroup) {
    TControlPanel& p = *ControlPanel;
    const struct {
        Qt::Key key;
        QRadioButton* reached;
    } steps[] = {
        {Qt::Key_Right, p.GreenButton}, {Qt::Key_Right, p.BlueButton}, {Qt::Key_Right, p.BlueButton},
        {Qt::Key_Left, p.GreenButton},  {Qt::Key_Left, p.RedButton},   {Qt::Key_Left, p.RedButton},
        {Qt::Key_Right, p.GreenButton},
    };
    p.RedButton->setFocus(Qt::TabFocusReason);
    for (const auto& s : steps) {
        Press(s.key);
        SCOPED_TRACE(std::string(KeyName(s.key)) + " to " + s.reached->text().toStdString());
        EXPECT_EQ(s.reached, QApplication::focusWidget());
        for (QRadioButton* radio : {p.RedButton, p.GreenButton, p.BlueButton})
            EXPECT_EQ(radio == s.reached, radio->isChecked()) << radio->text().toStdString();
    }
    Press(Qt::Key_Tab);
    EXPECT_EQ(p.EditCoor, QApplication::focusWidget());
    Press(Qt::Key_Backtab);
    EXPECT_EQ(p.GreenButton, QApplication::focusWidget());
    Press(Qt::Key_Backtab);
    EXPECT_EQ(p.Button2, QApplication::focusWidget());
}

TEST_F(Keyboard, SpaceReturnAndEnterOnAFocusedStartDraw) {
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(KeyName(key));
        Draw3D->ClearImage(255, 255, 255);
        ControlPanel->Button1->setFocus(Qt::TabFocusReason);
        Press(key);
        EXPECT_FALSE(RasterIsWhite());
    }
}

// Exit ends the event loop, which can only be seen by running one: a child process of this test
// program, started with ORMELIN_KEYBOARD_EXIT set, runs start-up and the loop for each key, and
// this process checks that it passed. The loop's end is then not left behind in the process that
// goes on with other tests.
TEST(KeyboardExit, SpaceReturnAndEnterOnAFocusedExitEndTheEventLoopWithZero) {
    if (qEnvironmentVariableIsEmpty("ORMELIN_KEYBOARD_EXIT")) {
        ExpectChildPasses("ORMELIN_KEYBOARD_EXIT", "1");
        return;
    }

    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(KeyName(key));
        CreateWindows();
        ControlPanel->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(ControlPanel));
        ControlPanel->Button2->setFocus(Qt::TabFocusReason);
        QTimer pressed, neverEnded;
        pressed.setSingleShot(true);
        neverEnded.setSingleShot(true);
        QObject::connect(&pressed, &QTimer::timeout, [key] { Press(key); });
        QObject::connect(&neverEnded, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        pressed.start(0);
        neverEnded.start(10000);
        EXPECT_EQ(0, QApplication::exec());
        EXPECT_FALSE(Draw3D->isVisible());
        DestroyWindows();
    }
}

// What a screen reader announces for each control: its caption, or for an edit box the label beside
// it, which the box also gives as its label; and each window's caption.
TEST_F(ScreenReader, EveryControlIsNamedByItsCaptionOrTheLabelBesideIt) {
    TControlPanel& p = *ControlPanel;
    const struct {
        QWidget* control;
        const char* name;
        QAccessible::Role role;
        QLabel* label;  // the one beside an edit box
    } controls[] = {
        {p.Button1, "Start", QAccessible::Button, nullptr},
        {p.Button2, "Exit", QAccessible::Button, nullptr},
        {p.StaticText1, "Cut is perpendicular to", QAccessible::StaticText, nullptr},
        {p.RedButton, "Red", QAccessible::RadioButton, nullptr},
        {p.GreenButton, "Green", QAccessible::RadioButton, nullptr},
        {p.BlueButton, "Blue", QAccessible::RadioButton, nullptr},
        {p.StaticText2, "Axis Intersect.", QAccessible::StaticText, nullptr},
        {p.EditCoor, "Axis Intersect.", QAccessible::EditableText, p.StaticText2},
        {p.EditAlfa, "Horizont. angle", QAccessible::EditableText, p.StaticText3},
        {p.EditBeta, "Vertical angle", QAccessible::EditableText, p.StaticText4},
        {p.StaticText3, "Horizont. angle", QAccessible::StaticText, nullptr},
        {p.StaticText4, "Vertical angle", QAccessible::StaticText, nullptr},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.name);
        QAccessibleInterface* control = QAccessible::queryAccessibleInterface(c.control);
        ASSERT_NE(nullptr, control);
        EXPECT_EQ(c.name, control->text(QAccessible::Name));
        EXPECT_EQ(c.role, control->role());
        if (!c.label) continue;
        std::vector<QObject*> labels;
        for (const auto& [other, relation] : control->relations(QAccessible::Label)) labels.push_back(other->object());
        EXPECT_EQ(std::vector<QObject*>{c.label}, labels);
    }
    EXPECT_EQ("Control panel", QAccessible::queryAccessibleInterface(ControlPanel)->text(QAccessible::Name));
    EXPECT_EQ("Ormelin", QAccessible::queryAccessibleInterface(Draw3D)->text(QAccessible::Name));
}

// The image is reached from its window in the accessible tree and says what the picture shows.
TEST_F(ScreenReader, ViewImageIsInTheWindowsTreeWithANameAndADescription) {
    QAccessibleInterface* image = QAccessible::queryAccessibleInterface(Draw3D->ImageView);
    ASSERT_NE(nullptr, image);
    EXPECT_FALSE(image->text(QAccessible::Name).isEmpty());
    EXPECT_FALSE(image->text(QAccessible::Description).trimmed().isEmpty());

    std::vector<QAccessibleInterface*> pending{QAccessible::queryAccessibleInterface(Draw3D)};
    bool reached = false;
    while (!pending.empty() && !reached) {
        QAccessibleInterface* node = pending.back();
        pending.pop_back();
        reached = node->object() == Draw3D->ImageView;
        for (int i = 0; i < node->childCount(); ++i) pending.push_back(node->child(i));
    }
    EXPECT_TRUE(reached);
}

// A screen reader says what kind of thing it names: the picture is an image, not an empty pane.
TEST_F(ScreenReader, ViewImageIsAnnouncedAsAnImage) {
    EXPECT_EQ(QAccessible::Graphic, QAccessible::queryAccessibleInterface(Draw3D->ImageView)->role());
}

}  // namespace
