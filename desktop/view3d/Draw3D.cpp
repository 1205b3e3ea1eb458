/*
 * Builds the view window as a frame holding the image widget, then keeps both at the image's size.
 * Panel is created before ImageView, which takes it as parent, and Image already exists because
 * the Engine3D base is constructed first.
 */
#include "Draw3D.h"

#include <QPalette>

TDraw3D::TDraw3D() : Panel(new QFrame(this)), ImageView(new ImageWidget(*Image, Panel)) {
    // As declared; start-up then sizes, places and names the window and shows it.
    setWindowTitle(QStringLiteral("3-D View Window "));
    move(311, 91);
    resize(500, 500);
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::white);
    setPalette(background);
    setAutoFillBackground(true);

    Panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel->setLineWidth(1);
    Panel->setGeometry(0, 0, 500, 500);
    ImageView->setGeometry(1, 1, 498, 498);
    Image->Resize(498, 498);
    // The lambda captures nothing, so the window travels as a void pointer. It must be cast back
    // to TDraw3D, the exact type passed in, because a second base makes addresses differ.
    Image->ResizeOn([](void* window, std::int32_t width,
                       std::int32_t height) { static_cast<TDraw3D*>(window)->FitWidgets(width, height); },
                    this);
    ImageView->setAccessibleName(QStringLiteral("RGB cube"));
    ImageView->setAccessibleDescription(QStringLiteral(
        "The RGB colour cube in parallel projection: the faces red 0, green 0 and blue 0 in their own colours, "
        "the red, green and blue axes, and the chosen cut with its two edge lines"));
}

void TDraw3D::FitWidgets(std::int32_t width, std::int32_t height) {
    Panel->resize(width, height);
    ImageView->resize(width, height);
    ImageView->setVisible(true);
}
