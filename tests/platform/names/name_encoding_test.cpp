// Windows names in the viewer's code page, host names in UTF-8: each way, per code page.

#include "platform/names/name_encoding.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "support/host_probes.h"

namespace {

using platform::NameEncoding;

TEST(NamesUtf8CodeSetTest, TheLocalesNameSays) {
  for (const char* locale : {"C.UTF-8", "de_DE.utf8", "ru_RU.Utf-8", "ja_JP.UTF-8@x", "en.UTF_8"}) {
    EXPECT_TRUE(platform::NamesUtf8CodeSet(locale)) << locale;
  }
  for (const char* locale : {"C", "POSIX", "", "de_DE.ISO-8859-1", "de_DE", "ja_JP.SJIS", "utf8"}) {
    EXPECT_FALSE(platform::NamesUtf8CodeSet(locale)) << locale;
  }
}

struct SpellingCase {
  unsigned code_page;
  bool host_utf8;
  const char* windows;
  std::optional<std::string> host;
};

TEST(NameEncodingTest, WindowsNamesToHostNames) {
  const SpellingCase cases[] = {
      {1252, true, "Glimm\xF6ra", "Glimm\xC3\xB6ra"},
      {1252, true, "a\x81", "a\xC2\x81"},  // undefined in 1252: Wine's control character
      {1251, true, "\xCC\xEE\xF0\xE5", "\xD0\x9C\xD0\xBE\xD1\x80\xD0\xB5"},  // Море
      {932, true, "\x95\x5C", "\xE8\xA1\xA8"},                               // 表
      {932, true, "\x81", std::nullopt},                                     // a lead byte alone
      {932, true, "\x81\x20", std::nullopt},                                 // no trail byte
      {1252, false, "Glimm\xF6ra", std::nullopt},  // the host takes ASCII only
      {1252, false, "a.jpg", "a.jpg"},
      {932, true, "a\\b.jpg", "a\\b.jpg"},  // ASCII is ASCII
  };
  for (const SpellingCase& c : cases) {
    const NameEncoding encoding{c.code_page, c.host_utf8};
    EXPECT_EQ(encoding.ToHost(c.windows), c.host) << c.code_page << " " << c.windows;
    // Back the same way, where there is a host name.
    if (c.host) {
      EXPECT_EQ(encoding.ToWindows(*c.host), c.windows) << c.code_page << " " << *c.host;
    }
  }
}

TEST(NameEncodingTest, HostNamesWithoutAnAnsiSpelling) {
  EXPECT_EQ((NameEncoding{1252, true}.ToWindows("\xCE\xA9.jpg")), std::nullopt);  // Ω
  EXPECT_EQ((NameEncoding{1251, true}.ToWindows("caf\xC3\xA9")), std::nullopt);   // é
  EXPECT_EQ((NameEncoding{1252, true}.ToWindows("\xFF\xFE")), std::nullopt);      // no UTF-8
  EXPECT_EQ((NameEncoding{1252, false}.ToWindows("caf\xC3\xA9")), std::nullopt);
}

// Folded in Unicode, whatever the process locale: the bytes of the code page are
// characters first, so a trail byte that looks like a letter is no letter.
TEST(NameEncodingTest, FoldsWholeCharactersOfTheCodePage) {
  EXPECT_EQ((NameEncoding{1252, true}.FoldWindowsText("C:\\Caf\xE9")), "C:\\CAF\xC3\x89");
  EXPECT_EQ((NameEncoding{1251, true}.FoldWindowsText("\xEC\xEE")),
            (NameEncoding{1251, true}.FoldWindowsText("\xCC\xCE")));  // мо, МО
  // 浜 is 95 6C: its 'l' stays, and it is not 95 4C (the character after it).
  EXPECT_NE((NameEncoding{932, true}.FoldWindowsText("\x95\x6C")),
            (NameEncoding{932, true}.FoldWindowsText("\x95\x4C")));
  EXPECT_EQ((NameEncoding{932, true}.FoldWindowsText("\x81")), std::nullopt);
}

TEST(NameEncodingTest, SaysWhyANameHasNoHostSpelling) {
  EXPECT_EQ((NameEncoding{1252, true}.DescribeMissingSpelling("C:\\Sch\xF6n")), "");
  EXPECT_EQ((NameEncoding{932, true}.DescribeMissingSpelling("a\x81.jpg")),
            "a\x81.jpg: a byte of this name is no character of code page 932, the viewer's");
  const testing_support::ScopedEnvironmentVariable locale("LC_ALL", "C");
  EXPECT_EQ((NameEncoding{1252, false}.DescribeMissingSpelling("C:\\Sch\xF6n")),
            "C:\\Sch\xF6n: a name with characters beyond ASCII needs a UTF-8 locale, as Wine "
            "keeps such names on disk (the locale is C)");
}

TEST(NameEncodingTest, FromTheLocaleVariables) {
  const testing_support::ScopedEnvironmentVariable ctype("LC_CTYPE", std::nullopt);
  const testing_support::ScopedEnvironmentVariable lang("LANG", std::nullopt);
  const struct {
    const char* lc_all;
    NameEncoding encoding;
  } cases[] = {
      {"C.UTF-8", {1252, true}}, {"ru_RU.UTF-8", {1251, true}},   {"ja_JP.UTF-8", {932, true}},
      {"C", {1252, false}},      {"ru_RU.KOI8-R", {1251, false}},
  };
  for (const auto& c : cases) {
    const testing_support::ScopedEnvironmentVariable all("LC_ALL", c.lc_all);
    EXPECT_EQ(NameEncoding::FromEnvironment(), c.encoding) << c.lc_all;
  }
}

}  // namespace
