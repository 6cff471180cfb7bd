// Conversions between the ANSI code page, UTF-8 and the host's name encoding.

#include "platform/text/text_conversion.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

using platform::AnsiToHost;
using platform::HostToAnsi;

struct ConversionCase {
  const char* ansi;
  unsigned code_page;
  const char* host;  // nullptr: no spelling
  const char* host_encoding;
};

// Host bytes measured under Wine 8 for CreateDirectoryA("C:\Made\<ansi>").
TEST(AnsiToHostTest, AsWineWritesNamesOnDisk) {
  const ConversionCase cases[] = {
      {"Glimm\xF6ra", 1252, "Glimm\xC3\xB6ra", "UTF-8"},
      {"\xE9t\xE9", 1252, "\xC3\xA9t\xC3\xA9", "UTF-8"},
      {"\x93\x8C\x8B\x9E", 1252, "\xE2\x80\x9C\xC5\x92\xE2\x80\xB9\xC5\xBE", "UTF-8"},
      {"\x81", 1252, "\xC2\x81", "UTF-8"},  // undefined in 1252: Wine keeps U+0081
      {"\xF6", 1251, "\xD1\x86", "UTF-8"},
      {"\xC0\xE1", 1251, "\xD0\x90\xD0\xB1", "UTF-8"},
      {"\x93\x8C\x8B\x9E", 932, "\xE6\x9D\xB1\xE4\xBA\xAC", "UTF-8"},  // 東京
      {"\xC0\xB1", 932, "\xEF\xBE\x80\xEF\xBD\xB1", "UTF-8"},          // two half-width kana
      // E1 is a lead byte with nothing after it: Wine drops it (making "\xEF\xBE\x80");
      // here such a name names nothing, so that it is reported instead of changed.
      {"\xC0\xE1", 932, nullptr, "UTF-8"},
      {"\xF6", 932, nullptr, "UTF-8"},             // a lead byte alone
      {"\x95\x5C", 932, "\xE8\xA1\xA8", "UTF-8"},  // 表, trail byte '\'
      // A locale whose code set is not UTF-8 gets its own bytes, as Wine writes them.
      {"\xF6", 1252, "\xF6", "ISO-8859-1"},
      {"\x81", 1252, "\x81", "ISO-8859-1"},
      {"\x93\x8C\x8B\x9E", 1252, nullptr, "ISO-8859-1"},
      {"\xC0\xE1", 1251, "\xE1\xC2", "KOI8-R"},
      {"\x93\x8C\x8B\x9E", 932, "\xC5\xEC\xB5\xFE", "EUC-JP"},
      // The C locale has no non-ASCII name: Wine fails them there.
      {"\xF6", 1252, nullptr, "ANSI_X3.4-1968"},
      {"plain.jpg", 932, "plain.jpg", "ANSI_X3.4-1968"},
  };
  for (const ConversionCase& c : cases) {
    const std::optional<std::string> host = AnsiToHost(c.ansi, c.code_page, c.host_encoding);
    if (c.host == nullptr) {
      EXPECT_FALSE(host) << c.ansi << " in " << c.code_page;
    } else {
      EXPECT_EQ(host, std::optional<std::string>(c.host)) << c.ansi << " in " << c.code_page;
      EXPECT_EQ(HostToAnsi(c.host, c.code_page, c.host_encoding),
                std::optional<std::string>(c.ansi));
    }
  }
}

TEST(HostToAnsiTest, NamesWithoutAnAnsiSpelling) {
  EXPECT_FALSE(HostToAnsi("\xD0\x9C", 1252, "UTF-8"));         // М
  EXPECT_FALSE(HostToAnsi("\xE2\x84\xA6", 1252, "UTF-8"));     // the Ohm sign
  EXPECT_FALSE(HostToAnsi("\xF0\x9F\x98\x80", 932, "UTF-8"));  // an emoji
  EXPECT_FALSE(HostToAnsi("caf\xE9", 1252, "UTF-8"));          // not UTF-8 at all
  EXPECT_EQ(HostToAnsi("\xC3\xA9", 65001, "UTF-8"), std::optional<std::string>("\xC3\xA9"));
}

TEST(AnsiToHostTest, AsciiNeedsNoConversionEvenForUnknownEncodings) {
  EXPECT_EQ(AnsiToHost("C:\\a.jpg", 1252, "no-such-encoding"),
            std::optional<std::string>("C:\\a.jpg"));
  EXPECT_FALSE(AnsiToHost("\xE9", 1252, "no-such-encoding"));
}

// What an ANSI program reads of a Unicode profile, measured under Wine 8 where the
// code page has the character; where it has none, Wine's look-alike (ö => o in 1251)
// is '?' here.
TEST(UnicodeToAnsiTest, CharactersWithoutASpellingAreQuestionMarks) {
  struct Case {
    const char* utf8;
    unsigned code_page;
    const char* ansi;
  };
  const Case cases[] = {
      {"C:\\Programme\\Glimm\xC3\xB6ra", 1252, "C:\\Programme\\Glimm\xF6ra"},
      {"\xD0\x9C\xD0\xBE", 1251, "\xCC\xEE"},
      {"\xD0\x9C\xD0\xBE", 1252, "??"},
      {"Glimm\xC3\xB6ra", 1251, "Glimm?ra"},
      {"\xE8\xA1\xA8", 932, "\x95\x5C"},
      {"\xC2\x81", 1252, "\x81"},
      {"\xF0\x9F\x98\x80.", 1252, "?."},
      {"\xED\xA0\xBD.", 1252, "?."},  // a lone surrogate, as a UTF-16 profile may hold
      {"\xFF.", 1252, "?."},
      {"\xC3\xA9", 65001, "\xC3\xA9"},
      {"plain", 932, "plain"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::UnicodeToAnsi(c.utf8, c.code_page), c.ansi) << c.utf8;
  }
}

}  // namespace
