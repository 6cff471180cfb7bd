/*
 * Drives the profile store against real files in a temporary prefix and checks the bytes, modes,
 * owners and folder contents left on disk. ProfileStoreTest owns the prefix, and C() turns a path
 * on drive C: into a host path; derived fixtures add tables of names and modes, or a rival lock
 * holder. The program also defines platform::BeforeProfileReplace, so a test can install a hook
 * that inspects or stops a write just before its swap. That hook is global state, so TearDown
 * clears it. Snapshot() turns a folder tree into a comparable map, which exposes twins and
 * leftover temporary files.
 */
#include "platform/profiles/profile_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files/file_error.h"
#include "platform/names/resolve.h"
#include "platform/profiles/profile_lock.h"
#include "platform/profiles/profile_replace_seam.h"
#include "platform/profiles/profile_text.h"
#include "support/temp_prefix.h"
#include "support/test_locales.h"
#include "support/unprivileged.h"

namespace {

// What happens between the new content being complete beside the profile and its
// replacing the profile: this program links its own definition of that moment.
std::mutex g_before_replace_mutex;
// Empty means that no test has a say and the replacement goes ahead. Guarded by
// g_before_replace_mutex.
std::function<bool(const std::string&)> g_before_replace;

// The hook stays installed until the next call. A hook that captures a test's locals by reference
// must therefore be gone before that test ends.
void SetBeforeReplace(std::function<bool(const std::string&)> hook) {
  std::lock_guard<std::mutex> lock(g_before_replace_mutex);
  g_before_replace = std::move(hook);
}

}  // namespace

// Returning false makes the write fail with the old profile in place; without a hook the answer is
// true.
bool platform::BeforeProfileReplace(const std::string& temp_path) {
  std::function<bool(const std::string&)> hook;
  {
    // The hook is copied under the lock and called after it is released. The mutex is not
    // recursive, so a hook that called SetBeforeReplace while it was held would deadlock.
    std::lock_guard<std::mutex> lock(g_before_replace_mutex);
    hook = g_before_replace;
  }
  return !hook || hook(temp_path);
}

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing_support::TempPrefix;

// Every file below a folder (links as links), by path relative to it, with its bytes.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
  std::map<std::string, std::string> files;
  // The iterator does not descend into linked folders by default, so a link shows up as one entry
  // and its target's files are not listed under it.
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string relative = entry.path().lexically_relative(folder).string();
    // Links have to be tested first: is_regular_file() follows a link, so a link to a file would
    // otherwise be recorded as a plain file with its target's bytes.
    if (entry.is_symlink()) {
      files[relative] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      files[relative] = TempPrefix::ReadFile(entry.path().string());
    } else {
      // The trailing slash keeps a folder apart from an empty file of the same name, and lets a
      // comparison notice a folder that was created but left empty.
      files[relative + "/"] = "";
    }
  }
  return files;
}

// Uses lstat, so a link gives its own mode and not its target's. The mask 07777 keeps the set-ID
// and sticky bits along with the nine permission bits. After a failed lstat the zeroed struct
// gives mode 0.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

class ProfileStoreTest : public testing::Test {
 protected:
  // Hooks here capture locals by reference; left installed, one would be called by a later test's
  // write after those locals are gone.
  void TearDown() override { SetBeforeReplace(nullptr); }

  // Takes a relative host path with forward slashes, spelled as on disk: nothing here ignores
  // case, unlike the profile names given to the store.
  std::string C(const std::string& relative) const { return prefix_.drive_c() + "/" + relative; }

  TempPrefix prefix_;
};

// ---------------------------------------------------------------------------------
// Which file a name denotes. Each case has one file "[S]\r\nk=old\r\n" at `existing`
// (relative to drive C:'s folder), runs in C:\pkg, reads k and writes k=new through
// `name`, and expects exactly the file at `target` to change ("" when the write must
// fail), nothing else created.

struct NameCase {
  const char* what;
  // Empty when the case starts without a profile.
  std::string existing;
  std::string name;
  std::string target;
};

// The test framework prints a parameter through this operator, so a failing case is shown by its
// description.
std::ostream& operator<<(std::ostream& out, const NameCase& c) { return out << c.what; }

class ProfileNameTest : public ProfileStoreTest, public testing::WithParamInterface<NameCase> {};

// Runs one row: set up the file, read a string and an integer through the name, write through it,
// then compare all of drive C: with what the row allows.
TEST_P(ProfileNameTest, ReadsAndWritesTheFileItNames) {
  const NameCase& c = GetParam();
  prefix_.MakeFolderOnC("pkg/sub");
  // The working folder gives the relative names their meaning: sub\a.ini has to reach
  // pkg/sub/a.ini. It also makes pkg a tempting wrong answer for a bare name.
  TempPrefix::ChangeHostDirectory(C("pkg"));
  if (!c.existing.empty()) TempPrefix::WriteFile(C(c.existing), "[S]\r\nk=old\r\n");
  // Taken after the set-up and before any call of the store, so pkg, pkg/sub and the existing file
  // count as expected and any later change stands out.
  std::map<std::string, std::string> expected = Snapshot(prefix_.drive_c());

  // The old value can be read only if the name leads to the file that was set up. With existing
  // pkg/glimmora.ini and target windows/glimmora.ini the read must miss, and the write then makes
  // a second file.
  const bool found = !c.target.empty() && c.target == c.existing;
  EXPECT_EQ(GetProfileString("S", "k", "none", 512, c.name), found ? "old" : "none");
  // The value "old" starts with no digit, so a found key reads as 0, while a missing one gives the
  // default 7. The two results tell the cases apart.
  EXPECT_EQ(GetProfileInt("S", "k", 7, c.name), found ? 0 : 7);

  const bool written = static_cast<bool>(WriteProfileString("S", "k", "new", c.name));
  EXPECT_EQ(written, !c.target.empty());
  // One assignment covers both outcomes: it replaces the bytes of an existing entry or adds the
  // entry of a new file. For a write that must fail the map stays as it was.
  if (!c.target.empty()) expected[c.target] = "[S]\r\nk=new\r\n";
  EXPECT_EQ(Snapshot(prefix_.drive_c()), expected);
  if (written) {
    // Reading back through the same name shows that read and write agree on the file, also when it
    // did not exist at the first read.
    EXPECT_EQ(GetProfileString("S", "k", "none", 512, c.name), "new");
  }
}

// Where a file exists under another spelling, the target keeps the spelling on disk, so
// windows/GLIMMORA.INI is changed and no glimmora.ini appears. An empty target marks names that
// must fail to write and read as defaults: missing folders, a folder in the file's place, a
// forbidden character, and a drive with no medium. C:a.ini has a directory part although it has no
// separator, so it resolves against the current folder, pkg, and not the Windows directory.
INSTANTIATE_TEST_SUITE_P(
    Table, ProfileNameTest,
    testing::Values(
        NameCase{"a bare name makes a new file in the Windows directory", "", "glimmora.ini",
                 "windows/glimmora.ini"},
        NameCase{"a bare name finds the file in the Windows directory", "windows/glimmora.ini",
                 "glimmora.ini", "windows/glimmora.ini"},
        NameCase{"a bare name in another case finds it; no twin", "windows/GLIMMORA.INI",
                 "glimmora.ini", "windows/GLIMMORA.INI"},
        NameCase{"a bare name never means the current directory", "pkg/glimmora.ini",
                 "glimmora.ini", "windows/glimmora.ini"},
        NameCase{"a full path", "pkg/collectn.ini", "C:\\pkg\\collectn.ini", "pkg/collectn.ini"},
        NameCase{"a full path in another case", "pkg/collectn.ini", "c:\\PKG\\COLLECTN.INI",
                 "pkg/collectn.ini"},
        NameCase{"a full path with slashes and doubled separators", "pkg/collectn.ini",
                 "C:/pkg//collectn.ini", "pkg/collectn.ini"},
        NameCase{"a full path to a new file", "", "C:\\pkg\\new.ini", "pkg/new.ini"},
        NameCase{"relative with a backslash", "pkg/sub/a.ini", "sub\\a.ini", "pkg/sub/a.ini"},
        NameCase{"relative with a slash", "pkg/a.ini", "./a.ini", "pkg/a.ini"},
        NameCase{"relative with dots", "windows/a.ini", "..\\windows\\a.ini", "windows/a.ini"},
        NameCase{"a drive designator alone is a directory part", "pkg/a.ini", "C:a.ini",
                 "pkg/a.ini"},
        NameCase{"a missing folder in a full path fails", "", "C:\\nope\\a.ini", ""},
        NameCase{"a missing folder in a relative path fails", "", "nope\\deeper\\a.ini", ""},
        NameCase{"a folder is no profile", "", "C:\\pkg\\sub", ""},
        NameCase{"a forbidden character names nothing", "", "C:\\pkg\\a?.ini", ""},
        NameCase{"a drive with no medium", "", "Q:\\a.ini", ""}));

// Renaming the folder leaves no lower-case windows on disk. The write must find WINDOWS and put
// the file there, not make a second folder beside it.
TEST_F(ProfileStoreTest, WindowsDirectoryMatchedWithoutRegardToCase) {
  fs::rename(C("windows"), C("WINDOWS"));
  ASSERT_TRUE(WriteProfileString("Section", "key", "value", "glimmora.ini"));
  EXPECT_EQ(TempPrefix::ReadFile(C("WINDOWS/glimmora.ini")), "[Section]\r\nkey=value\r\n");
  EXPECT_FALSE(fs::exists(C("windows")));
}

// In code page 932 the second byte of this character is 5C, the code of a backslash. A search for
// separators byte by byte would see a directory part and look in the current folder.
TEST_F(ProfileStoreTest, TrailByteThatLooksLikeABackslashIsNoDirectoryPart) {
  GLIMMORA_USE_LOCALE(locale, testing_support::TestLocale::kShiftJis);
  // The viewer's code page is 932 there, and Wine keeps the name in UTF-8.
  const testing_support::ScopedEnvironmentVariable japanese("LC_ALL", "ja_JP.UTF-8");
  platform::ResetDefaultResolver();
  // 表 is 95 5C: a bare name, so it lies in the Windows directory.
  ASSERT_TRUE(WriteProfileString("S", "k", "v", "\x95\x5C.ini"));
  // E8 A1 A8 is the same character in UTF-8, so the name was converted from the code page on its
  // way to the host.
  EXPECT_EQ(TempPrefix::ReadFile(C("windows/\xE8\xA1\xA8.ini")), "[S]\r\nk=v\r\n");
}

TEST_F(ProfileStoreTest, NewFileIsFoundInAnyCaseAtOnce) {
  // A miss fills the folder's lookup cache; the write must keep it current.
  EXPECT_EQ(GetProfileString("S", "k", "none", 512, "OTHER.INI"), "none");
  ASSERT_TRUE(WriteProfileString("S", "k", "v", "glimmora.ini"));
  // The folder was already looked up for OTHER.INI, before this file existed. A lookup cache left
  // stale by the write would miss the new file here.
  EXPECT_EQ(GetProfileString("S", "k", "none", 512, "GLIMMORA.INI"), "v");
  ASSERT_TRUE(WriteProfileString("S", "k", "w", "Glimmora.Ini"));
  // Three spellings were used, yet one file remains, under the spelling that created it.
  EXPECT_EQ(Snapshot(C("windows")),
            (std::map<std::string, std::string>{{"glimmora.ini", "[S]\r\nk=w\r\n"}}));
}

// Changes the file behind the store's back between reads, so content remembered from an earlier
// read would give a wrong answer.
TEST_F(ProfileStoreTest, EveryReadSeesTheFileAsItIsNow) {
  const std::string file = C("windows/glimmora.ini");
  TempPrefix::WriteFile(file, "[S]\r\nk=1\r\n");
  EXPECT_EQ(GetProfileInt("S", "k", 0, "glimmora.ini"), 1);
  // The new content has the same length as the old, 10 bytes, so a check of the size alone would
  // not notice the change.
  TempPrefix::WriteFile(file, "[S]\r\nk=2\r\n");
  EXPECT_EQ(GetProfileInt("S", "k", 0, "glimmora.ini"), 2);
  fs::remove(file);
  EXPECT_EQ(GetProfileInt("S", "k", 0, "glimmora.ini"), 0);
  // The file is gone, so the default is returned, and a default loses its trailing spaces.
  EXPECT_EQ(GetProfileString("S", "k", "gone  ", 512, "glimmora.ini"), "gone");
}

// The size of 512 includes room for a terminating zero, so 511 of the 700 characters come back.
TEST_F(ProfileStoreTest, LongValueIsCutToTheBuffer) {
  TempPrefix::WriteFile(C("windows/glimmora.ini"), "[S]\r\nk=" + std::string(700, 'x') + "\r\n");
  EXPECT_EQ(GetProfileString("S", "k", "", 512, "glimmora.ini"), std::string(511, 'x'));
}

// The mark must not hide the first header from a read, and a write must leave it as the first
// bytes. The added line ends in LF because the file's other lines do.
TEST_F(ProfileStoreTest, ByteOrderMarkSkippedAndKept) {
  const std::string file = C("windows/glimmora.ini");
  TempPrefix::WriteFile(file, "\xEF\xBB\xBF[S]\nk=1\n");
  EXPECT_EQ(GetProfileInt("S", "k", 0, "glimmora.ini"), 1);
  ASSERT_TRUE(WriteProfileString("S", "j", "2", "glimmora.ini"));
  EXPECT_EQ(TempPrefix::ReadFile(file), "\xEF\xBB\xBF[S]\nk=1\nj=2\n");
}

// ---------------------------------------------------------------------------------
// Read-only files, modes and owners.

struct ModeCase {
  // Set on the file before the write and expected unchanged after it, whether or not the write
  // succeeds.
  mode_t mode;
  bool writable;
};

std::ostream& operator<<(std::ostream& out, const ModeCase& c) { return out << std::oct << c.mode; }

class ProfileModeTest : public ProfileStoreTest, public testing::WithParamInterface<ModeCase> {};

// Root may open a file for writing whatever its mode, so the system's own check would not refuse
// here. The result has to come from the mode's owner write bit, for any user running the test.
TEST_P(ProfileModeTest, OwnerWriteBitDecidesAlsoForRoot) {
  const std::string file = C("windows/glimmora.ini");
  TempPrefix::WriteFile(file, "[S]\r\nk=old\r\n");
  ASSERT_EQ(::chmod(file.c_str(), GetParam().mode), 0);
  EXPECT_EQ(static_cast<bool>(WriteProfileString("S", "k", "new", "glimmora.ini")),
            GetParam().writable);
  EXPECT_EQ(TempPrefix::ReadFile(file),
            GetParam().writable ? "[S]\r\nk=new\r\n" : "[S]\r\nk=old\r\n");
  // A write replaces the file with a new one, so the mode survives only if it is carried over.
  EXPECT_EQ(ModeOf(file), GetParam().mode);
  // Neither a refused nor a completed write leaves a second file in the folder.
  EXPECT_EQ(Snapshot(C("windows")).size(), 1u);
}

// Mode 0466 is the telling row: group and others may write but the owner may not, and the write is
// refused. Mode 04640 shows that a set-ID bit is carried over along with the permissions.
INSTANTIATE_TEST_SUITE_P(Table, ProfileModeTest,
                         testing::Values(ModeCase{0444, false}, ModeCase{0466, false},
                                         ModeCase{0555, false}, ModeCase{0400, false},
                                         ModeCase{0644, true}, ModeCase{0600, true},
                                         ModeCase{0640, true}, ModeCase{0755, true},
                                         ModeCase{04640, true}));

TEST_F(ProfileStoreTest, OwnerIsKept) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file away needs root";
  const std::string file = C("windows/glimmora.ini");
  TempPrefix::WriteFile(file, "[S]\r\nk=old\r\n");
  ASSERT_EQ(::chown(file.c_str(), 4321, 8765), 0);
  // The mode is set after the owner because chown may clear the set-ID bits.
  ASSERT_EQ(::chmod(file.c_str(), 06640), 0);
  ASSERT_TRUE(WriteProfileString("S", "k", "new", "glimmora.ini"));
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 4321u);
  EXPECT_EQ(st.st_gid, 8765u);
  EXPECT_EQ(st.st_mode & 07777, 06640u);
  EXPECT_EQ(TempPrefix::ReadFile(file), "[S]\r\nk=new\r\n");
}

// A new file starts from 0666 less the process's umask: with 027 that leaves 0640.
TEST_F(ProfileStoreTest, NewFileHasNormalMode) {
  const mode_t saved = ::umask(027);
  // The result is kept and asserted after the umask is restored. A failing ASSERT returns at once
  // and would leave 027 in force for the tests that follow.
  const platform::Status written = WriteProfileString("S", "k", "v", "glimmora.ini");
  ::umask(saved);
  ASSERT_TRUE(written);
  EXPECT_EQ(ModeOf(C("windows/glimmora.ini")), 0640u);
}

TEST_F(ProfileStoreTest, ReadOnlyFolderAboveIsNoConcernButMissingOneIs) {
  // Nothing may be made on the way to a missing folder, not even the folder.
  EXPECT_FALSE(WriteProfileString("S", "k", "v", "C:\\a\\b\\c.ini"));
  EXPECT_FALSE(fs::exists(C("a")));
}

// ---------------------------------------------------------------------------------
// Links.

TEST_F(ProfileStoreTest, WritesThroughALinkToItsTarget) {
  prefix_.MakeFolderOnC("real");
  const std::string target = C("real/viewer.ini");
  TempPrefix::WriteFile(target, "[S]\r\nk=old\r\n");
  // A relative link is resolved from the folder that holds it, here windows, so ../real leads to
  // the sibling folder.
  fs::create_symlink("../real/viewer.ini", C("windows/glimmora.ini"));

  EXPECT_EQ(GetProfileString("S", "k", "", 512, "glimmora.ini"), "old");
  ASSERT_TRUE(WriteProfileString("S", "k", "new", "glimmora.ini"));
  // Replacing by the link's own name would turn the link into a plain file and leave the target
  // old. The swap has to happen at the target.
  EXPECT_TRUE(fs::is_symlink(C("windows/glimmora.ini")));
  EXPECT_EQ(TempPrefix::ReadFile(target), "[S]\r\nk=new\r\n");
  EXPECT_EQ(Snapshot(C("windows")),
            (std::map<std::string, std::string>{{"glimmora.ini", "-> ../real/viewer.ini"}}));
  // The temporary file belongs beside the target, so this folder too is checked for leftovers.
  EXPECT_EQ(Snapshot(C("real")).size(), 1u);
}

// The link is there but leads nowhere. Reads give the default; a write fails without replacing the
// link or making the folder it points to.
TEST_F(ProfileStoreTest, DanglingLinkIsNotReplaced) {
  fs::create_symlink("../nowhere/viewer.ini", C("windows/glimmora.ini"));
  EXPECT_EQ(GetProfileString("S", "k", "none", 512, "glimmora.ini"), "none");
  EXPECT_FALSE(WriteProfileString("S", "k", "v", "glimmora.ini"));
  EXPECT_TRUE(fs::is_symlink(C("windows/glimmora.ini")));
  EXPECT_FALSE(fs::exists(C("nowhere")));
}

// ---------------------------------------------------------------------------------
// Atomic replacement.

TEST_F(ProfileStoreTest, NewContentIsCompleteBesideTheOldBeforeTheSwap) {
  const std::string file = C("windows/glimmora.ini");
  TempPrefix::WriteFile(file, "[S]\r\nk=old\r\n");
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  int calls = 0;
  // Runs at the one moment when both files exist, so it can check the finished temporary file
  // against the untouched profile.
  SetBeforeReplace([&](const std::string& temp) {
    ++calls;
    // A rename is atomic only within one file system, hence the temporary file in the profile's
    // own folder.
    EXPECT_TRUE(fs::equivalent(fs::path(temp).parent_path(), C("windows"))) << temp;
    EXPECT_EQ(TempPrefix::ReadFile(temp), "[S]\r\nk=new\r\n");
    // The mode is already right before the swap, so the profile is not exposed with other
    // permissions even briefly.
    EXPECT_EQ(ModeOf(temp), 0640u);
    EXPECT_EQ(TempPrefix::ReadFile(file), "[S]\r\nk=old\r\n");
    return true;
  });
  ASSERT_TRUE(WriteProfileString("S", "k", "new", "glimmora.ini"));
  // Without this count the checks inside the hook could be skipped unnoticed if the write did not
  // call it.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Snapshot(C("windows")),
            (std::map<std::string, std::string>{{"glimmora.ini", "[S]\r\nk=new\r\n"}}));
}

TEST_F(ProfileStoreTest, FailureBeforeTheSwapLeavesTheOldFileWhole) {
  const std::string file = C("windows/glimmora.ini");
  TempPrefix::WriteFile(file, "[S]\r\nk=old\r\n");
  const auto before = Snapshot(C("windows"));
  SetBeforeReplace([](const std::string&) { return false; });
  EXPECT_FALSE(WriteProfileString("S", "k", "new", "glimmora.ini"));
  // The first attempt changes an existing key and this one adds a section, so both kinds of edit
  // are stopped at the swap.
  EXPECT_FALSE(WriteProfileString("T", "k", "new", "glimmora.ini"));
  EXPECT_EQ(Snapshot(C("windows")), before);  // no temporary file left either
  EXPECT_EQ(GetProfileString("S", "k", "", 512, "glimmora.ini"), "old");
}

TEST_F(ProfileStoreTest, FailureOfANewFileCreatesNothing) {
  SetBeforeReplace([](const std::string&) { return false; });
  EXPECT_FALSE(WriteProfileString("S", "k", "new", "glimmora.ini"));
  EXPECT_TRUE(Snapshot(C("windows")).empty());
  SetBeforeReplace(nullptr);
  // The failed creation must not leave the name behind as a known file: a lookup in another case
  // still misses.
  EXPECT_EQ(GetProfileString("S", "k", "none", 512, "GLIMMORA.INI"), "none");
}

TEST_F(ProfileStoreTest, ProcessDyingBeforeTheSwapLeavesTheOldFileWhole) {
  const std::string file = C("windows/glimmora.ini");
  // The long filler line makes the profile large enough that a partly written or truncated file
  // would show in the final comparison.
  const std::string old = "[S]\r\nk=old\r\n" + std::string(100000, ';') + "\r\n";
  TempPrefix::WriteFile(file, old);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // _exit ends the child on the spot, with no destructors or clean-up, much as a killed process
    // would. Status 3 proves that it died inside the hook; 0 would mean that the write returned.
    SetBeforeReplace([](const std::string&) -> bool { ::_exit(3); });
    static_cast<void>(WriteProfileString("S", "k", "new", "glimmora.ini"));
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  // The profile alone is compared, not the folder, since a process that dies this way cannot
  // remove its temporary file.
  EXPECT_EQ(TempPrefix::ReadFile(file), old);
}

// ---------------------------------------------------------------------------------
// The lock for a read-modify-write.

int TryLock(const std::string& lock_file) {
  // Opens the file anew because a flock belongs to the open file description: a second open
  // conflicts with a lock held elsewhere in the same process. The result is 0 if the lock was free
  // and -1 if it was held or the file could not be opened. Closing drops a lock just taken.
  const int fd = ::open(lock_file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  const int result = ::flock(fd, LOCK_EX | LOCK_NB);
  ::close(fd);
  return result;
}

TEST_F(ProfileStoreTest, LockIsHeldOnAFileBesideTheProfile) {
  const std::string lock_file = C("windows/glimmora.ini.lock");
  {
    const ProfileLock lock("glimmora.ini");
    EXPECT_TRUE(lock.locked());
    // TryLock also gives -1 for a missing file, so the file's existence is established first.
    ASSERT_TRUE(fs::exists(lock_file));
    EXPECT_NE(TryLock(lock_file), 0);
    // Every spelling of the name shares the lock.
    const std::string other = C("windows/GLIMMORA.INI");
    EXPECT_FALSE(fs::exists(other + ".lock"));
  }
  // The lock ends with the object's scope, while the lock file stays on disk; otherwise this open
  // would fail.
  EXPECT_EQ(TryLock(lock_file), 0);
  {
    // A full path in another case has to reach the same lock file as the bare name did.
    const ProfileLock lock("C:\\WINDOWS\\Glimmora.INI");
    EXPECT_TRUE(lock.locked());
    EXPECT_NE(TryLock(lock_file), 0);
  }
  EXPECT_EQ(TryLock(lock_file), 0);
}

// The lock file lies beside the link's target, so the name windows/glimmora.ini and the real
// file's own name lead to one lock.
TEST_F(ProfileStoreTest, LockFollowsTheLinkToTheRealProfile) {
  prefix_.MakeFolderOnC("real");
  TempPrefix::WriteFile(C("real/viewer.ini"), "");
  fs::create_symlink("../real/viewer.ini", C("windows/glimmora.ini"));
  const ProfileLock lock("glimmora.ini");
  EXPECT_TRUE(lock.locked());
  EXPECT_NE(TryLock(C("real/viewer.ini.lock")), 0);
}

// The constructor reports failure through locked() and makes no folder on the way. A caller has to
// ask before relying on the lock.
TEST_F(ProfileStoreTest, NoLockWhereNoLockFileCanBeMade) {
  const ProfileLock lock("C:\\nope\\glimmora.ini");
  EXPECT_FALSE(lock.locked());
  EXPECT_FALSE(fs::exists(C("nope")));
}

// ---------------------------------------------------------------------------------
// Where a name leads, resolved once for the lock, the read and the write.

TEST_F(ProfileStoreTest, HostPathGivesTheResolution) {
  prefix_.MakeFolderOnC("real");
  const std::string file = TempPrefix::WriteFile(C("windows/Glimmora.INI"), "[S]\r\nk=1\r\n");
  const std::string target = TempPrefix::WriteFile(C("real/viewer.ini"), "[S]\r\nk=2\r\n");
  fs::create_symlink("../real/viewer.ini", C("windows/linked.ini"));
  fs::create_symlink("../nowhere/viewer.ini", C("windows/dangling.ini"));
  struct stat file_status {};
  struct stat target_status {};
  ASSERT_EQ(::stat(file.c_str(), &file_status), 0);
  ASSERT_EQ(::stat(target.c_str(), &target_status), 0);

  const ProfileHost plain = ProfileHostPath("glimmora.ini");
  // The Windows name keeps the caller's spelling, whereas the host path below has the spelling
  // found on disk, Glimmora.INI.
  EXPECT_EQ(plain.windows_name, "C:\\windows\\glimmora.ini");
  EXPECT_TRUE(fs::equivalent(plain.path, file)) << plain.path;
  EXPECT_EQ(fs::path(plain.path).filename(), "Glimmora.INI");
  EXPECT_TRUE(plain.exists);
  // The inode shows that the status belongs to the file that was resolved.
  EXPECT_EQ(plain.status.st_ino, file_status.st_ino);

  const ProfileHost linked = ProfileHostPath("linked.ini");
  EXPECT_EQ(linked.windows_name, "C:\\windows\\linked.ini");
  EXPECT_TRUE(fs::equivalent(linked.path, target)) << linked.path;
  EXPECT_TRUE(linked.exists);
  // For a link the name stays the link's, but path and status are those of the target, which is
  // what the lock and the write work on.
  EXPECT_EQ(linked.status.st_ino, target_status.st_ino);

  const ProfileHost fresh = ProfileHostPath("C:\\windows\\new.ini");
  EXPECT_TRUE(fs::equivalent(fs::path(fresh.path).parent_path(), C("windows"))) << fresh.path;
  EXPECT_EQ(fs::path(fresh.path).filename(), "new.ini");
  // A missing file in an existing folder is no error: the path says where a write would create it.
  EXPECT_FALSE(fresh.exists);

  const ProfileHost dangling = ProfileHostPath("dangling.ini");
  // An empty path with an error set means that there is nowhere to write. A dangling link and a
  // missing folder both end this way, with ENOENT.
  EXPECT_TRUE(dangling.path.empty());
  EXPECT_EQ(dangling.error.os_error, ENOENT);

  const ProfileHost nowhere = ProfileHostPath("C:\\nope\\a.ini");
  EXPECT_EQ(nowhere.windows_name, "C:\\nope\\a.ini");
  EXPECT_TRUE(nowhere.path.empty());
  EXPECT_EQ(nowhere.error.os_error, ENOENT);
}

// ---------------------------------------------------------------------------------
// How an update ends, and reads of a profile that is there but cannot be read.

ProfileEdit SetK(const char* value) {
  // Builds an edit that sets k in [S]. A missing file arrives as nullopt and is treated as empty
  // text. The lambda keeps the pointer, so the value must outlive the edit; string literals do.
  return [value](std::optional<std::string_view> bytes) {
    return std::optional<std::string>(
        ProfileWithValue(bytes.value_or(std::string_view()), "S", "k", value));
  };
}

// The outcome of an update: stored or left read-only (answers), or the error why not.
std::string OutcomeOf(const platform::ErrorOr<ProfileUpdate>& update) {
  if (!update) return "failed " + std::to_string(update.error().os_error);
  return *update == ProfileUpdate::kStored ? "stored" : "read-only";
}

TEST_F(ProfileStoreTest, UpdateTellsReadOnlyFromFailure) {
  const std::string file = TempPrefix::WriteFile(C("windows/glimmora.ini"), "[S]\r\nk=old\r\n");
  // Resolved once, before the modes change. The updates below must therefore judge the file and
  // folder as they are at the time, not by the status stored here.
  const ProfileHost where = ProfileHostPath("glimmora.ini");

  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  EXPECT_EQ(OutcomeOf(UpdateProfile(where, SetK("new"))), "read-only");
  ASSERT_EQ(::chmod(file.c_str(), 0644), 0);

  // The file is writable again but its folder is not, and replacing a file needs a new entry in
  // the folder. This too is answered as read-only, not as an error.
  ASSERT_EQ(::chmod(C("windows").c_str(), 0555), 0);
  EXPECT_EQ(OutcomeOf(UpdateProfile(where, SetK("new"))), "read-only");
  ASSERT_EQ(::chmod(C("windows").c_str(), 0755), 0);

  SetBeforeReplace([](const std::string&) { return false; });
  // A hook that refuses the swap surfaces as ECANCELED, an error rather than a read-only answer.
  EXPECT_EQ(OutcomeOf(UpdateProfile(where, SetK("new"))), "failed " + std::to_string(ECANCELED));
  SetBeforeReplace(nullptr);
  EXPECT_EQ(TempPrefix::ReadFile(file), "[S]\r\nk=old\r\n");

  EXPECT_EQ(OutcomeOf(UpdateProfile(where, SetK("new"))), "stored");
  EXPECT_EQ(TempPrefix::ReadFile(file), "[S]\r\nk=new\r\n");

  // The error found while resolving the name becomes the outcome of the update.
  EXPECT_EQ(OutcomeOf(UpdateProfile(ProfileHostPath("C:\\nope\\a.ini"), SetK("v"))),
            "failed " + std::to_string(ENOENT));
}

TEST_F(ProfileStoreTest, WhatCannotBeReadIsNeitherEditedNorWrittenOver) {
  // A folder with the profile's name: it exists, but reading it fails with EISDIR.
  prefix_.MakeFolderOnC("windows/glimmora.ini");
  bool edited = false;
  const platform::ErrorOr<ProfileUpdate> update =
      UpdateProfile(ProfileHostPath("glimmora.ini"), [&](std::optional<std::string_view>) {
        edited = true;
        return std::optional<std::string>("[S]\r\nk=v\r\n");
      });
  EXPECT_EQ(OutcomeOf(update), "failed " + std::to_string(EISDIR));
  // The edit must not run on content that could not be read, or it would take an unreadable
  // profile for an empty one and write over it.
  EXPECT_FALSE(edited);
  EXPECT_TRUE(fs::is_directory(C("windows/glimmora.ini")));
  // The Windows functions give the default; a read that must tell says why.
  EXPECT_EQ(GetProfileString("S", "k", "none", 512, "glimmora.ini"), "none");
  const ProfileHost where = ProfileHostPath("glimmora.ini");
  const platform::ErrorOr<std::optional<std::string>> read = ReadProfileFile(where);
  ASSERT_FALSE(read) << "a folder in the profile's place was read";
  EXPECT_EQ(where.windows_name, "C:\\windows\\glimmora.ini");
  EXPECT_EQ(read.error().kind, FileErrorKind::kAccessDenied);
  // A missing file is a successful read that holds nullopt, whereas an unreadable one is an error.
  // Callers can tell "no profile yet" from "do not touch".
  const platform::ErrorOr<std::optional<std::string>> missing =
      ReadProfileFile(ProfileHostPath("missing.ini"));
  ASSERT_TRUE(missing);
  EXPECT_EQ(*missing, std::nullopt);
}

// As an ordinary user: a profile without read permission is a file error, and one of
// another user that the user may not write is not replaced (which would make the new
// file the user's), although the folder would let it.
TEST_F(ProfileStoreTest, OrdinaryUserReadsAndWritesOnlyWhatTheSystemAllows) {
  ASSERT_EQ(::chmod(prefix_.root().c_str(), 0755), 0);
  // The folder lets anyone create and rename files, so a refusal below can come only from the
  // permissions of the file itself.
  ASSERT_EQ(::chmod(C("windows").c_str(), 0777), 0);
  const std::string secret = TempPrefix::WriteFile(C("windows/secret.ini"), "[S]\r\nk=1\r\n");
  ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
  const std::string roots = TempPrefix::WriteFile(C("windows/glimmora.ini"), "[S]\r\nk=old\r\n");
  ASSERT_EQ(::chmod(roots.c_str(), 0644), 0);
  const std::string shared = TempPrefix::WriteFile(C("windows/shared.ini"), "[S]\r\nk=old\r\n");
  // Gives the file to the user and group 65534, so that its 0640 mode lets the unprivileged user
  // write it.
  ASSERT_EQ(::chown(shared.c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 0640), 0);

  // The returned number names the first step that went wrong; 0 means that all of them held.
  const std::optional<int> result = testing_support::RunAsNobody([] {
    const ProfileHost secret_host = ProfileHostPath("secret.ini");
    const platform::ErrorOr<std::optional<std::string>> read = ReadProfileFile(secret_host);
    if (read) return 1;
    if (read.error().kind != FileErrorKind::kAccessDenied) return 2;
    if (secret_host.windows_name != "C:\\windows\\secret.ini") return 3;
    if (OutcomeOf(UpdateProfile(ProfileHostPath("glimmora.ini"), SetK("new"))) !=
        "failed " + std::to_string(EACCES)) {
      return 4;
    }
    if (OutcomeOf(UpdateProfile(ProfileHostPath("shared.ini"), SetK("new"))) != "stored") return 5;
    return 0;
  });
  if (!result) GTEST_SKIP() << "cannot become the user nobody here";
  EXPECT_EQ(*result, 0);
  EXPECT_EQ(TempPrefix::ReadFile(roots), "[S]\r\nk=old\r\n");
  struct stat st {};
  ASSERT_EQ(::stat(roots.c_str(), &st), 0);
  // Still root's file with its old mode: a replacement made by the other user would have changed
  // the owner.
  EXPECT_EQ(st.st_uid, 0u);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  EXPECT_EQ(TempPrefix::ReadFile(shared), "[S]\r\nk=new\r\n");
  ASSERT_EQ(::stat(shared.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// ---------------------------------------------------------------------------------
// The lock's wait for another holder.

class ProfileLockWaitTest : public ProfileStoreTest {
 protected:
  // Takes the lock through a descriptor of its own before the test body runs, so a ProfileLock
  // made there meets a rival from the start.
  ProfileLockWaitTest() {
    holder_ = ::open(C("windows/glimmora.ini.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    EXPECT_GE(holder_, 0);
    EXPECT_EQ(::flock(holder_, LOCK_EX), 0);
  }
  // Closing the descriptor releases the lock if the test has not already done so.
  ~ProfileLockWaitTest() override { ::close(holder_); }

  int holder_ = -1;
};

TEST_F(ProfileLockWaitTest, SaysOnceThatItWaitsAndGivesUpAtTheLimit) {
  std::vector<std::string> busy;
  int polls = 0;
  ProfileLockWait wait;
  wait.limit = std::chrono::milliseconds(300);
  wait.on_busy = [&](const std::string& name) { busy.push_back(name); };
  wait.poll = [&] { ++polls; };
  const auto start = std::chrono::steady_clock::now();
  const ProfileLock lock(ProfileHostPath("glimmora.ini"), wait);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_FALSE(lock.locked());
  EXPECT_TRUE(lock.timed_out());
  // Reported once for the whole wait, however many polls follow, and by the lock file's Windows
  // name.
  EXPECT_EQ(busy, std::vector<std::string>{"C:\\windows\\glimmora.ini.lock"});
  EXPECT_EQ(lock.windows_name(), "C:\\windows\\glimmora.ini.lock");
  // Three polls within the 300 ms limit show that the callback runs repeatedly during the wait and
  // not just at its start.
  EXPECT_GE(polls, 3);
  EXPECT_GE(waited, std::chrono::milliseconds(300));
}

TEST_F(ProfileLockWaitTest, TakesTheLockOnceTheOtherHolderLetsGo) {
  int busy = 0;
  ProfileLockWait wait;
  wait.on_busy = [&](const std::string&) { ++busy; };
  std::thread release([this] {
    // The delay lets the constructor below find the lock taken first, so that on_busy has
    // something to report.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ::flock(holder_, LOCK_UN);
  });
  const ProfileLock lock(ProfileHostPath("glimmora.ini"), wait);
  // Joined before the checks: an EXPECT does not return early, and the thread must have finished
  // before the fixture closes holder_.
  release.join();
  EXPECT_TRUE(lock.locked());
  EXPECT_FALSE(lock.timed_out());
  EXPECT_EQ(busy, 1);
}

TEST_F(ProfileLockWaitTest, PollEndsTheWait) {
  struct Stop {};
  ProfileLockWait wait;
  // An exception from poll leaves the constructor, which is how a caller can break off a wait. No
  // ProfileLock exists then, so its destructor does not run.
  wait.poll = [] { throw Stop{}; };
  EXPECT_THROW(ProfileLock(ProfileHostPath("glimmora.ini"), wait), Stop);
  // The wait left no descriptor on the lock behind.
  ::flock(holder_, LOCK_UN);
  EXPECT_EQ(TryLock(C("windows/glimmora.ini.lock")), 0);
}

}  // namespace
}  // namespace platform
