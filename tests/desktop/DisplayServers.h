#pragma once
// Display servers of a test's own for the real program: a virtual X server, a window manager on it, a
// headless Wayland compositor with or without its X server, and the X tools that look at the windows
// from outside. Each server ends with the object that started it.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <memory>
#include <string>

// Runs a helper program to its end and gives its standard output, as bytes or as text.
inline QByteArray RunToolBytes(const QString& program, const QStringList& arguments,
                               const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    process.waitForFinished(10000);
    return process.readAllStandardOutput();
}
inline QString RunTool(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment) {
    return QString::fromUtf8(RunToolBytes(program, arguments, environment)).trimmed();
}

// The path of a tool the test set-up installs, or "" after a failure that names its package.
inline QString NeededTool(const char* name, const char* package) {
    const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (path.isEmpty())
        ADD_FAILURE() << name << " is missing: install the Debian package " << package
                      << " (scripts/setup.sh test does)";
    return path;
}

// Waits until `ready` holds, up to 15 s.
template <class Condition>
bool WaitFor(Condition ready) {
    QElapsedTimer waited;
    waited.start();
    for (; waited.elapsed() < 15000; QThread::msleep(50))
        if (ready()) return true;
    return false;
}

// What `read` gives once two reads 250 ms apart agree (up to 10 s): a window is found as soon as it
// is mapped, and a slow machine (or an emulated processor) paints it a little later.
template <class Read>
QByteArray SettledBytes(Read read) {
    QByteArray last = read();
    for (int i = 0; i < 40; ++i) {
        QThread::msleep(250);
        QByteArray next = read();
        if (next == last) break;
        last = std::move(next);
    }
    return last;
}

// A process that is ended, if still running, when the test is done with it.
class OwnedProcess : public QProcess {
public:
    ~OwnedProcess() override {
        if (state() == QProcess::NotRunning) return;
        terminate();
        if (!waitForFinished(5000)) kill(), waitForFinished();
    }
};

// An X display seen from outside: its windows, found by caption, and their places as the server has them.
struct XDisplay {
    QProcessEnvironment Environment;  // the session's: DISPLAY names the X display
    QTemporaryDir RuntimeDirectory;   // the session's own, as a desktop gives every program one
    QString Xdotool = NeededTool("xdotool", "xdotool");
    QString Xwininfo = NeededTool("xwininfo", "x11-utils");
    QString Xprop = NeededTool("xprop", "x11-utils");

    bool Usable() const { return !Xdotool.isEmpty() && !Xwininfo.isEmpty() && !Xprop.isEmpty(); }

    // This process's environment without any display or platform named, in a session of its own.
    void NewSession() {
        Environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) Environment.remove(name);
        QFile::setPermissions(RuntimeDirectory.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        Environment.insert("XDG_RUNTIME_DIR", RuntimeDirectory.path());
    }

    bool TakesClients() const {
        return WaitFor([&] { return !RunTool(Xdotool, {"getdisplaygeometry"}, Environment).isEmpty(); });
    }

    // The visible window of that exact caption, waiting for it to appear; "" if it does not.
    QString FindWindow(const QString& caption) const {
        QString found;
        WaitFor([&] {
            found = RunTool(Xdotool, {"search", "--onlyvisible", "--name", "^" + caption + "$"}, Environment);
            return !found.isEmpty();
        });
        return found.split('\n').first();
    }

    // The client area's place on the screen and its size: "left,top widthxheight".
    QString ClientGeometry(const QString& window) const {
        const QString info = RunTool(Xwininfo, {"-id", window}, Environment);
        auto value = [&](const char* label) {
            const auto match = QRegularExpression(QString::fromLatin1(label) + ":\\s+(-?\\d+)").match(info);
            return match.hasMatch() ? match.captured(1) : QStringLiteral("?");
        };
        return value("Absolute upper-left X") + "," + value("Absolute upper-left Y") + " " + value("Width") + "x" +
               value("Height");
    }

    // The borders the window manager states round a window (_NET_FRAME_EXTENTS: left, right, top,
    // bottom); none without one.
    QList<int> FrameExtents(const QString& window) const {
        const QString line = RunTool(Xprop, {"-id", window, "-notype", "_NET_FRAME_EXTENTS"}, Environment);
        QList<int> extents;
        for (const auto& match : QRegularExpression("(\\d+)").globalMatch(line.section('=', 1))) {
            extents.append(match.captured(1).toInt());
        }
        return extents.size() == 4 ? extents : QList<int>{};
    }
};

// A virtual X server of its own, 1024 by 768 at 24 bits (or the depth given), optionally with a
// window manager.
class VirtualXServer : public XDisplay {
public:
    // Empty when it runs, else why not.
    std::string Start(int depth = 24) {
        const QString xvfb = NeededTool("Xvfb", "xvfb");
        if (xvfb.isEmpty() || !Usable()) return "tools missing";
        // The server writes the number of a free display to its standard output.
        Server.start(xvfb, {"-displayfd", "1", "-screen", "0", QStringLiteral("1024x768x%1").arg(depth), "-nolisten",
                            "tcp", "-noreset"});
        if (!Server.waitForStarted()) return "Xvfb does not start";
        WaitFor([&] {
            Server.waitForReadyRead(50);
            return Server.canReadLine();
        });
        const QString display = QString::fromUtf8(Server.readLine()).trimmed();
        if (display.isEmpty()) return "Xvfb gave no display";
        // No platform named: the program finds the X server by its display.
        NewSession();
        Environment.insert("DISPLAY", ":" + display);
        // On a busy machine the server may name its display before it takes clients.
        if (!TakesClients()) return "Xvfb on :" + display.toStdString() + " takes no clients";
        return "";
    }

    // Openbox, which puts borders round the windows and states them, as desktop window managers do.
    std::string StartWindowManager() {
        const QString openbox = NeededTool("openbox", "openbox");
        if (openbox.isEmpty()) return "openbox missing";
        WindowManager.setProcessEnvironment(Environment);
        WindowManager.start(openbox, {"--sm-disable"});
        if (!WindowManager.waitForStarted()) return "openbox does not start";
        const bool managing = WaitFor([&] {
            return RunTool(Xprop, {"-root", "-notype", "_NET_SUPPORTING_WM_CHECK"}, Environment).contains("window id");
        });
        return managing ? "" : "openbox does not manage the display";
    }

private:
    OwnedProcess Server, WindowManager;
};

// Weston, headless, as a Wayland desktop: with Xwayland beside it, or Wayland alone.
class HeadlessCompositor : public XDisplay {
public:
    std::string Start(bool withXwayland) {
        const QString weston = NeededTool("weston", "weston");
        if (weston.isEmpty() || (withXwayland && (NeededTool("Xwayland", "xwayland").isEmpty() || !Usable())))
            return "tools missing";
        if (!RuntimeDirectory.isValid()) return "no runtime directory";
        // Xwayland's sockets live there; a bare machine may not have the directory yet.
        if (withXwayland && !QDir("/tmp/.X11-unix").exists() && QDir("/tmp").mkdir(".X11-unix"))
            chmod("/tmp/.X11-unix", 01777);
        const QString socket = QStringLiteral("ormelin-test-%1").arg(QCoreApplication::applicationPid());
        const QString log = RuntimeDirectory.filePath("weston.log");
        NewSession();
        Environment.insert("XDG_SESSION_TYPE", "wayland");
        Compositor.setProcessEnvironment(Environment);
        QStringList arguments = {"--backend=headless-backend.so", "--socket=" + socket, "--idle-time=0",
                                 "--log=" + log};
        if (withXwayland) arguments << "--xwayland";
        Compositor.start(weston, arguments);
        if (!Compositor.waitForStarted()) return "weston does not start";
        Environment.insert("WAYLAND_DISPLAY", socket);
        // Weston names the display of its X server in its log; with Wayland alone, the socket is enough.
        QString display;
        const bool up = WaitFor([&] {
            QFile file(log);
            const QString text = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
            if (!withXwayland) return QFile::exists(RuntimeDirectory.filePath(socket));
            display = QRegularExpression("xserver listening on display (:\\d+)").match(text).captured(1);
            return !display.isEmpty();
        });
        if (!up) return "weston did not come up; its log:\n" + ReadLog(log);
        if (withXwayland) {
            Environment.insert("DISPLAY", display);
            if (!TakesClients()) return "Xwayland on " + display.toStdString() + " takes no clients";
        }
        return "";
    }

private:
    static std::string ReadLog(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "(none)";
    }

    OwnedProcess Compositor;
};
