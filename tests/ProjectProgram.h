#pragma once
// Starting the project's own programs from a test. A cross build's programs run under its emulator,
// which the process started by the kernel has to be; on the build's own processor the prefix is empty.

#include <QProcess>
#include <QString>
#include <QStringList>

#ifndef ORMELIN_EMULATOR
#define ORMELIN_EMULATOR ""
#endif

inline void StartProjectProgram(QProcess& process, const QString& program, const QStringList& arguments) {
    QStringList command = QString::fromUtf8(ORMELIN_EMULATOR).split(' ', Qt::SkipEmptyParts);
    if (command.isEmpty()) {
        process.start(program, arguments);
        return;
    }
    const QString emulator = command.takeFirst();
    process.start(emulator, command << program << arguments);
}
