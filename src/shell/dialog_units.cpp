/*
 * Converts dialog units to pixels in rounded integer arithmetic.
 */
#include "shell/dialog_units.h"

#include <cstdint>

int MulDiv(int a, int b, int c) {
  const std::int64_t product = static_cast<std::int64_t>(a) * b;
  // Rounding works on magnitudes and the sign returns last: (-7, 6, 4) gives (42 + 2) / 4 = 11,
  // then -11. c must not be 0.
  const std::int64_t half = (c < 0 ? -c : c) / 2;
  const bool negative = (product < 0) != (c < 0);
  const std::int64_t magnitude = ((product < 0 ? -product : product) + half) / (c < 0 ? -c : c);
  return static_cast<int>(negative ? -magnitude : magnitude);
}

int AverageCharWidth(int advanceOfAllLetters) { return (advanceOfAllLetters + 26) / 52; }

DialogRect MapDialogRect(const DialogRect& units, const DialogBaseUnits& base) {
  const int left = MulDiv(units.x, base.width, 4);
  const int top = MulDiv(units.y, base.height, 8);
  // At base width 6, x 7 and width 235 give 363 - 11 = 352.
  const int right = MulDiv(units.x + units.width, base.width, 4);
  const int bottom = MulDiv(units.y + units.height, base.height, 8);
  return {left, top, right - left, bottom - top};
}
