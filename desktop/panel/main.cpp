#include <QApplication>
#include <QIcon>

#include "Control_Panel.h"
#include "ToolkitSettings.h"

int main(int, char** argv) {
    SettleToolkitSettings();
    // The program takes no command line: the toolkit gets nothing but the program's name.
    int toolkitArgc = 1;
    char* toolkitArgv[] = {argv[0], nullptr};
    QApplication application(toolkitArgc, toolkitArgv);
    // Ties the windows to the menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.ormelin.Ormelin"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.ormelin.Ormelin")));
    CreateWindows();
    const int status = QApplication::exec();
    DestroyWindows();
    return status;
}
