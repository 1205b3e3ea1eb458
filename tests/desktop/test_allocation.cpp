// A drawing allocates nothing: not for its 260,100 points, not for its five pen lines; only the
// toolkit's painting allocates, for each repaint when the view is shown. Every operator new of this
// test program is counted while a drawing runs.

#include <gtest/gtest.h>

#include <QTest>
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "Draw3D.h"
#include "Scene.h"

namespace {

std::atomic<bool> Counting{false};
std::atomic<long> Allocations{0};

void* Allocate(std::size_t size, std::size_t alignment) {
    if (Counting.load(std::memory_order_relaxed)) Allocations.fetch_add(1, std::memory_order_relaxed);
    if (size == 0) size = 1;
    void* memory = alignment > alignof(std::max_align_t)
                       ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
                       : std::malloc(size);
    return memory;
}

}  // namespace

// Every form of the global new and delete, so that nothing allocated in the program escapes the count.
void* operator new(std::size_t size) {
    if (void* memory = Allocate(size, 0)) return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, std::align_val_t alignment) {
    if (void* memory = Allocate(size, static_cast<std::size_t>(alignment))) return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment) { return operator new(size, alignment); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, 0); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, 0); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return Allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return Allocate(size, static_cast<std::size_t>(alignment));
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept { std::free(memory); }

namespace {

template <class Work>
long AllocationsOf(Work work) {
    Allocations = 0;
    Counting = true;
    work();
    Counting = false;
    return Allocations;
}

SceneParameters Parameters(double horizontal, double vertical, std::uint8_t cut, bool red, bool green, bool blue) {
    SceneParameters p;
    p.Horizontal = horizontal;
    p.Vertical = vertical;
    p.Coordinate = cut;
    p.Red = red;
    p.Green = green;
    p.Blue = blue;
    return p;
}

// The scene's view with every operation counted, the repaints apart: what the scene does per point,
// per line, per row and once per drawing goes through here.
struct CountingView {
    explicit CountingView(TDraw3D& view) : View(view), Proxy{*view.Image, view.Image->Canvas}, Image(&Proxy) {}

    template <class Work>
    static void Counted(Work work) {
        Counting = true;
        work();
        Counting = false;
    }

    struct ImageProxy {
        TImage& Real;
        TCanvas& Canvas;
        long Repaints = 0, RepaintAllocations = 0;
        std::int32_t Width() const { return Real.Width(); }
        std::int32_t Height() const { return Real.Height(); }
        void Repaint() {
            const long before = Allocations;
            Counted([&] { Real.Repaint(); });
            RepaintAllocations += Allocations - before;
            ++Repaints;
        }
    };

    TDraw3D& View;
    ImageProxy Proxy;
    ImageProxy* Image;
    Point3D PointA, PointB;
    double XMin = 0, XMax = 0, YMin = 0, YMax = 0;

    void ClearImage(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        Counted([&] { View.ClearImage(r, g, b); });
    }
    void SetWorldWindow(double x0, double x1, double y0, double y1) {
        Counted([&] { View.SetWorldWindow(x0, x1, y0, y1); });
    }
    void SetViewAngles(double h, double v) {
        Counted([&] { View.SetViewAngles(h, v); });
    }
    void PlotPoint3D(const Point3D& p, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        Counted([&] { View.PlotPoint3D(p, r, g, b); });
    }
    void DrawSegment3D(const Point3D& from, const Point3D& to, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        Counted([&] { View.DrawSegment3D(from, to, r, g, b); });
    }
};

// The allocations of a drawing outside its repaints, and those of its repaints.
struct Counts {
    long Drawing, Repaints, RepaintAllocations;
};

Counts AllocationsOfParts(TDraw3D& view, const SceneParameters& p) {
    Allocations = 0;
    CountingView counting(view);
    DrawRgbCube(counting, p);
    const long repaintAllocations = counting.Proxy.RepaintAllocations;
    return {Allocations - repaintAllocations, counting.Proxy.Repaints, repaintAllocations};
}

const SceneParameters Scenes[] = {
    Parameters(30, 20, 128, true, false, false),
    Parameters(200, 65, 7, false, false, true),
    Parameters(-150, 35, 255, false, true, false),
};

// The 260,100 points, the five lines, the clearing, the mapping and the viewing transform allocate
// nothing, so a hidden drawing allocates nothing at all; shown, each of its 106 repaints allocates in
// the toolkit's painting, about a dozen times.
TEST(Allocation, ADrawingAllocatesOnlyForItsRepaints) {
    TDraw3D view;
    view.SetImageSize(500, 500);
    for (const bool shown : {false, true}) {
        if (shown) {
            view.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));  // or the repaints paint nothing
        }
        DrawRgbCube(view, SceneParameters{});  // what the toolkit sets up once, for its first paint
        for (const SceneParameters& p : Scenes) {
            const std::string where =
                std::to_string(p.Horizontal) + ", " + std::to_string(p.Vertical) + (shown ? ", shown" : ", hidden");
            const long all = AllocationsOf([&] { DrawRgbCube(view, p); });
            RecordProperty((shown ? "AllocationsPerShownDrawingAt" : "AllocationsPerDrawingAt") +
                               std::to_string(int(p.Horizontal)),
                           int(all));
            const Counts counts = AllocationsOfParts(view, p);
            EXPECT_EQ(counts.Drawing, 0) << where;
            EXPECT_EQ(counts.Repaints, 106) << where;
            EXPECT_LE(counts.RepaintAllocations, shown ? 106 * 16 : 0) << where;
            EXPECT_LE(all, shown ? 106 * 16 : 0) << where;
        }
    }
}

}  // namespace
