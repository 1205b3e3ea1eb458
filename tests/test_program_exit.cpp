// How the program ends: Exit, and the closing of either window. Each ending ends an event loop, so each
// runs in a child process of this test program that goes through start-up and the event loop itself
// and is checked from outside. The real program is checked too where an X server can be had.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <map>

#include "Control_Panel.h"
#include "Draw3D.h"
#include "TestSupport.h"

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

// Runs a helper program to its end and gives its standard output.
QString RunTool(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The window of that exact caption on the X display, waiting for it to appear; "" if it does not.
QString FindWindow(const QString& xdotool, const QString& caption, const QProcessEnvironment& environment) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 15000) {
        const QString found =
            RunTool(xdotool, {"search", "--onlyvisible", "--name", "^" + caption + "$"}, environment);
        if (!found.isEmpty()) return found.split('\n').first();
        QThread::msleep(50);
    }
    return {};
}

// A process that is ended, if still running, when the test is done with it.
struct EndedAtScopeExit {
    QProcess& Process;
    ~EndedAtScopeExit() {
        if (Process.state() == QProcess::NotRunning) return;
        Process.terminate();
        if (!Process.waitForFinished(5000)) Process.kill(), Process.waitForFinished();
    }
};

// The real program under a virtual X server with no window manager: its windows stand at their places,
// and a click on Exit ends it with status 0.
TEST(ProgramExit, RealProgramEndsWithZeroOnExitUnderAnXServer) {
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    const QString xdotool = QStandardPaths::findExecutable("xdotool");
    if (xvfb.isEmpty() || xdotool.isEmpty()) GTEST_SKIP() << "needs Xvfb and xdotool (packages xvfb, xdotool)";

    // The server writes the number of a free display to its standard output.
    QProcess server;
    const EndedAtScopeExit serverEnds{server};
    server.start(xvfb, {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    ASSERT_TRUE(server.waitForStarted());
    QElapsedTimer waited;
    waited.start();
    while (!server.canReadLine() && waited.elapsed() < 15000) server.waitForReadyRead(100);
    const QString display = QString::fromUtf8(server.readLine()).trimmed();
    ASSERT_FALSE(display.isEmpty()) << "Xvfb gave no display";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", ":" + display);
    environment.insert("QT_QPA_PLATFORM", "xcb");
    // On a busy machine the server may name its display before it takes clients: wait until one can talk
    // to it, so that the program does not start without a display.
    bool ready = false;
    for (waited.restart(); !ready && waited.elapsed() < 15000; QThread::msleep(50))
        ready = !RunTool(xdotool, {"getdisplaygeometry"}, environment).isEmpty();
    ASSERT_TRUE(ready) << "Xvfb on :" << display.toStdString() << " takes no clients; it said: "
                       << server.readAllStandardError().toStdString();

    QProcess program;
    const EndedAtScopeExit programEnds{program};
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(ORMELIN_EXECUTABLE, {});
    ASSERT_TRUE(program.waitForStarted());

    const QString view = FindWindow(xdotool, "Ormelin", environment);
    ASSERT_FALSE(view.isEmpty());
    const QString panel = FindWindow(xdotool, "Control panel", environment);
    ASSERT_FALSE(panel.isEmpty());
    // Without a window manager there is no frame: the places are those of the client areas.
    const QString viewGeometry = RunTool(xdotool, {"getwindowgeometry", view}, environment);
    EXPECT_TRUE(viewGeometry.contains("Position: 370,100")) << viewGeometry.toStdString();
    EXPECT_TRUE(viewGeometry.contains("Geometry: 500x500")) << viewGeometry.toStdString();
    const QString panelGeometry = RunTool(xdotool, {"getwindowgeometry", panel}, environment);
    EXPECT_TRUE(panelGeometry.contains("Position: 181,100")) << panelGeometry.toStdString();

    // The middle of Exit, which stands at 85, 7 with the size 59 by 26.
    RunTool(xdotool, {"mousemove", "--sync", "--window", panel, "114", "20", "click", "1"}, environment);
    ASSERT_TRUE(program.waitForFinished(15000)) << "Exit did not end the program";
    EXPECT_EQ(QProcess::NormalExit, program.exitStatus());
    EXPECT_EQ(0, program.exitCode());
}

}  // namespace
