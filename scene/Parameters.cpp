/*
 * Gathers the converted texts and the three cut choices into one SceneParameters; an angle beyond
 * the double range raises in ParseReal, and nothing is returned.
 */
#include "Parameters.h"

#include "Conversions.h"

SceneParameters ReadParameters(std::string_view horizontal, std::string_view vertical, std::string_view coordinate,
                               bool red, bool green, bool blue) {
    SceneParameters p;
    p.Horizontal = ParseReal(horizontal);
    p.Vertical = ParseReal(vertical);
    p.Coordinate = static_cast<std::uint8_t>(ParseInteger(coordinate));
    p.Red = red;
    p.Green = green;
    p.Blue = blue;
    return p;
}
