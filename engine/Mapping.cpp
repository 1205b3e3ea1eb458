// World window and screen mapping: the world window stretched over the whole image, world y up,
// rows down.
#include "Engine3D.h"

using namespace Extended;

// Each step stores its field before the next may fail.
void Engine3D::SetWorldWindow(double xmin, double xmax, double ymin, double ymax) {
    const Ext W = Image->Width(), H = Image->Height();
    ScaleX = Store(Divide(W, Ext(xmax) - xmin));
    ScaleY = Store(Divide(H, Ext(ymax) - ymin));
    OffsetX = Store(-Ext(xmin) * ScaleX);
    OffsetY = Store(Ext(ymax) * ScaleY);
}
