#ifndef KV_CHECKED_NUMBERS_H
#define KV_CHECKED_NUMBERS_H

// Checked conversions and limits for numbers read from scene files, layer
// documents and effect records. Files arrive from the network: a stored
// float may be NaN, infinite or far outside what the station can draw, and
// converting such a value to an integer is undefined. Every reader of a
// stored size, scale, count or coordinate checks it with these before it is
// used; a value outside them makes the record fail to load.

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace kv {

// What a scene can render: a page or layer side, and a page's pixel count.
constexpr double kMaxSide = 30000.0;
constexpr double kMaxPixels = double(1u << 28);
// Positions (centres, corners, reference points) in scene pixels: generous,
// a layer may lie partly or wholly off its page.
constexpr double kMaxCoordinate = 1.0e6;
// Nested sub-scenes deeper than this make the file fail to load.
constexpr int kMaxSceneDepth = 8;

// True for a finite value inside [lo, hi].
inline bool FiniteIn(double v, double lo, double hi)
{
    return std::isfinite(v) && v >= lo && v <= hi;
}

// Converts a floating value to an integer type as a cast would (truncated
// toward zero), into *pOut; false (and *pOut untouched) for NaN, infinity
// or a result outside [lo, hi].
template <class I, class F>
bool ToInt(F v, I* pOut, I lo = std::numeric_limits<I>::min(), I hi = std::numeric_limits<I>::max())
{
    static_assert(std::is_integral<I>::value && std::is_floating_point<F>::value, "float to integer");
    if (!std::isfinite(v))
        return false;
    const long double t = std::trunc(static_cast<long double>(v));
    if (t < static_cast<long double>(lo) || t > static_cast<long double>(hi))
        return false;
    *pOut = static_cast<I>(t);
    return true;
}

// The same conversion saturated at the type's range; NaN gives nan.
template <class I, class F>
I Saturated(F v, I nan = 0)
{
    static_assert(std::is_integral<I>::value && std::is_floating_point<F>::value, "float to integer");
    if (std::isnan(v))
        return nan;
    const long double t = std::trunc(static_cast<long double>(v));
    if (t <= static_cast<long double>(std::numeric_limits<I>::min()))
        return std::numeric_limits<I>::min();
    if (t >= static_cast<long double>(std::numeric_limits<I>::max()))
        return std::numeric_limits<I>::max();
    return static_cast<I>(t);
}

// A size the scene can render: both sides finite, in [0, kMaxSide] (or
// (0, kMaxSide] with boPositive), and at most kMaxPixels together.
inline bool RenderableSize(double w, double h, bool boPositive = false)
{
    if (!FiniteIn(w, 0.0, kMaxSide) || !FiniteIn(h, 0.0, kMaxSide))
        return false;
    if (boPositive && (w <= 0.0 || h <= 0.0))
        return false;
    return w * h <= kMaxPixels;
}

// A coordinate in scene pixels.
inline bool Coordinate(double v)
{
    return FiniteIn(v, -kMaxCoordinate, kMaxCoordinate);
}

} // namespace kv

#endif
