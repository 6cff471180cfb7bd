// Resolving once: what a Windows name is found to be, and that what the layer remembers
// (folder listings, folders found, the current directory, the drive table) never hides a
// change made by another program between two calls.

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/files/file.h"
#include "platform/files/file_info.h"
#include "platform/names/current_directory.h"
#include "platform/names/name_lookup.h"
#include "platform/names/resolve.h"
#include "support/temp_prefix.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempPrefix;

// C:\pkg holds Photo.JPG (5 bytes) and the folder Album; the current directory is C:\pkg.
class ResolveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pkg_ = prefix_.MakeFolderOnC("pkg");
    fs::create_directory(pkg_ + "/Album");
    TempPrefix::WriteFile(pkg_ + "/Photo.JPG", "12345");
    TempPrefix::ChangeHostDirectory(pkg_);
  }

  /// The name on disk that a Windows name finds, "" when it finds none, "-" when it
  /// names nothing at all.
  static std::string Found(const std::string& name) {
    auto path = platform::Resolve(name);
    if (!path) return "-";
    return path->exists ? path->name : "";
  }

  TempPrefix prefix_;
  std::string pkg_;
};

struct ResolveRow {
  const char* windows_path;
  const char* full_name;
  const char* host_name;  ///< the entry's name in its folder
  bool exists;
  long long size;  ///< of an existing regular file
};

TEST_F(ResolveTest, ExistingMissingAndOtherCase) {
  const ResolveRow rows[] = {
      {"C:\\pkg\\Photo.JPG", "C:\\pkg\\Photo.JPG", "Photo.JPG", true, 5},
      {"photo.jpg", "C:\\pkg\\photo.jpg", "Photo.JPG", true, 5},
      {"c:\\PKG\\PHOTO.jpg", "c:\\PKG\\PHOTO.jpg", "Photo.JPG", true, 5},
      {".\\photo.jpg ", "C:\\pkg\\photo.jpg", "Photo.JPG", true, 5},
      {"album\\..\\photo.jpg", "C:\\pkg\\photo.jpg", "Photo.JPG", true, 5},
      {"Missing.jpg", "C:\\pkg\\Missing.jpg", "Missing.jpg", false, 0},
      {"ALBUM\\New.jpg", "C:\\pkg\\ALBUM\\New.jpg", "New.jpg", false, 0},
      {"album\\", "C:\\pkg\\album\\", "Album", true, -1},
  };
  for (const ResolveRow& row : rows) {
    SCOPED_TRACE(row.windows_path);
    auto path = platform::Resolve(row.windows_path);
    ASSERT_TRUE(path);
    EXPECT_EQ(path->full_name, row.full_name);
    EXPECT_EQ(path->name, row.host_name);
    EXPECT_EQ(path->exists, row.exists);
    EXPECT_TRUE(fs::equivalent(fs::path(path->folder), fs::path(pkg_)) ||
                fs::equivalent(fs::path(path->folder), fs::path(pkg_ + "/Album")));
    if (row.size >= 0 && row.exists) {
      EXPECT_EQ(path->status.st_size, row.size);
    }
  }
  // Names that name nothing: a folder on the way is missing, or no folder.
  for (const char* name : {"Nowhere\\x.jpg", "Photo.JPG\\x", "a|b.jpg", "Q:\\x", "\\\\s\\x"}) {
    EXPECT_EQ(platform::Resolve(name), std::nullopt) << name;
  }
}

// Drive-absolute names are taken apart with the folder part parsed once and reused, and
// a plain name with the current directory's name worked out once: the second round
// answers from that, and must answer as the first did and as the full name made from the
// whole name says.
TEST_F(ResolveTest, FolderPartParsedOnceAnswersAsTheWholeName) {
  struct Row {
    const char* windows_path;
    const char* full_name;  ///< nullptr: names nothing
    const char* host_name;
    bool exists;
  };
  const Row rows[] = {
      {"C:\\pkg\\Photo.JPG", "C:\\pkg\\Photo.JPG", "Photo.JPG", true},
      {"c:\\PKG\\photo.jpg", "c:\\PKG\\photo.jpg", "Photo.JPG", true},
      {"C:/pkg//photo.jpg", "C:\\pkg\\photo.jpg", "Photo.JPG", true},
      {"C:\\pkg\\album\\..\\photo.jpg", "C:\\pkg\\photo.jpg", "Photo.JPG", true},
      {"C:\\pkg\\.\\photo.jpg. ", "C:\\pkg\\photo.jpg", "Photo.JPG", true},
      {"C:\\pkg\\a|b\\..\\photo.jpg", "C:\\pkg\\photo.jpg", "Photo.JPG", true},
      {"C:\\pkg\\Album\\..", "C:\\pkg", "pkg", true},
      {"C:\\pkg\\ALBUM\\New.jpg", "C:\\pkg\\ALBUM\\New.jpg", "New.jpg", false},
      {"C:\\New.jpg", "C:\\New.jpg", "New.jpg", false},
      {"photo.jpg", "C:\\pkg\\photo.jpg", "Photo.JPG", true},
      {"photo.jpg .", "C:\\pkg\\photo.jpg", "Photo.JPG", true},
      {"Album", "C:\\pkg\\Album", "Album", true},
      {"New.jpg", "C:\\pkg\\New.jpg", "New.jpg", false},
      {"p?.jpg", nullptr, "", false},
      {"C:\\pkg\\a|b\\photo.jpg", nullptr, "", false},
      {"C:\\pkg\\p?.jpg", nullptr, "", false},
      {"C:\\nowhere\\photo.jpg", nullptr, "", false},
  };
  for (int round = 0; round < 2; ++round) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.windows_path) + " round " + std::to_string(round));
      auto path = platform::Resolve(row.windows_path);
      if (row.full_name == nullptr) {
        EXPECT_EQ(path, std::nullopt);
        continue;
      }
      ASSERT_TRUE(path);
      EXPECT_EQ(path->full_name, row.full_name);
      EXPECT_EQ(path->full_name, platform::FullPathName(row.windows_path));
      EXPECT_EQ(path->name, row.host_name);
      EXPECT_EQ(path->exists, row.exists);
    }
  }
}

// Another program's create, delete and rename, each straight after a lookup that filled
// the cache (within one tick of the file system's clock, so the folder's stamp may not
// move): the next call sees each.
TEST_F(ResolveTest, ChangesBehindOurBackAreSeenByTheNextCall) {
  EXPECT_EQ(Found("photo.jpg"), "Photo.JPG");
  EXPECT_EQ(Found("other.jpg"), "");

  TempPrefix::WriteFile(pkg_ + "/Other.JPG", "x");
  EXPECT_EQ(Found("other.jpg"), "Other.JPG");

  // The exact spelling, made later, wins over the name found before.
  TempPrefix::WriteFile(pkg_ + "/photo.jpg", "y");
  EXPECT_EQ(Found("photo.jpg"), "photo.jpg");
  EXPECT_EQ(Found("PHOTO.JPG"), "Photo.JPG");  // "Photo.JPG" < "photo.jpg"

  ASSERT_EQ(std::rename((pkg_ + "/Other.JPG").c_str(), (pkg_ + "/Renamed.JPG").c_str()), 0);
  EXPECT_EQ(Found("other.jpg"), "");
  EXPECT_EQ(Found("renamed.jpg"), "Renamed.JPG");

  fs::remove(pkg_ + "/Renamed.JPG");
  EXPECT_EQ(Found("renamed.jpg"), "");
  EXPECT_FALSE(platform::QueryFileStatus("renamed.jpg"));

  // A folder on the way, renamed and replaced.
  EXPECT_EQ(Found("album\\x.jpg"), "");
  fs::rename(pkg_ + "/Album", pkg_ + "/Old");
  EXPECT_EQ(Found("album\\x.jpg"), "-");
  fs::create_directory(pkg_ + "/ALBUM");
  TempPrefix::WriteFile(pkg_ + "/ALBUM/X.JPG", "z");
  EXPECT_EQ(Found("album\\x.jpg"), "X.JPG");
}

// A folder whose stamp lies ahead of the clock (set by a tool, or another machine's
// clock) is no folder changed just now: it is read once, not on every lookup.
TEST_F(ResolveTest, FolderStampedInTheFutureIsReadOnce) {
  const timespec ahead[2] = {{0, UTIME_OMIT}, {time(nullptr) + 3600, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, pkg_.c_str(), ahead, 0), 0);
  EXPECT_EQ(Found("photo.jpg"), "Photo.JPG");
  const std::size_t scans = platform::NameLookupScanCount();
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Found("missing" + std::to_string(i)), "");
  EXPECT_EQ(Found("PHOTO.jpg"), "Photo.JPG");
  EXPECT_LE(platform::NameLookupScanCount(), scans + 1);
  // A real change afterwards moves the stamp back to now, and is seen.
  TempPrefix::WriteFile(pkg_ + "/Missing3", "");
  EXPECT_EQ(Found("missing3"), "Missing3");
}

// The current directory's folder moved away and another put in its place: names are
// taken in the folder that is now there, as chdir to the same name would.
TEST_F(ResolveTest, CurrentDirectoryReplacedIsReadAgain) {
  EXPECT_EQ(Found("photo.jpg"), "Photo.JPG");
  const std::string other = prefix_.MakeFolderOnC("other");
  TempPrefix::WriteFile(other + "/Photo.jpg", "other");
  fs::rename(pkg_, prefix_.drive_c() + "/moved");
  fs::rename(other, pkg_);
  TempPrefix::ChangeHostDirectory(pkg_);
  auto path = platform::Resolve("photo.jpg");
  ASSERT_TRUE(path && path->exists);
  EXPECT_EQ(path->name, "Photo.jpg");
  EXPECT_EQ(path->status.st_size, 5);
}

// A drive mapped elsewhere between two calls: names on it are found in the new folder,
// and the current directory is named through the new table.
TEST_F(ResolveTest, DriveTableChangedBetweenCalls) {
  const std::string first = prefix_.root() + "/first";
  const std::string second = prefix_.root() + "/second";
  fs::create_directories(first + "/Data");
  fs::create_directories(second + "/DATA");
  TempPrefix::WriteFile(first + "/Data/One.txt", "1");
  TempPrefix::WriteFile(second + "/DATA/Two.txt", "2");
  prefix_.MapDrive('d', first);
  EXPECT_EQ(Found("D:\\data\\one.txt"), "One.txt");
  EXPECT_EQ(Found("D:\\data\\two.txt"), "");

  prefix_.MapDrive('d', second);
  EXPECT_EQ(Found("D:\\data\\one.txt"), "");
  EXPECT_EQ(Found("D:\\data\\two.txt"), "Two.txt");

  prefix_.UnmapDrive('d');
  EXPECT_EQ(Found("D:\\data\\two.txt"), "-");

  // The current directory C:\pkg is named through a deeper drive once there is one.
  EXPECT_EQ(platform::GetCurrentDirectory(), "C:\\pkg");
  prefix_.MapDrive('p', pkg_);
  EXPECT_EQ(platform::GetCurrentDirectory(), "P:\\");
  prefix_.UnmapDrive('p');
  EXPECT_EQ(platform::GetCurrentDirectory(), "C:\\pkg");
}

// The same Windows folder in another prefix is another host folder: nothing found in
// one prefix answers in the next, even while the first is still there.
TEST_F(ResolveTest, RememberedFoldersBelongToTheirPrefix) {
  const std::string first_album = prefix_.MakeFolderOnC("Album");
  TempPrefix::WriteFile(first_album + "/One.jpg", "1");
  const auto in_first = platform::Resolve("C:\\album\\one.jpg");
  ASSERT_TRUE(in_first && in_first->exists);
  EXPECT_EQ(in_first->HostPath().rfind(prefix_.prefix(), 0), 0u);
  {
    TempPrefix second;
    const std::string second_album = second.MakeFolderOnC("ALBUM");
    TempPrefix::WriteFile(second_album + "/Two.jpg", "22");
    const auto one = platform::Resolve("C:\\album\\one.jpg");
    ASSERT_TRUE(one);
    EXPECT_FALSE(one->exists);
    const auto two = platform::Resolve("C:\\album\\two.jpg");
    ASSERT_TRUE(two && two->exists);
    EXPECT_EQ(two->HostPath().rfind(second.prefix(), 0), 0u) << two->HostPath();
  }
  EXPECT_EQ(Found("C:\\album\\one.jpg"), "One.jpg");
  EXPECT_EQ(Found("C:\\album\\two.jpg"), "");
}

// The same resolution serves every operation: a file not there is an answer, not an
// error, and what was found is acted on without looking it up again.
TEST_F(ResolveTest, OperationsActOnTheResolution) {
  auto missing = platform::Resolve("gone.jpg");
  ASSERT_TRUE(missing);
  platform::Status removed = platform::TryRemoveFile(*missing);
  ASSERT_FALSE(removed);
  EXPECT_EQ(removed.error().kind, platform::FileErrorKind::kFileNotFound);
  EXPECT_FALSE(platform::QueryFileStatus(*missing));

  platform::File file;
  ASSERT_TRUE(file.CreateForWriting(*missing));
  file.Write("abc", 3);
  file.Close();
  EXPECT_TRUE(fs::exists(pkg_ + "/gone.jpg"));
  EXPECT_FALSE(file.CreateForWriting(*platform::Resolve("GONE.JPG")));

  auto found = platform::Resolve("GONE.jpg");
  ASSERT_TRUE(found && found->exists);
  EXPECT_EQ(platform::QueryFileStatus(*found)->size, 3);
  EXPECT_TRUE(platform::TryRemoveFile(*found));
  EXPECT_FALSE(fs::exists(pkg_ + "/gone.jpg"));
  EXPECT_EQ(Found("gone.jpg"), "");

  auto folder = platform::Resolve("album");
  ASSERT_TRUE(folder && folder->exists);
  removed = platform::TryRemoveFile(*folder);
  ASSERT_FALSE(removed);
  EXPECT_EQ(removed.error().kind, platform::FileErrorKind::kAccessDenied);

  // Resolved for an open, a name the cache knows is opened without a stat of its own.
  auto for_open = platform::ResolveForOpen("photo.jpg");
  ASSERT_TRUE(for_open && for_open->exists);
  EXPECT_EQ(for_open->name, "Photo.JPG");
  platform::File source;
  ASSERT_TRUE(source.OpenForReading(*for_open));
  EXPECT_EQ(source.GetLength(), 5u);
}

}  // namespace
