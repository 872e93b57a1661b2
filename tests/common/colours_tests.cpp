// Colour arithmetic of the palettes: mixing with halves to even, lightening and darkening with the
// platform's rounding of multiply-then-divide.
#include <gtest/gtest.h>

#include "common/colours.h"
#include "common/errors.h"

using common::Rgb;

TEST(Colours, MulDivRoundsHalvesAwayFromZero)
{
    EXPECT_EQ(common::MulDiv(255, 70, 100), 179);  // 178.5
    EXPECT_EQ(common::MulDiv(255, 35, 100), 89);  // 89.25
    EXPECT_EQ(common::MulDiv(-7, 1, 2), -4);
    EXPECT_EQ(common::MulDiv(7, -1, 2), -4);
    EXPECT_EQ(common::MulDiv(5, 1, 2), 3);
    EXPECT_EQ(common::MulDiv(7, 1, 0), -1);
    EXPECT_EQ(common::MulDiv(1 << 30, 8, 1), -1);  // does not fit
}

TEST(Colours, MixingRoundsHalvesToEven)
{
    EXPECT_EQ(common::GetMixedColor({0, 0, 0}, {255, 255, 255}, 0, 100, 50), (Rgb{128, 128, 128}));  // 127.5
    EXPECT_EQ(common::GetMixedColor({0, 0, 0}, {1, 3, 5}, 0, 100, 50), (Rgb{0, 2, 2}));  // 0.5, 1.5, 2.5
    EXPECT_EQ(common::GetMixedColor({10, 10, 10}, {9, 7, 5}, 0, 100, 50), (Rgb{10, 8, 8}));  // -0.5, -1.5, -2.5
    EXPECT_EQ(common::GetMixedColor({10, 20, 30}, {110, 120, 130}, 0, 100, 25), (Rgb{35, 45, 55}));
    EXPECT_EQ(common::GetMixedColor({10, 20, 30}, {110, 120, 130}, 0, 100, 150), (Rgb{110, 120, 130}));  // t to 1
    EXPECT_EQ(common::GetMixedColor({10, 20, 30}, {110, 120, 130}, 50, 100, 0), (Rgb{10, 20, 30}));  // t to 0
    EXPECT_EQ(common::GetMixedColor({10, 20, 30}, {110, 120, 130}, 7, 7, 7), (Rgb{10, 20, 30}));
    try {
        common::GetMixedColor({}, {}, 100, 0, 50);
        ADD_FAILURE() << "no error";
    } catch (const common::Error& e) {
        EXPECT_EQ(e.text(), QStringLiteral("GetMixedColor: MaxPosition is less then MinPosition"));
    }
}

TEST(Colours, LightenAndDarken)
{
    EXPECT_EQ(common::LightenColor({0, 128, 255}, 70), (Rgb{179, 217, 255}));  // 0+178.5, 128+88.9
    EXPECT_EQ(common::LightenColor({0, 128, 255}, 35), (Rgb{89, 172, 255}));  // 89.25, 44.45
    EXPECT_EQ(common::DarkenColor({255, 128, 1}, 25), (Rgb{191, 96, 1}));  // 63.75, 32, 0.25
    EXPECT_EQ(common::DarkenColor({255, 129, 1}, 50), (Rgb{127, 64, 0}));  // 127.5, 64.5, 0.5
    EXPECT_EQ(Rgb::fromColorRef(0x808000), (Rgb{0, 128, 128}));
    EXPECT_EQ((Rgb{0, 0, 255}).colorRef(), 0xFF0000u);
}
