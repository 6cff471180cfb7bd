/*
 * Runs RegisterCollection against a viewer profile inside a temporary prefix and checks both the
 * returned number and the exact bytes left in the file. A new path comes back as the count that
 * stood before the call, and a listed one as -1 with the profile unchanged. A table of before,
 * calls and after drives the text cases; separate tests cover a read-only profile, a failed store,
 * a held lock, memory use and two registrations at once. The code under test finds the file
 * through the program-wide g_viewerProfile, so the fixture must name the profile before a call and
 * clear the name afterwards.
 */
#include "install/register_collection.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <latch>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "install/profile_file.h"
#include "platform/files/file_error.h"
#include "support/temp_prefix.h"
#include "support/test_locales.h"

namespace {

using testing_support::TempPrefix;

// Ties two names to one file: the host path in file_, which the tests read and write directly, and
// the bare profile name, which the code under test resolves to C:\windows\glimmora.ini. Both must
// keep pointing at the same file or the byte comparisons lose their meaning.
class RegisterCollectionTest : public testing::Test {
 protected:
  RegisterCollectionTest() : file_(prefix_.drive_c() + "/windows/glimmora.ini") {
    g_viewerProfile.SetFileName("glimmora.ini");
  }
  // g_viewerProfile outlives the fixture, so the name is cleared here and does not carry over into
  // the next test.
  ~RegisterCollectionTest() override { g_viewerProfile.SetFileName(""); }

  // Must stay declared above file_, because members are initialized in declaration order and file_
  // is built from prefix_.drive_c().
  TempPrefix prefix_;
  std::string file_;  // host path of the viewer profile
};

// An unrelated section placed first in many profiles; finding it unchanged in the result shows
// that registration keeps text it has no business with.
const std::string kHead = "[Paths]\r\nProgramPath=C:\\Glimmora\\glm.exe\r\n";
const std::string kSunsets = "C:\\Glimmora\\Sunsets\\pics.aur";
const std::string kOcean = "C:\\Glimmora\\Ocean\\pics.aur";
// The usual starting point: one listed path, so registering a different path returns 1 and writes
// entry 2. It is built from kHead and kSunsets and so must stay below them, since these strings
// are initialized in order of definition.
const std::string kOneEntry =
    kHead + "[Status]\r\nCollectionCount=1\r\n[Collections]\r\n1=" + kSunsets + "\r\n";
// 3 + 600 + 9 = 612 characters, well past the longest entry that a comparison can match.
const std::string kLong = "C:\\" + std::string(600, 'x') + "\\pics.aur";
// 3 + 499 + 9 = 511 characters, the longest length at which the tests expect an entry to be
// recognized.
const std::string k511 = "C:\\" + std::string(499, 'y') + "\\pics.aur";  // 511 characters

// One registration and the number it must return: the count before the call when an entry is
// added, or -1 when the path is already listed.
struct Call {
  std::string path;
  int result;
};

// One row of the table. The calls run in order on the same file, so a later call sees what the
// earlier ones stored, and `after` is the complete file text once the last call has returned.
struct RegisterCase {
  const char* what;
  std::optional<std::string> before;  // empty: no viewer profile
  std::vector<Call> calls;
  std::string after;
  // LC_ALL, whose ANSI code page decides which letters have capitals; unset: as the
  // test runs.
  const char* locale = nullptr;
};

// Lets googletest print the description of a failing row instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const RegisterCase& c) { return out << c.what; }

// Gives each row a fresh fixture, and so its own prefix and profile; rows cannot affect one
// another through the file.
class RegisterCollectionTableTest : public RegisterCollectionTest,
                                    public testing::WithParamInterface<RegisterCase> {};

TEST_P(RegisterCollectionTableTest, RecordsThePathOnce) {
  const RegisterCase& c = GetParam();
  // A pointer because a row may name no locale. It is declared outside the `if` so that a locale
  // that is set stays in force through all the calls below.
  std::unique_ptr<testing_support::ScopedLocaleVariable> locale;
  if (c.locale) locale = std::make_unique<testing_support::ScopedLocaleVariable>(c.locale);
  // With no `before` text the file is not created at all, which differs from an empty profile: the
  // registration itself has to make it.
  if (c.before) TempPrefix::WriteFile(file_, *c.before);
  for (const Call& call : c.calls) {
    EXPECT_EQ(RegisterCollection(call.path), call.result) << call.path;
  }
  // Compares the whole file, so a changed line end, a moved key or a lost blank shows up even when
  // the values would still read the same.
  EXPECT_EQ(TempPrefix::ReadFile(file_), c.after);
}

// Paths not yet listed. Absent sections are appended, [Status] before [Collections], and the new
// entry takes the number count + 1: with a count of 1 the call returns 1, writes "2=" and raises
// the count to 2. When the count line is rewritten, its key keeps its letter case but loses the
// blanks around it, so " collectioncount = 1" becomes "collectioncount=2".
INSTANTIATE_TEST_SUITE_P(
    New, RegisterCollectionTableTest,
    testing::Values(
        RegisterCase{
            "a profile without the two sections",
            kHead,
            {{kSunsets, 0}},
            kHead + "[Status]\r\nCollectionCount=1\r\n[Collections]\r\n1=" + kSunsets + "\r\n"},
        RegisterCase{"two collections",
                     kHead,
                     {{kSunsets, 0}, {kOcean, 1}},
                     kHead + "[Status]\r\nCollectionCount=2\r\n[Collections]\r\n1=" + kSunsets +
                         "\r\n2=" + kOcean + "\r\n"},
        RegisterCase{"a missing profile is made in the Windows directory",
                     std::nullopt,
                     {{kSunsets, 0}},
                     "[Status]\r\nCollectionCount=1\r\n[Collections]\r\n1=" + kSunsets + "\r\n"},
        RegisterCase{"the path keeps its letter case",
                     kHead,
                     {{"c:\\GLIMMORA\\sunsets\\Pics.Aur", 0}},
                     kHead + "[Status]\r\nCollectionCount=1\r\n[Collections]\r\n"
                             "1=c:\\GLIMMORA\\sunsets\\Pics.Aur\r\n"},
        RegisterCase{"the file's spelling of the count is kept",
                     "[STATUS]\r\n collectioncount = 1\r\n[collections]\r\n1=" + kOcean + "\r\n",
                     {{kSunsets, 1}},
                     "[STATUS]\r\ncollectioncount=2\r\n[collections]\r\n1=" + kOcean +
                         "\r\n2=" + kSunsets + "\r\n"}));

// Paths that count as listed already, so the result is -1 and no byte changes. Letter case is
// ignored. A number up to the count that has no key reads as empty text: with a count of 5 and
// keys 1 to 3, entry 4 reads empty and therefore equals an empty path.
INSTANTIATE_TEST_SUITE_P(
    Listed, RegisterCollectionTableTest,
    testing::Values(
        RegisterCase{"the same path again", kOneEntry, {{kSunsets, -1}}, kOneEntry},
        RegisterCase{
            "the same path in another letter case",
            kOneEntry,
            {{"c:\\glimmora\\SUNSETS\\PICS.AUR", -1}, {"C:\\GLIMMORA\\SUNSETS\\pics.aur", -1}},
            kOneEntry},
        RegisterCase{"among several entries",
                     "[Status]\r\nCollectionCount=3\r\n[Collections]\r\n1=" + kOcean +
                         "\r\n2=" + kSunsets + "\r\n3=D:\\x\\pics.aur\r\n",
                     {{"c:\\glimmora\\sunsets\\pics.aur", -1}},
                     "[Status]\r\nCollectionCount=3\r\n[Collections]\r\n1=" + kOcean +
                         "\r\n2=" + kSunsets + "\r\n3=D:\\x\\pics.aur\r\n"},
        RegisterCase{
            "an entry in quotes reads without them",
            "[Status]\r\nCollectionCount=1\r\n[Collections]\r\n1 = \"" + kSunsets + "\"\r\n",
            {{kSunsets, -1}},
            "[Status]\r\nCollectionCount=1\r\n[Collections]\r\n1 = \"" + kSunsets + "\"\r\n"},
        RegisterCase{"an entry of exactly 511 characters is found",
                     "[Status]\r\nCollectionCount=1\r\n[Collections]\r\n1=" + k511 + "\r\n",
                     {{k511, -1}},
                     "[Status]\r\nCollectionCount=1\r\n[Collections]\r\n1=" + k511 + "\r\n"},
        RegisterCase{"an empty path equals a missing entry",
                     "[Status]\r\nCollectionCount=5\r\n[Collections]\r\n1=a\r\n2=b\r\n3=c\r\n",
                     {{"", -1}},
                     "[Status]\r\nCollectionCount=5\r\n[Collections]\r\n1=a\r\n2=b\r\n3=c\r\n"},
        RegisterCase{"an empty path equals a blank entry",
                     "[Status]\r\nCollectionCount=2\r\n[Collections]\r\n1=a\r\n2=  \r\n",
                     {{"", -1}},
                     "[Status]\r\nCollectionCount=2\r\n[Collections]\r\n1=a\r\n2=  \r\n"}));

// The count, not the keys present, decides what is compared and where the new entry goes. With a
// count of 5 and keys 1 to 3, a new path becomes entry 6; with a count of 1, key 3 is not compared
// and entry 2 is written below it. A count of -1 returns -1 although an entry is stored, under
// number 0, so that result alone does not prove the path was listed.
INSTANTIATE_TEST_SUITE_P(
    Count, RegisterCollectionTableTest,
    testing::Values(
        RegisterCase{"a path listed only above the count is registered again",
                     "[Status]\r\nCollectionCount=1\r\n[Collections]\r\n1=" + kOcean +
                         "\r\n3=" + kSunsets + "\r\n",
                     {{kSunsets, 1}},
                     "[Status]\r\nCollectionCount=2\r\n[Collections]\r\n1=" + kOcean +
                         "\r\n3=" + kSunsets + "\r\n2=" + kSunsets + "\r\n"},
        RegisterCase{"an entry at the count plus one is replaced",
                     "[Status]\r\nCollectionCount=1\r\n[Collections]\r\n1=" + kOcean +
                         "\r\n2=D:\\Old\\pics.aur\r\n",
                     {{kSunsets, 1}},
                     "[Status]\r\nCollectionCount=2\r\n[Collections]\r\n1=" + kOcean +
                         "\r\n2=" + kSunsets + "\r\n"},
        RegisterCase{"missing entries below the count stay missing",
                     "[Status]\r\nCollectionCount=5\r\n[Collections]\r\n1=a\r\n2=b\r\n3=c\r\n",
                     {{kSunsets, 5}},
                     "[Status]\r\nCollectionCount=6\r\n[Collections]\r\n1=a\r\n2=b\r\n3=c\r\n6=" +
                         kSunsets + "\r\n"},
        RegisterCase{"an empty path when every entry is there",
                     "[Status]\r\nCollectionCount=1\r\n[Collections]\r\n1=a\r\n",
                     {{"", 1}},
                     "[Status]\r\nCollectionCount=2\r\n[Collections]\r\n1=a\r\n2=\r\n"},
        RegisterCase{"a count of 0 compares nothing",
                     "[Status]\r\nCollectionCount=0\r\n[Collections]\r\n1=" + kSunsets + "\r\n",
                     {{kSunsets, 0}},
                     "[Status]\r\nCollectionCount=1\r\n[Collections]\r\n1=" + kSunsets + "\r\n"},
        RegisterCase{"a count of -1 gives 0 and an entry numbered 0",
                     "[Status]\r\nCollectionCount=-1\r\n[Collections]\r\n1=" + kSunsets + "\r\n",
                     {{kSunsets, -1}},
                     "[Status]\r\nCollectionCount=0\r\n[Collections]\r\n1=" + kSunsets +
                         "\r\n0=" + kSunsets + "\r\n"},
        RegisterCase{"a count without digits reads 0",
                     "[Status]\r\nCollectionCount=many\r\n",
                     {{kSunsets, 0}},
                     "[Status]\r\nCollectionCount=1\r\n[Collections]\r\n1=" + kSunsets + "\r\n"},
        RegisterCase{"an entry over 511 characters is never found",
                     "[Status]\r\nCollectionCount=1\r\n[Collections]\r\n1=" + kLong + "\r\n",
                     {{kLong, 1}, {kLong, 2}},
                     "[Status]\r\nCollectionCount=3\r\n[Collections]\r\n1=" + kLong +
                         "\r\n2=" + kLong + "\r\n3=" + kLong + "\r\n"},
        RegisterCase{
            "paths differing in more than case are different",
            kOneEntry,
            {{"C:\\Glimmora\\\\Sunsets\\pics.aur", 1},
             {"C:\\GLIMMO~1\\Sunsets\\pics.aur", 2},
             {"C:/Glimmora/Sunsets/pics.aur", 3}},
            kHead + "[Status]\r\nCollectionCount=4\r\n[Collections]\r\n1=" + kSunsets +
                "\r\n2=C:\\Glimmora\\\\Sunsets\\pics.aur\r\n"
                "3=C:\\GLIMMO~1\\Sunsets\\pics.aur\r\n4=C:/Glimmora/Sunsets/pics.aur\r\n"}));

// Profiles as the viewer's platform reads them: lone CRs end lines, and the count is
// read with its base prefixes. Nothing the viewer lists is lost or overwritten.
INSTANTIATE_TEST_SUITE_P(
    AsTheViewerReads, RegisterCollectionTableTest,
    testing::Values(
        RegisterCase{"CR line ends throughout",
                     "[Paths]\rProgramPath=C:\\V\\v.exe\r",
                     {{kSunsets, 0}},
                     "[Paths]\rProgramPath=C:\\V\\v.exe\r[Status]\rCollectionCount=1\r"
                     "[Collections]\r1=" +
                         kSunsets + "\r"},
        RegisterCase{"stray lone CRs in a CR LF file",
                     "[Paths]\r\nProgramPath=C:\\V\\v.exe\r\n[Status]\rCollectionCount=2\r\n"
                     "[Collections]\r\n1=C:\\A\\pics.aur\r2=C:\\B\\pics.aur\r\n",
                     {{kSunsets, 2}, {"c:\\b\\PICS.AUR", -1}},
                     "[Paths]\r\nProgramPath=C:\\V\\v.exe\r\n[Status]\rCollectionCount=3\r\n"
                     "[Collections]\r\n1=C:\\A\\pics.aur\r2=C:\\B\\pics.aur\r\n3=" +
                         kSunsets + "\r\n"},
        RegisterCase{
            "the empty line of CR CR LF stays",
            "[Status]\r\nCollectionCount=1\r\r\n[Collections]\r\n1=a\r\n",
            {{kSunsets, 1}},
            "[Status]\r\nCollectionCount=2\r\r\n[Collections]\r\n1=a\r\n2=" + kSunsets + "\r\n"},
        RegisterCase{
            "a count in hexadecimal",
            "[Status]\r\nCollectionCount=0x2\r\n[Collections]\r\n1=a\r\n2=" + kSunsets + "\r\n",
            {{kSunsets, -1}, {kOcean, 2}},
            "[Status]\r\nCollectionCount=3\r\n[Collections]\r\n1=a\r\n2=" + kSunsets +
                "\r\n3=" + kOcean + "\r\n"},
        RegisterCase{"an empty count reads 0",
                     "[Status]\r\nCollectionCount=\r\n",
                     {{kSunsets, 0}},
                     "[Status]\r\nCollectionCount=1\r\n[Collections]\r\n1=" + kSunsets + "\r\n"}));

// Only the keys that a read of 1..count would find take part in the check.
INSTANTIATE_TEST_SUITE_P(
    EntryKeys, RegisterCollectionTableTest,
    testing::Values(
        RegisterCase{"\"01\" is not entry 1",
                     "[Status]\r\nCollectionCount=1\r\n[Collections]\r\n01=" + kSunsets + "\r\n",
                     {{kSunsets, 1}},
                     "[Status]\r\nCollectionCount=2\r\n[Collections]\r\n01=" + kSunsets +
                         "\r\n2=" + kSunsets + "\r\n"},
        RegisterCase{"\"+1\" is not entry 1",
                     "[Status]\r\nCollectionCount=1\r\n[Collections]\r\n+1=" + kSunsets + "\r\n",
                     {{kSunsets, 1}},
                     "[Status]\r\nCollectionCount=2\r\n[Collections]\r\n+1=" + kSunsets +
                         "\r\n2=" + kSunsets + "\r\n"},
        RegisterCase{
            "blanks around a key name are no part of it",
            "[Status]\r\nCollectionCount=1\r\n[Collections]\r\n \t1 = " + kSunsets + "\r\n",
            {{kSunsets, -1}},
            "[Status]\r\nCollectionCount=1\r\n[Collections]\r\n \t1 = " + kSunsets + "\r\n"},
        RegisterCase{
            "the first of two keys is the entry",
            "[Status]\r\nCollectionCount=1\r\n[Collections]\r\n1=a\r\n1=" + kSunsets + "\r\n",
            {{kSunsets, 1}},
            "[Status]\r\nCollectionCount=2\r\n[Collections]\r\n1=a\r\n1=" + kSunsets +
                "\r\n2=" + kSunsets + "\r\n"},
        RegisterCase{"an entry in the second block of the section is not read",
                     "[Status]\r\nCollectionCount=1\r\n[Collections]\r\n1=a\r\n[T]\r\n"
                     "[Collections]\r\n1=" +
                         kSunsets + "\r\n",
                     {{kSunsets, 1}},
                     "[Status]\r\nCollectionCount=2\r\n[Collections]\r\n1=a\r\n2=" + kSunsets +
                         "\r\n[T]\r\n[Collections]\r\n1=" + kSunsets + "\r\n"},
        RegisterCase{"a count wrapped to a huge number looks only at the keys there",
                     "[Status]\r\nCollectionCount=99999999999\r\n[Collections]\r\n1=a\r\n"
                     "1215752191=" +
                         kSunsets + "\r\n",
                     {{kSunsets, -1}, {kOcean, 1215752191}},
                     "[Status]\r\nCollectionCount=1215752192\r\n[Collections]\r\n1=a\r\n"
                     "1215752191=" +
                         kSunsets + "\r\n1215752192=" + kOcean + "\r\n"},
        RegisterCase{"an entry above a huge count is not read",
                     "[Status]\r\nCollectionCount=2147483646\r\n[Collections]\r\n"
                     "2147483647=" +
                         kSunsets + "\r\n",
                     {{kSunsets, 2147483646}},
                     "[Status]\r\nCollectionCount=2147483647\r\n[Collections]\r\n"
                     "2147483647=" +
                         kSunsets + "\r\n"},
        RegisterCase{"the largest count wraps to an entry numbered -2147483648",
                     "[Status]\r\nCollectionCount=2147483647\r\n[Collections]\r\n1=a\r\n"
                     "2=b\r\n3=c\r\n",
                     {{kSunsets, 2147483647}},
                     "[Status]\r\nCollectionCount=-2147483648\r\n[Collections]\r\n1=a\r\n"
                     "2=b\r\n3=c\r\n-2147483648=" +
                         kSunsets + "\r\n"},
        RegisterCase{"an empty path: a huge count has missing entries",
                     "[Status]\r\nCollectionCount=2147483647\r\n[Collections]\r\n1=a\r\n",
                     {{"", -1}},
                     "[Status]\r\nCollectionCount=2147483647\r\n[Collections]\r\n1=a\r\n"},
        RegisterCase{"a NUL ends an entry as a read hands it over",
                     "[Status]\r\nCollectionCount=1\r\n[Collections]\r\n1=" + kSunsets +
                         std::string("\0x", 2) + "\r\n",
                     {{kSunsets, -1}},
                     "[Status]\r\nCollectionCount=1\r\n[Collections]\r\n1=" + kSunsets +
                         std::string("\0x", 2) + "\r\n"}));

// "é" / "É" in each code page.
INSTANTIATE_TEST_SUITE_P(
    CodePage, RegisterCollectionTableTest,
    testing::Values(
        RegisterCase{
            "ISO-8859-1 letters",
            "[Status]\r\nCollectionCount=1\r\n[Collections]\r\n1=C:\\Caf\xE9\\pics.aur\r\n",
            {{"C:\\CAF\xC9\\PICS.AUR", -1}},
            "[Status]\r\nCollectionCount=1\r\n[Collections]\r\n1=C:\\Caf\xE9\\pics.aur\r\n",
            "fr_FR.ISO-8859-1"},  // 1252
        RegisterCase{"UTF-8 letters",
                     "[Status]\r\nCollectionCount=1\r\n[Collections]\r\n"
                     "1=C:\\Caf\xC3\xA9\\pics.aur\r\n",
                     {{"C:\\CAF\xC3\x89\\PICS.AUR", -1}, {"C:\\Cafe\\pics.aur", 1}},
                     "[Status]\r\nCollectionCount=2\r\n[Collections]\r\n"
                     "1=C:\\Caf\xC3\xA9\\pics.aur\r\n2=C:\\Cafe\\pics.aur\r\n",
                     "hi_IN.UTF-8"},       // 65001: Windows text in UTF-8
        RegisterCase{"Shift_JIS letters",  // full-width a / A
                     "[Status]\r\nCollectionCount=1\r\n[Collections]\r\n"
                     "1=C:\\\x82\x81\\pics.aur\r\n",
                     {{"C:\\\x82\x60\\pics.aur", -1}},
                     "[Status]\r\nCollectionCount=1\r\n[Collections]\r\n"
                     "1=C:\\\x82\x81\\pics.aur\r\n",
                     "ja_JP.UTF-8"}));  // 932

// A read-only profile does not change the result: the call still returns the old count, 1, as if
// entry 2 had been stored. A caller cannot learn from the number whether the profile was written.
TEST_F(RegisterCollectionTest, FailedWritesAreNotExamined) {
  TempPrefix::WriteFile(file_, kOneEntry);
  ASSERT_EQ(::chmod(file_.c_str(), 0444), 0);
  EXPECT_EQ(RegisterCollection(kOcean), 1);
  EXPECT_EQ(TempPrefix::ReadFile(file_), kOneEntry);
}

// ---------------------------------------------------------------------------------
// What the user is told: a read-only profile is left alone with a note; a profile that
// cannot be stored, and a lock that another setup does not give up, are file errors.

class RegistrationReportTest : public RegisterCollectionTest {
 protected:
  // Collects the notes instead of showing them, and shortens the wait for the lock so that the
  // test with a held lock ends quickly.
  RegistrationReportTest() {
    hooks_.note = [this](const std::string& text) { notes_.push_back(text); };
    // This limit also appears in the expected text "after 200 ms" of the lock test; change the two
    // together.
    hooks_.lock_wait_limit = std::chrono::milliseconds(200);
  }

  RegistrationHooks hooks_;
  // Notes in the order they were given. Comparing the whole vector checks their number as well as
  // their wording.
  std::vector<std::string> notes_;
};

// Same profile and result as the test without hooks above; what the hooks add is the single note
// that tells the user why nothing was registered.
TEST_F(RegistrationReportTest, ReadOnlyProfileIsLeftAloneWithOneNote) {
  TempPrefix::WriteFile(file_, kOneEntry);
  ASSERT_EQ(::chmod(file_.c_str(), 0444), 0);
  EXPECT_EQ(RegisterCollection(kOcean, hooks_), 1);
  EXPECT_EQ(TempPrefix::ReadFile(file_), kOneEntry);
  EXPECT_EQ(notes_, std::vector<std::string>{"C:\\windows\\glimmora.ini is read-only (the file or "
                                             "its folder): the collection is installed but not "
                                             "registered in it"});
}

TEST_F(RegistrationReportTest, ProfileThatCannotBeStoredIsAFileErrorNamingIt) {
  // A directory in the profile's place makes storing fail for a reason other than a read-only
  // mode, so the call has to throw rather than give the read-only note.
  std::filesystem::create_directory(file_);
  try {
    RegisterCollection(kOcean, hooks_);
    // Reached when no exception came. Without this line a call that returned normally would pass
    // the test, since the checks in the handler would not run.
    ADD_FAILURE() << "a registration that stored nothing succeeded";
  } catch (const platform::FileError& error) {
    // The error carries the Windows path that the user knows, not the host path in file_.
    EXPECT_EQ(error.file_name(), "C:\\windows\\glimmora.ini");
    EXPECT_EQ(error.kind(), platform::FileErrorKind::kAccessDenied);
  }
  // The failed store must not have removed or replaced what stood at the profile's path.
  EXPECT_TRUE(std::filesystem::is_directory(file_));
  EXPECT_EQ(notes_, std::vector<std::string>{});
}

// Plays the other setup from inside the same process. A flock lock belongs to the open file
// description, so the lock taken through `holder` also blocks a descriptor that the registration
// opens for itself.
TEST_F(RegistrationReportTest, LockHeldByAnotherSetupIsWaitedForThenAFileError) {
  TempPrefix::WriteFile(file_, kOneEntry);
  // The lock is on a separate file beside the profile, named by adding ".lock". The name must
  // match the one the registration uses, or there would be nothing to wait for.
  const int holder = ::open((file_ + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  int polls = 0;
  // Captures a local by reference, which holds because the hook is called just within this test
  // body, while `polls` is alive.
  hooks_.while_waiting = [&] { ++polls; };
  try {
    RegisterCollection(kOcean, hooks_);
    ADD_FAILURE() << "the registration did not give up";
  } catch (const platform::FileError& error) {
    // The error names the lock file, not the profile, because the lock is what could not be had.
    EXPECT_EQ(error.file_name(), "C:\\windows\\glimmora.ini.lock");
    EXPECT_EQ(error.kind(), platform::FileErrorKind::kLockViolation);
  }
  ::close(holder);
  // The number of polls depends on timing, so the test asks only that the hook ran at least once
  // during the wait.
  EXPECT_GT(polls, 0);
  // Giving up must come before any write: without the lock the profile stays as it was.
  EXPECT_EQ(TempPrefix::ReadFile(file_), kOneEntry);
  // Two notes in this order, one when the wait begins and one when it ends. The first is not
  // repeated, however many times the lock is polled.
  EXPECT_EQ(
      notes_,
      (std::vector<std::string>{
          "waiting for another setup to finish with C:\\windows\\glimmora.ini (it holds "
          "C:\\windows\\glimmora.ini.lock)",
          "gave up waiting for C:\\windows\\glimmora.ini.lock after 200 ms: the collection is "
          "installed but not registered; run the setup again when the other setup has "
          "finished"}));
}

// The profile is split once, and a line that holds no key costs only its bytes: a
// registration into 2 MB of empty lines (once 64 bytes a line, and split four times)
// stays within a few times the profile's size. Measured in a child, whose peak
// resident size starts from this process's.
TEST_F(RegisterCollectionTest, EmptyLinesCostOnlyTheirBytes) {
  // Two million bytes, each an empty line. At 64 bytes a line they would take about 122 MiB, far
  // over the 16 MiB allowed below, so a cost per line cannot slip through.
  TempPrefix::WriteFile(file_, kOneEntry + std::string(2'000'000, '\n'));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child must leave through _exit: returning would carry on the test run in a second process
  // and destroy the fixture that the parent still uses.
  if (child == 0) {
    struct rusage before {};
    ::getrusage(RUSAGE_SELF, &before);
    const int count = RegisterCollection(kOcean);
    struct rusage after {};
    ::getrusage(RUSAGE_SELF, &after);
    // ru_maxrss is a peak that never falls, so the difference is the growth that the registration
    // caused beyond the earlier peak. Linux reports it in KiB, hence the limit of 16 * 1024.
    const long grown_kib = after.ru_maxrss - before.ru_maxrss;
    std::fprintf(stderr, "peak grew by %ld KiB\n", grown_kib);
    ::_exit(count != 1 ? 2 : grown_kib > 16 * 1024 ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A child killed by a signal has no exit status to read, so this is checked before WEXITSTATUS
  // is used.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: more than 16 MiB for 2 MB of profile; 2: misread";
  // Read in the parent, after the child has ended, so the value must come from the file that the
  // child stored.
  EXPECT_EQ(g_viewerProfile.ReadString("Collections", "2", ""), kOcean);
}

// ---------------------------------------------------------------------------------
// Two setups finishing at the same moment.

std::string PathOf(int round, int setup) {
  // Distinct for each round and setup, such as C:\Glimmora\C3-1\pics.aur for round 3 and setup 1.
  // No registration can then be taken for a repeat, and each must add exactly one entry.
  return "C:\\Glimmora\\C" + std::to_string(round) + "-" + std::to_string(setup) + "\\pics.aur";
}

// Every entry 1..CollectionCount, which must hold exactly `expected`, once each.
void ExpectListed(const std::set<std::string>& expected) {
  // Call this after the registrations have ended; it makes several separate reads and takes no
  // lock across them.
  const int count = g_viewerProfile.ReadInt("Status", "CollectionCount", 0);
  EXPECT_EQ(count, static_cast<int>(expected.size()));
  // A multiset keeps repeats, so a path stored under two numbers makes the comparison fail; a
  // plain set would hide it. A number without a key adds an empty string, which fails as well.
  std::multiset<std::string> listed;
  for (int i = 1; i <= count; ++i) {
    listed.insert(g_viewerProfile.ReadString("Collections", std::to_string(i), ""));
  }
  EXPECT_EQ(listed, std::multiset<std::string>(expected.begin(), expected.end()));
  // The default "none" comes back when the key is absent, which shows that no entry was stored
  // beyond the count.
  EXPECT_EQ(g_viewerProfile.ReadString("Collections", std::to_string(count + 1), "none"), "none");
}

// Runs 25 rounds of two processes, which must leave 50 entries. If both read the same count before
// either wrote, they would pick the same number and one path would be lost.
TEST_F(RegisterCollectionTest, TwoProcessesAtOnceLoseNothing) {
  TempPrefix::WriteFile(file_, kHead);
  std::set<std::string> expected;
  for (int round = 0; round < 25; ++round) {
    // A pipe used as a starting gate: nothing is written to it, and a blocked read returns once
    // the last write end is closed. Each child closes its own copy first, as otherwise it would
    // keep its own read waiting.
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    pid_t children[2];
    for (int setup = 0; setup < 2; ++setup) {
      children[setup] = ::fork();
      ASSERT_GE(children[setup], 0);
      // The child waits at the gate, registers and leaves by _exit, so it neither continues the
      // loop nor runs the fixture's destructor on the shared prefix.
      if (children[setup] == 0) {
        ::close(gate[1]);
        char byte;
        const ssize_t ignored = ::read(gate[0], &byte, 1);  // returns when the gate closes
        (void)ignored;
        ::_exit(RegisterCollection(PathOf(round, setup)) >= 0 ? 0 : 1);
      }
      // Recorded in the parent; the children have their own copies of the set, and changes there
      // would not be seen here.
      expected.insert(PathOf(round, setup));
    }
    ::close(gate[0]);
    ::close(gate[1]);  // both start now
    // Both children are collected before the next round, so at most two registrations compete at a
    // time and none is left running when the list is checked.
    for (const pid_t child : children) {
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      // Exit code 0 stands for a result of 0 or more; a -1 would mean that a new path was taken
      // for a listed one.
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
  }
  ExpectListed(expected);
  // The section that was there first must survive all 50 rewrites at the start of the file.
  EXPECT_TRUE(TempPrefix::ReadFile(file_).starts_with(kHead));
}

// The same race inside one process, where both threads go through the one g_viewerProfile. No
// profile is written beforehand, so the first round also has two threads competing to create it.
TEST_F(RegisterCollectionTest, TwoThreadsAtOnceLoseNothing) {
  std::set<std::string> expected;
  for (int round = 0; round < 25; ++round) {
    // Releases both threads when the second one arrives, so that the registrations overlap as
    // closely as possible. A latch cannot be reset, so each round makes a new one.
    std::latch start(2);
    std::vector<std::thread> setups;
    for (int setup = 0; setup < 2; ++setup) {
      expected.insert(PathOf(round, setup));
      // The latch is shared by reference and outlives the threads because they are joined within
      // the round. The numbers are copied, since `setup` changes while the first thread may still
      // be starting.
      setups.emplace_back([&start, round, setup] {
        start.arrive_and_wait();
        RegisterCollection(PathOf(round, setup));
      });
    }
    for (std::thread& setup : setups) setup.join();
  }
  // The threads' results are not looked at; a lost or doubled entry shows up here as a wrong count
  // or list.
  ExpectListed(expected);
}

}  // namespace
