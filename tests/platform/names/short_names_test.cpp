// Wine's short names, checked against the table measured under Wine 8.

#include "platform/names/short_names.h"

#include <string>

#include <gtest/gtest.h>

namespace {

struct MeasuredShortName {
  const char* entry;
  const char* short_name;
};

// The measured rows are pasted in between these braces, so the included file can hold only
// initializers, each an entry name and its short name in that order.
constexpr MeasuredShortName kMeasured[] = {
#include "platform/names/short_names_measured.inc"
};

TEST(ShortNameOfTest, MatchesEveryNameMeasuredUnderWine) {
  for (const MeasuredShortName& row : kMeasured) {
    EXPECT_EQ(platform::ShortNameOf(row.entry), row.short_name) << "entry: " << row.entry;
  }
}

TEST(ShortNameOfTest, NamesThatAreNotUtf8HaveNone) {
  // In UTF-8 the byte E9 opens a three-byte sequence, and the blank after it cannot continue one.
  EXPECT_EQ(platform::ShortNameOf("caf\xE9 long name"), "");
}

struct ShortNameCase {
  const char* name;
  bool is_short;
};

TEST(IsShortNameTest, EightDotThreeNamesOfEitherCase) {
  // Up to eight characters, then at most one dot with one to three behind it: "abcdefghi" has
  // nine, "a.abcd" an extension of four.
  const ShortNameCase cases[] = {
      {"abc.txt", true},    {"ABCDEFGH.TXT", true}, {"a~b", true},    {"readme", true},
      {"x.TxT", true},      {"a(b)", true},         {"a b", false},   {".a", false},
      {"abcdefghi", false}, {"a.abcd", false},      {"a.b.c", false}, {"caf\xC3\xA9", false},
      {"a+b", false},       {"a.", false},          {"", false},
  };
  for (const ShortNameCase& c : cases)
    EXPECT_EQ(platform::IsShortName(c.name), c.is_short) << c.name;
}

TEST(LooksLikeComputedShortNameTest, TildeAfterOneToFourCharactersOfEight) {
  EXPECT_TRUE(platform::LooksLikeComputedShortName("PROG~FBU"));
  EXPECT_TRUE(platform::LooksLikeComputedShortName("very~svj.txt"));
  // One character is padded with tildes to five places, and three more make eight.
  EXPECT_TRUE(platform::LooksLikeComputedShortName("X~~~~SJT.JPE"));
  // Windows' own numbering is no computed name under Wine: PROGRA~1 names nothing.
  EXPECT_FALSE(platform::LooksLikeComputedShortName("PROGRA~1"));
  EXPECT_FALSE(platform::LooksLikeComputedShortName("Program Files"));
  // No character stands before the tilde.
  EXPECT_FALSE(platform::LooksLikeComputedShortName("~tmp"));
}

}  // namespace
