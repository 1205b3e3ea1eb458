#include "Parameters.h"

#include "Conversions.h"

SceneParameters ReadParameters(std::string_view alfa, std::string_view beta, std::string_view coor, bool red,
                               bool green, bool blue) {
    SceneParameters p;
    p.Horizontal = ParseReal(alfa);
    p.Vertical = ParseReal(beta);
    p.Coordinate = static_cast<std::uint8_t>(ParseInteger(coor));
    p.Red = red;
    p.Green = green;
    p.Blue = blue;
    return p;
}
