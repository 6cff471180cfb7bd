#pragma once
// Dialog units: a dialog template measures in quarters of the dialog font's average
// character width and eighths of its height, so the layout follows the font.

/// The dialog font's base units in pixels.
struct DialogBaseUnits {
  int width;   ///< average width of the 52 letters A-Z a-z, rounded
  int height;  ///< the font's height
};

struct DialogRect {
  int x;
  int y;
  int width;
  int height;

  friend bool operator==(const DialogRect&, const DialogRect&) = default;
};

/// a * b / c rounded to the nearest integer, halves away from zero:
///   (7, 6, 4) => 11     (255, 6, 4) => 383     (44, 13, 8) => 72     (-7, 6, 4) => -11
int MulDiv(int a, int b, int c);

/// Base width from the advance of the string "A..Za..z": (advance + 26) / 52.
///   advance 312 => 6      advance 337 => 6      advance 338 => 7
int AverageCharWidth(int advanceOfAllLetters);

/// A rectangle in dialog units in pixels. Each edge is mapped on its own, so that
/// rectangles that touch in dialog units touch in pixels:
///   (7, 7, 235, 10) with base 6 x 13   =>  (11, 11, 352, 17)
///   (7, 23, 235, 12) with base 6 x 13  =>  (11, 37, 352, 20)
DialogRect MapDialogRect(const DialogRect& units, const DialogBaseUnits& base);
