#pragma once
// A point or vector of world space, which is RGB space: x carries red, y green, z blue.
struct Point3D {
    double x = 0, y = 0, z = 0;
};

// A position on the drawing plane, X growing to the right and Y upwards.
struct PlanePoint {
    double X = 0, Y = 0;
};
