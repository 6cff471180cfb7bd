/*
 * Checks the arithmetic that turns dialog units into pixels, from the rounding division through
 * the average character width to whole rectangles. The rectangle cases rely on the rounding that
 * the first test fixes.
 */
#include "shell/dialog_units.h"

#include <gtest/gtest.h>

#include <ostream>

// Stands outside the unnamed namespace because GoogleTest looks for it in the namespace of
// DialogRect.
void PrintTo(const DialogRect& r, std::ostream* out) {
  *out << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}

namespace {

// 7 * 6 / 4 is 10.5 and gives 11; with one factor negative it gives -11, not -10.
TEST(MulDivTest, RoundsHalvesAwayFromZero) {
  struct Case {
    int a, b, c, result;
  };
  for (const Case& c : {Case{7, 6, 4, 11}, Case{255, 6, 4, 383}, Case{44, 13, 8, 72},
                        Case{-7, 6, 4, -11}, Case{7, -6, 4, -11}, Case{8, 6, 4, 12},
                        Case{1, 1, 3, 0}, Case{2, 1, 3, 1}, Case{0, 9, 7, 0}}) {
    EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.result) << c.a << " * " << c.b << " / " << c.c;
  }
}

// The total is divided by 52, halves going up: 337 / 52 is 6.48 and gives 6, 338 / 52 is 6.5 and
// gives 7.
TEST(AverageCharWidthTest, RoundsTheAverageOfTheLetters) {
  EXPECT_EQ(AverageCharWidth(312), 6);
  EXPECT_EQ(AverageCharWidth(337), 6);
  EXPECT_EQ(AverageCharWidth(338), 7);
  EXPECT_EQ(AverageCharWidth(0), 0);
}

struct MapCase {
  DialogRect units;
  DialogBaseUnits base;
  DialogRect pixels;
};

void PrintTo(const MapCase& c, std::ostream* out) {
  *out << c.units.x << "," << c.units.y << "," << c.units.width << "," << c.units.height << " in "
       << c.base.width << "x" << c.base.height;
}

class MapDialogRectTest : public testing::TestWithParam<MapCase> {};

TEST_P(MapDialogRectTest, MapsEachEdge) {
  // Edges are rounded, not sizes: with x 7, width 235 and base width 6, the left edge is 10.5, so
  // 11, and the right edge is 242 * 6 / 4 = 363. The width is 363 - 11 = 352, where rounding 352.5
  // itself would give 353.
  EXPECT_EQ(MapDialogRect(GetParam().units, GetParam().base), GetParam().pixels);
}

// The setup dialog's template in the classic 8-point font (6 x 13) and in two larger
// fonts: the status line and the bar keep their places relative to the client area.
INSTANTIATE_TEST_SUITE_P(SetupTemplate, MapDialogRectTest,
                         testing::Values(MapCase{{0, 0, 255, 44}, {6, 13}, {0, 0, 383, 72}},
                                         MapCase{{7, 7, 235, 10}, {6, 13}, {11, 11, 352, 17}},
                                         MapCase{{7, 23, 235, 12}, {6, 13}, {11, 37, 352, 20}},
                                         MapCase{{0, 0, 255, 44}, {7, 16}, {0, 0, 446, 88}},
                                         MapCase{{7, 7, 235, 10}, {7, 16}, {12, 14, 412, 20}},
                                         MapCase{{7, 23, 235, 12}, {7, 16}, {12, 46, 412, 24}},
                                         MapCase{{7, 23, 235, 12}, {8, 8}, {14, 23, 470, 12}}));

}  // namespace
