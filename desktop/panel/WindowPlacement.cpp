#include "WindowPlacement.h"

#include <QEvent>
#include <QObject>
#include <QRect>
#include <QWidget>
#include <QWindow>

namespace {

class OuterEdgeFitter : public QObject {
public:
    OuterEdgeFitter(QWidget* window, QSize outer) : QObject(window), Window(window), Outer(outer) {}

    bool eventFilter(QObject*, QEvent* event) override {
        const auto type = event->type();
        if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show || type == QEvent::Expose) Fit();
        return false;
    }

private:
    void Fit() {
        const QWindow* handle = Window->windowHandle();
        if (!handle) return;
        const QMargins borders = handle->frameMargins();
        if (borders.isNull()) return;  // not decorated (yet)
        // A window manager whose stated borders take in a wide shadow (Weston's) leaves too little
        // inside: the client area still holds every control whole.
        const QRect controls = Window->childrenRect();
        const QSize client =
            QSize(Outer.width() - borders.left() - borders.right(), Outer.height() - borders.top() - borders.bottom())
                .expandedTo(QSize(controls.right() + 1, controls.bottom() + 1));
        Window->removeEventFilter(this);
        if (client.isValid() && client != Window->size()) Window->resize(client);
        deleteLater();
    }

    QWidget* Window;
    QSize Outer;
};

}  // namespace

void PlaceOuterEdge(QWidget* window, QPoint outerTopLeft, QSize outerSize) {
    window->move(outerTopLeft);
    window->resize(outerSize);  // the outer size until the window manager tells its borders
    window->installEventFilter(new OuterEdgeFitter(window, outerSize));
}
