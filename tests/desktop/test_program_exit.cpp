// How the program ends: Exit, and the closing of either window. Each ending ends an event loop, so each
// runs in a child process of this test program that goes through start-up and the event loop itself
// and is checked from outside. The real program is checked too, under an X server of the test's own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <map>

#include "Control_Panel.h"
#include "DisplayServers.h"
#include "Draw3D.h"
#include "ProjectProgram.h"

namespace {

// The ending that this process plays, if it is the child of a test.
const QByteArray Scenario = qgetenv("ORMELIN_EXIT_SCENARIO");

void ExpectChildPasses(const char* scenario) { ::ExpectChildPasses("ORMELIN_EXIT_SCENARIO", scenario); }

// Counts the close events that reach each window.
class CloseCounter : public QObject {
public:
    std::map<QObject*, int> Closes;

    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Close) ++Closes[object];
        return false;
    }
};

// Start-up as the program does it, with the close events counted; a loop that never ends ends with 99.
void StartUp(CloseCounter& counter) {
    CreateWindows();
    ControlPanel->installEventFilter(&counter);
    Draw3D->installEventFilter(&counter);
    QTimer::singleShot(20000, qApp, [] { QCoreApplication::exit(99); });
}

// The window system's close command, as the title bar's close box gives it.
void CloseBox(QWidget* window) { window->windowHandle()->close(); }

TEST(ProgramExit, ExitHidesTheViewWindowAndEndsTheLoopWithZeroClosingNothing) {
    if (Scenario != "exit") return ExpectChildPasses("exit");

    CloseCounter counter;
    StartUp(counter);
    QTimer::singleShot(0, qApp, [] {
        QTest::mouseClick(ControlPanel->Button1, Qt::LeftButton);  // whatever has been drawn
        QTest::mouseClick(ControlPanel->Button2, Qt::LeftButton);
    });
    const int status = QApplication::exec();
    EXPECT_EQ(0, status);
    EXPECT_FALSE(Draw3D->isVisible());
    EXPECT_TRUE(ControlPanel->isVisible());  // no window was asked to close; the end takes it away
    EXPECT_EQ(0, counter.Closes[Draw3D]);
    EXPECT_EQ(0, counter.Closes[ControlPanel]);
    DestroyWindows();
}

TEST(ProgramExit, ClosingTheControlPanelOnlyHidesIt) {
    if (Scenario != "close panel") return ExpectChildPasses("close panel");

    CloseCounter counter;
    StartUp(counter);
    bool loopWentOn = false, panelVisible = true, viewVisible = false;
    QTimer::singleShot(0, qApp, [&] {
        CloseBox(ControlPanel);
        // Had the closing ended the program, the loop would have returned long before this.
        QTimer::singleShot(100, qApp, [&] {
            loopWentOn = true;
            panelVisible = ControlPanel->isVisible();
            viewVisible = Draw3D->isVisible();
            CloseBox(Draw3D);  // ... and closing the view window then ends the program
        });
    });
    const int status = QApplication::exec();
    EXPECT_EQ(0, status);
    EXPECT_TRUE(loopWentOn);
    EXPECT_FALSE(panelVisible);
    EXPECT_TRUE(viewVisible);
    EXPECT_EQ(1, counter.Closes[ControlPanel]);
    EXPECT_EQ(1, counter.Closes[Draw3D]);
    DestroyWindows();
}

// The program then ends as Exit ends it: the control panel is not asked to close.
TEST(ProgramExit, ClosingTheViewWindowEndsTheLoopWithZeroWhileThePanelIsVisible) {
    if (Scenario != "close view") return ExpectChildPasses("close view");

    CloseCounter counter;
    StartUp(counter);
    QTimer::singleShot(0, qApp, [] { CloseBox(Draw3D); });
    const int status = QApplication::exec();
    EXPECT_EQ(0, status);
    EXPECT_FALSE(Draw3D->isVisible());
    EXPECT_EQ(1, counter.Closes[Draw3D]);
    EXPECT_TRUE(ControlPanel->isVisible());
    EXPECT_EQ(0, counter.Closes[ControlPanel]);
    DestroyWindows();
}

// The real program under a virtual X server with no window manager: a click on Exit ends it with
// status 0.
TEST(ProgramExit, RealProgramEndsWithZeroOnExitUnderAnXServer) {
    VirtualXServer server;
    ASSERT_EQ(server.Start(), "");
    OwnedProcess program;
    QProcessEnvironment environment = server.Environment;
    WithoutToolkitLeakCheck(environment);
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    StartProjectProgram(program, ORMELIN_EXECUTABLE, {});
    ASSERT_TRUE(program.waitForStarted());

    const QString panel = server.FindWindow("Control panel");
    ASSERT_FALSE(panel.isEmpty());
    // The middle of Exit, which stands at 85, 7 with the size 59 by 26.
    RunTool(server.Xdotool, {"mousemove", "--sync", "--window", panel, "114", "20", "click", "1"}, server.Environment);
    ASSERT_TRUE(program.waitForFinished(15000)) << "Exit did not end the program";
    EXPECT_EQ(QProcess::NormalExit, program.exitStatus());
    EXPECT_EQ(0, program.exitCode());
}

}  // namespace
