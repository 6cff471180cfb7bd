// Letter case of Windows text as CharLowerA and CharUpperA give it under Wine.

#include "platform/text/ansi_case.h"

#include <gtest/gtest.h>

namespace {

struct CaseCase {
  unsigned code_page;
  const char* text;
  const char* lower;
  const char* upper;
};

// Measured under Wine 8 with CharLowerA and CharUpperA, except where noted.
TEST(AnsiCaseTest, WholeCharactersOfTheCodePage) {
  const CaseCase cases[] = {
      {1252, "Sunsets\\A.JPG", "sunsets\\a.jpg", "SUNSETS\\A.JPG"},
      {1252,
       "\xC9\x8A\x9F\xD0\xB5\xDF"
       "A",
       "\xE9\x9A\xFF\xF0\xB5\xDF"
       "a",
       "\xC9\x8A\x9F\xD0\xB5\xDF"
       "A"},
      {1252, "\xE9\x9A\xFF", "\xE9\x9A\xFF", "\xC9\x8A\x9F"},
      {1252, "\x81\x8D", "\x81\x8D", "\x81\x8D"},  // undefined in 1252 (not measured)
      {1254, "I\xDDi\xFD\xC7\xE7", "i\xDDi\xFD\xE7\xE7", "I\xDDI\xFD\xC7\xC7"},
      {1251, "\xC0\xCC\xA8\x80", "\xE0\xEC\xB8\x90", "\xC0\xCC\xA8\x80"},
      {932,
       "\x82\x60\x83\x9F\x84\x40\x95\x5C"
       "A",
       "\x82\x81\x83\xBF\x84\x70\x95\x5C"
       "a",
       "\x82\x60\x83\x9F\x84\x40\x95\x5C"
       "A"},
      {932, "\x95\x5C\x41", "\x95\x5C\x61", "\x95\x5C\x41"},  // 表 + A: the trail byte stays
      {932, "A\x81", "a\x81", "A\x81"},                       // a lead byte alone (not measured)
      {65001, "\xE2\x84\xAA\xE2\x84\xA6\xC4\xB0\xC3\x89",
       "\xE2\x84\xAA\xE2\x84\xA6\xC4\xB0\xC3\xA9", "\xE2\x84\xAA\xE2\x84\xA6\xC4\xB0\xC3\x89"},
  };
  for (const CaseCase& c : cases) {
    EXPECT_EQ(platform::AnsiLower(c.text, c.code_page), c.lower) << c.text << " " << c.code_page;
    EXPECT_EQ(platform::AnsiUpper(c.text, c.code_page), c.upper) << c.text << " " << c.code_page;
  }
}

}  // namespace
