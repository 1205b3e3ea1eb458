#pragma once
// A raster's pixels as the tests read them: one pixel's colour, and all of them row by row.

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <vector>

#include "Raster.h"

struct Rgb {
    std::uint8_t R, G, B;
    bool operator==(const Rgb&) const = default;
};
inline void PrintTo(const Rgb& c, std::ostream* os) { *os << "(" << +c.R << ", " << +c.G << ", " << +c.B << ")"; }

inline constexpr Rgb White = {255, 255, 255};

inline Rgb PixelAt(const TRaster& raster, std::int32_t column, std::int32_t row) {
    const std::uint8_t* p = raster.ScanLine(row) + 3 * column;
    return {p[2], p[1], p[0]};
}

// The raster's pixels row by row, three bytes each, without whatever pads the rows.
inline std::vector<std::uint8_t> Snapshot(const TRaster& raster) {
    std::vector<std::uint8_t> bytes;
    const auto rowBytes = static_cast<std::size_t>(3 * raster.Width());
    bytes.reserve(rowBytes * static_cast<std::size_t>(raster.Height()));
    for (std::int32_t row = 0; row < raster.Height(); ++row) {
        const std::uint8_t* line = raster.ScanLine(row);
        bytes.insert(bytes.end(), line, line + rowBytes);
    }
    return bytes;
}
