#include "ToolkitSettings.h"

#include <QByteArray>
#include <QtGlobal>

namespace {

// Every setting by which the toolkit would enlarge the windows, their controls or their fonts.
constexpr const char* ScaleSettings[] = {
    "QT_SCALE_FACTOR",              // one factor for every screen
    "QT_SCREEN_SCALE_FACTORS",      // a factor per screen, as scaled desktops export it
    "QT_AUTO_SCREEN_SCALE_FACTOR",  // the factor from the screen's physical size
    "QT_USE_PHYSICAL_DPI",          // the same, for the logical DPI
    "QT_SCALE_FACTOR_ROUNDING_POLICY",
    "QT_DPI_ADJUSTMENT_POLICY",
    "QT_DEVICE_PIXEL_RATIO",  // the older name of the scale factor
};

}  // namespace

void SettleToolkitSettings() {
    // Positions and sizes are pixels at 96 pixels per inch, not scaled to the screen's text size.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", QByteArray("0"));
    for (const char* name : ScaleSettings) qunsetenv(name);
    // The style's metrics follow the logical DPI, which the desktop may raise; it stays at 96.
    qputenv("QT_FONT_DPI", QByteArray("96"));

    // On a Wayland desktop the compositor places every window itself, so Ormelin goes through the X
    // server that such desktops run beside it (Xwayland). Without one, it draws on Wayland directly.
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return;  // the user's choice
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", QByteArray("xcb;wayland"));
    else if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) qputenv("QT_QPA_PLATFORM", QByteArray("wayland"));
}
