#include <QApplication>

#include "Control_Panel.h"

int main(int argc, char** argv) {
    // Window places and sizes are pixels; the screen's scale factor does not enlarge them.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication application(argc, argv);
    CreateWindows();
    const int status = application.exec();
    DestroyWindows();
    return status;
}
