// draw-timer: Start's drawing (the default parameters) on the engine alone, whose repaints show
// nothing, each time a line arrives on standard input; answers with the drawing's time in
// nanoseconds. Built once with each extended format, so that a benchmark can let the two take turns.
#include <chrono>
#include <iostream>
#include <string>

#include "Engine3D.h"
#include "Scene.h"

int main() {
    Engine3D view;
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
