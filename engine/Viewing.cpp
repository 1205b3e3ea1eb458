// Viewing transform: the projection matrix built by plane geometry from two angles in degrees.
#include <algorithm>

#include "Engine3D.h"

using namespace Extended;

Point3D Engine3D::VecSub(const Point3D& from, const Point3D& to) const {
    const Point3D a = from, b = to;
    return {Store(Ext(b.x) - a.x), Store(Ext(b.y) - a.y), Store(Ext(b.z) - a.z)};
}

double Engine3D::VecDot(const Point3D& u, const Point3D& v) const {
    const Point3D a = u, b = v;
    return Store((Ext(a.x) * b.x + Ext(a.y) * b.y) + Ext(a.z) * b.z);
}

double Engine3D::VecLength(const Point3D& u) const {
    const Point3D a = u;
    return Store(SquareRoot((Ext(a.x) * a.x + Ext(a.y) * a.y) + Ext(a.z) * a.z));
}

namespace {

// cos of the angle between u and v: dot product, length of u, first quotient (kept extended),
// length of v, second quotient (stored). No clamping and no test for a zero length.
double CosAngle(const Engine3D& view, const Point3D& u, const Point3D& v) {
    const double dot = view.VecDot(u, v);
    const double lengthU = view.VecLength(u);
    const Ext first = Divide(dot, lengthU);
    const double lengthV = view.VecLength(v);
    return Store(Divide(first, lengthV));
}

// sqrt(1 - c*c) for a stored cosine c. Rounding can carry c one unit beyond -1 where the true
// cosine is -1 (horizontal angles at multiples of 90); the term is then taken as 0, the limit.
Ext SineOfCosine(double c) { return SquareRoot(std::max(Ext(0), Ext(1) - Ext(c) * c)); }

}  // namespace

void Engine3D::SetViewAngles(double horizontal, double vertical) {
    // 1. Reduce the horizontal angle by at most two quarter turns.
    double A = horizontal;
    if (A > 90) A = Store(Ext(A) - 90);
    if (A > 90) A = Store(Ext(A) - 90);

    // 2. Radians.
    const double a = Store((Pi * A) * InvOf180);
    const double b = Store((Pi * vertical) * InvOf180);

    // 3. Unit vector towards the viewer.
    const Point3D d = {Store(Cosine(a) * Cosine(b)), Store(Sine(a) * Cosine(b)), Store(Sine(b))};

    // 4. Where the axes pierce the plane through the tip of d perpendicular to d.
    const double px = Store(Divide(1, d.x));
    const double py = Store(Divide(1, d.y));
    const double pz = Store(Divide(1, d.z));
    const Point3D Px = {px, 0, 0}, Py = {0, py, 0}, Pz = {0, 0, pz}, O = {0, 0, 0};

    // 5. The angles between the axes' images, and the shortening of the x and y axes.
    const Point3D PxFromD = VecSub(d, Px), PzFromD = VecSub(d, Pz);
    const double cxz = CosAngle(*this, PxFromD, PzFromD);
    const Point3D PyFromD = VecSub(d, Py), PzFromD2 = VecSub(d, Pz);
    const double cyz = CosAngle(*this, PyFromD, PzFromD2);
    const Point3D OFromPx = VecSub(Px, O), DFromPx = VecSub(Px, d);
    const double kx = CosAngle(*this, OFromPx, DFromPx);
    const Point3D OFromPy = VecSub(Py, O), DFromPy = VecSub(Py, d);
    const double ky = CosAngle(*this, OFromPy, DFromPy);

    // 6. The images of the x and y axes on either side of the vertical image of the z axis.
    auto& M = ProjectionMatrix;
    M[0][0] = Store(SineOfCosine(cxz) * -Ext(kx));
    M[0][1] = Store(Ext(kx) * cxz);
    M[1][0] = Store(SineOfCosine(cyz) * Ext(ky));
    M[1][1] = Store(Ext(ky) * cyz);
    M[2][0] = 0;
    M[2][1] = Store(Cosine(b));

    // 7. Into the quadrant of the angle as passed.
    if (horizontal <= 90) return;
    if (horizontal >= 270) {
        M[0][0] = -M[0][0];
        M[1][1] = -M[1][1];
        return;
    }
    double h = horizontal;
    do {
        h = Store(Ext(h) - 90);
        const double xX = M[0][0], xY = M[0][1];
        M[0][0] = -M[1][0];
        M[0][1] = -M[1][1];
        M[1][0] = xX;
        M[1][1] = xY;
    } while (h > 90);
}
