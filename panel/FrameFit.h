#pragma once
// A window's stated place and size are those of its frame, title bar and border included. The frame
// is known only once the window manager has framed the window, so the client area is fitted then.

#include <QPoint>
#include <QSize>

class QWidget;

// Call before the window is first shown: the frame's top-left lands on `frameTopLeft`, and once the
// window manager reports the frame, the client area shrinks so that the frame measures `outerSize`,
// though never so far that it cuts off one of the window's controls.
void PlaceFrame(QWidget* window, QPoint frameTopLeft, QSize outerSize);
