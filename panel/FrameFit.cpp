#include "FrameFit.h"

#include <QEvent>
#include <QObject>
#include <QRect>
#include <QWidget>
#include <QWindow>

namespace {

class FrameFitter : public QObject {
public:
    FrameFitter(QWidget* window, QSize outer) : QObject(window), Window(window), Outer(outer) {}

    bool eventFilter(QObject*, QEvent* event) override {
        const auto type = event->type();
        if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show || type == QEvent::Expose)
            Fit();
        return false;
    }

private:
    void Fit() {
        const QWindow* handle = Window->windowHandle();
        if (!handle) return;
        const QMargins frame = handle->frameMargins();
        if (frame.isNull()) return;  // not framed (yet)
        // A window manager whose stated borders take in a wide shadow (Weston's) leaves too little
        // inside: the client area still holds every control whole.
        const QRect controls = Window->childrenRect();
        const QSize client = QSize(Outer.width() - frame.left() - frame.right(),
                                   Outer.height() - frame.top() - frame.bottom())
                                 .expandedTo(QSize(controls.right() + 1, controls.bottom() + 1));
        Window->removeEventFilter(this);
        if (client.isValid() && client != Window->size()) Window->resize(client);
        deleteLater();
    }

    QWidget* Window;
    QSize Outer;
};

}  // namespace

void PlaceFrame(QWidget* window, QPoint frameTopLeft, QSize outerSize) {
    window->move(frameTopLeft);
    window->resize(outerSize);  // the frame's size until the window manager tells its borders
    window->installEventFilter(new FrameFitter(window, outerSize));
}
