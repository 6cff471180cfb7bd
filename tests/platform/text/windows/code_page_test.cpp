// The system code page's Win32 body. Each group runs under the code page it is written
// for and is skipped under any other: Wine takes the code page from the Unix locale
// it starts in (scripts/test-windows.sh runs the tests under 1252 and under 932).

#include "platform/text/code_page.h"

#include <cstddef>
#include <string>

#include <gtest/gtest.h>

#include "platform/base/windows/windows_api.h"
#include "support/test_locales.h"

namespace platform {
namespace {

using testing_support::TestLocale;

// Shift_JIS: 表 = 95 5C (its trail byte is a backslash), ａ = 82 81, Ａ = 82 60,
// ｱ = B1 (a single-byte katakana), E9 74 is one character whose trail byte is 't'.
#define SJIS_HYOU "\x95\x5C"

TEST(WindowsCodePageTest, NamesTheSystemCodePage) {
  const UINT system = GetACP();
  EXPECT_EQ(CodePageName(), system == CP_UTF8 ? "UTF-8" : "CP" + std::to_string(system));
}

struct FindCase {
  std::string text;
  char c;
  std::ptrdiff_t first;
  std::ptrdiff_t last;
};

struct CaseCase {
  std::string text;
  std::string upper;
  std::string lower;
};

void ExpectFinds(std::initializer_list<FindCase> cases) {
  for (const FindCase& c : cases) {
    EXPECT_EQ(FindChar(c.text, c.c), c.first) << "'" << c.c << "' in " << c.text;
    EXPECT_EQ(FindLastChar(c.text, c.c), c.last) << "'" << c.c << "' in " << c.text;
  }
}

void ExpectCases(std::initializer_list<CaseCase> cases) {
  for (const CaseCase& c : cases) {
    EXPECT_EQ(ToUpper(c.text), c.upper) << c.text;
    EXPECT_EQ(ToLower(c.text), c.lower) << c.text;
  }
}

TEST(WindowsCodePage1252Test, EveryByteIsACharacter) {
  GLIMMORA_USE_LOCALE(locale, TestLocale::kLatin1);
  ExpectFinds({{"C:\\a\\b", '\\', 2, 4}, {"\xE9\\\xE9", '\xE9', 0, 2}, {"abc", ':', -1, -1}});
  EXPECT_EQ(FindText("\xE9:\\", ":\\"), 1);
  EXPECT_EQ(CharLengthAt("\xE9", 0), 1u);
}

TEST(WindowsCodePage1252Test, ConvertsCaseAndWidens) {
  GLIMMORA_USE_LOCALE(locale, TestLocale::kLatin1);
  ExpectCases({
      {"C:\\Sunsets\\a.JPG", "C:\\SUNSETS\\A.JPG", "c:\\sunsets\\a.jpg"},
      {"\xE9t\xC9", "\xC9T\xC9", "\xE9t\xE9"},
      // µ upper-cases to a Greek letter that code page 1252 cannot hold.
      {"\xB5", "\xB5", "\xB5"},
  });
  EXPECT_EQ(ToWide("Caf\xE9"), L"Caf\u00E9");
  EXPECT_EQ(ToWide(std::string("a\0b", 3)), std::wstring(L"a\0b", 3));
}

TEST(WindowsCodePage932Test, TrailBytesAreNoCharacters) {
  GLIMMORA_USE_LOCALE(locale, TestLocale::kShiftJis);
  ExpectFinds({
      {"C:\\" SJIS_HYOU "\\a", '\\', 2, 5},
      {SJIS_HYOU, '\\', -1, -1},
      {SJIS_HYOU SJIS_HYOU "\\", '\\', 4, 4},
      {"\xE9t", 't', -1, -1},
      {"\xB1\\", '\\', 1, 1},
      // A lead byte with nothing after it counts as one byte.
      {"a\x95", '\x95', 1, 1},
  });
  EXPECT_EQ(FindText(SJIS_HYOU ":\\x", ":\\"), 2);
  EXPECT_EQ(FindText(SJIS_HYOU ":", "\\:"), -1);
  EXPECT_EQ(FindText(SJIS_HYOU "\\:", "\\:"), 2);
  EXPECT_EQ(FindText("abc", ""), 0);
  EXPECT_EQ(CharLengthAt(SJIS_HYOU, 0), 2u);
  EXPECT_EQ(CharLengthAt(SJIS_HYOU, 1), 1u);
  EXPECT_EQ(CharLengthAt("\x95", 0), 1u);
  EXPECT_EQ(CharLengthAt("\xB1", 0), 1u);
}

TEST(WindowsCodePage932Test, ConvertsCaseAndWidensWholeCharacters) {
  GLIMMORA_USE_LOCALE(locale, TestLocale::kShiftJis);
  ExpectCases({
      {SJIS_HYOU "a", SJIS_HYOU "A", SJIS_HYOU "a"},
      {"\xE9t", "\xE9t", "\xE9t"},
      {"\x82\x81z", "\x82\x60Z", "\x82\x81z"},
      {"\x82\x60Z", "\x82\x60Z", "\x82\x81z"},
      // A lead byte with nothing after it is kept as it is.
      {"a\x95", "A\x95", "a\x95"},
  });
  // Windows' code page 932 keeps 0x5C a backslash (Japanese fonts draw it as a yen sign).
  EXPECT_EQ(ToWide(SJIS_HYOU "\\"), L"\u8868\\");
  EXPECT_EQ(ToWide("a\x95"), L"a\uFFFD");
}

}  // namespace
}  // namespace platform
