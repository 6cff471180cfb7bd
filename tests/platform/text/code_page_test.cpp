/*
 * Checks that searching, case conversion, widening and length measurement treat text as whole
 * characters in the codeset of the current locale, not as loose bytes. The functions take no code
 * page argument, so a test has to switch the process locale before it calls them, and the expected
 * values hold only under that locale. Most checks are tables of locale, input and expected result
 * run by one parameterized body; the stream operators make a failing row readable. The closing
 * tests cover the locale state itself: the codeset name, a switch between two calls, and adopting
 * the locale named by the environment.
 */
#include "platform/text/code_page.h"

#include <clocale>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/host_probes.h"
#include "support/test_locales.h"

namespace platform {
namespace {

using testing_support::TestLocale;

// Labels a locale in failure messages only; no expectation depends on these strings.
const char* NameOf(TestLocale locale) {
  switch (locale) {
    case TestLocale::kUtf8:
      return "Utf8";
    case TestLocale::kLatin1:
      return "Latin1";
    case TestLocale::kShiftJis:
      return "ShiftJis";
    case TestLocale::kHindiUtf8:
      return "HindiUtf8";
  }
  // Reached only by a value outside the cases above; it also gives every path a return value.
  return "?";
}

// Shift_JIS: 表 = 95 5C (its trail byte is a backslash), ａ = 82 81, Ａ = 82 60,
// ｱ = B1 (a single-byte katakana), E9 74 is one character whose trail byte is 't'.
#define SJIS_HYOU "\x95\x5C"

// Both positions are byte offsets, not character counts, and -1 means not found. In UTF-8 "C:\é\x"
// the last backslash is at 5 because é takes bytes 3 and 4.
struct FindCharCase {
  TestLocale locale;
  std::string text;
  char c;
  std::ptrdiff_t first;
  std::ptrdiff_t last;
};

// GoogleTest finds this operator through the namespace of the parameter type and uses it to print
// the row; without it the row would appear as a raw byte dump.
std::ostream& operator<<(std::ostream& out, const FindCharCase& c) {
  return out << NameOf(c.locale) << " '" << c.c << "' in \"" << c.text << "\"";
}

class FindCharTest : public testing::TestWithParam<FindCharCase> {};

// Runs the forward and the backward search on the same row, so both must agree on where characters
// begin. The backward one cannot simply compare bytes from the end, since a matching byte may be
// the trail of the character before it.
TEST_P(FindCharTest, FindsWholeCharactersOnly) {
  const FindCharCase& c = GetParam();
  GLIMMORA_USE_LOCALE(locale, c.locale);
  EXPECT_EQ(FindChar(c.text, c.c), c.first);
  EXPECT_EQ(FindLastChar(c.text, c.c), c.last);
}

// Two 表 and a backslash are the bytes 95 5C 95 5C 5C. A plain byte search would stop at offset 1,
// inside the first character; the expected answer for both directions is 4.
INSTANTIATE_TEST_SUITE_P(
    Table, FindCharTest,
    testing::Values(FindCharCase{TestLocale::kUtf8, "C:\\a\\b", '\\', 2, 4},
                    FindCharCase{TestLocale::kUtf8, "C:\\\xC3\xA9\\x", '\\', 2, 5},
                    FindCharCase{TestLocale::kUtf8, "", '\\', -1, -1},
                    FindCharCase{TestLocale::kUtf8, "abc", ':', -1, -1},
                    // A continuation byte inside é is no character; a stray one is.
                    FindCharCase{TestLocale::kUtf8, "\xC3\xA9", '\xA9', -1, -1},
                    FindCharCase{TestLocale::kUtf8, "\xA9x\xA9", '\xA9', 0, 2},
                    FindCharCase{TestLocale::kLatin1, "\xE9\\\xE9", '\\', 1, 1},
                    FindCharCase{TestLocale::kLatin1, "\xE9\\\xE9", '\xE9', 0, 2},
                    FindCharCase{TestLocale::kShiftJis, "C:\\" SJIS_HYOU "\\a", '\\', 2, 5},
                    FindCharCase{TestLocale::kShiftJis, SJIS_HYOU, '\\', -1, -1},
                    FindCharCase{TestLocale::kShiftJis, SJIS_HYOU SJIS_HYOU "\\", '\\', 4, 4},
                    FindCharCase{TestLocale::kShiftJis, SJIS_HYOU ":", ':', 2, 2},
                    FindCharCase{TestLocale::kShiftJis, "\xE9t", 't', -1, -1},
                    FindCharCase{TestLocale::kShiftJis, "\xB1\\", '\\', 1, 1},
                    // A lead byte with nothing after it counts as one byte.
                    FindCharCase{TestLocale::kShiftJis, "a\x95", '\x95', 1, 1}));

// The position is the byte offset of the first match, or -1 if there is none.
struct FindTextCase {
  TestLocale locale;
  std::string text;
  std::string needle;
  std::ptrdiff_t position;
};

std::ostream& operator<<(std::ostream& out, const FindTextCase& c) {
  return out << NameOf(c.locale) << " \"" << c.needle << "\" in \"" << c.text << "\"";
}

class FindTextTest : public testing::TestWithParam<FindTextCase> {};

// A byte match that starts inside a character must be rejected. In Shift_JIS 表 and a colon are 95
// 5C 3A, so the needle 5C 3A matches as bytes at 1, yet the result is -1; with a real backslash
// between them it is found at 2.
TEST_P(FindTextTest, MatchesStartOnCharacterBoundaries) {
  const FindTextCase& c = GetParam();
  GLIMMORA_USE_LOCALE(locale, c.locale);
  EXPECT_EQ(FindText(c.text, c.needle), c.position);
}

// An empty needle matches at 0, and a needle longer than the text is simply not found.
INSTANTIATE_TEST_SUITE_P(
    Table, FindTextTest,
    testing::Values(FindTextCase{TestLocale::kUtf8, "C:\\x", ":\\", 1},
                    FindTextCase{TestLocale::kUtf8, "abc", "", 0},
                    FindTextCase{TestLocale::kUtf8, "abc", "abcd", -1},
                    FindTextCase{TestLocale::kUtf8, "x\xC3\xA9", "\xC3\xA9", 1},
                    FindTextCase{TestLocale::kUtf8, "\xC3\xA9", "\xA9", -1},
                    FindTextCase{TestLocale::kLatin1, "\xE9:\\", ":\\", 1},
                    FindTextCase{TestLocale::kShiftJis, SJIS_HYOU ":\\x", ":\\", 2},
                    FindTextCase{TestLocale::kShiftJis, SJIS_HYOU ":", "\\:", -1},
                    FindTextCase{TestLocale::kShiftJis, SJIS_HYOU "\\:", "\\:", 2}));

// Text for a toolkit that takes Unicode: whole characters, U+FFFD for a byte that
// begins none, NUL kept. A lone 0x5C in Shift_JIS is the yen sign, as Japanese
// systems show the path separator.
TEST(ToWideTest, ConvertsWholeCharactersOfTheCodePage) {
  struct Case {
    TestLocale locale;
    std::string text;
    std::wstring wide;
  };
  // The literal "a\xFF" "b" is split because a hex escape takes every hex digit that follows, and
  // b is one. The row with a NUL passes its length of 3, as a string built from the bare literal
  // would end after the a.
  for (const Case& c : {Case{TestLocale::kUtf8, "Caf\xC3\xA9", L"Caf\u00E9"},
                        Case{TestLocale::kUtf8,
                             "a\xFF"
                             "b",
                             L"a\uFFFDb"},
                        Case{TestLocale::kUtf8, "a\xC3", L"a\uFFFD"},
                        Case{TestLocale::kUtf8, std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
                        Case{TestLocale::kLatin1, "Caf\xE9", L"Caf\u00E9"},
                        Case{TestLocale::kShiftJis, SJIS_HYOU "\\", L"\u8868\u00A5"}}) {
    // Declared inside the loop so that each row runs under its own locale.
    GLIMMORA_USE_LOCALE(locale, c.locale);
    EXPECT_EQ(ToWide(c.text), c.wide) << NameOf(c.locale) << " \"" << c.text << "\"";
  }
}

// The upper-case result comes before the lower-case one in each row.
struct CaseConversionCase {
  TestLocale locale;
  std::string text;
  std::string upper;
  std::string lower;
};

std::ostream& operator<<(std::ostream& out, const CaseConversionCase& c) {
  return out << NameOf(c.locale) << " \"" << c.text << "\"";
}

class CaseConversionTest : public testing::TestWithParam<CaseConversionCase> {};

// Results are compared as whole strings because a conversion may change the byte count: E2 B1 A5
// becomes C8 BA, so offsets into the input need not fit the output.
TEST_P(CaseConversionTest, ConvertsWholeCharacters) {
  const CaseConversionCase& c = GetParam();
  GLIMMORA_USE_LOCALE(locale, c.locale);
  EXPECT_EQ(ToUpper(c.text), c.upper);
  EXPECT_EQ(ToLower(c.text), c.lower);
}

// Trail bytes that look like ASCII letters must stay: E9 74 is one character, and turning its 74
// into 54 would make another one. The full-width letter changes as a pair, 82 81 to 82 60, while
// the z after it becomes Z.
INSTANTIATE_TEST_SUITE_P(
    Table, CaseConversionTest,
    testing::Values(
        CaseConversionCase{TestLocale::kUtf8, "", "", ""},
        CaseConversionCase{TestLocale::kUtf8, "C:\\Sunsets\\a.JPG", "C:\\SUNSETS\\A.JPG",
                           "c:\\sunsets\\a.jpg"},
        // é / É
        CaseConversionCase{TestLocale::kUtf8, "\xC3\xA9t\xC3\x89", "\xC3\x89T\xC3\x89",
                           "\xC3\xA9t\xC3\xA9"},
        // ⱥ (3 bytes) upper-cases to Ⱥ (2 bytes).
        CaseConversionCase{TestLocale::kUtf8, "\xE2\xB1\xA5", "\xC8\xBA", "\xE2\xB1\xA5"},
        // Invalid and truncated bytes are kept as they are.
        CaseConversionCase{TestLocale::kUtf8,
                           "a\xFF"
                           "b\xC3",
                           "A\xFF"
                           "B\xC3",
                           "a\xFF"
                           "b\xC3"},
        CaseConversionCase{TestLocale::kLatin1, "\xE9t\xC9", "\xC9T\xC9", "\xE9t\xE9"},
        // ÿ and µ have no upper case within ISO-8859-1.
        CaseConversionCase{TestLocale::kLatin1, "\xFF\xB5", "\xFF\xB5", "\xFF\xB5"},
        CaseConversionCase{TestLocale::kShiftJis, SJIS_HYOU "a", SJIS_HYOU "A", SJIS_HYOU "a"},
        CaseConversionCase{TestLocale::kShiftJis, "\xE9t", "\xE9t", "\xE9t"},
        CaseConversionCase{TestLocale::kShiftJis, "\x82\x81z", "\x82\x60Z", "\x82\x81z"},
        CaseConversionCase{TestLocale::kShiftJis, "\x82\x60Z", "\x82\x60Z", "\x82\x81z"}));

// The offset pos counts bytes and may lie past the end or inside a character.
struct CharLengthCase {
  TestLocale locale;
  std::string text;
  std::size_t pos;
  std::size_t length;
};

std::ostream& operator<<(std::ostream& out, const CharLengthCase& c) {
  return out << NameOf(c.locale) << " \"" << c.text << "\" at " << c.pos;
}

class CharLengthTest : public testing::TestWithParam<CharLengthCase> {};

// A length of at least 1 in every row means that a loop adding the result to its position moves
// forward even over invalid or cut-off bytes.
TEST_P(CharLengthTest, CountsInvalidBytesAsOne) {
  const CharLengthCase& c = GetParam();
  GLIMMORA_USE_LOCALE(locale, c.locale);
  EXPECT_EQ(CharLengthAt(c.text, c.pos), c.length);
}

// The function judges from pos onward and does not look back: 表 has length 2 at offset 0, but its
// trail byte at offset 1 counts as a character of 1. Callers therefore have to step from a known
// boundary. Offset 5 in a one-byte text also gives 1.
INSTANTIATE_TEST_SUITE_P(Table, CharLengthTest,
                         testing::Values(CharLengthCase{TestLocale::kUtf8, "a\xC3\xA9", 0, 1},
                                         CharLengthCase{TestLocale::kUtf8, "a\xC3\xA9", 1, 2},
                                         CharLengthCase{TestLocale::kUtf8, "\xE2\x82\xAC", 0, 3},
                                         CharLengthCase{TestLocale::kUtf8, "\xE2\x82", 0, 1},
                                         CharLengthCase{TestLocale::kUtf8, "\xFF", 0, 1},
                                         CharLengthCase{TestLocale::kUtf8, "a", 5, 1},
                                         CharLengthCase{TestLocale::kLatin1, "\xE9", 0, 1},
                                         CharLengthCase{TestLocale::kShiftJis, SJIS_HYOU, 0, 2},
                                         CharLengthCase{TestLocale::kShiftJis, SJIS_HYOU, 1, 1},
                                         CharLengthCase{TestLocale::kShiftJis, "\x95", 0, 1}));

TEST(CodePageTest, NamesTheCodesetOfTheCurrentLocale) {
  {
    // The inner blocks end each locale's scope before the next one is set.
    GLIMMORA_USE_LOCALE(locale, TestLocale::kLatin1);
    EXPECT_EQ(CodePageName(), "ISO-8859-1");
  }
  {
    GLIMMORA_USE_LOCALE(locale, TestLocale::kShiftJis);
    EXPECT_EQ(CodePageName(), "SHIFT_JIS");
  }
  GLIMMORA_USE_LOCALE(locale, TestLocale::kUtf8);
  EXPECT_EQ(CodePageName(), "UTF-8");
}

// Searches made before and after a switch of locale in one process must each follow
// the locale of their moment.
TEST(CodePageTest, NoticesALaterSwitchOfLocale) {
  // The bytes are 43 3A 5C 95 5C. In UTF-8 the 95 begins no character and stands alone, which
  // leaves the 5C at offset 4 a backslash; in Shift_JIS the two form 表, so the last backslash is
  // the one at 2.
  const std::string path = "C:\\" SJIS_HYOU;
  {
    GLIMMORA_USE_LOCALE(locale, TestLocale::kUtf8);
    EXPECT_EQ(FindLastChar(path, '\\'), 4);
  }
  {
    GLIMMORA_USE_LOCALE(locale, TestLocale::kShiftJis);
    EXPECT_EQ(FindLastChar(path, '\\'), 2);
  }
  // Going back to the first locale shows that the answer follows each switch, not just the first.
  GLIMMORA_USE_LOCALE(locale, TestLocale::kUtf8);
  EXPECT_EQ(FindLastChar(path, '\\'), 4);
}

TEST(EnvironmentLocaleTest, AdoptsTheEnvironmentButKeepsNumbersPlain) {
  // Holds the previous locale and builds the test locale.
  GLIMMORA_USE_LOCALE(locale, TestLocale::kLatin1);
  // Leaves the Latin-1 locale set above; otherwise the codeset check below would pass even if
  // UseEnvironmentLocale did nothing.
  std::setlocale(LC_ALL, "C");
  // The variables have to be in place before UseEnvironmentLocale runs, as the C library looks for
  // the locale in the LOCPATH directories at that moment.
  const testing_support::ScopedEnvironmentVariable locpath("LOCPATH",
                                                           testing_support::LocaleSearchPath());
  // LC_ALL outranks LC_CTYPE and LANG, so this name decides the codeset.
  const testing_support::ScopedEnvironmentVariable lc_all("LC_ALL", "fr_FR.ISO-8859-1");
  const testing_support::ScopedEnvironmentVariable lc_ctype("LC_CTYPE", std::nullopt);
  const testing_support::ScopedEnvironmentVariable lang("LANG", std::nullopt);
  UseEnvironmentLocale();
  EXPECT_EQ(CodePageName(), "ISO-8859-1");
  // A null second argument only asks for the current setting. It must still be "C" although LC_ALL
  // names a French locale, whose decimal separator is a comma.
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
}

}  // namespace
}  // namespace platform
