// GetDirectoryPart and GetDriveRoot: pure text, searched by character of the code page.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fs/file_system.h"
#include "support/test_locales.h"

namespace {

using testing_support::TestLocale;

struct PartCase {
  std::string path;
  std::string with_drive;     // GetDirectoryPart(path, 1)
  std::string without_drive;  // GetDirectoryPart(path, 0)
  std::string drive_root;     // GetDriveRoot(path)
};

void CheckParts(const std::vector<PartCase>& cases) {
  const CFileSystem fs;
  for (const PartCase& c : cases) {
    SCOPED_TRACE("path: " + c.path);
    EXPECT_EQ(fs.GetDirectoryPart(c.path, 1), c.with_drive);
    EXPECT_EQ(fs.GetDirectoryPart(c.path, 0), c.without_drive);
    EXPECT_EQ(fs.GetDriveRoot(c.path), c.drive_root);
  }
}

TEST(PathPartsTest, SingleByteAndUtf8Paths) {
  CheckParts({
      {R"(c:\dir\sub\file.ext)", R"(c:\dir\sub\)", R"(\dir\sub\)", R"(c:\)"},
      {R"(c:\dir\sub\)", R"(c:\dir\sub\)", R"(\dir\sub\)", R"(c:\)"},
      {R"(c:\dir\file)", R"(c:\dir\)", R"(\dir\)", R"(c:\)"},
      {R"(c:\)", R"(c:\)", R"(\)", R"(c:\)"},
      {"file.ext", "", "", ""},
      {"c:file.ext", "", "", "c:"},
      {"c:", "", "", "c:"},
      {R"(dir\file)", R"(dir\)", R"(dir\)", ""},
      {R"(\\server\share\file)", R"(\\server\share\)", R"(\\server\share\)", ""},
      {R"(\\)", R"(\\)", R"(\\)", ""},
      {R"(\file)", R"(\)", R"(\)", ""},
      {"", "", "", ""},
      // The first ":\" decides the root; the drive designator dropped is the first ":".
      {R"(c:\a:\b\f)", R"(c:\a:\b\)", R"(\a:\b\)", R"(c:\)"},
      {R"(c:x:\f)", R"(c:x:\)", R"(x:\)", R"(c:x:\)"},
      // Forward slashes are no separators in these texts.
      {"c:/dir/file", "", "", "c:"},
      // UTF-8 letters never contain a byte that looks like "\" or ":".
      {"c:\\Bilder\\\xC3\xA9t\xC3\xA9\\f.jpg", "c:\\Bilder\\\xC3\xA9t\xC3\xA9\\",
       "\\Bilder\\\xC3\xA9t\xC3\xA9\\", "c:\\"},
  });
}

TEST(PathPartsTest, Latin1BytesAboveAsciiAreLetters) {
  GLIMMORA_USE_LOCALE(locale, TestLocale::kLatin1);
  CheckParts({
      {"c:\\\xC9t\xE9\\f.jpg", "c:\\\xC9t\xE9\\", "\\\xC9t\xE9\\", "c:\\"},
  });
}

// In Shift_JIS 表 is 0x95 0x5C: its second byte has the value of "\" but is no separator.
TEST(PathPartsTest, ShiftJisTrailByteIsNoSeparator) {
  GLIMMORA_USE_LOCALE(locale, TestLocale::kShiftJis);
  const std::string hyo = "\x95\x5C";
  CheckParts({
      {"c:\\dir\\" + hyo, "c:\\dir\\", "\\dir\\", "c:\\"},
      {"c:\\" + hyo + "\\file", "c:\\" + hyo + "\\", "\\" + hyo + "\\", "c:\\"},
      {"c:\\" + hyo + hyo + "x", "c:\\", "\\", "c:\\"},
      {hyo, "", "", ""},
      {hyo + "\\" + hyo, hyo + "\\", hyo + "\\", ""},
      {"c:" + hyo, "", "", "c:"},
      {"\\\\" + hyo + "\\f", "\\\\" + hyo + "\\", "\\\\" + hyo + "\\", ""},
  });
}

}  // namespace
