// Letter case of names as Wine sees it, whatever the process locale.

#include "platform/text/unicode_case.h"

#include <gtest/gtest.h>

namespace {

TEST(NameCaseTest, MappingsThatLeadBackOnly) {
  EXPECT_EQ(platform::NameLower(U'A'), U'a');
  EXPECT_EQ(platform::NameLower(U'\u00C9'), U'\u00E9');
  EXPECT_EQ(platform::NameLower(U'\u0416'), U'\u0436');
  // Measured through Wine's short-name hash: these keep their case.
  EXPECT_EQ(platform::NameLower(U'\u212A'), U'\u212A');
  EXPECT_EQ(platform::NameLower(U'\u2126'), U'\u2126');
  EXPECT_EQ(platform::NameLower(U'\u0130'), U'\u0130');
  EXPECT_EQ(platform::NameUpper(U'\u00E9'), U'\u00C9');
  EXPECT_EQ(platform::NameUpper(U'\u0131'), U'\u0131');  // dotless i: I leads back to i
}

TEST(SameNameIgnoringCaseTest, WholeCharactersInUnicode) {
  EXPECT_TRUE(platform::SameNameIgnoringCase("\xC3\x89t\xC3\xA9", "\xC3\xA9T\xC3\x89"));  // Été
  EXPECT_TRUE(platform::SameNameIgnoringCase("\xD0\x9C\xD0\xBE", "\xD0\xBC\xD0\x9E"));    // Мо
  EXPECT_FALSE(platform::SameNameIgnoringCase("k", "\xE2\x84\xAA"));  // Kelvin sign
  EXPECT_FALSE(platform::SameNameIgnoringCase("i", "\xC4\xB0"));      // İ
  EXPECT_FALSE(platform::SameNameIgnoringCase("ab", "abc"));
  EXPECT_FALSE(platform::SameNameIgnoringCase("caf\xE9", "CAF\xC9"));  // not UTF-8
  EXPECT_TRUE(platform::SameNameIgnoringCase("caf\xE9", "caf\xE9"));
}

TEST(FoldNameTest, EqualFoldsAreOneName) {
  const struct {
    const char* name;
    const char* folded;
  } cases[] = {
      {"caf\xC3\xA9.jpg", "CAF\xC3\x89.JPG"},    // café
      {"\xD0\xBC\xD0\xBE", "\xD0\x9C\xD0\x9E"},  // мо
      {"\xE2\x84\xAA", "\xE2\x84\xAA"},          // the Kelvin sign keeps its own
      {"\xC4\xB1", "\xC4\xB1"},                  // dotless i: I leads back to i
      {"a\xFF"
       "b",
       "A\xFF"
       "B"},  // no UTF-8: ASCII letters only
      {"Program Files", "PROGRAM FILES"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::FoldName(c.name), c.folded) << c.name;
}

TEST(DecodeUtf8Test, RefusesWhatIsNotUtf8) {
  EXPECT_EQ(platform::DecodeUtf8("caf\xC3\xA9"), std::u32string(U"caf\u00E9"));
  EXPECT_FALSE(platform::DecodeUtf8("\xFF"));
  EXPECT_FALSE(platform::DecodeUtf8("\xC0\xAF"));      // overlong '/'
  EXPECT_FALSE(platform::DecodeUtf8("\xED\xA0\x80"));  // a surrogate
  EXPECT_FALSE(platform::DecodeUtf8("\xE2\x82"));      // cut short
}

}  // namespace
