// draw-timer: Start's drawing (the default parameters) on a hidden view window, whose repaints return
// at once, each time a line arrives on standard input; answers with the drawing's time in
// nanoseconds. Built once with each extended format, so that a benchmark can let the two take turns.
#include <QApplication>
#include <chrono>
#include <iostream>
#include <string>

#include "Draw3D.h"
#include "Scene.h"

int main(int, char** argv) {
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    int toolkitArgc = 1;
    QApplication application(toolkitArgc, argv);
    TDraw3D view;
    view.SetImageSize(500, 500);
    const SceneParameters defaults;
    std::string line;
    while (std::getline(std::cin, line)) {
        const auto start = std::chrono::steady_clock::now();
        DrawRgbCube(view, defaults);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        std::cout << std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count() << std::endl;
    }
    return 0;
}
