// Profiles kept in Unicode: read as an ANSI program reads them under Wine, written back
// in their own encoding with every other character kept.

#include "platform/profiles/profile_content.h"

#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace {

using platform::ProfileContent;
using platform::ProfileEncoding;

// The bytes of `text` in UTF-16, with the mark that names the byte order.
std::string Utf16Le(std::u16string_view text, bool mark = true) {
  // Without the mark the same text is still UTF-16, but nothing in the bytes says so; one read
  // case needs exactly that.
  std::string bytes = mark ? "\xFF\xFE" : "";
  // Units are copied one by one and not checked for pairs, so a lone surrogate such as D83D gets
  // into the test data unchanged.
  for (const char16_t unit : text) {
    // Low byte first: ö is U+00F6 and becomes F6 00.
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

std::string Utf16Be(std::u16string_view text) {
  std::string bytes = "\xFE\xFF";
  for (const char16_t unit : text) {
    // High byte first, the reverse of Utf16Le: М is U+041C and becomes 04 1C.
    bytes.push_back(static_cast<char>(unit >> 8));
    bytes.push_back(static_cast<char>(unit & 0xFF));
  }
  return bytes;
}

std::string Utf8Marked(std::string_view text) { return "\xEF\xBB\xBF" + std::string(text); }

struct ReadCase {
  const char* what;
  std::string bytes;
  // The code page of the program that reads, which is also that of section, key and value here. It
  // does not describe the file: the unmarked profile in the last row gives back its byte F6 under
  // 1251 as it is.
  unsigned code_page;
  const char* section;
  const char* key;
  std::optional<std::string> value;  // empty: the default comes back
};

// Rows marked "Wine" were measured with GetPrivateProfileStringA under Wine 8.
TEST(ProfileContentTest, UnicodeProfilesReadInTheCodePage) {
  const ReadCase cases[] = {
      {"UTF-16 LE, 1252 (Wine)",
       Utf16Le(u"[Paths]\r\nProgramPath=C:\\Programme\\Glimmöra\\glimmora.exe\r\n"), 1252, "Paths",
       "ProgramPath", "C:\\Programme\\Glimm\xF6ra\\glimmora.exe"},
      {"UTF-16 LE, 1251: ö has no spelling (Wine: a look-alike o)",
       Utf16Le(u"[Paths]\r\nProgramPath=Glimmöra\r\n"), 1251, "Paths", "ProgramPath", "Glimm?ra"},
      {"UTF-16 LE, 1251", Utf16Le(u"[S]\r\nk=Мо\r\n"), 1251, "S", "k", "\xCC\xEE"},
      {"UTF-16 BE, 1252 (Wine)", Utf16Be(u"[S]\r\nk=Мо\r\n"), 1252, "S", "k", "??"},
      {"UTF-16 LE, 932", Utf16Le(u"[S]\r\nk=表\r\n"), 932, "S", "k", "\x95\x5C"},
      {"UTF-8 with its mark, 1252 (Wine)", Utf8Marked("[S]\r\nSch\xC3\xB6n=Gr\xC3\xBCn\r\n"), 1252,
       "S", "Sch\xF6n",
       "Gr\xFC"
       "n"},
      {"UTF-16 LE without its mark is not read (Wine)", Utf16Le(u"[S]\r\nk=v\r\n", false), 1252,
       "S", "k", std::nullopt},
      {"the rules of any profile: blanks, quotes, case of names",
       Utf16Le(u"; Ω\r\n [ paths ] x\r\n  programPATH = \"a b\" \r\n"), 1252, "Paths",
       "ProgramPath", "a b"},
      {"a line ends at a lone CR", Utf16Le(u"[S]\rk=1\rj=2"), 1252, "S", "j", "2"},
      {"a profile in the code page is read as it is", "[S]\r\nk=Glimm\xF6ra\r\n", 1251, "S", "k",
       "Glimm\xF6ra"},
  };
  for (const ReadCase& c : cases) {
    const ProfileContent content(c.bytes, c.code_page);
    // Both sides may be nullopt, so a key that is not found differs from one whose value is empty.
    EXPECT_EQ(content.index().Find(c.section, c.key), c.value) << c.what;
    // The same lookup by the other route: the whole profile becomes code-page text first and is
    // then searched. Both routes must agree in every row, also where nothing is found.
    EXPECT_EQ(platform::FindProfileValue(platform::ProfileAsAnsiText(c.bytes, c.code_page),
                                         c.section, c.key),
              c.value)
        << c.what;
  }
}

struct WriteCase {
  const char* what;
  std::string before;
  unsigned code_page;
  const char* section;
  const char* key;
  const char* value;  // in the code page
  // The whole file expected after the write, mark included; nullopt when the value cannot be
  // converted and there is no new content to write.
  std::optional<std::string> after;
};

TEST(ProfileContentTest, WritesKeepTheEncodingAndEveryOtherCharacter) {
  // A missing section goes to the end of the file, a missing key after the last key of its section
  // and so before a comment that follows it. A rewritten line keeps the file's spelling of the key
  // but loses its blanks: " collectionCOUNT = 1 " becomes "collectionCOUNT=2", still ended by a
  // lone LF. Characters such as Ω and Ł must not pass through 1252 on the way, or they would come
  // back as question marks.
  const WriteCase cases[] = {
      {"UTF-16 LE: a new section, the characters the code page lacks kept",
       Utf16Le(u"; Ωmega\r\n[Paths]\r\nProgramPath=C:\\Glimmöra\\g.exe\r\nŁ=Łódź\r\n"), 1252,
       "Collections", "1", "C:\\Glimm\xF6ra\\Sch\xF6n\\pics.aur",
       Utf16Le(u"; Ωmega\r\n[Paths]\r\nProgramPath=C:\\Glimmöra\\g.exe\r\nŁ=Łódź\r\n"
               u"[Collections]\r\n1=C:\\Glimmöra\\Schön\\pics.aur\r\n")},
      {"UTF-16 LE: a key rewritten in place, the file's spelling and line ends kept",
       Utf16Le(u"[Status]\n collectionCOUNT = 1 \n\n[Other]\nx=Ω\n"), 1252, "status",
       "CollectionCount", "2", Utf16Le(u"[Status]\ncollectionCOUNT=2\n\n[Other]\nx=Ω\n")},
      {"UTF-16 LE: a new key after the last key of its section", Utf16Le(u"[S]\r\na=1\r\n; Ω\r\n"),
       1251, "S", "b", "\xCC\xEE", Utf16Le(u"[S]\r\na=1\r\nb=Мо\r\n; Ω\r\n")},
      {"UTF-16 BE stays big-endian (Wine)", Utf16Be(u"[S]\r\nk=Мо\r\n"), 1252, "S", "j", "x\xE9",
       Utf16Be(u"[S]\r\nk=Мо\r\nj=xé\r\n")},
      {"UTF-8 with its mark stays UTF-8 (Wine)", Utf8Marked("[S]\r\nk=1\r\n"), 1252, "S", "k",
       "x\xE9", Utf8Marked("[S]\r\nk=x\xC3\xA9\r\n")},
      {"UTF-16 LE in 932", Utf16Le(u"[S]\r\n"), 932, "S", "k", "\x95\x5C",
       Utf16Le(u"[S]\r\nk=表\r\n")},
      {"an odd last byte stays last", Utf16Le(u"[S]\r\nk=1\r\n") + "\x41", 1252, "S", "k", "2",
       Utf16Le(u"[S]\r\nk=2\r\n") + "\x41"},
      {"a lone surrogate elsewhere is kept", Utf16Le(u"[S]\r\nx=\xD83D\r\n"), 1252, "S", "k", "1",
       Utf16Le(u"[S]\r\nx=\xD83D\r\nk=1\r\n")},
      {"a byte that begins no character of the code page cannot be stored", Utf16Le(u"[S]\r\n"),
       932, "S", "k", "\x81", std::nullopt},
      {"a profile in the code page keeps its bytes", "[S]\r\nk=1\r\n", 1252, "S", "k", "Sch\xF6n",
       std::string("[S]\r\nk=Sch\xF6n\r\n")},
  };
  for (const WriteCase& c : cases) {
    const ProfileContent content(c.before, c.code_page);
    // Section, key and value are all code-page text; the byte E9 in 1252 is stored as 00 E9 in a
    // big-endian file and as C3 A9 in a UTF-8 one.
    const platform::ProfileValue values[] = {{c.section, c.key, c.value}};
    // The comparison covers every byte, so a change to any line other than the one written fails
    // the row too.
    EXPECT_EQ(content.WithValues(values), c.after) << c.what;
  }
}

TEST(ProfileContentTest, EncodingFromTheMark) {
  EXPECT_EQ(platform::EncodingOfProfile("[S]"), ProfileEncoding::kAnsi);
  EXPECT_EQ(platform::EncodingOfProfile(""), ProfileEncoding::kAnsi);
  // The mark alone decides, even with no text behind it.
  EXPECT_EQ(platform::EncodingOfProfile("\xFF\xFE"), ProfileEncoding::kUtf16LittleEndian);
  EXPECT_EQ(platform::EncodingOfProfile("\xFE\xFF"), ProfileEncoding::kUtf16BigEndian);
  EXPECT_EQ(platform::EncodingOfProfile("\xEF\xBB\xBF"), ProfileEncoding::kUtf8);
  // Two of the three bytes are not yet a mark, so they count as ordinary code-page text.
  EXPECT_EQ(platform::EncodingOfProfile("\xEF\xBB"), ProfileEncoding::kAnsi);
}

}  // namespace
