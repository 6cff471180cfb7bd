#include "install/string_table.h"

#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(StringTableTest, TextsByIdAreExact) {
  const std::string email = SupportEmailAddress();
  const std::string site = WebSiteAddress();
  ASSERT_FALSE(email.empty());
  ASSERT_FALSE(site.empty());

  const struct {
    int id;
    std::string text;
  } cases[] = {
      {200, "Cannot find [collection.ini] file."},
      {201, "Cannot find [filelist.txt] file."},
      {202, "Missing [BaseDir] in the collection.ini file. Contact " + email + "."},
      {203,
       "You are installing an image collection that needs the Glimmora software.\n\nGlimmora "
       "does not seem to be installed on this system. Please go to " +
           site + " to download Glimmora today!"},
      {205, "No files to install. Contact " + email + "."},
      {206,
       "You do not have enough disk space to install this collection. Please free up at least "
       "%dk on the %s drive."},
      {207, "Unable to copy [%s] to [%s]"},
      {209, "Unable to create directory [%s]. Check your disk space and write permissions.\n"},
      {210, "Initializing"},
      {211, "Launching Glimmora!"},
  };
  for (const auto& c : cases) EXPECT_EQ(LoadString(c.id), c.text) << "id " << c.id;
}

TEST(StringTableTest, FormattedNotInArchiveNamesTheEntryAndTheAddress) {
  // The address goes in as plain text, whatever it holds.
  EXPECT_EQ(FormatString(IDS_NOT_IN_ARCHIVE, {" a%s.jpg "}),
            "Setup has encountered a problem. [ a%s.jpg ] does not exist in the archive. "
            "Contact " +
                SupportEmailAddress() + ".\n");
}

TEST(StringTableTest, IdsOutsideTheTableHaveNoText) {
  for (const int id : {0, 199, 208, 212, -1}) EXPECT_EQ(LoadString(id), "") << id;
}

TEST(FormatTextTest, SubstitutesTypedArgumentsOnly) {
  const std::int64_t big = std::int64_t{5} << 40;
  EXPECT_EQ(FormatText("[%s] to [%s]", {"C:\\pkg\\a.jpg", "c:\\v\\a.jpg"}),
            "[C:\\pkg\\a.jpg] to [c:\\v\\a.jpg]");
  EXPECT_EQ(FormatText("%dk on the %s drive.", {big, "C:\\"}),
            std::to_string(big) + "k on the C:\\ drive.");
  EXPECT_EQ(FormatText("%d", {std::numeric_limits<std::int64_t>::min()}), "-9223372036854775808");
  EXPECT_EQ(FormatText("%d", {-5}), "-5");
  // Arguments are never read as patterns.
  EXPECT_EQ(FormatText("[%s]", {"%s%d%%%n"}), "[%s%d%%%n]");
  // Each argument is written by its own kind.
  EXPECT_EQ(FormatText("%s|%d", {7, "x"}), "7|x");
  // Missing arguments leave their directives; extra ones are dropped.
  EXPECT_EQ(FormatText("%s and %s", {"one"}), "one and %s");
  EXPECT_EQ(FormatText("none", {"extra", 1}), "none");
  // "%%" is a percent sign; other sequences and a lone "%" at the end stay.
  EXPECT_EQ(FormatText("100%% %x %", {}), "100% %x %");
  // Texts with NUL bytes are copied whole.
  EXPECT_EQ(FormatText("[%s]", {std::string("a\0b", 3)}), std::string("[a\0b]", 5));
}

}  // namespace
