#include <QApplication>
#include <QIcon>

#include "Control_Panel.h"

int main(int argc, char** argv) {
    // Window places and sizes are pixels; the screen's scale factor does not enlarge them.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication application(argc, argv);
    // Ties the windows to the menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.ormelin.Ormelin"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.ormelin.Ormelin")));
    CreateWindows();
    const int status = QApplication::exec();
    DestroyWindows();
    return status;
}
