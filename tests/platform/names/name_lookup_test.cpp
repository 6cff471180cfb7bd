// Names matched without regard to case, and the per-folder cache behind it.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files/file.h"
#include "platform/files/file_info.h"
#include "platform/names/name_lookup.h"
#include "platform/names/resolve.h"
#include "support/temp_prefix.h"
#include "support/test_locales.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempPrefix;

class NameLookupTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = prefix_.MakeFolderOnC("pkg"); }

  void Touch(const std::string& name) const { TempPrefix::WriteFile(folder_ + "/" + name, ""); }

  /// The on-disk name that a Windows name below C:\pkg finds, or "" when it finds none.
  std::string Found(const std::string& name) const {
    auto host = platform::ResolveHostFile("C:\\pkg\\" + name);
    if (!host || !host->exists) return "";
    return fs::path(host->path).filename().string();
  }

  // Moves the folder's modification time well ahead, as a later change would: an
  // outside change made in the clock tick of our own scan would leave the time as it
  // was, which the cache cannot see.
  void MoveFolderTimeForward() const {
    struct stat st {};
    ASSERT_EQ(stat(folder_.c_str(), &st), 0);
    const timespec times[2] = {{0, UTIME_OMIT}, {st.st_mtim.tv_sec + 10, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, folder_.c_str(), times, 0), 0);
  }

  TempPrefix prefix_;
  std::string folder_;
};

TEST_F(NameLookupTest, ExactSpellingFirstThenFirstInByteOrder) {
  for (const char* name : {"abc", "ABC", "aBc", "Abc"}) Touch(name);
  struct {
    const char* asked;
    const char* found;
  } const cases[] = {
      {"abc", "abc"}, {"ABC", "ABC"},
      {"aBc", "aBc"}, {"abC", "ABC"},  // "ABC" < "Abc" < "aBc" < "abc" in byte order
      {"ABc", "ABC"}, {"abcd", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Found(c.asked), c.found) << c.asked;
}

TEST_F(NameLookupTest, EveryComponentIgnoresCase) {
  fs::create_directories(folder_ + "/Sub/Deeper");
  TempPrefix::WriteFile(folder_ + "/Sub/Deeper/Pic.JPG", "x");
  EXPECT_EQ(Found("SUB\\deeper\\pic.jpg"), "Pic.JPG");
  EXPECT_EQ(Found("sub\\DEEPER\\"), "Deeper");
}

// Windows names are in the viewer's code page (1252 under C.UTF-8), host names in
// UTF-8; letters fold in Unicode, whatever the process's own locale says.
TEST_F(NameLookupTest, NonAsciiLettersFoldInUnicodeWhateverTheLocale) {
  Touch(
      "\xC3\x9C"
      "ber.jpg");                  // Über.jpg
  Touch("\xC3\x89t\xC3\xA9.jpg");  // Été.jpg
  Touch("\xE2\x84\xAA.jpg");       // the Kelvin sign: no case of its own
  for (const auto which :
       {testing_support::TestLocale::kUtf8, testing_support::TestLocale::kLatin1}) {
    GLIMMORA_USE_LOCALE(locale, which);
    EXPECT_EQ(Found("\xFC"
                    "BER.JPG"),
              "\xC3\x9C"
              "ber.jpg");
    EXPECT_EQ(Found("\xE9T\xC9.JPG"), "\xC3\x89t\xC3\xA9.jpg");
    EXPECT_EQ(Found("k.jpg"), "");  // K is no Kelvin sign
    // UTF-8 bytes as a Windows name are other characters in 1252 (Ã¼...).
    EXPECT_EQ(Found("\xC3\xBC"
                    "ber.jpg"),
              "");
  }
}

TEST_F(NameLookupTest, CreatedNamesKeepTheCallersCaseAndHaveNoTwins) {
  ASSERT_TRUE(platform::CreateDirectory("C:\\pkg\\Sunsets"));
  EXPECT_TRUE(fs::is_directory(folder_ + "/Sunsets"));
  EXPECT_FALSE(platform::CreateDirectory("C:\\pkg\\sunsets"));
  EXPECT_FALSE(platform::CreateDirectory("C:\\pkg\\SUNSETS\\"));

  platform::File file;
  ASSERT_TRUE(file.CreateForWriting("C:\\pkg\\SUNSETS\\Beach.JPG"));
  file.Close();
  EXPECT_TRUE(fs::exists(folder_ + "/Sunsets/Beach.JPG"));
  EXPECT_FALSE(file.CreateForWriting("c:\\pkg\\sunsets\\beach.jpg"));

  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder_)) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"Sunsets"});
}

// The layer's own creates and deletes keep the cache current without a new scan.
TEST_F(NameLookupTest, OwnCreateAndDeleteKeepTheCacheCurrent) {
  for (int i = 0; i < 50; ++i) Touch("file" + std::to_string(i));
  EXPECT_EQ(Found("NEW.TXT"), "");  // fills the cache
  const std::size_t scans = platform::NameLookupScanCount();

  platform::File file;
  ASSERT_TRUE(file.CreateForWriting("C:\\pkg\\New.txt"));
  file.Close();
  EXPECT_EQ(Found("NEW.TXT"), "New.txt");
  ASSERT_TRUE(platform::CreateDirectory("C:\\pkg\\Folder"));
  EXPECT_EQ(Found("FOLDER\\"), "Folder");

  ASSERT_TRUE(TempPrefix::RemoveFile("c:\\pkg\\new.TXT"));
  EXPECT_FALSE(fs::exists(folder_ + "/New.txt"));
  EXPECT_EQ(Found("NEW.TXT"), "");
  EXPECT_EQ(Found("new.txt"), "");
  EXPECT_EQ(platform::NameLookupScanCount(), scans);
}

TEST_F(NameLookupTest, RemovingTheFirstOfSeveralCandidatesFindsTheNext) {
  Touch("ABC");
  Touch("Abc");
  EXPECT_EQ(Found("abc"), "ABC");
  ASSERT_TRUE(TempPrefix::RemoveFile("C:\\pkg\\ABC"));
  EXPECT_EQ(Found("abc"), "Abc");
}

TEST_F(NameLookupTest, RenameOutsideTheLayerIsNoticed) {
  Touch("Old.txt");
  EXPECT_EQ(Found("OLD.TXT"), "Old.txt");
  EXPECT_EQ(Found("NEW.TXT"), "");

  ASSERT_EQ(std::rename((folder_ + "/Old.txt").c_str(), (folder_ + "/New.txt").c_str()), 0);
  MoveFolderTimeForward();
  EXPECT_EQ(Found("NEW.TXT"), "New.txt");
  EXPECT_EQ(Found("OLD.TXT"), "");
}

// A rename whose tool puts the folder's modification time back is still noticed.
TEST_F(NameLookupTest, RenameWithTheOldTimePutBackIsNoticed) {
  Touch("Old.txt");
  struct stat before {};
  ASSERT_EQ(stat(folder_.c_str(), &before), 0);
  EXPECT_EQ(Found("OLD.TXT"), "Old.txt");
  ASSERT_EQ(std::rename((folder_ + "/Old.txt").c_str(), (folder_ + "/OLD.txt").c_str()), 0);
  const timespec times[2] = {before.st_atim, before.st_mtim};  // as it was
  ASSERT_EQ(utimensat(AT_FDCWD, folder_.c_str(), times, 0), 0);
  EXPECT_EQ(Found("old.TXT"), "OLD.txt");
}

TEST_F(NameLookupTest, BigFolderIsScannedOnceForManyLookups) {
  for (int i = 0; i < 2000; ++i) Touch("Picture" + std::to_string(i) + ".JPG");
  const std::size_t scans = platform::NameLookupScanCount();
  for (int i = 0; i < 200; ++i) {
    EXPECT_EQ(Found("picture" + std::to_string(i * 7) + ".jpg"),
              "Picture" + std::to_string(i * 7) + ".JPG");
    EXPECT_EQ(Found("missing" + std::to_string(i) + ".jpg"), "");
  }
  EXPECT_EQ(platform::NameLookupScanCount(), scans + 1);
}

}  // namespace
