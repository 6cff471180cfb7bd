/*
 * Pins down the profile text format on in-memory bytes, without touching a file. Tables feed
 * FindProfileValue, ReadProfileString, ProfileIntFromText, ReadProfileInt and ProfileWithValue,
 * and each row carries a description that is printed when it fails. Lookup rules come first, then
 * the defaults and buffer limits built on them, then writing, whose results are compared byte for
 * byte and read back where that is possible. The last tests hold a batch write to the same bytes
 * as single writes, and check names in several code pages.
 */
#include "platform/profiles/profile_text.h"

#include <climits>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/test_locales.h"

namespace platform {
namespace {

using testing_support::TestLocale;

// Spells out line ends and tabs so that failure messages show which ones differ. Other bytes,
// among them backslashes and non-ASCII ones, pass through unchanged.
std::string Printable(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\v') {
      out += "\\v";
    } else {
      out += c;
    }
  }
  return out;
}

// ---------------------------------------------------------------------------------
// Finding a value.

struct FindCase {
  const char* what;
  std::string profile;
  std::string section;
  std::string key;
  std::optional<std::string> value;  // empty: missing
};

// Lets the test framework name a failing row by its description instead of dumping the struct.
std::ostream& operator<<(std::ostream& out, const FindCase& c) { return out << c.what; }

class FindValueTest : public testing::TestWithParam<FindCase> {};

TEST_P(FindValueTest, FindsTheValue) {
  const FindCase& c = GetParam();
  // Comparing optionals keeps a missing key (nullopt) apart from a key with an empty value (""),
  // which a plain string could not.
  EXPECT_EQ(FindProfileValue(c.profile, c.section, c.key), c.value)
      << "profile \"" << Printable(c.profile) << "\" [" << c.section << "] " << c.key;
}

const std::string kPaths = "[Paths]\r\nProgramPath=C:\\Viewer\\Glm.exe\r\n";

// The two sides are trimmed differently. Names in the file lose spaces, tabs and vertical tabs, so
// "[ \t\vPaths \t]" is Paths; the caller's names lose spaces only, so "\tPaths" finds nothing. A
// section name ends at the first ], or at the line end if there is none: "[Pa]ths]" is Pa. A line
// is a comment if ; is its first character after blanks, but ; later in a key and # anywhere are
// text. The first = splits, so "k=a=b" gives "a=b".
INSTANTIATE_TEST_SUITE_P(
    Names, FindValueTest,
    testing::Values(
        FindCase{"exact spelling", kPaths, "Paths", "ProgramPath", "C:\\Viewer\\Glm.exe"},
        FindCase{"names in any case, the value in its own", kPaths, "pATHS", "PROGRAMPATH",
                 "C:\\Viewer\\Glm.exe"},
        FindCase{"another section name", kPaths, "Path", "ProgramPath", std::nullopt},
        FindCase{"another key name", kPaths, "Paths", "Program", std::nullopt},
        FindCase{"caller's spaces ignored", kPaths, "  Paths ", " ProgramPath  ",
                 "C:\\Viewer\\Glm.exe"},
        FindCase{"caller's tab in the section kept", kPaths, "\tPaths", "ProgramPath",
                 std::nullopt},
        FindCase{"caller's tab in the key kept", kPaths, "Paths", "ProgramPath\t", std::nullopt},
        FindCase{"caller's vertical tab kept", kPaths, "Paths\v", "ProgramPath", std::nullopt},
        FindCase{"blanks inside the brackets", "[ \t\vPaths \t]\r\nk=v\r\n", "Paths", "k", "v"},
        FindCase{"blanks before the bracket", " \t\v[Paths]\r\nk=v\r\n", "Paths", "k", "v"},
        FindCase{"rest of the header line ignored", "[Paths] x=1 ] [y]\r\nk=v\r\n", "Paths", "k",
                 "v"},
        FindCase{"the rest is no key", "[Paths] x=1\r\nk=v\r\n", "Paths", "x", std::nullopt},
        FindCase{"name ends at the first ]", "[Pa]ths]\r\nk=v\r\n", "Pa", "k", "v"},
        FindCase{"not at a later ]", "[Pa]ths]\r\nk=v\r\n", "Pa]ths", "k", std::nullopt},
        FindCase{"no ] runs to the line end", "[Paths \t\r\nk=v\r\n", "Paths", "k", "v"},
        FindCase{"empty section name", "[]\r\nk=v\r\n", "", "k", "v"},
        FindCase{"quotes never leave a section name", "[\"Paths\"]\r\nk=v\r\n", "Paths", "k",
                 std::nullopt},
        FindCase{"quoted section name as spelled", "[\"Paths\"]\r\nk=v\r\n", "\"Paths\"", "k", "v"},
        FindCase{"quotes never leave a key", "[S]\r\n'k'=v\r\n", "S", "k", std::nullopt},
        FindCase{"quoted key as spelled", "[S]\r\n'k'=v\r\n", "S", "'k'", "v"},
        FindCase{"blanks around the key", "[S]\r\n \t\vk \t\v=v\r\n", "S", "k", "v"},
        FindCase{"'#' is ordinary text in a key", "[S]\r\n#k=v\r\n", "S", "#k", "v"},
        FindCase{"'#k' is not k", "[S]\r\n#k=v\r\n", "S", "k", std::nullopt},
        FindCase{"';' first is a comment", "[S]\r\n;k=v\r\n", "S", ";k", std::nullopt},
        FindCase{"';' after blanks is a comment", "[S]\r\n \t;k=v\r\n", "S", "k", std::nullopt},
        FindCase{"';' inside a key is text", "[S]\r\na;k=v\r\n", "S", "a;k", "v"},
        FindCase{"a comment line is no header", ";[S]\r\nk=v\r\n", "S", "k", std::nullopt},
        FindCase{"a line without '=' is no key", "[S]\r\nk\r\nk v\r\n", "S", "k", std::nullopt},
        FindCase{"... and the key after it counts", "[S]\r\nk\r\nk=v\r\n", "S", "k", "v"},
        FindCase{"the first '=' splits", "[S]\r\nk=a=b\r\n", "S", "k", "a=b"},
        FindCase{"empty key name", "[S]\r\n=v\r\n", "S", "", "v"},
        FindCase{"empty key name, caller's spaces", "[S]\r\n =v\r\n", "S", "  ", "v"}));

// Blanks are trimmed first, then one matching pair of quotes is removed: \t" a " becomes " a " in
// quotes and then a with its inner blanks. An outer pair goes once, so ""a"" gives "a", and a
// mismatched or lone quote stays. CR, LF and CR LF each end a line. CR CR LF is thus a CR followed
// by a CR LF, with an empty line between, and z after it is still in the section. A byte-order
// mark is skipped only at the very start.
INSTANTIATE_TEST_SUITE_P(
    Values, FindValueTest,
    testing::Values(
        FindCase{"blanks around the value", "[S]\r\nk= \t\va b \t\v\r\n", "S", "k", "a b"},
        FindCase{"an empty value is a value", "[S]\r\nk=\r\n", "S", "k", ""},
        FindCase{"only blanks is empty", "[S]\r\nk= \t \r\n", "S", "k", ""},
        FindCase{"double quotes", "[S]\r\nk=\"a b\"\r\n", "S", "k", "a b"},
        FindCase{"single quotes", "[S]\r\nk='a b'\r\n", "S", "k", "a b"},
        FindCase{"quotes after the blanks are trimmed", "[S]\r\nk= \t\" a \" \t\r\n", "S", "k",
                 " a "},
        FindCase{"one pair only", "[S]\r\nk=\"\"a\"\"\r\n", "S", "k", "\"a\""},
        FindCase{"unmatched pair kept", "[S]\r\nk=\"a'\r\n", "S", "k", "\"a'"},
        FindCase{"leading quote only kept", "[S]\r\nk=\"a\r\n", "S", "k", "\"a"},
        FindCase{"trailing quote only kept", "[S]\r\nk=a'\r\n", "S", "k", "a'"},
        FindCase{"a lone quote kept", "[S]\r\nk=\"\r\n", "S", "k", "\""},
        FindCase{"an empty quoted value", "[S]\r\nk=''\r\n", "S", "k", ""},
        FindCase{"quotes inside kept", "[S]\r\nk=a\"b\"c\r\n", "S", "k", "a\"b\"c"},
        FindCase{"';' in a value is text", "[S]\r\nk=v ; not a comment\r\n", "S", "k",
                 "v ; not a comment"},
        FindCase{"'#' in a value is text", "[S]\r\nk=#v\r\n", "S", "k", "#v"},
        FindCase{"LF line ends", "[S]\nk=v\nz=1\n", "S", "k", "v"},
        FindCase{"no line end at the end", "[S]\r\nk=v", "S", "k", "v"},
        FindCase{"CR line ends", "[S]\rk=v\rz=1\r", "S", "k", "v"},
        FindCase{"a lone CR ends its line", "[S]\rk=v\r\n", "S", "k", "v"},
        FindCase{"a lone CR inside a value ends it", "[S]\r\nk=a\rb=c\r\n", "S", "k", "a"},
        FindCase{"... and starts the next key", "[S]\r\nk=a\rb=c\r\n", "S", "b", "c"},
        FindCase{"a lone CR after a header ends it", "[S]\r\n[T]\rk=v\r\n", "T", "k", "v"},
        FindCase{"CR CR LF is two line ends", "[S]\r\nk=v\r\r\nz=1\r\n", "S", "z", "1"},
        FindCase{"byte-order mark skipped", "\xEF\xBB\xBF[S]\r\nk=v\r\n", "S", "k", "v"},
        FindCase{"a mark later is text", "\r\n\xEF\xBB\xBF[S]\r\nk=v\r\n", "S", "k",
                 std::nullopt}));

// A lookup settles on the first block with the section's name and does not go on to later ones.
// Key c stands in the second [s] block and is therefore missing, even when the first block is
// empty. Lines before the first header belong to no section, and asking for the section with the
// empty name does not reach them.
INSTANTIATE_TEST_SUITE_P(
    FirstWins, FindValueTest,
    testing::Values(
        FindCase{"the first key of a section", "[S]\r\nk=1\r\nK=2\r\n", "S", "k", "1"},
        FindCase{"the first block of a repeated section",
                 "[S]\r\na=1\r\n[T]\r\nb=2\r\n[s]\r\na=3\r\nc=4\r\n", "S", "a", "1"},
        FindCase{"a key only in the second block is missing",
                 "[S]\r\na=1\r\n[T]\r\nb=2\r\n[s]\r\na=3\r\nc=4\r\n", "S", "c", std::nullopt},
        FindCase{"... also when the first block is empty", "[S]\r\n[S]\r\nc=4\r\n", "S", "c",
                 std::nullopt},
        FindCase{"a key of the next section is not the section's", "[S]\r\n[T]\r\nk=1\r\n", "S",
                 "k", std::nullopt},
        FindCase{"lines before the first header: no section", "k=1\r\n[S]\r\nx=2\r\n", "S", "k",
                 std::nullopt},
        FindCase{"... not even the empty one", "k=1\r\n[S]\r\nx=2\r\n", "", "k", std::nullopt},
        FindCase{"... not in a file without headers", "k=1\r\n", "", "k", std::nullopt}));

// ---------------------------------------------------------------------------------
// Reading with a default and a buffer.

struct ReadCase {
  // A row is a profile, the names looked up, a default and a buffer size, with the string that
  // must come back.
  const char* what;
  std::optional<std::string> profile;  // empty: no file
  std::string section;
  std::string key;
  std::string default_value;
  // Counts the terminating zero, so at most buffer_size - 1 characters are returned.
  std::size_t buffer_size;
  std::string result;
};

std::ostream& operator<<(std::ostream& out, const ReadCase& c) { return out << c.what; }

class ReadStringTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadStringTest, GivesValueOrDefault) {
  const ReadCase& c = GetParam();
  std::optional<std::string_view> profile;
  // Converted by hand so that "no file" stays nullopt and does not turn into an empty profile. The
  // view points into the parameter, which outlives the call.
  if (c.profile) profile = *c.profile;
  EXPECT_EQ(ReadProfileString(profile, c.section, c.key, c.default_value, c.buffer_size), c.result);
}

// Longer than the 512 buffer, so both values and defaults made from it have to be cut.
const std::string k600(600, 'x');

// An existing key wins even when empty; the default is for a missing file, section or key. A
// default loses trailing spaces only: " d  " becomes " d", but "d\t \v" ends in a vertical tab and
// stays whole. Cutting comes last. With 512 the limit is 511 characters, and a quoted value of 600
// loses its quotes first and still gives 511. Sizes 1 and 0 both give an empty string, for the
// default as well.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadStringTest,
    testing::Values(
        ReadCase{"no file", std::nullopt, "S", "k", "dflt", 512, "dflt"},
        ReadCase{"no section", "[T]\r\nk=v\r\n", "S", "k", "dflt", 512, "dflt"},
        ReadCase{"no key", "[S]\r\nj=v\r\n", "S", "k", "dflt", 512, "dflt"},
        ReadCase{"the key", "[S]\r\nk=v\r\n", "S", "k", "dflt", 512, "v"},
        ReadCase{"an empty value, not the default", "[S]\r\nk=\r\n", "S", "k", "dflt", 512, ""},
        ReadCase{"default loses trailing spaces", std::nullopt, "S", "k", " d  ", 512, " d"},
        ReadCase{"... spaces only", std::nullopt, "S", "k", "d\t \v", 512, "d\t \v"},
        ReadCase{"... on a missing key too", "[S]\r\n", "S", "k", "d  ", 512, "d"},
        ReadCase{"a value's spaces are the file's business", "[S]\r\nk=\"v  \"\r\n", "S", "k", "",
                 512, "v  "},
        ReadCase{"511 characters fit", "[S]\r\nk=" + std::string(511, 'y') + "\r\n", "S", "k", "",
                 512, std::string(511, 'y')},
        ReadCase{"the 512th is cut", "[S]\r\nk=" + std::string(511, 'y') + "z\r\n", "S", "k", "",
                 512, std::string(511, 'y')},
        ReadCase{"a long value is cut", "[S]\r\nk=" + k600 + "\r\n", "S", "k", "", 512,
                 k600.substr(0, 511)},
        ReadCase{"a long default is cut", std::nullopt, "S", "k", k600, 512, k600.substr(0, 511)},
        ReadCase{"cut after the quotes are gone", "[S]\r\nk=\"" + k600 + "\"\r\n", "S", "k", "",
                 512, k600.substr(0, 511)},
        ReadCase{"a buffer of one holds nothing", "[S]\r\nk=v\r\n", "S", "k", "", 1, ""},
        ReadCase{"a buffer of none holds nothing", "[S]\r\nk=v\r\n", "S", "k", "d", 0, ""}));

// ---------------------------------------------------------------------------------
// Reading an integer.

struct IntTextCase {
  std::string text;
  int value;
};

// The text is put in quotes so that blanks at its ends, and the empty text, can be seen in a
// failure message.
std::ostream& operator<<(std::ostream& out, const IntTextCase& c) {
  return out << '"' << c.text << '"';
}

class IntFromTextTest : public testing::TestWithParam<IntTextCase> {};

// Tests the conversion alone; the limits and defaults around it belong to ReadProfileInt and have
// their own table below.
TEST_P(IntFromTextTest, ReadsSignAndDigits) {
  EXPECT_EQ(ProfileIntFromText(GetParam().text), GetParam().value);
}

// Leading blanks and control characters are skipped, then come one optional sign, an optional
// lower-case prefix 0x, 0o or 0b, and digits up to the first that does not fit the base: "0b102"
// gives 2. No digits give 0, so "0X1F" stops after its zero. Values wrap modulo 2^32 and are read
// as signed: 2147483648 becomes INT_MIN, and 99999999999 less 23 times 4294967296 is 1215752191. A
// leading zero does not mean octal. Byte A0 is no blank; its literal is split because "\xA05"
// would be one escape.
INSTANTIATE_TEST_SUITE_P(
    Table, IntFromTextTest,
    testing::Values(
        IntTextCase{"42", 42}, IntTextCase{"0", 0}, IntTextCase{"007", 7}, IntTextCase{"-5", -5},
        IntTextCase{"+3", 3}, IntTextCase{"12abc", 12}, IntTextCase{"12 34", 12},
        IntTextCase{"1.9", 1}, IntTextCase{"-7x", -7}, IntTextCase{"abc", 0}, IntTextCase{"", 0},
        IntTextCase{"-", 0}, IntTextCase{"+", 0}, IntTextCase{"--1", 0}, IntTextCase{"+-1", 0},
        IntTextCase{"- 1", 0}, IntTextCase{"x1", 0}, IntTextCase{" 1", 1}, IntTextCase{"0x10", 16},
        IntTextCase{"2147483647", INT_MAX}, IntTextCase{"2147483648", INT_MIN},
        IntTextCase{"-2147483648", INT_MIN}, IntTextCase{"4294967295", -1},
        IntTextCase{"4294967296", 0}, IntTextCase{"4294967297", 1}, IntTextCase{"-4294967297", -1},
        IntTextCase{"99999999999", 1215752191}, IntTextCase{"00000000000000000000000000042", 42},
        // As the viewer's platform reads them.
        IntTextCase{"-1", -1}, IntTextCase{"+1", 1}, IntTextCase{"42A94967297", 42},
        IntTextCase{"B4294967297", 0}, IntTextCase{"-0x10", -16}, IntTextCase{"0X1F", 0},
        IntTextCase{"0x1g", 1}, IntTextCase{"0o17", 15}, IntTextCase{"0b101", 5},
        IntTextCase{"010", 10}, IntTextCase{" 5 ", 5}, IntTextCase{"1 2", 1}, IntTextCase{"- 5", 0},
        IntTextCase{"0x", 0}, IntTextCase{"\t\x01 7", 7}, IntTextCase{"0xffffffff", -1},
        IntTextCase{"0x1ffffffff", -1}, IntTextCase{"0O17", 0}, IntTextCase{"0b102", 2},
        IntTextCase{"0o8", 0}, IntTextCase{"+0x", 0},
        IntTextCase{"\xA0"
                    "5",
                    0}));

struct IntCase {
  const char* what;
  // Empty means that there is no file, as in ReadCase.
  std::optional<std::string> profile;
  // Mostly 7, so that a default cannot be mistaken for the 0 of a value without digits.
  int default_value;
  int value;
};

std::ostream& operator<<(std::ostream& out, const IntCase& c) { return out << c.what; }

class ReadIntTest : public testing::TestWithParam<IntCase> {};

// Section and key are the same for all rows, so a row varies just the profile and the default.
TEST_P(ReadIntTest, ReadsValueOrDefault) {
  const IntCase& c = GetParam();
  std::optional<std::string_view> profile;
  if (c.profile) profile = *c.profile;
  EXPECT_EQ(ReadProfileInt(profile, "Status", "CollectionCount", c.default_value), c.value);
}

// An empty value, quoted or not, gives the default, but text without digits gives 0, even a single
// blank in quotes. Unquoted values are read up to 29 characters: 28 zeros and a 9 give 9, one more
// zero pushes the 9 out and gives 0. The long row keeps its first 29 digits, which wrap to
// 1849262357. Between quotes 28 digits are read whole, 29 lose their last one, and 30 are cut at
// 29, which still holds the 9 of "...091".
INSTANTIATE_TEST_SUITE_P(
    Table, ReadIntTest,
    testing::Values(
        IntCase{"no file", std::nullopt, 7, 7},
        IntCase{"no section", "[Other]\r\nCollectionCount=3\r\n", 7, 7},
        IntCase{"no key", "[Status]\r\nCount=3\r\n", -2, -2},
        IntCase{"a number", "[Status]\r\nCollectionCount=3\r\n", 7, 3},
        IntCase{"names in any case", "[STATUS]\r\ncollectioncount=3\r\n", 7, 3},
        IntCase{"a negative number", "[Status]\r\nCollectionCount=-1\r\n", 7, -1},
        IntCase{"blanks around it", "[Status]\r\nCollectionCount = \t 12 \t\r\n", 7, 12},
        IntCase{"quotes around it", "[Status]\r\nCollectionCount=\"12\"\r\n", 7, 12},
        IntCase{"single quotes around it", "[Status]\r\nCollectionCount='-12'\r\n", 7, -12},
        IntCase{"an empty value gives the default", "[Status]\r\nCollectionCount=\r\n", 7, 7},
        IntCase{"... so do empty quotes", "[Status]\r\nCollectionCount=\"\"\r\n", 7, 7},
        IntCase{"blanks inside quotes are skipped", "[Status]\r\nCollectionCount=\" 5 \"\r\n", 7,
                5},
        IntCase{"a base prefix", "[Status]\r\nCollectionCount=0x10\r\n", 7, 16},
        // The viewer's platform reads a count through a 30-character buffer.
        IntCase{"29 characters are read",
                "[Status]\r\nCollectionCount=" + std::string(28, '0') + "9\r\n", 7, 9},
        IntCase{"the 30th is not", "[Status]\r\nCollectionCount=" + std::string(29, '0') + "9\r\n",
                7, 0},
        IntCase{"nor anything after it",
                "[Status]\r\nCollectionCount=1234567890123456789012345678901234\r\n", 7,
                1849262357},
        IntCase{"a quoted count that fits",
                "[Status]\r\nCollectionCount=\"" + std::string(27, '0') + "9\"\r\n", 7, 9},
        IntCase{"a quoted count that fits but for its quote loses its last digit",
                "[Status]\r\nCollectionCount=\"" + std::string(28, '0') + "9\"\r\n", 7, 0},
        IntCase{"a longer quoted count is cut at 29",
                "[Status]\r\nCollectionCount=\"" + std::string(28, '0') + "91\"\r\n", 7, 9},
        IntCase{"an unmatched quote is text", "[Status]\r\nCollectionCount=\"12\r\n", 7, 0},
        IntCase{"control characters are blanks", "[Status]\r\nCollectionCount=\x01\x02 5\r\n", 7,
                5},
        IntCase{"only blanks inside quotes", "[Status]\r\nCollectionCount=\" \"\r\n", 7, 0},
        IntCase{"a count after a lone CR", "[Status]\rCollectionCount=2\r\n", 7, 2},
        IntCase{"a lone CR ends the count", "[Status]\r\nCollectionCount=2\r3\r\n", 7, 2},
        IntCase{"no digits is 0, not the default", "[Status]\r\nCollectionCount=many\r\n", 7, 0},
        IntCase{"digits up to the first non-digit", "[Status]\r\nCollectionCount=5 files\r\n", 7,
                5},
        IntCase{"wraps modulo 2^32", "[Status]\r\nCollectionCount=4294967298\r\n", 7, 2},
        IntCase{"a commented count is missing", "[Status]\r\n;CollectionCount=4\r\n", 7, 7},
        IntCase{"the first key wins", "[Status]\r\nCollectionCount=1\r\nCollectionCount=2\r\n", 7,
                1}));

// ---------------------------------------------------------------------------------
// Writing.

struct WriteCase {
  // A row gives the bytes before, one value to write, and the exact bytes expected after.
  const char* what;
  std::string before;
  std::string section;
  std::string key;
  std::string value;
  std::string after;
};

std::ostream& operator<<(std::ostream& out, const WriteCase& c) { return out << c.what; }

class WriteValueTest : public testing::TestWithParam<WriteCase> {};

// Compares the complete result, so a change to any byte outside the written line also fails the
// row.
TEST_P(WriteValueTest, MakesTheseBytes) {
  const WriteCase& c = GetParam();
  const std::string after = ProfileWithValue(c.before, c.section, c.key, c.value);
  // Both texts are shown through Printable, since many rows differ from a wrong result in a line
  // end alone.
  EXPECT_EQ(after, c.after) << "got      \"" << Printable(after) << "\"\nexpected \""
                            << Printable(c.after) << "\"";
  // What was written reads back, unless the value has blanks or quotes to lose or a
  // name has tabs that the file trims and the caller's text keeps.
  if (c.value.find_first_of(" \t\v\"'") == std::string::npos &&
      (c.section + c.key).find_first_of("\t\v") == std::string::npos) {
    // Goes back through the lookup with the caller's own spelling, so writer and reader have to
    // agree on names and on which block counts.
    EXPECT_EQ(FindProfileValue(after, c.section, c.key), c.value);
  }
}

// A missing section is appended at the end, after any blank lines there. Its line ends follow the
// file: if all are LF, or all a lone CR, that kind is used; a mixture or none at all gives CR LF.
// In "[T]\nx=1\r" the final CR counts as a line end, so nothing is added after x=1, but the kinds
// are mixed and the new lines get CR LF. A last line without an end is given one first. The value
// is written exactly as passed, and names lose just their spaces.
INSTANTIATE_TEST_SUITE_P(
    NewFileAndSection, WriteValueTest,
    testing::Values(
        WriteCase{"a new file", "", "Section", "key", "value", "[Section]\r\nkey=value\r\n"},
        WriteCase{"a section appended without a blank line", "[T]\r\nx=1\r\n", "S", "k", "v",
                  "[T]\r\nx=1\r\n[S]\r\nk=v\r\n"},
        WriteCase{"blank lines at the end stay before it", "[T]\r\nx=1\r\n\r\n\r\n", "S", "k", "v",
                  "[T]\r\nx=1\r\n\r\n\r\n[S]\r\nk=v\r\n"},
        WriteCase{"a last line without a line end gets one", "[T]\r\nx=1", "S", "k", "v",
                  "[T]\r\nx=1\r\n[S]\r\nk=v\r\n"},
        WriteCase{"... an LF in an LF file", "[T]\nx=1", "S", "k", "v", "[T]\nx=1\n[S]\nk=v\n"},
        WriteCase{"a lone CR at the end is a line end; mixed ends give CR LF", "[T]\nx=1\r", "S",
                  "k", "v", "[T]\nx=1\r[S]\r\nk=v\r\n"},
        WriteCase{"CR-only file gets CR", "[T]\rx=1\r", "S", "k", "v", "[T]\rx=1\r[S]\rk=v\r"},
        WriteCase{"... also after a last line without an end", "[T]\rx=1", "S", "k", "v",
                  "[T]\rx=1\r[S]\rk=v\r"},
        WriteCase{"a stray CR in a CR LF file gives CR LF", "[T]\r\nx=1\ry=2\r\n", "S", "k", "v",
                  "[T]\r\nx=1\ry=2\r\n[S]\r\nk=v\r\n"},
        WriteCase{"a file without any line end uses CR LF", "x", "S", "k", "v",
                  "x\r\n[S]\r\nk=v\r\n"},
        WriteCase{"LF-only file gets LF", "[T]\nx=1\n", "S", "k", "v", "[T]\nx=1\n[S]\nk=v\n"},
        WriteCase{"one CR LF makes it CR LF", "[T]\nx=1\r\ny=2\n", "S", "k", "v",
                  "[T]\nx=1\r\ny=2\n[S]\r\nk=v\r\n"},
        WriteCase{"section and key lose their spaces", "", "  S  ", " k ", "v", "[S]\r\nk=v\r\n"},
        WriteCase{"tabs are kept", "", "\tS", "k\t", "v", "[\tS]\r\nk\t=v\r\n"},
        WriteCase{"the value exactly as given", "", "S", "k", "  \"v\" ; x\t",
                  "[S]\r\nk=  \"v\" ; x\t\r\n"},
        WriteCase{"an empty value is written as key=", "", "S", "k", "", "[S]\r\nk=\r\n"},
        WriteCase{"keys before the first header are no section's", "k=1\r\n", "S", "k", "2",
                  "k=1\r\n[S]\r\nk=2\r\n"},
        WriteCase{"a commented header is no header", ";[S]\r\nk=1\r\n", "S", "k", "2",
                  ";[S]\r\nk=1\r\n[S]\r\nk=2\r\n"},
        WriteCase{"byte-order mark kept", "\xEF\xBB\xBF", "S", "k", "v",
                  "\xEF\xBB\xBF[S]\r\nk=v\r\n"},
        WriteCase{"byte-order mark kept before a section", "\xEF\xBB\xBF[T]\nx=1\n", "S", "k", "v",
                  "\xEF\xBB\xBF[T]\nx=1\n[S]\nk=v\n"}));

// A new key goes after the last key line of the section's first block, or right after the header
// if the block has none. Comments, blank lines and lines without = do not count as keys, so in "a,
// noise, c, more noise" the new b lands between c and the second noise line. Existing line ends
// stay: after "2=b\r" the added line ends in CR LF, the file's mixed case, while the CR before it
// is kept. A later [S] block is ignored even if it holds the key.
INSTANTIATE_TEST_SUITE_P(
    NewKey, WriteValueTest,
    testing::Values(
        WriteCase{"after the last key line, before the comments that follow",
                  "[S]\r\na=1\r\n;about a\r\n\r\n[T]\r\nx=1\r\n", "S", "b", "2",
                  "[S]\r\na=1\r\nb=2\r\n;about a\r\n\r\n[T]\r\nx=1\r\n"},
        WriteCase{"after the last key line, past lines without '='",
                  "[S]\r\na=1\r\nnoise\r\nc=3\r\nmore noise\r\n[T]\r\n", "S", "b", "2",
                  "[S]\r\na=1\r\nnoise\r\nc=3\r\nb=2\r\nmore noise\r\n[T]\r\n"},
        WriteCase{"right after the header of a section without keys",
                  "[S] junk\r\n;c\r\n\r\n[T]\r\n", "S", "b", "2",
                  "[S] junk\r\nb=2\r\n;c\r\n\r\n[T]\r\n"},
        WriteCase{"a commented key is no key", "[S]\r\n;k=1\r\n", "S", "k", "2",
                  "[S]\r\nk=2\r\n;k=1\r\n"},
        WriteCase{"a header at the end without a line end", "[T]\r\nx=1\r\n[S]", "S", "k", "v",
                  "[T]\r\nx=1\r\n[S]\r\nk=v\r\n"},
        WriteCase{"a last key line without a line end", "[S]\r\na=1", "S", "b", "2",
                  "[S]\r\na=1\r\nb=2\r\n"},
        WriteCase{"LF file", "[S]\na=1\n[T]\n", "s", "b", "2", "[S]\na=1\nb=2\n[T]\n"},
        WriteCase{"CR file", "[S]\ra=1\r[T]\r", "s", "b", "2", "[S]\ra=1\rb=2\r[T]\r"},
        WriteCase{"after a key that a lone CR ends, before the next key",
                  "[S]\r\n1=a\r2=b\r\n[T]\r\n", "S", "3", "c", "[S]\r\n1=a\r2=b\r\n3=c\r\n[T]\r\n"},
        WriteCase{"after a last key that a lone CR ends", "[S]\r\n1=a\r2=b\r[T]\r\n", "S", "3", "c",
                  "[S]\r\n1=a\r2=b\r3=c\r\n[T]\r\n"},
        WriteCase{"into the first block of a repeated section",
                  "[S]\r\na=1\r\n[T]\r\n[S]\r\nk=3\r\n", "S", "k", "9",
                  "[S]\r\na=1\r\nk=9\r\n[T]\r\n[S]\r\nk=3\r\n"},
        WriteCase{"the key as the caller spells it", "[S]\r\n", "S", "  NewKey ", "v",
                  "[S]\r\nNewKey=v\r\n"},
        WriteCase{"'#k' is not k", "[S]\r\n#k=1\r\n", "S", "k", "2", "[S]\r\n#k=1\r\nk=2\r\n"}));

// The found line is rebuilt as Key=value with the spelling from the file: " \t Key \t= \"old\" ;
// x" becomes "Key=new", losing blanks, quotes and the trailing text. Its own line end is kept,
// even where it differs from the rest of the file or is missing. In "k=2\r\r\n" the first CR ends
// the key's line, so "k=3" is followed by the same three bytes. With repeated keys or sections the
// first is changed, matching what a lookup returns.
INSTANTIATE_TEST_SUITE_P(
    ExistingKey, WriteValueTest,
    testing::Values(
        WriteCase{"replaced in place with the file's spelling",
                  "[Status]\r\nCollectionCount=1\r\n[Collections]\r\n1=a\r\n", "status",
                  "COLLECTIONCOUNT", "2",
                  "[Status]\r\nCollectionCount=2\r\n[Collections]\r\n1=a\r\n"},
        WriteCase{"the whole line becomes Key=value", "[S]\r\n \t Key \t= \"old\" ; x\r\nz=1\r\n",
                  "S", "key", "new", "[S]\r\nKey=new\r\nz=1\r\n"},
        WriteCase{"its line end stays", "[S]\r\nk=1\nz=2\r\n", "S", "k", "3",
                  "[S]\r\nk=3\nz=2\r\n"},
        WriteCase{"a last line stays without a line end", "[S]\r\nk=1", "S", "k", "3",
                  "[S]\r\nk=3"},
        WriteCase{"a lone CR ending it stays", "[S]\r\nk=1\rz=2\r\n", "S", "k", "3",
                  "[S]\r\nk=3\rz=2\r\n"},
        WriteCase{"the empty line that CR CR LF makes stays", "[S]\r\nk=2\r\r\nz=1\r\n", "S", "k",
                  "3", "[S]\r\nk=3\r\r\nz=1\r\n"},
        WriteCase{"only the text before a stray CR is the value", "[S]\r\n1=C:\\A\r2=C:\\B\r\n",
                  "S", "1", "C:\\N", "[S]\r\n1=C:\\N\r2=C:\\B\r\n"},
        WriteCase{"the first of two keys", "[S]\r\nk=1\r\nK=2\r\n", "S", "k", "3",
                  "[S]\r\nk=3\r\nK=2\r\n"},
        WriteCase{"the first block of a repeated section", "[S]\r\nk=1\r\n[S]\r\nk=2\r\n", "S", "k",
                  "3", "[S]\r\nk=3\r\n[S]\r\nk=2\r\n"},
        WriteCase{"every other byte untouched",
                  "\xEF\xBB\xBF; head\r\nfree=1\n[A]  x\r\n\tq = \"1\"\r\n\r\n[S]\n"
                  "  ;k=0\r\nk = old\r\n\x01\x7F\xFF\r\n[B]\r\nk=b",
                  "S", "k", "new",
                  "\xEF\xBB\xBF; head\r\nfree=1\n[A]  x\r\n\tq = \"1\"\r\n\r\n[S]\n"
                  "  ;k=0\r\nk=new\r\n\x01\x7F\xFF\r\n[B]\r\nk=b"},
        WriteCase{"the same value leaves the same bytes", "[S]\r\nk=v\r\n", "S", "k", "v",
                  "[S]\r\nk=v\r\n"},
        WriteCase{"an empty key name", "[S]\r\n=1\r\n", "S", "", "2", "[S]\r\n=2\r\n"}));

// ---------------------------------------------------------------------------------
// Several values from one split: the same bytes as writing them one after the other.

TEST(WriteValuesTest, SameBytesAsWritingOneAfterTheOther) {
  // Starting points that stress insertion: empty text, a mark alone, no header, a header or key
  // without a line end, all three kinds of line end, and a section that appears twice. The batch
  // writer has to track how each write changes these conditions for the next.
  const std::vector<std::string> profiles = {
      "",
      "\xEF\xBB\xBF",
      "x",
      "[S]",
      "[S]\r\nk=1",
      "[S]\na=1\n[T]\n",
      "[S]\ra=1\r[T]\rx=2",
      "[T]\nx=1\r\ny=2\n",
      "k=0\r\n[S]\r\n;c\r\n\r\n[T]\r\nx=1\r\n[S]\r\nb=7\r\n",
      "[Collections]\n1=a",
      "[Paths]\r\nProgramPath=C:\\V\\v.exe\r\n[Status]\r\nCollectionCount=1\r\n"
      "[Collections]\r\n1=C:\\V\\A\\pics.aur\r\n",
      "\xEF\xBB\xBF[Collections]\r\n1=a\r\n; end\r\n[Status]\r\nCollectionCount=1",
  };
  // Several entries touch each other's results. {"S", "k"} and {"s", " K "} are one key in two
  // spellings, so the later value must win; " New " creates a section that "new" has to find again
  // instead of appending a second one.
  const std::vector<ProfileValue> values = {
      {"Status", "CollectionCount", "2"},
      {"Collections", "2", "C:\\x"},
      {"S", "k", "1"},
      {"s", " K ", "3"},
      {"S", "b", "2"},
      {"T", "x", "9"},
      {" New ", "n", "v"},
      {"new", "N", "w"},
      // Values whose lines read back otherwise: written one after the other.
      {"S", "k", "1\r\n[T]\r\nx=0"},
      {"A]B", "k", "v"},
      {"S", "a=b", "v"},
      {"S", ";c", "v"},
  };
  // Twelve profiles with all ordered triples of the twelve values make 12 * 12^3 = 20736
  // comparisons. Repeats are included on purpose: writing {"A]B", "k"} twice is not the same as
  // once, because the header "[A]B]" reads back as A and the second write does not find its
  // section.
  for (const std::string& profile : profiles) {
    for (const ProfileValue& first : values) {
      for (const ProfileValue& second : values) {
        // Three writes are enough for a first to create something, a second to alter it and a
        // third to depend on both.
        for (const ProfileValue& third : values) {
          const ProfileValue batch[] = {first, second, third};
          // The reference result: every step parses the output of the step before, so a value with
          // a line break in it, such as one that brings in a [T] header, affects the writes after
          // it.
          std::string one_by_one = profile;
          for (const ProfileValue& v : batch) {
            one_by_one = ProfileWithValue(one_by_one, v.section, v.key, v.value);
          }
          // The index is built once from the original bytes. It does not see the text it produces,
          // so any effect of one value on the next has to be accounted for inside WithValues.
          const std::string together = ProfileIndex(profile).WithValues(batch);
          // ASSERT stops at the first mismatch; with this many combinations one fault could
          // otherwise flood the log. The message gives the profile and the three names needed to
          // repeat the case.
          ASSERT_EQ(together, one_by_one)
              << "profile \"" << Printable(profile) << "\" with [" << first.section << "] "
              << first.key << ", [" << second.section << "] " << second.key << ", ["
              << third.section << "] " << third.key;
        }
      }
    }
  }
}

// ---------------------------------------------------------------------------------
// Names in the code page.

TEST(ProfileTextLocale, Latin1LettersMatchWithoutRegardToCase) {
  // Letters above 7F have a case only once the code page is known: C9 and E9 are the two cases of
  // one letter in ISO-8859-1.
  GLIMMORA_USE_LOCALE(locale, TestLocale::kLatin1);
  // "[CAFÉ]" and "café" in ISO-8859-1.
  EXPECT_EQ(FindProfileValue("[CAF\xC9]\r\nCL\xC9=v\r\n", "caf\xE9", "cl\xE9"), "v");
  // Matching without regard to case must not alter the file's spelling: the header and the key
  // keep their capital letter and just the value changes.
  EXPECT_EQ(ProfileWithValue("[CAF\xC9]\r\nCL\xC9=v\r\n", "caf\xE9", "cl\xE9", "w"),
            "[CAF\xC9]\r\nCL\xC9=w\r\n");
  // Case is ignored but accents are not: plain e is another letter.
  EXPECT_EQ(FindProfileValue("[CAF\xC9]\r\nk=v\r\n", "cafe", "k"), std::nullopt);
}

TEST(ProfileTextLocale, Utf8LettersMatchWithoutRegardToCase) {
  // The same letters take two bytes here, C3 89 and C3 A9, so case has to be folded by character
  // and not by byte.
  GLIMMORA_USE_LOCALE(locale, TestLocale::kUtf8);
  EXPECT_EQ(FindProfileValue("[CAF\xC3\x89]\r\nk=v\r\n", "caf\xC3\xA9", "k"), "v");
  // The last letter changes its lead byte too, from D0 A0 to D1 80, so adjusting the second byte
  // alone would not make these names equal.
  EXPECT_EQ(
      FindProfileValue("[\xD0\x9C\xD0\x98\xD0\xA0]\r\nk=v\r\n", "\xD0\xBC\xD0\xB8\xD1\x80", "K"),
      "v");  // "МИР" / "мир"
}

TEST(ProfileTextLocale, ShiftJisTrailBytesAreNoSyntax) {
  // Double-byte characters can have a second byte in the ASCII range. Scanning for syntax and
  // folding case both have to step over whole characters.
  GLIMMORA_USE_LOCALE(locale, TestLocale::kShiftJis);
  // ゾ is 83 5D: its trail byte looks like ']' and must not end the section name.
  EXPECT_EQ(FindProfileValue("[\x83\x5D]\r\nk=v\r\n", "\x83\x5D", "k"), "v");
  // If the byte 5D had ended the name, the section would be the lone lead byte 83 and this lookup
  // would find it.
  EXPECT_EQ(FindProfileValue("[\x83\x5D]\r\nk=v\r\n", "\x83", "k"), std::nullopt);
  // ヂ (83 61) and ア (83 41) differ only in a trail byte that looks like 'a' / 'A';
  // they are different letters.
  EXPECT_EQ(FindProfileValue("[\x83\x61]\r\nk=v\r\n", "\x83\x41", "k"), std::nullopt);
  // Full-width ａ (82 81) and Ａ (82 60) are one letter in two cases.
  EXPECT_EQ(FindProfileValue("[\x82\x60]\r\nk=v\r\n", "\x82\x81", "k"), "v");
}

}  // namespace
}  // namespace platform
