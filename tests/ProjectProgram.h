#pragma once
// Starting the project's own programs from a test. A cross build's programs run under its emulator,
// which the process started by the kernel has to be; on the build's own processor the prefix is empty.

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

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
