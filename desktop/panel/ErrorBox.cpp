/*
 * Shows a message in a critical box titled with the program's base name, blocking until the user
 * dismisses it.
 */
#include "ErrorBox.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>

QString ApplicationTitle() { return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName(); }

void ShowErrorBox(std::string_view message) {
    QMessageBox box(QMessageBox::Critical, ApplicationTitle(), QString::fromStdString(WithFullStop(message)),
                    QMessageBox::Ok);
    box.exec();
}
