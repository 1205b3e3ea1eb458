#pragma once
// Starting the project's own programs from a test, this test program itself among them. A cross
// build's programs run under its emulator, which the process started by the kernel has to be; on the
// build's own processor the prefix is empty.

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <string>

#ifndef ORMELIN_EMULATOR
#define ORMELIN_EMULATOR ""
#endif

// The renderer, built beside the program.
inline QString RendererPath() {
    return QFileInfo(QStringLiteral(ORMELIN_EXECUTABLE)).absolutePath() + QStringLiteral("/ormelin-render");
}

// The real program's environment under a sanitizer build: Qt 6.8's X11 services (Debian 13) leave a few
// of the toolkit's own objects behind at exit; the program's own leaks are checked on the offscreen
// platform.
inline void WithoutToolkitLeakCheck(QProcessEnvironment& environment) {
    if (environment.contains("ASAN_OPTIONS"))
        environment.insert("ASAN_OPTIONS", environment.value("ASAN_OPTIONS") + ":detect_leaks=0");
}

inline void StartProjectProgram(QProcess& process, const QString& program, const QStringList& arguments) {
    QStringList command = QString::fromUtf8(ORMELIN_EMULATOR).split(' ', Qt::SkipEmptyParts);
    if (command.isEmpty()) {
        process.start(program, arguments);
        return;
    }
    const QString emulator = command.takeFirst();
    process.start(emulator, command << program << arguments);
}

// An ending of the event loop can only be seen by running one to its end, which leaves its mark on the
// process: the current test runs again in a child process of this test program, with `variable` set to
// `value` so that the child plays the scenario, and must pass there.
inline void ExpectChildPasses(const char* variable, const char* value) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(variable, value);
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    StartProjectProgram(child, QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())});
    ASSERT_TRUE(child.waitForStarted());
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
        FAIL() << "the child did not end:\n" << child.readAll().toStdString();
    }
    const std::string output = child.readAll().toStdString();
    EXPECT_EQ(QProcess::NormalExit, child.exitStatus()) << output;
    EXPECT_EQ(0, child.exitCode()) << output;
    EXPECT_NE(std::string::npos, output.find("[  PASSED  ] 1 test.")) << output;
}

struct RenderRun {
    int ExitCode = -1;  // -1 when it crashed or did not finish
    QByteArray Out, Err;
};

// Runs the renderer with `input` on its standard input and no display of any kind and no platform
// named, unless `platform` names one: the renderer has to manage on its own.
inline RenderRun Render(const QStringList& arguments, const QByteArray& input = {}, const QString& platform = {}) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) environment.remove(name);
    if (!platform.isEmpty()) environment.insert("QT_QPA_PLATFORM", platform);
    process.setProcessEnvironment(environment);
    StartProjectProgram(process, RendererPath(), arguments);
    process.write(input);
    process.closeWriteChannel();
    RenderRun run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "ormelin-render did not finish: " << arguments.join(' ').toStdString();
    } else if (process.exitStatus() == QProcess::NormalExit) {
        run.ExitCode = process.exitCode();
    }
    run.Out = process.readAllStandardOutput();
    run.Err = process.readAllStandardError();
    return run;
}
