#pragma once
// Small pieces several test programs share.

#include <QCoreApplication>
#include <cmath>
#include <cstdint>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>
#include <string>

#include "Extended.h"
#include "ProjectProgram.h"
#include "SystemError.h"

// A long double of at most 64 significant bits, in the extended format of the build, exactly.
inline Extended::Ext ExtOf(long double v) {
#if ORMELIN_SOFTWARE_EXTENDED
    using Kind = SoftExtended::Kind;
    const bool negative = std::signbit(v);
    if (std::isnan(v)) return SoftExtended::Special(Kind::NaN, negative);
    if (std::isinf(v)) return SoftExtended::Special(Kind::Infinite, negative);
    if (v == 0) return SoftExtended::Special(Kind::Zero, negative);
    int exponent;
    const long double fraction = frexpl(fabsl(v), &exponent);  // in [1/2, 1)
    return SoftExtended::FromParts(negative, static_cast<std::uint64_t>(ldexpl(fraction, 64)), exponent - 64);
#else
    return v;
#endif
}

// Runs operation and says which of the system's messages it raised, or "" if it raised none.
template <typename Operation>
std::string FaultOf(Operation operation) {
    try {
        operation();
    } catch (const SystemError& error) {
        return error.what();
    }
    return "";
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
