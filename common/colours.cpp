// Colour arithmetic.
#include "common/colours.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "common/dates.h"
#include "common/errors.h"

namespace common {
namespace {

// Clamping makes channel sums that go below 0 or above 255 saturate instead of wrapping.
quint8 channel(int64_t v) { return static_cast<quint8>(std::clamp<int64_t>(v, 0, 255)); }

}  // namespace

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    // Two 32-bit operands cannot overflow a 64-bit product.
    const int64_t product = int64_t(a) * b;
    const bool negative = (product < 0) != (c < 0);
    const int64_t n = std::llabs(product);
    const int64_t d = std::llabs(int64_t(c));
    // Rounding is done on the magnitudes and the sign applied afterwards, so halves go away from
    // zero: MulDiv(1, 1, 2) = 1, MulDiv(5, 1, −2) = −3.
    const int64_t q = (n + d / 2) / d;
    const int64_t result = negative ? -q : q;
    if (result > INT32_MAX || result < INT32_MIN)
        return -1;
    return static_cast<int>(result);
}

Rgb GetMixedColor(Rgb a, Rgb b, int min, int max, int position)
{
    if (max < min)
        throw Error(QStringLiteral("GetMixedColor: MaxPosition is less then MinPosition"));
    if (max == min)
        return a;
    const double t = std::clamp(double(position - min) / double(max - min), 0.0, 1.0);
    auto mix = [t](quint8 x, quint8 y) { return channel(x + roundHalfEvenInt((int(y) - int(x)) * t)); };
    return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
}

Rgb LightenColor(Rgb c, int percent)
{
    // Example: x = 100 at 50 % gives 100 + MulDiv(155, 50, 100) = 100 + 78 = 178, since 77.5
    // rounds up.
    auto up = [percent](quint8 x) { return channel(x + MulDiv(255 - x, percent, 100)); };
    return {up(c.r), up(c.g), up(c.b)};
}

Rgb DarkenColor(Rgb c, int percent)
{
    // Example: x = 100 at 50 % gives 100 − 50 = 50.
    auto down = [percent](quint8 x) { return channel(x - MulDiv(x, percent, 100)); };
    return {down(c.r), down(c.g), down(c.b)};
}

}  // namespace common
