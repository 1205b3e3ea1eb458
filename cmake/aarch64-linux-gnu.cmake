# Cross-building for arm64 with Debian's cross compilers and its multiarch arm64 libraries; the
# programs, the tests among them, run under qemu's user-mode emulator with the arm64 loader and
# libraries of this machine's root. scripts/cross-arm64.sh uses it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
# moc, uic and rcc are the build machine's own.
set(QT_HOST_PATH /usr)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static -L /)
