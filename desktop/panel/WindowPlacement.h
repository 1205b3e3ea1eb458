#pragma once
// A window's stated place and size are those of its outer edge, title bar and border included. The
// borders are known only once the window manager has decorated the window, so the client area is
// fitted then.

#include <QPoint>
#include <QSize>

class QWidget;

// Call before the window is first shown: the outer edge's top-left lands on `outerTopLeft`, and once
// the window manager reports its borders, the client area shrinks so that the outer edge measures
// `outerSize`, though never so far that it cuts off one of the window's controls.
void PlaceOuterEdge(QWidget* window, QPoint outerTopLeft, QSize outerSize);
