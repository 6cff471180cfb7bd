/*
 * Checks how ElideMiddle shortens a text to a width by putting three dots in its middle. The width
 * comes from a function the caller passes in, here one that counts bytes.
 */
#include "shell/windows/elide.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/base/windows/windows_api.h"

namespace {

int OneABYte(const std::string& text) { return static_cast<int>(text.size()); }

// The dots take 3 of the width and an odd remainder favours the beginning: 16 leaves 13, split 7
// and 6. At 3 only the dots fit, and below that nothing is shown.
TEST(ElideMiddleTest, KeepsTheBeginningAndTheEndOfWhatDoesNotFit) {
  struct Case {
    std::string text;
    int width;
    std::string expected;
  };
  for (const Case& c : {
           Case{"sunset01.jpg", 20, "sunset01.jpg"},
           Case{"sunset01.jpg", 12, "sunset01.jpg"},
           Case{"sunset01.jpg", 11, "suns....jpg"},  // 8 kept: 4 before, 4 after
           Case{"sunset01.jpg", 10, "suns...jpg"},   // 7 kept: 4 before, 3 after
           Case{"a very long name of a picture.jpg", 16, "a very ...re.jpg"},
           Case{"abcdef", 4, "a..."},
           Case{"abcdef", 3, "..."},
           Case{"abcdef", 2, ""},
           Case{"", 0, ""},
       }) {
    EXPECT_EQ(ElideMiddle(c.text, c.width, OneABYte), c.expected) << c.text << " in " << c.width;
  }
}

// A width of 8 leaves 5 bytes beside the dots, room for two whole characters; the fifth byte stays
// unused.
TEST(ElideMiddleTest, NeverSplitsADoubleByteCharacter) {
  if (::GetACP() != 932) GTEST_SKIP() << "needs the Japanese code page";
  // Five characters of two bytes: an elided text keeps whole ones only.
  const std::string kana = "\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8";
  EXPECT_EQ(ElideMiddle(kana, 10, OneABYte), kana);
  EXPECT_EQ(ElideMiddle(kana, 9, OneABYte), "\x82\xa0\x82\xa2...\x82\xa8");  // 2 + 1 kept
  EXPECT_EQ(ElideMiddle(kana, 8, OneABYte), "\x82\xa0...\x82\xa8");          // 1 + 1
  EXPECT_EQ(ElideMiddle(kana, 6, OneABYte), "\x82\xa0...");
}

}  // namespace
