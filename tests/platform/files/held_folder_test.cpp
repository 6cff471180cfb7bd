// HeldFolder: which folders can be held, which names below one it finds, and that it
// notices being swapped.
#include "platform/files/held_folder.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/files/file.h"
#include "support/temp_prefix.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing_support::TempPrefix;

class HeldFolderTest : public testing::Test {
 protected:
  // The folder "outside" lies under the prefix's root but not under drive C, so a link to it
  // leaves the drive while staying inside the temporary tree.
  HeldFolderTest() {
    prefix_.MakeFolderOnC("Viewer/Sunsets/Sub");
    prefix_.MakeFolderOnC("Albums/Sunsets");
    outside_ = prefix_.root() + "/outside";
    fs::create_directories(outside_);
  }
  std::string C(const std::string& relative) const { return prefix_.C(relative); }

  TempPrefix prefix_;
  std::string outside_;
};

TEST_F(HeldFolderTest, OpensFoldersAndLinksThatStayOnTheDrive) {
  // A relative link target counts from the folder that holds the link, here C:\Viewer, so this
  // leads to C:\Albums\Sunsets on the same drive.
  fs::create_directory_symlink("../Albums/Sunsets", C("Viewer/OnDrive"));
  fs::create_directory_symlink(outside_, C("Viewer/OffDrive"));
  fs::create_directory_symlink("../../..", C("Viewer/Up"));  // C:\Viewer\Up -> above drive_c
  struct Case {
    const char* folder;
    // Empty means that the folder must open.
    std::optional<FileErrorKind> refused;
  };
  const Case cases[] = {
      {R"(C:\Viewer\Sunsets\)", std::nullopt},
      {R"(c:\VIEWER\sunsets)", std::nullopt},
      {R"(C:\Viewer\OnDrive\)", std::nullopt},
      {R"(C:\)", std::nullopt},
      {R"(C:\Viewer\OffDrive\)", FileErrorKind::kAccessDenied},
      {R"(C:\Viewer\Up\)", FileErrorKind::kAccessDenied},
      {R"(C:\Viewer\Missing\)", FileErrorKind::kFileNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    const platform::ErrorOr<HeldFolder> held = HeldFolder::Open(c.folder);
    EXPECT_EQ(static_cast<bool>(held), !c.refused.has_value());
    // The error is read only when a refusal was expected and came; a mismatch has already been
    // reported above.
    if (c.refused && !held) {
      EXPECT_EQ(held.error().kind, *c.refused);
    }
  }
}

TEST_F(HeldFolderTest, FindsNamesBelowItOnly) {
  TempPrefix::WriteFile(C("Viewer/Sunsets/A.jpg"), "A");
  TempPrefix::WriteFile(C("Viewer/Sunsets/Sub/b.jpg"), "B");
  fs::create_directory_symlink(outside_, C("Viewer/Sunsets/Out"));
  fs::create_directory_symlink("Sub", C("Viewer/Sunsets/In"));
  const platform::ErrorOr<HeldFolder> held = HeldFolder::Open(R"(C:\Viewer\Sunsets\)");
  ASSERT_TRUE(held);
  struct Case {
    const char* name;
    // Being below is decided by the name alone: names under Out or Missing count as below though
    // they cannot be found, while SunsetsX does not pass for Sunsets just because it starts alike.
    bool below;
    // Found means the containing folder was reached and the name is usable; the file itself may be
    // absent, as with new.jpg, which has exists false.
    bool found;
    const char* on_disk;
    bool exists;
  };
  const Case cases[] = {
      {R"(c:\viewer\sunsets\a.jpg)", true, true, "A.jpg", true},
      {R"(C:\Viewer\Sunsets\new.jpg)", true, true, "new.jpg", false},
      {R"(C:\Viewer\Sunsets\sub\B.JPG)", true, true, "b.jpg", true},
      {R"(C:\Viewer\Sunsets\In\b.jpg)", true, true, "b.jpg", true},
      {R"(C:\Viewer\Sunsets\Out\x.jpg)", true, false, "", false},
      {R"(C:\Viewer\Sunsets\Missing\x.jpg)", true, false, "", false},
      {R"(C:\Viewer\Sunsets\nul.jpg)", true, false, "", false},
      {R"(C:\Viewer\Sunsets\a?.jpg)", true, false, "", false},
      {R"(C:\Viewer\Sunsets\)", false, false, "", false},
      {R"(C:\Viewer\SunsetsX\a.jpg)", false, false, "", false},
      {R"(C:\Viewer\a.jpg)", false, false, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts as the wrong answer, so the check fails if Find leaves it unset.
    bool below = !c.below;
    const platform::ErrorOr<HeldEntry> entry = held->Find(c.name, &below);
    EXPECT_EQ(below, c.below);
    ASSERT_EQ(static_cast<bool>(entry), c.found);
    // A missing entry has no name or exists flag to compare.
    if (!entry) continue;
    // An existing file gives its spelling on disk, A.jpg for a.jpg; a new one keeps the caller's.
    EXPECT_EQ(entry->name, c.on_disk);
    EXPECT_EQ(entry->exists, c.exists);
  }
}

// Files made through an entry land in the folder held, whatever its name leads to now.
TEST_F(HeldFolderTest, AFolderSwappedForALinkKeepsItsFilesAndIsNoticed) {
  const platform::ErrorOr<HeldFolder> held = HeldFolder::Open(R"(C:\Viewer\Sunsets\)");
  ASSERT_TRUE(held);
  EXPECT_TRUE(held->StillInPlace());
  // The exchange needs both names to exist, so the link is made first under another name.
  fs::create_directory_symlink(outside_, C("Viewer/Decoy"));
  // Swaps the two names in one step: Sunsets becomes the link to outside_, and Decoy becomes the
  // real folder.
  ASSERT_EQ(syscall(SYS_renameat2, AT_FDCWD, C("Viewer/Sunsets").c_str(), AT_FDCWD,
                    C("Viewer/Decoy").c_str(), RENAME_EXCHANGE),
            0);
  // The path now leads outside, but the search starts from the folder held open, not from the
  // path.
  const platform::ErrorOr<HeldEntry> entry = held->Find(R"(C:\Viewer\Sunsets\new.jpg)");
  ASSERT_TRUE(entry);
  File file;
  ASSERT_TRUE(file.CreateForWriting(*entry));
  file.Write("N", 1);
  file.Close();
  // The held folder goes by the name Decoy now, so the new file appears there.
  EXPECT_EQ(TempPrefix::ReadFile(C("Viewer/Decoy/new.jpg")), "N");
  EXPECT_TRUE(fs::is_empty(outside_));
  // Holding on to the folder does not hide the swap; a caller has to ask.
  EXPECT_FALSE(held->StillInPlace());
}

}  // namespace
}  // namespace platform
