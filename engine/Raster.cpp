#include "Raster.h"

#include <algorithm>
#include <cstring>
#include <new>

void TRaster::SetSize(std::int32_t width, std::int32_t height) {
    Pixels.reset();
    W = H = 0;
    Stride = 0;
    Dirty = Clean;
    if (width <= 0 || height <= 0) return;
    // A row the toolkit's 32-bit row length cannot hold is more memory than there is.
    if (width > (INT32_MAX - 3) / 3) throw std::bad_alloc();
    // Rows start on 4-byte boundaries, as the toolkit's images want them.
    const std::int32_t stride = (3 * width + 3) & ~3;
    const auto bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    Pixels = std::make_unique_for_overwrite<std::uint8_t[]>(bytes);
    std::memset(Pixels.get(), 0xFF, bytes);
    W = width;
    H = height;
    Stride = static_cast<std::size_t>(stride);
    TouchAll();
}

DirtyRect TRaster::TakeDirty() {
    DirtyRect taken = {std::max(Dirty.Left, 0), std::max(Dirty.Top, 0), std::min(Dirty.Right, W - 1),
                       std::min(Dirty.Bottom, H - 1)};
    Dirty = Clean;
    if (taken.Left > taken.Right || taken.Top > taken.Bottom) taken = Clean;
    return taken;
}
