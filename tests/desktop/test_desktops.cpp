// The real program on the desktops people have: an X server bare and with a window manager, a Wayland
// desktop with Xwayland beside it and one without. Its windows stand where and as large as the control
// panel's table says, whatever the desktop's scale settings or the command line.
#include <gtest/gtest.h>
#include <QLibraryInfo>
#include <algorithm>
#include <utility>
#include <vector>

#include "DisplayServers.h"
#include "ProjectProgram.h"

namespace {

// The program as a user starts it: the window system it finds, no platform named.
class RealProgram {
public:
    RealProgram(QProcessEnvironment environment, const QStringList& arguments = {}) {
        environment.remove("QT_QPA_PLATFORM");
        Process.setProcessEnvironment(environment);
        StartProjectProgram(Process, ORMELIN_EXECUTABLE, arguments);
        Started = Process.waitForStarted();
    }

    // What it said on standard error, once it has ended.
    std::string Said() {
        Process.terminate();
        Process.waitForFinished(5000);
        return Process.readAllStandardError().trimmed().toStdString();
    }

    OwnedProcess Process;
    bool Started = false;
};

// What the window's pixels look like once it has painted, as the X server has them; the same look
// gives the same bytes.
QByteArray SettledLook(const XDisplay& display, const QString& window) {
    const QString xwd = NeededTool("xwd", "x11-apps");
    if (xwd.isEmpty()) return {};
    return SettledBytes([&] { return RunToolBytes(xwd, {"-silent", "-id", window}, display.Environment); });
}

// The settings by which the toolkit would scale or rearrange the windows, and its own command-line
// options: none of them changes where the windows stand, how large they are, or how the panel looks.
struct Setting {
    const char* Name;
    std::vector<std::pair<const char*, const char*>> Environment;
    QStringList Arguments;
};
const Setting Settings[] = {
    {"nothing set", {}, {}},
    {"QT_SCALE_FACTOR=2", {{"QT_SCALE_FACTOR", "2"}}, {}},
    {"QT_SCREEN_SCALE_FACTORS=2", {{"QT_SCREEN_SCALE_FACTORS", "2"}}, {}},
    {"QT_FONT_DPI=192", {{"QT_FONT_DPI", "192"}}, {}},
    {"QT_ENABLE_HIGHDPI_SCALING=1, QT_USE_PHYSICAL_DPI=1",
     {{"QT_ENABLE_HIGHDPI_SCALING", "1"}, {"QT_USE_PHYSICAL_DPI", "1"}},
     {}},
    {"-geometry 300x200+0+0", {}, {"-geometry", "300x200+0+0"}},
    {"-reverse", {}, {"-reverse"}},
    {"-style windows", {}, {"-style", "windows"}},
    {"-platform offscreen", {}, {"-platform", "offscreen"}},
};

// Without a window manager there are no borders: the places are those of the client areas.
TEST(Desktops, OnABareXServerNoSettingOrOptionMovesScalesOrChangesTheWindows) {
    VirtualXServer server;
    ASSERT_EQ(server.Start(), "");

    QByteArray firstLook;
    for (const Setting& setting : Settings) {
        SCOPED_TRACE(setting.Name);
        QProcessEnvironment environment = server.Environment;
        for (const auto& [name, value] : setting.Environment) environment.insert(name, value);
        RealProgram program(environment, setting.Arguments);
        ASSERT_TRUE(program.Started);

        const QString view = server.FindWindow("Ormelin"), panel = server.FindWindow("Control panel");
        ASSERT_FALSE(view.isEmpty());
        ASSERT_FALSE(panel.isEmpty());
        EXPECT_EQ(server.ClientGeometry(view), "370,100 500x500");
        EXPECT_EQ(server.ClientGeometry(panel), "181,100 183x232");
        const QByteArray look = SettledLook(server, panel);
        EXPECT_FALSE(look.isEmpty());
        if (firstLook.isEmpty()) firstLook = look;
        EXPECT_TRUE(look == firstLook) << "the control panel looks different";
        EXPECT_EQ(program.Said(), "");
    }
}

// A window manager puts borders round both windows: the panel's outer edge stands at 181, 100 and
// measures 183 by 232, the view's stands at 370, 100 around a client area of 500 by 500.
TEST(Desktops, WithAnX11WindowManagersBordersTheOuterEdgesStandAtTheirPlaces) {
    VirtualXServer server;
    ASSERT_EQ(server.Start(), "");
    ASSERT_EQ(server.StartWindowManager(), "");
    RealProgram program(server.Environment);
    ASSERT_TRUE(program.Started);

    const QString view = server.FindWindow("Ormelin"), panel = server.FindWindow("Control panel");
    ASSERT_FALSE(view.isEmpty());
    ASSERT_FALSE(panel.isEmpty());
    // The outer edge's place and size, from the client area and the borders around it, once it is
    // what is expected or the wait is over: the panel's client area is fitted only when the window
    // manager has told its borders.
    auto outerEdge = [&](const QString& window, const QString& expected) {
        QString geometry;
        WaitFor([&] {
            const QList<int> b = server.FrameExtents(window);  // left, right, top, bottom
            const QStringList client = server.ClientGeometry(window).split(QRegularExpression("[, x]"));
            if (b.isEmpty() || client.size() != 4) return false;
            geometry = QStringLiteral("%1,%2 %3x%4")
                           .arg(client[0].toInt() - b[0])
                           .arg(client[1].toInt() - b[2])
                           .arg(client[2].toInt() + b[0] + b[1])
                           .arg(client[3].toInt() + b[2] + b[3]);
            return geometry.startsWith(expected);
        });
        return geometry;
    };
    EXPECT_EQ(outerEdge(panel, "181,100 183x232"), "181,100 183x232");
    const QString viewEdge = outerEdge(view, "370,100 ");
    EXPECT_TRUE(viewEdge.startsWith("370,100 ")) << viewEdge.toStdString();
    EXPECT_TRUE(server.ClientGeometry(view).endsWith(" 500x500")) << server.ClientGeometry(view).toStdString();
    EXPECT_EQ(program.Said(), "");
}

bool WaylandPluginPresent() {
    const QString plugin = QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms/libqwayland-generic.so";
    if (QFile::exists(plugin)) return true;
    ADD_FAILURE() << plugin.toStdString()
                  << " is missing: install the Debian package qt6-wayland (scripts/setup.sh test does)";
    return false;
}

// With the toolkit's Wayland plugin at hand the toolkit would draw on Wayland, where the compositor
// places every window itself; the program goes through Xwayland, so both windows are X11 windows
// there. Weston 10's X window manager states no borders, so the panel keeps its outer size;
// Weston 14's states borders that take in a shadow, wider than the panel can give, so the panel keeps
// room for its controls (163 by 171).
TEST(Desktops, OnAWaylandDesktopWithXwaylandBothWindowsAreX11Windows) {
    ASSERT_TRUE(WaylandPluginPresent());
    HeadlessCompositor desktop;
    ASSERT_EQ(desktop.Start(true), "");
    RealProgram program(desktop.Environment);
    ASSERT_TRUE(program.Started);

    const QString view = desktop.FindWindow("Ormelin"), panel = desktop.FindWindow("Control panel");
    ASSERT_FALSE(view.isEmpty()) << "the view window is no X11 window";
    ASSERT_FALSE(panel.isEmpty()) << "the control panel is no X11 window";
    EXPECT_TRUE(WaitFor([&] { return desktop.ClientGeometry(view).endsWith(" 500x500"); }))
        << desktop.ClientGeometry(view).toStdString();
    // The window manager may put its borders round the panel only after it is mapped: they are read
    // again each time, and the client area is what they leave of the design's outer size.
    const auto expected = [&] {
        const QList<int> b = desktop.FrameExtents(panel);  // left, right, top, bottom
        return b.isEmpty() ? QStringLiteral("183x232")
                           : QStringLiteral("%1x%2")
                                 .arg(std::max(183 - b[0] - b[1], 163))
                                 .arg(std::max(232 - b[2] - b[3], 171));
    };
    EXPECT_TRUE(WaitFor([&] { return desktop.ClientGeometry(panel).endsWith(" " + expected()); }))
        << desktop.ClientGeometry(panel).toStdString() << ", expected " << expected().toStdString();
    EXPECT_EQ(program.Said(), "");
}

// Without an X server the program draws on Wayland directly, and says nothing about it; also where
// the session does not say it is a Wayland one (a compositor started by hand).
TEST(Desktops, OnAWaylandDesktopWithoutAnXServerItRunsNativelyAndQuietly) {
    ASSERT_TRUE(WaylandPluginPresent());
    HeadlessCompositor desktop;
    ASSERT_EQ(desktop.Start(false), "");
    for (const bool sessionSaysWayland : {true, false}) {
        SCOPED_TRACE(sessionSaysWayland ? "XDG_SESSION_TYPE=wayland" : "no session type");
        QProcessEnvironment environment = desktop.Environment;
        if (!sessionSaysWayland) environment.remove("XDG_SESSION_TYPE");
        RealProgram program(environment);
        ASSERT_TRUE(program.Started);
        EXPECT_FALSE(program.Process.waitForFinished(3000))
            << "it ended with status " << program.Process.exitCode() << ": "
            << program.Process.readAllStandardError().toStdString();
        EXPECT_EQ(program.Said(), "");
    }
}

}  // namespace
