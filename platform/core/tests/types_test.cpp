/*
 * Pins the packing macros with low half or red byte lowest, and checks that 32-bit window handle
 * values survive conversion.
 */
#include <gtest/gtest.h>

#include <platform/types.h>

TEST(Types, WordAndColourPackingMatchTheWire) {
  EXPECT_EQ(MAKELONG(0x1234, 0xABCD), (LONG)0xABCD1234);
  EXPECT_EQ(LOWORD(0xABCD1234u), 0x1234);
  EXPECT_EQ(HIWORD(0xABCD1234u), 0xABCD);
  // -5 sits in the low word as 0xFFFB, so reading must sign-extend it.
  EXPECT_EQ(GET_X_LPARAM(MAKELPARAM(-5, 7)), -5);
  EXPECT_EQ(GET_Y_LPARAM(MAKELPARAM(-5, 7)), 7);
  COLORREF c = RGB(1, 2, 3);
  EXPECT_EQ(c, 0x030201u);
  EXPECT_EQ(GetRValue(c), 1);
  EXPECT_EQ(GetGValue(c), 2);
  EXPECT_EQ(GetBValue(c), 3);
}

TEST(Types, WindowHandlesRoundTripThrough32Bits) {
  for (uint32_t v : {1u, 0x10000u, 0x7fffffffu, 0xfffffffeu}) EXPECT_EQ(HwndToValue(HwndFromValue(v)), v);
  EXPECT_EQ(HwndFromValue(0), nullptr);
}
