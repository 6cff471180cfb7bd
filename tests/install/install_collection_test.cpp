#include "install/install_collection.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "install/fake_installer_view.h"
#include "install/flush_seam.h"
#include "install/procedure_runner.h"
#include "install/profile_file.h"
#include "install/string_table.h"
#include "platform/files/file_error.h"
#include "platform/files/list_file_reader.h"
#include "platform/process/interrupts.h"
#include "support/host_probes.h"
#include "support/temp_prefix.h"
#include "support/test_locales.h"
#include "support/unprivileged.h"

namespace {

namespace fs = std::filesystem;
using testing_support::FakeInstallerView;
using testing_support::TakeSnapshot;
using testing_support::TempPrefix;
using Events = std::vector<std::string>;
using Names = std::vector<std::string>;

const char kViewerIni[] = "[Paths]\r\nProgramPath=C:\\Viewer\\viewer.exe\r\n";

std::string Box(const std::string& text) { return "box " + text; }

// The boxes with a formatted text, by their string (whose texts string_table_test
// spells out) and the arguments the procedure fills in.
std::string NotInArchive(const std::string& entry) {
  return Box(FormatString(IDS_NOT_IN_ARCHIVE, {entry}));
}

std::string CannotCopy(const std::string& source, const std::string& destination) {
  return Box(FormatString(IDS_CANNOT_COPY, {source, destination}));
}

std::string NoDiskSpace(std::int64_t kilobytes, const std::string& root) {
  return Box(FormatString(IDS_NO_DISK_SPACE, {kilobytes, root}));
}

std::string CannotCreate(const std::string& folder) {
  return Box(FormatString(IDS_CANNOT_CREATE_DIR, {folder}));
}

Events Failure(const std::string& box) {
  return {"wait on", "status Initializing", box, "cancel", "wait off"};
}

void ResetProgramObjects() {
  g_fileList.clear();
  g_totalBytes = 0;
  g_viewerDir.clear();
  g_targetDir.clear();
  g_collectionProfile.SetFileName("");
  g_viewerProfile.SetFileName("");
}

// Host names of everything below a folder, relative to it, in byte order.
Names ListTree(const std::string& folder) {
  Names names;
  if (!fs::exists(folder)) return names;
  for (const auto& item : fs::recursive_directory_iterator(folder)) {
    names.push_back(fs::relative(item.path(), folder).string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& param_info) {
  return param_info.param.name;
}

bool WaitForFile(const std::string& path) {
  for (int i = 0; i < 200; ++i) {
    if (fs::exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// A package C:\Package (the current directory) with two files, a viewer in C:\Viewer
// whose launcher leaves a marker file, and the viewer profile in C:\windows.
class InstallTest : public ::testing::Test {
 public:
  void SetUp() override {
    ResetProgramObjects();
    package_ = prefix_.MakeFolderOnC("Package");
    viewer_ = prefix_.MakeFolderOnC("Viewer");
    target_ = viewer_ + "/Sunsets";
    viewerIni_ = prefix_.drive_c() + "/windows/glimmora.ini";
    marker_ = prefix_.root() + "/launched";
    TempPrefix::WriteFile(viewerIni_, kViewerIni);
    WriteLauncher(viewer_ + "/sglmexec.exe", 0755);
    Put("collectn.ini", "[General]\r\nBaseDir=Sunsets\r\n");
    Put("filelist.txt", "a.jpg\r\nb.jpg\r\n");
    Put("a.jpg", "AAAA");
    Put("b.jpg", "BB");
    TempPrefix::ChangeHostDirectory(package_);
  }
  void TearDown() override { ResetProgramObjects(); }

  // Writes a file below the package folder, making its folders.
  void Put(const std::string& relative, const std::string& bytes) const {
    const fs::path path = fs::path(package_) / relative;
    fs::create_directories(path.parent_path());
    TempPrefix::WriteFile(path.string(), bytes);
  }
  void Remove(const std::string& relative) const { fs::remove(package_ + "/" + relative); }
  void WriteLauncher(const std::string& path, mode_t mode) const {
    TempPrefix::WriteFile(path, "#!/bin/sh\n: > '" + marker_ + "'\n");
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
  }

  TempPrefix prefix_;
  FakeInstallerView view_;
  std::string package_;
  std::string viewer_;
  std::string target_;
  std::string viewerIni_;
  std::string marker_;
};

// ---- Failures that change nothing on disk, in the order the checks run ----

struct FailureCase {
  const char* name;
  std::function<void(InstallTest&)> arrange;
  std::string box;
  Names fileList;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class InstallFailureTest : public InstallTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(InstallFailureTest, ReportsOnceCancelsAndChangesNothing) {
  GetParam().arrange(*this);
  const auto before = TakeSnapshot(prefix_.root());
  InstallCollection(view_);
  EXPECT_EQ(view_.events, Failure(GetParam().box));
  EXPECT_EQ(g_fileList, GetParam().fileList);
  EXPECT_EQ(TakeSnapshot(prefix_.root()), before);
}

void NoBaseDir(InstallTest& t) { t.Put("collectn.ini", "[General]\r\n"); }

FailureCase BadBaseDir(const char* name, const std::string& value) {
  return {name,
          [value](InstallTest& t) { t.Put("collectn.ini", "[General]\r\nBaseDir=" + value); },
          "box#202",
          {}};
}

// An entry that leaves the package is refused at its turn, even where it names a file.
FailureCase OutsideEntry(const char* name, const std::string& entry, const std::string& hostFile) {
  return {name,
          [entry, hostFile](InstallTest& t) {
            fs::create_directories(fs::path(t.prefix_.drive_c() + "/" + hostFile).parent_path());
            TempPrefix::WriteFile(t.prefix_.drive_c() + "/" + hostFile, "outside");
            t.Put("filelist.txt", "a.jpg\r\n" + entry + "\r\nb.jpg\r\n");
          },
          NotInArchive(entry),
          {"a.jpg", entry}};
}

const FailureCase kFailureCases[] = {
    {"NoCollectionProfile",
     [](InstallTest& t) {
       t.Remove("collectn.ini");
       t.Remove("filelist.txt");
       fs::remove(t.viewerIni_);
     },
     "box#200",
     {}},
    {"CurrentDirectoryNotThePackage",
     [](InstallTest& t) { TempPrefix::ChangeHostDirectory(t.prefix_.drive_c()); },
     "box#200",
     {}},
    {"NoFileList",
     [](InstallTest& t) {
       t.Remove("filelist.txt");
       fs::remove(t.viewerIni_);
     },
     "box#201",
     {}},
    // The viewer is looked for before the base directory is read.
    {"NoViewerProfile",
     [](InstallTest& t) {
       fs::remove(t.viewerIni_);
       NoBaseDir(t);
     },
     "box#203",
     {}},
    {"ProgramPathMissing",
     [](InstallTest& t) { TempPrefix::WriteFile(t.viewerIni_, "[Paths]\r\nOther=C:\\x\\y\r\n"); },
     "box#203",
     {}},
    {"ProgramPathEmpty",
     [](InstallTest& t) { TempPrefix::WriteFile(t.viewerIni_, "[Paths]\r\nProgramPath=\r\n"); },
     "box#203",
     {}},
    {"ProgramPathWithoutBackslash",
     [](InstallTest& t) {
       TempPrefix::WriteFile(t.viewerIni_, "[Paths]\r\nProgramPath=viewer.exe\r\n");
     },
     "box#203",
     {}},
    {"LauncherMissing",
     [](InstallTest& t) {
       fs::remove(t.viewer_ + "/sglmexec.exe");
       NoBaseDir(t);
     },
     "box#203",
     {}},
    {"BaseDirMissing", NoBaseDir, "box#202", {}},
    {"BaseDirEmpty",
     [](InstallTest& t) { t.Put("collectn.ini", "[General]\r\nBaseDir=\r\n"); },
     "box#202",
     {}},
    // The collection profile is the package's, not one in the Windows directory.
    {"BaseDirOnlyInWindowsDirectory",
     [](InstallTest& t) {
       NoBaseDir(t);
       TempPrefix::WriteFile(t.prefix_.drive_c() + "/windows/collectn.ini",
                             "[General]\r\nBaseDir=Sunsets\r\n");
     },
     "box#202",
     {}},
    BadBaseDir("BaseDirUp", "..\\up"),
    BadBaseDir("BaseDirWithDrive", "C:\\x"),
    BadBaseDir("BaseDirRooted", "\\x"),
    BadBaseDir("BaseDirSlashRooted", "/x"),
    BadBaseDir("BaseDirThroughParent", "a\\..\\b"),
    // "." stays inside, but would make the viewer's own folder the target.
    BadBaseDir("BaseDirTheViewersOwnFolder", ".\\"),
    {"MissingEntryNamedAsRead",
     [](InstallTest& t) { t.Put("filelist.txt", "a.jpg\r\n b.jpg \r\nnever-read\r\n"); },
     NotInArchive(" b.jpg "),
     {"a.jpg", " b.jpg "}},
    {"BlankLine",
     [](InstallTest& t) { t.Put("filelist.txt", "a.jpg\r\n\r\nb.jpg\r\n"); },
     NotInArchive(""),
     {"a.jpg", ""}},
    {"BlankLastLine",
     [](InstallTest& t) { t.Put("filelist.txt", "a.jpg\nb.jpg\n\n"); },
     NotInArchive(""),
     {"a.jpg", "b.jpg", ""}},
    {"CarriageReturnInsideLine",
     [](InstallTest& t) { t.Put("filelist.txt", "a.jpg\rb.jpg\r\n"); },
     NotInArchive("a.jpg\rb.jpg"),
     {"a.jpg\rb.jpg"}},
    OutsideEntry("EntryUp", "..\\x", "x"),
    OutsideEntry("EntryRooted", "\\abs", "abs"),
    OutsideEntry("EntryWithDrive", "C:x", "Package/x"),
    // A component of dots and blanks could become ".." once made full; exactly "." is the
    // folder itself and stays inside (InstallsEntriesThroughALoneDot).
    OutsideEntry("EntryThroughDotAndBlank", "a\\. \\b", "Package/a/b"),
    OutsideEntry("EntryThroughThreeDots", "a\\...\\b", "Package/a/b"),
    OutsideEntry("EntryWithStream", "a.jpg:x", "Package/a.jpg:x"),
    OutsideEntry("EntryThroughParent", "a\\..\\b.jpg", "Package/a/c"),
    OutsideEntry("EntrySlashRooted", "/etc/passwd", "etc/passwd"),
    {"EmptyList", [](InstallTest& t) { t.Put("filelist.txt", ""); }, "box#205", {}},
    {"OnlyEmptyFiles",
     [](InstallTest& t) {
       t.Put("a.jpg", "");
       t.Put("b.jpg", "");
     },
     "box#205",
     {"a.jpg", "b.jpg"}},
    // Only the last level of the target is created.
    {"TargetParentMissing",
     [](InstallTest& t) { t.Put("collectn.ini", "[General]\r\nBaseDir=Albums\\Sunsets\r\n"); },
     CannotCreate("C:\\Viewer\\Albums\\Sunsets\\"),
     {"a.jpg", "b.jpg"}},
};

INSTANTIATE_TEST_SUITE_P(Checks, InstallFailureTest, ::testing::ValuesIn(kFailureCases),
                         CaseName<FailureCase>);

// ---- Copy failures: the files before the failing one are in place ----

struct CopyFailureCase {
  const char* name;
  std::function<void(InstallTest&)> arrange;
  Events events;
  Names target;               // host names below the target afterwards
  std::string bBytes = "BB";  // what b.jpg at the target holds afterwards, when there
};

void PrintTo(const CopyFailureCase& c, std::ostream* os) { *os << c.name; }

class InstallCopyFailureTest : public InstallTest,
                               public ::testing::WithParamInterface<CopyFailureCase> {};

TEST_P(InstallCopyFailureTest, StopsAtTheFailingEntry) {
  GetParam().arrange(*this);
  InstallCollection(view_);
  EXPECT_EQ(view_.events, GetParam().events);
  EXPECT_EQ(ListTree(target_), GetParam().target);
  EXPECT_EQ(TempPrefix::ReadFile(target_ + "/a.jpg"), "AAAA");
  if (fs::exists(target_ + "/b.jpg")) {
    EXPECT_EQ(TempPrefix::ReadFile(target_ + "/b.jpg"), GetParam().bBytes);
  }
  EXPECT_EQ(TempPrefix::ReadFile(viewerIni_), kViewerIni);
}

const CopyFailureCase kCopyFailureCases[] = {
    // A folder passes the list pass with no bytes, then cannot be copied.
    {"DirectoryEntry",
     [](InstallTest& t) {
       fs::create_directory(t.package_ + "/Sub");
       t.Put("filelist.txt", "a.jpg\r\nSub\r\nb.jpg\r\n");
     },
     {"wait on", "status Initializing", "range 3", "status a.jpg", "pos 1", "status sub",
      CannotCopy("C:\\Package\\sub", "c:\\viewer\\sunsets\\sub"), "cancel", "wait off"},
     {"a.jpg"}},
    {"TargetSubfolderMissing",
     [](InstallTest& t) {
       t.Put("Sub/B.jpg", "BB");
       t.Put("filelist.txt", "a.jpg\r\nSub\\B.jpg\r\n");
     },
     {"wait on", "status Initializing", "range 2", "status a.jpg", "pos 1", "status sub\\b.jpg",
      CannotCopy("C:\\Package\\sub\\b.jpg", "c:\\viewer\\sunsets\\sub\\b.jpg"), "cancel",
      "wait off"},
     {"a.jpg"}},
    // Read-only holds for root too: the layer checks the owner's write bit.
    {"ReadOnlyFileAtTarget",
     [](InstallTest& t) {
       fs::create_directory(t.target_);
       TempPrefix::WriteFile(t.target_ + "/b.jpg", "old");
       ASSERT_EQ(chmod((t.target_ + "/b.jpg").c_str(), 0444), 0);
     },
     {"wait on", "status Initializing", "range 2", "status a.jpg", "pos 1", "status b.jpg",
      CannotCopy("C:\\Package\\b.jpg", "c:\\viewer\\sunsets\\b.jpg"), "cancel", "wait off"},
     {"a.jpg", "b.jpg"},
     "old"},
};

INSTANTIATE_TEST_SUITE_P(Copies, InstallCopyFailureTest, ::testing::ValuesIn(kCopyFailureCases),
                         CaseName<CopyFailureCase>);

// ---- Success ----

TEST_F(InstallTest, InstallsEveryEntryUnderItsLowerCaseName) {
  const std::string longName = "Long_" + std::string(140, 'X') + ".JPG";
  const std::string longLower = "long_" + std::string(140, 'x') + ".jpg";
  Put("A.jpg", "AAAAA");
  Remove("a.jpg");
  Put("Sub/C.jpg", "CCC");
  Put(longName, "LONG");
  Put("last.jpg", "L");
  // Mixed line ends, a repeated entry and a last line without its line end.
  Put("filelist.txt", "A.jpg\r\nb.JPG\nSub\\C.jpg\r\n" + longName + "\nb.JPG\r\nlast.jpg");
  // The target exists already, with a subfolder in another case and a stale file.
  fs::create_directories(target_ + "/SUB");
  TempPrefix::WriteFile(target_ + "/a.jpg", "stale");

  InstallCollection(view_);

  EXPECT_EQ(view_.events,
            (Events{"wait on", "status Initializing", "range 6", "status a.jpg", "pos 1",
                    "status b.jpg", "pos 2", "status sub\\c.jpg", "pos 3", "status " + longLower,
                    "pos 4", "status b.jpg", "pos 5", "status last.jpg", "pos 6",
                    "status Launching Glimmora!", "ok", "wait off"}));
  EXPECT_EQ(g_fileList, (Names{"A.jpg", "b.JPG", "Sub\\C.jpg", longName, "b.JPG", "last.jpg"}));
  EXPECT_EQ(g_totalBytes, 5 + 2 + 3 + 4 + 2 + 1);
  EXPECT_EQ(g_viewerDir, "C:\\Viewer\\");
  EXPECT_EQ(g_targetDir, "C:\\Viewer\\Sunsets\\");
  EXPECT_EQ(g_collectionProfile.m_strFileName, "C:\\Package\\collectn.ini");
  EXPECT_EQ(g_viewerProfile.m_strFileName, "glimmora.ini");

  EXPECT_EQ(ListTree(target_),
            (Names{"SUB", "SUB/c.jpg", "a.jpg", "b.jpg", "last.jpg", longLower}));
  EXPECT_EQ(ListTree(viewer_),
            (Names{"Sunsets", "Sunsets/SUB", "Sunsets/SUB/c.jpg", "Sunsets/a.jpg", "Sunsets/b.jpg",
                   "Sunsets/last.jpg", "Sunsets/" + longLower, "sglmexec.exe"}));
  EXPECT_EQ(TempPrefix::ReadFile(target_ + "/a.jpg"), "AAAAA");
  EXPECT_EQ(TempPrefix::ReadFile(target_ + "/SUB/c.jpg"), "CCC");
  EXPECT_EQ(TempPrefix::ReadFile(target_ + "/" + longLower), "LONG");
  EXPECT_EQ(
      TempPrefix::ReadFile(viewerIni_),
      std::string(kViewerIni) +
          "[Status]\r\nCollectionCount=1\r\n[Collections]\r\n1=C:\\Viewer\\Sunsets\\pics.aur\r\n");
  EXPECT_TRUE(WaitForFile(marker_)) << "the launcher did not run";
}

// A lone "." names the folder it is in: ".\a.jpg" is the package's a.jpg, installed as
// the target's a.jpg.
TEST_F(InstallTest, InstallsEntriesThroughALoneDot) {
  Put("Sub/C.jpg", "CCC");
  Put("filelist.txt", ".\\a.jpg\r\nSub\\.\\C.jpg\r\n");
  fs::create_directories(target_ + "/sub");
  InstallCollection(view_);
  EXPECT_EQ(view_.events.back(), "wait off");
  EXPECT_EQ(view_.events[view_.events.size() - 2], "ok");
  EXPECT_EQ(ListTree(target_), (Names{"a.jpg", "sub", "sub/c.jpg"}));
  EXPECT_EQ(TempPrefix::ReadFile(target_ + "/a.jpg"), "AAAA");
  EXPECT_EQ(TempPrefix::ReadFile(target_ + "/sub/c.jpg"), "CCC");
}

TEST_F(InstallTest, CollectionRegisteredAlreadyIsInstalledAndLaunched) {
  const std::string ini = std::string(kViewerIni) +
                          "[Status]\r\nCollectionCount=1\r\n[Collections]\r\n"
                          "1=c:\\viewer\\SUNSETS\\PICS.AUR\r\n";
  TempPrefix::WriteFile(viewerIni_, ini);
  InstallCollection(view_);
  EXPECT_EQ(view_.events.back(), "wait off");
  EXPECT_EQ(view_.events.at(view_.events.size() - 2), "ok");
  EXPECT_EQ(ListTree(target_), (Names{"a.jpg", "b.jpg"}));
  EXPECT_EQ(TempPrefix::ReadFile(viewerIni_), ini);
  EXPECT_TRUE(WaitForFile(marker_)) << "the launcher did not run";
}

TEST_F(InstallTest, LauncherThatCannotStartIsNotReported) {
  WriteLauncher(viewer_ + "/sglmexec.exe", 0644);
  InstallCollection(view_);
  EXPECT_EQ(view_.events,
            (Events{"wait on", "status Initializing", "range 2", "status a.jpg", "pos 1",
                    "status b.jpg", "pos 2", "status Launching Glimmora!", "ok", "wait off"}));
  EXPECT_EQ(ListTree(target_), (Names{"a.jpg", "b.jpg"}));
  EXPECT_FALSE(fs::exists(marker_));
  // No box, but a line for the terminal that names it and says why.
  EXPECT_EQ(view_.notes, (Names{"cannot start C:\\Viewer\\sglmexec.exe: Permission denied"}));
}

// ---- Where the viewer was looked for, beside the box that says it is missing ----

struct NotFoundCase {
  const char* name;
  std::function<void(InstallTest&)> arrange;
  std::string note;
};

class ViewerNotFoundNoteTest : public InstallTest,
                               public ::testing::WithParamInterface<NotFoundCase> {};

TEST_P(ViewerNotFoundNoteTest, NamesTheFileAndThePrefix) {
  GetParam().arrange(*this);
  InstallCollection(view_);
  EXPECT_EQ(view_.events, Failure("box#203"));
  EXPECT_EQ(view_.notes,
            (Names{GetParam().note + " in the prefix " + prefix_.prefix() + " (WINEPREFIX)"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ViewerNotFoundNoteTest,
    ::testing::Values(
        NotFoundCase{"NoProfile", [](InstallTest& fixture) { fs::remove(fixture.viewerIni_); },
                     "looked for C:\\windows\\glimmora.ini"},
        NotFoundCase{
            "NoProgramPath",
            [](InstallTest& fixture) { TempPrefix::WriteFile(fixture.viewerIni_, "[Paths]\r\n"); },
            "found no ProgramPath with a folder in [Paths] of C:\\windows\\glimmora.ini"},
        NotFoundCase{"NoLauncher",
                     [](InstallTest& fixture) { fs::remove(fixture.viewer_ + "/sglmexec.exe"); },
                     "looked for C:\\Viewer\\sglmexec.exe"}),
    CaseName<NotFoundCase>);

TEST_F(InstallTest, AnInstallationThatWorksWritesNoNote) {
  InstallCollection(view_);
  EXPECT_EQ(view_.events.at(view_.events.size() - 2), "ok");
  EXPECT_EQ(view_.notes, Names{});
}

// ---- The package at a drive root: its paths hold two backslashes in a row ----

TEST_F(InstallTest, PackageAtDriveRootUsesDoubledBackslash) {
  prefix_.MapDrive('D', package_);
  fs::create_directory(package_ + "/Sub");
  Put("filelist.txt", "a.jpg\r\nSub\r\n");
  InstallCollection(view_);
  EXPECT_EQ(g_collectionProfile.m_strFileName, "D:\\\\collectn.ini");
  EXPECT_EQ(
      view_.events,
      (Events{"wait on", "status Initializing", "range 2", "status a.jpg", "pos 1", "status sub",
              CannotCopy("D:\\\\sub", "c:\\viewer\\sunsets\\sub"), "cancel", "wait off"}));
  EXPECT_EQ(TempPrefix::ReadFile(target_ + "/a.jpg"), "AAAA");
}

// ---- A file error leaves the procedure unreported, with the cursor off ----

TEST_F(InstallTest, FileErrorInTheListPassesThrough) {
  Remove("filelist.txt");
  fs::create_directory(package_ + "/filelist.txt");
  EXPECT_THROW(InstallCollection(view_), platform::FileError);
  EXPECT_EQ(view_.events, (Events{"wait on", "status Initializing", "wait off"}));
  EXPECT_FALSE(fs::exists(target_));
}

// The same package started twice: the list that another setup reads is said in
// plain words, as a failure that changes nothing; another program holding it is still
// the file error it was.
TEST_F(InstallTest, AListReadByAnotherSetupIsSaidInPlainWords) {
  const platform::ListFileReader otherSetup("filelist.txt");
  const auto before = TakeSnapshot(prefix_.root());
  InstallCollection(view_);
  EXPECT_EQ(view_.events, Failure(Box(FormatText(kAnotherSetupText, {"C:\\Package"}))));
  EXPECT_EQ(g_fileList, Names{});
  EXPECT_EQ(TakeSnapshot(prefix_.root()), before);
}

TEST_F(InstallTest, AListHeldByAnotherProgramIsASharingViolation) {
  if (!testing_support::LeasesWork(package_ + "/filelist.txt")) {
    GTEST_SKIP() << "this file system grants no leases";
  }
  const int other = open((package_ + "/filelist.txt").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  try {
    InstallCollection(view_);
    ADD_FAILURE() << "no FileError";
  } catch (const platform::FileError& error) {
    EXPECT_EQ(error.kind(), platform::FileErrorKind::kSharingViolation);
  }
  close(other);
  EXPECT_FALSE(fs::exists(target_));
}

// ---- Profiles that are there but cannot be read, and a registration that cannot be
// stored: file errors that name the profile, never a missing key or silence ----

struct UnreadableCase {
  const char* name;
  const char* file;  // host path below drive C:
  const char* windows_name;
};

void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.name; }

class UnreadableProfileTest : public InstallTest,
                              public ::testing::WithParamInterface<UnreadableCase> {
 protected:
  // Runs the procedure and tells how the file error it must raise differs from the
  // expected one: 0 when it names the profile as access denied and showed nothing.
  int RunExpectingFileError() {
    try {
      InstallCollection(view_);
    } catch (const platform::FileError& error) {
      if (error.file_name() != GetParam().windows_name) return 2;
      if (error.kind() != platform::FileErrorKind::kAccessDenied) return 3;
      return view_.events == Events{"wait on", "status Initializing", "wait off"} ? 0 : 4;
    }
    return 1;
  }
};

TEST_P(UnreadableProfileTest, FolderInItsPlaceIsAFileErrorNamingIt) {
  const std::string file = prefix_.C(GetParam().file);
  fs::remove(file);
  fs::create_directory(file);
  EXPECT_EQ(RunExpectingFileError(), 0);
  EXPECT_FALSE(fs::exists(target_));
}

TEST_P(UnreadableProfileTest, FileTheUserMayNotReadIsAFileErrorNamingIt) {
  ASSERT_EQ(::chmod(prefix_.root().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(prefix_.C(GetParam().file).c_str(), 0200), 0);
  const std::optional<int> result =
      testing_support::RunAsNobody([this] { return RunExpectingFileError(); });
  if (!result) GTEST_SKIP() << "cannot become the user nobody here";
  EXPECT_EQ(*result, 0) << "1: no file error; 2: another file; 3: another kind; 4: a box";
}

INSTANTIATE_TEST_SUITE_P(Cases, UnreadableProfileTest,
                         ::testing::Values(UnreadableCase{"CollectionProfile",
                                                          "Package/collectn.ini",
                                                          "C:\\Package\\collectn.ini"},
                                           UnreadableCase{"ViewerProfile", "windows/glimmora.ini",
                                                          "C:\\windows\\glimmora.ini"}),
                         CaseName<UnreadableCase>);

TEST_F(InstallTest, ReadOnlyViewerProfileIsLeftAloneWithANote) {
  ASSERT_EQ(::chmod(viewerIni_.c_str(), 0444), 0);
  InstallCollection(view_);
  EXPECT_EQ(view_.events.at(view_.events.size() - 2), "ok");
  EXPECT_EQ(TempPrefix::ReadFile(viewerIni_), kViewerIni);
  EXPECT_EQ(view_.notes, Names{"C:\\windows\\glimmora.ini is read-only (the file or its folder): "
                               "the collection is installed but not registered in it"});
  EXPECT_TRUE(WaitForFile(marker_));
}

// Root's profile in a folder that everyone may write: the user may not write the
// profile, so it is not replaced (which would give it to the user), and the
// registration is a file error; the collection stays installed.
TEST_F(InstallTest, ProfileTheUserMayNotWriteIsAFileErrorAndStaysRoots) {
  ASSERT_EQ(::chmod(prefix_.root().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(prefix_.C("windows").c_str(), 0777), 0);
  ASSERT_EQ(::chmod(prefix_.C("Viewer").c_str(), 0777), 0);
  const std::optional<int> result = testing_support::RunAsNobody([this] {
    try {
      InstallCollection(view_);
    } catch (const platform::FileError& error) {
      if (error.file_name() != "C:\\windows\\glimmora.ini") return 2;
      return error.kind() == platform::FileErrorKind::kAccessDenied ? 0 : 3;
    }
    return 1;
  });
  if (!result) GTEST_SKIP() << "cannot become the user nobody here";
  EXPECT_EQ(*result, 0) << "1: no file error; 2: another file; 3: another kind";
  EXPECT_EQ(TempPrefix::ReadFile(target_ + "/a.jpg"), "AAAA");
  EXPECT_EQ(TempPrefix::ReadFile(viewerIni_), kViewerIni);
  struct stat st {};
  ASSERT_EQ(::stat(viewerIni_.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 0u);
  EXPECT_FALSE(fs::exists(marker_));
}

// ---- A package folder that no drive holds: message 200, and a note that says why ----

TEST_F(InstallTest, PackageThatNoDriveHoldsGetsANoteWithTheDrives) {
  const std::string outside = prefix_.root() + "/outside";
  fs::create_directory(outside);
  fs::copy(package_, outside, fs::copy_options::recursive);
  prefix_.MapDrive('z', prefix_.root() + "/gone");
  TempPrefix::ChangeHostDirectory(outside);
  InstallCollection(view_);
  EXPECT_EQ(view_.events, Failure("box#200"));
  EXPECT_EQ(view_.notes,
            Names{"no drive of the prefix " + prefix_.prefix() + " (WINEPREFIX) holds the folder " +
                  outside + "; the drives point to c: -> ../drive_c, z: -> " + prefix_.root() +
                  "/gone (missing)"});
}

TEST_F(InstallTest, PackageMissingItsProfileGetsNoDriveNote) {
  Remove("collectn.ini");
  InstallCollection(view_);
  EXPECT_EQ(view_.events, Failure("box#200"));
  EXPECT_EQ(view_.notes, Names{});
}

// ---- Free space ----

std::int64_t FreeBytesOf(const std::string& host_folder) {
  return testing_support::HostFreeBytes(host_folder).value_or(-1);
}

// A sparse file makes the total exceed the free space of drive C: without using it.
TEST_F(InstallTest, TotalAboveFreeSpaceIsRefusedInKilobytesRoundedUp) {
  const std::int64_t freeBytes = FreeBytesOf(prefix_.drive_c());
  ASSERT_GT(freeBytes, 0);
  const std::int64_t hugeSize = freeBytes + (std::int64_t{16} << 30) + 1;
  Put("huge.bin", "");
  if (truncate((package_ + "/huge.bin").c_str(), hugeSize) != 0) {
    GTEST_SKIP() << "cannot make a sparse file of " << hugeSize << " bytes";
  }
  Put("filelist.txt", "a.jpg\r\nhuge.bin\r\n");
  const std::int64_t total = 4 + hugeSize;
  ASSERT_NE(total % 1024, 0);
  const auto before = TakeSnapshot(prefix_.root());
  InstallCollection(view_);
  EXPECT_EQ(g_totalBytes, total);
  EXPECT_EQ(view_.events, Failure(NoDiskSpace(total / 1024 + 1, "C:\\")));
  EXPECT_EQ(TakeSnapshot(prefix_.root()), before);
}

class TmpfsMount {
 public:
  TmpfsMount(const std::string& folder, const char* options) : folder_(folder) {
    fs::create_directories(folder_);
    mounted_ = mount("tmpfs", folder_.c_str(), "tmpfs", 0, options) == 0;
  }
  ~TmpfsMount() {
    if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
  }
  TmpfsMount(const TmpfsMount&) = delete;
  TmpfsMount& operator=(const TmpfsMount&) = delete;
  bool mounted() const { return mounted_; }

 private:
  std::string folder_;
  bool mounted_ = false;
};

// On a small drive of its own the free space is exact: a total equal to it passes the
// test (and stops at the next check, the missing parent folder), one byte more fails.
TEST_F(InstallTest, FreeSpaceEqualToTotalPassesOneByteLessFails) {
  const std::string drive = prefix_.root() + "/small";
  const TmpfsMount tmpfs(drive, "size=1m");
  if (!tmpfs.mounted()) GTEST_SKIP() << "mounting a tmpfs is not permitted here";
  prefix_.MapDrive('D', drive);
  fs::create_directory(drive + "/Viewer");
  WriteLauncher(drive + "/Viewer/sglmexec.exe", 0755);
  TempPrefix::WriteFile(viewerIni_, "[Paths]\r\nProgramPath=D:\\Viewer\\viewer.exe\r\n");
  Put("collectn.ini", "[General]\r\nBaseDir=Albums\\Sunsets\r\n");
  Put("filelist.txt", "big.bin\r\n");
  Put("big.bin", "");
  const std::int64_t freeBytes = FreeBytesOf(drive);
  ASSERT_GT(freeBytes, 0);

  ASSERT_EQ(truncate((package_ + "/big.bin").c_str(), freeBytes), 0);
  InstallCollection(view_);
  EXPECT_EQ(view_.events, Failure(CannotCreate("D:\\Viewer\\Albums\\Sunsets\\")));

  ResetProgramObjects();
  view_.events.clear();
  ASSERT_EQ(truncate((package_ + "/big.bin").c_str(), freeBytes + 1), 0);
  InstallCollection(view_);
  EXPECT_EQ(view_.events, Failure(NoDiskSpace(freeBytes / 1024 + 1, "D:\\")));
}

// ---- A stop asked for in the window during the copy ----

struct StopCase {
  const char* name;
  const char* askedAfter;  ///< the view's last event when the window asks for the stop
  Names installed;
  std::string howFar;
};

class WindowStopTest : public InstallTest, public ::testing::WithParamInterface<StopCase> {};

// As Ctrl-C in a terminal: the file being written is removed and nothing is
// registered or launched; with no signal to end by, the procedure leaves by the
// exception that says how far it came, for the front end to tell.
TEST_P(WindowStopTest, RemovesThePartialFileAndRegistersNothing) {
  const StopCase& c = GetParam();
  const platform::InterruptPoll window([&] {
    if (view_.events.back() == c.askedAfter) platform::RequestStop();
  });
  std::string stopped;
  try {
    InstallCollection(view_);
  } catch (const InstallationStopped& stop) {
    stopped = stop.what();
  }
  EXPECT_EQ(stopped, c.howFar + "; run the setup again to finish");
  EXPECT_EQ(ListTree(target_), c.installed);
  EXPECT_EQ(TempPrefix::ReadFile(viewerIni_), kViewerIni);
  EXPECT_FALSE(fs::exists(marker_));
  const Events& events = view_.events;
  EXPECT_EQ(std::count(events.begin(), events.end(), "ok"), 0);
  EXPECT_EQ(std::count(events.begin(), events.end(), "cancel"), 0);
  EXPECT_EQ(events.back(), "wait off");
  EXPECT_EQ(view_.notes, Names{}) << "the front end tells it, once";
}

INSTANTIATE_TEST_SUITE_P(
    When, WindowStopTest,
    ::testing::Values(
        StopCase{"BeforeTheFirstFile", "range 2", {}, "stopped after 0 of 2 files"},
        StopCase{"DuringTheSecondFile", "status b.jpg", {"a.jpg"}, "stopped after 1 of 2 files"},
        StopCase{"AfterTheLastFile", "pos 2", {"a.jpg", "b.jpg"}, "stopped after 2 of 2 files"}),
    CaseName<StopCase>);
// ---- The source is never deleted, nor an installed file before its replacement is read ----

// Unpacked into its own collection folder, every file of the package is its own
// destination: it is left alone and counts as copied.
TEST_F(InstallTest, PackageInItsOwnCollectionFolderIsLeftAlone) {
  fs::rename(package_, target_);
  TempPrefix::ChangeHostDirectory(target_);
  InstallCollection(view_);
  EXPECT_EQ(view_.events,
            (Events{"wait on", "status Initializing", "range 2", "status a.jpg", "pos 1",
                    "status b.jpg", "pos 2", "status Launching Glimmora!", "ok", "wait off"}));
  EXPECT_EQ(ListTree(target_), (Names{"a.jpg", "b.jpg", "collectn.ini", "filelist.txt"}));
  EXPECT_EQ(TempPrefix::ReadFile(target_ + "/a.jpg"), "AAAA");
  EXPECT_EQ(TempPrefix::ReadFile(target_ + "/b.jpg"), "BB");
}

// The same when the collection folder is a link to the package, on the same drive.
TEST_F(InstallTest, CollectionFolderThatIsALinkToThePackageLeavesThePackageWhole) {
  Put("A.JPG", "AAAA");
  Remove("a.jpg");
  fs::create_directory_symlink("../Package", target_);
  InstallCollection(view_);
  EXPECT_EQ(view_.events.at(view_.events.size() - 2), "ok");
  EXPECT_EQ(ListTree(package_), (Names{"A.JPG", "b.jpg", "collectn.ini", "filelist.txt"}));
  EXPECT_EQ(TempPrefix::ReadFile(package_ + "/A.JPG"), "AAAA");
  EXPECT_EQ(TempPrefix::ReadFile(package_ + "/b.jpg"), "BB");
}

struct UnreadableSourceCase {
  const char* name;
  std::function<void(InstallTest&)> arrange;  // makes the package's b.jpg unreadable
};

void PrintTo(const UnreadableSourceCase& c, std::ostream* os) { *os << c.name; }

class RerunWithUnreadableSourceTest : public InstallTest,
                                      public ::testing::WithParamInterface<UnreadableSourceCase> {
 public:
  ~RerunWithUnreadableSourceTest() override {
    if (held_ >= 0) close(held_);
  }
  int held_ = -1;  // a descriptor that another program would hold on b.jpg
};

// A rerun whose source cannot be opened any more keeps the copy it installed before,
// and reports the copy that failed.
TEST_P(RerunWithUnreadableSourceTest, KeepsTheInstalledCopy) {
  fs::create_directory(target_);
  TempPrefix::WriteFile(target_ + "/b.jpg", "installed");
  GetParam().arrange(*this);
  InstallCollection(view_);
  EXPECT_EQ(view_.events,
            (Events{"wait on", "status Initializing", "range 2", "status a.jpg", "pos 1",
                    "status b.jpg", CannotCopy("C:\\Package\\b.jpg", "c:\\viewer\\sunsets\\b.jpg"),
                    "cancel", "wait off"}));
  EXPECT_EQ(TempPrefix::ReadFile(target_ + "/b.jpg"), "installed");
  EXPECT_EQ(TempPrefix::ReadFile(viewerIni_), kViewerIni);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, RerunWithUnreadableSourceTest,
    ::testing::Values(UnreadableSourceCase{"NowAFolder",
                                           [](InstallTest& fixture) {
                                             fixture.Remove("b.jpg");
                                             fs::create_directory(fixture.package_ + "/b.jpg");
                                           }},
                      UnreadableSourceCase{
                          "NowAFifo",
                          [](InstallTest& fixture) {
                            fixture.Remove("b.jpg");
                            ASSERT_EQ(mkfifo((fixture.package_ + "/b.jpg").c_str(), 0644), 0);
                          }},
                      UnreadableSourceCase{
                          "HeldOpenElsewhere",
                          [](InstallTest& fixture) {
                            if (!testing_support::LeasesWork(fixture.package_ + "/b.jpg")) {
                              GTEST_SKIP() << "this file system grants no leases";
                            }
                            static_cast<RerunWithUnreadableSourceTest&>(fixture).held_ =
                                open((fixture.package_ + "/b.jpg").c_str(), O_RDONLY | O_CLOEXEC);
                          }}),
    CaseName<UnreadableSourceCase>);

// ---- The free-space test counts whole blocks where the files go ----

// Fills the file system of `folder` to its last byte.
void FillUp(const std::string& folder) {
  const int fd = open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  const std::string block(4096, 'f');
  while (write(fd, block.data(), block.size()) > 0) {
  }
  while (write(fd, "f", 1) > 0) {
  }
  close(fd);
}

class SmallDriveTest : public InstallTest {
 public:
  void SetUp() override {
    InstallTest::SetUp();
    drive_ = prefix_.root() + "/small";
    tmpfs_ = std::make_unique<TmpfsMount>(drive_, "size=64k");
    if (!tmpfs_->mounted()) GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    prefix_.MapDrive('D', drive_);
    fs::create_directory(drive_ + "/Viewer");
    WriteLauncher(drive_ + "/Viewer/sglmexec.exe", 0755);
    TempPrefix::WriteFile(viewerIni_, "[Paths]\r\nProgramPath=D:\\Viewer\\viewer.exe\r\n");
  }
  std::string drive_;
  std::unique_ptr<TmpfsMount> tmpfs_;
};

// A full drive has 0 bytes free, which is not "unknown".
TEST_F(SmallDriveTest, FullDriveIsRefusedBeforeAnythingIsMade) {
  FillUp(drive_);
  ASSERT_EQ(FreeBytesOf(drive_), 0);
  const auto before = TakeSnapshot(prefix_.root());
  InstallCollection(view_);
  EXPECT_EQ(view_.events, Failure(NoDiskSpace(1, "D:\\")));
  EXPECT_EQ(TakeSnapshot(prefix_.root()), before);
}

// Twenty files of 100 bytes fit in bytes (2,000 of 65,536) but take 20 blocks of 4 KiB,
// more than the drive's 16.
TEST_F(SmallDriveTest, SmallFilesCountWholeBlocks) {
  std::string list;
  for (int i = 0; i < 20; ++i) {
    const std::string name = "f" + std::to_string(i) + ".jpg";
    Put(name, std::string(100, 'x'));
    list += name + "\r\n";
  }
  Put("filelist.txt", list);
  const auto before = TakeSnapshot(prefix_.root());
  InstallCollection(view_);
  EXPECT_EQ(view_.events, Failure(NoDiskSpace(2, "D:\\")));
  EXPECT_EQ(TakeSnapshot(prefix_.root()), before);
}

// Sizes that add up to more than 64 bits hold are more than any drive holds. The
// package lies on a tmpfs of its own, where files of 2^62 bytes cost nothing.
TEST_F(SmallDriveTest, SizesThatOverflowAreMoreThanAnyDriveHolds) {
  const TmpfsMount packageDisk(package_, "size=1m");
  ASSERT_TRUE(packageDisk.mounted());
  Put("collectn.ini", "[General]\r\nBaseDir=Sunsets\r\n");
  Put("filelist.txt", "a.bin\r\nb.bin\r\nc.bin\r\n");
  for (const char* name : {"a.bin", "b.bin", "c.bin"}) {
    Put(name, "");
    if (truncate((package_ + "/" + name).c_str(), std::int64_t{1} << 62) != 0) {
      GTEST_SKIP() << "no files of 2^62 bytes here";
    }
  }
  TempPrefix::ChangeHostDirectory(package_);
  InstallCollection(view_);
  EXPECT_EQ(view_.events, Failure(NoDiskSpace(INT64_MAX / 1024 + 1, "D:\\")));
  EXPECT_FALSE(fs::exists(drive_ + "/Viewer/Sunsets"));
}

// The collection goes below C:\Viewer\Albums, a small mount of its own: that is where
// the room is measured, and the message still names the drive.
TEST_F(InstallTest, FreeSpaceIsMeasuredWhereTheCollectionGoes) {
  const TmpfsMount albums(viewer_ + "/Albums", "size=64k");
  if (!albums.mounted()) GTEST_SKIP() << "mounting a tmpfs is not permitted here";
  Put("collectn.ini", "[General]\r\nBaseDir=Albums\\Sunsets\r\n");
  Put("a.jpg", std::string(100 * 1024, 'a'));
  const auto before = TakeSnapshot(prefix_.root());
  InstallCollection(view_);
  EXPECT_EQ(view_.events, Failure(NoDiskSpace(101, "C:\\")));
  EXPECT_EQ(TakeSnapshot(prefix_.root()), before);
}

// ---- What was copied is flushed before the profile names it ----

TEST_F(InstallTest, CopiedFilesAreFlushedOnceBeforeRegistering) {
  const int before = testing_support::g_flush_count.load();
  InstallCollection(view_);
  EXPECT_EQ(view_.events.at(view_.events.size() - 2), "ok");
  EXPECT_EQ(testing_support::g_flush_count.load(), before + 1);
}

TEST_F(InstallTest, AFlushThatFailsIsAFileErrorAndNothingIsRegistered) {
  testing_support::g_flush_error = EIO;
  try {
    InstallCollection(view_);
    ADD_FAILURE() << "a failed flush passed";
  } catch (const platform::FileError& error) {
    EXPECT_EQ(error.kind(), platform::FileErrorKind::kHardIO);
    EXPECT_EQ(error.file_name(), "C:\\Viewer\\Sunsets");
  }
  testing_support::g_flush_error = 0;
  EXPECT_EQ(TempPrefix::ReadFile(viewerIni_), kViewerIni);
  EXPECT_FALSE(fs::exists(marker_));
}

// ---- The collection folder is reached through one descriptor ----

// A view that swaps the collection folder for a link to `outside` once `after` files
// are copied, as another program with write access to the viewer's folder could.
class SwappingView : public FakeInstallerView {
 public:
  void SetProgressPosition(int position) override {
    FakeInstallerView::SetProgressPosition(position);
    if (position != after) return;
    swapped = syscall(SYS_renameat2, AT_FDCWD, folder.c_str(), AT_FDCWD, link.c_str(),
                      RENAME_EXCHANGE) == 0;
  }
  int after = 0;
  std::string folder;
  std::string link;
  bool swapped = false;
};

TEST_F(InstallTest, CollectionFolderSwappedForALinkDuringTheCopyWritesNothingOutside) {
  const std::string outside = prefix_.root() + "/outside";
  fs::create_directory(outside);
  std::string list;
  for (char c = 'a'; c <= 'f'; ++c) {
    Put(std::string(1, c) + ".jpg", std::string(3, c));
    list += std::string(1, c) + ".jpg\r\n";
  }
  Put("filelist.txt", list);
  SwappingView view;
  view.after = 2;
  view.folder = target_;
  view.link = viewer_ + "/Decoy";
  fs::create_directory_symlink(outside, view.link);

  try {
    InstallCollection(view);
    ADD_FAILURE() << "the copy into a swapped folder passed";
  } catch (const platform::FileError& error) {
    EXPECT_EQ(error.kind(), platform::FileErrorKind::kAccessDenied);
    EXPECT_EQ(error.file_name(), "C:\\Viewer\\Sunsets");
  }
  ASSERT_TRUE(view.swapped);
  EXPECT_EQ(ListTree(outside), Names{});
  // Every file went into the folder that was held, wherever its name is now.
  EXPECT_EQ(ListTree(viewer_ + "/Decoy"),
            (Names{"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg", "f.jpg"}));
  EXPECT_EQ(TempPrefix::ReadFile(viewerIni_), kViewerIni);
  EXPECT_FALSE(fs::exists(marker_));
  EXPECT_EQ(view.notes,
            (Names{"C:\\Viewer\\Sunsets\\ was moved or replaced during the copy; nothing "
                   "registered"}));
}

TEST_F(InstallTest, CollectionFolderThatIsALinkOutOfTheDriveIsRefused) {
  const std::string outside = prefix_.root() + "/outside";
  fs::create_directory(outside);
  fs::create_directory_symlink(outside, target_);
  const auto before = TakeSnapshot(prefix_.root());
  InstallCollection(view_);
  EXPECT_EQ(view_.events, Failure(CannotCreate("C:\\Viewer\\Sunsets\\")));
  EXPECT_EQ(TakeSnapshot(prefix_.root()), before);
  EXPECT_EQ(view_.notes, (Names{"C:\\Viewer\\Sunsets\\ cannot be opened: access denied (a "
                                "symbolic link on the way leads out of its drive)"}));
}

// A link that stays on the drive is followed, on the way to the folder as for the
// folder itself.
TEST_F(InstallTest, CollectionFolderThatIsALinkOnTheSameDriveIsUsed) {
  const std::string albums = prefix_.MakeFolderOnC("Albums/Sunsets");
  fs::create_directory_symlink("../Albums/Sunsets", target_);
  InstallCollection(view_);
  EXPECT_EQ(view_.events.at(view_.events.size() - 2), "ok");
  EXPECT_EQ(ListTree(albums), (Names{"a.jpg", "b.jpg"}));
}

// ---- A package file that is a link is copied only when it leads to a file of the package ----

struct PackageLinkCase {
  const char* name;
  std::string entry;   // as listed: a link, or a name below a linked folder
  std::string target;  // where the link leads; "<root>" is the test's scratch folder
  std::string copied;  // what the installed file holds, or "" when the entry is refused
};

void PrintTo(const PackageLinkCase& c, std::ostream* os) { *os << c.name; }

class PackageLinkTest : public InstallTest,
                        public ::testing::WithParamInterface<PackageLinkCase> {};

TEST_P(PackageLinkTest, FollowsOnlyLinksThatStayInThePackage) {
  const PackageLinkCase& c = GetParam();
  TempPrefix::WriteFile(prefix_.root() + "/secret", "SECRET");
  fs::create_directory(prefix_.root() + "/dir");
  TempPrefix::WriteFile(prefix_.root() + "/dir/x.jpg", "SECRET");
  Put("Sub/c.jpg", "CCC");
  std::string target = c.target;
  if (target.rfind("<root>", 0) == 0) target = prefix_.root() + target.substr(6);
  const std::string link = c.entry.substr(0, c.entry.find('\\'));
  fs::create_symlink(target, package_ + "/" + link);
  Put("filelist.txt", "a.jpg\r\n" + c.entry + "\r\n");

  InstallCollection(view_);

  if (c.copied.empty()) {
    EXPECT_EQ(view_.events, Failure(NotInArchive(c.entry)));
    EXPECT_FALSE(fs::exists(target_));
  } else {
    EXPECT_EQ(view_.events.at(view_.events.size() - 2), "ok");
    EXPECT_EQ(TempPrefix::ReadFile(target_ + "/" + c.entry), c.copied);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Links, PackageLinkTest,
    ::testing::Values(PackageLinkCase{"ToAnotherFile", "l.jpg", "a.jpg", "AAAA"},
                      PackageLinkCase{"IntoASubfolder", "l.jpg", "Sub/c.jpg", "CCC"},
                      PackageLinkCase{"OutAndBackIn", "l.jpg", "../Package/b.jpg", "BB"},
                      PackageLinkCase{"OutOfThePrefix", "l.jpg", "<root>/secret", ""},
                      PackageLinkCase{"ToTheViewerProfile", "l.jpg", "../windows/glimmora.ini", ""},
                      PackageLinkCase{"Dangling", "l.jpg", "missing.jpg", ""},
                      PackageLinkCase{"FolderOutOfThePrefix", "out\\x.jpg", "<root>/dir", ""}),
    CaseName<PackageLinkCase>);

}  // namespace

// ---- Names, letter case and encodings ----

namespace {

std::string Utf16Le(std::u16string_view text) {
  std::string bytes = "\xFF\xFE";
  for (const char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

}  // namespace

TEST_F(InstallTest, ViewerProfileInUtf16IsFoundAndWrittenBackInUtf16) {
  const std::u16string head = u"; Ωmega\r\n[Paths]\r\nProgramPath=C:\\Viewer\\viewer.exe\r\n";
  TempPrefix::WriteFile(viewerIni_, Utf16Le(head));
  InstallCollection(view_);
  EXPECT_EQ(view_.events.at(view_.events.size() - 2), "ok");
  EXPECT_EQ(ListTree(target_), (Names{"a.jpg", "b.jpg"}));
  EXPECT_EQ(TempPrefix::ReadFile(viewerIni_),
            Utf16Le(head + u"[Status]\r\nCollectionCount=1\r\n[Collections]\r\n"
                           u"1=C:\\Viewer\\Sunsets\\pics.aur\r\n"));
  // A second run finds it registered and leaves the profile as it is.
  const std::string registered = TempPrefix::ReadFile(viewerIni_);
  ResetProgramObjects();
  FakeInstallerView again;
  InstallCollection(again);
  EXPECT_EQ(again.events.at(again.events.size() - 2), "ok");
  EXPECT_EQ(TempPrefix::ReadFile(viewerIni_), registered);
}

// Files of the package whose names differ only in letter case, or whose small letter
// would be another name: the copy reads exactly the file listed (the one the list pass
// measured) and writes it under a name that is still that name.
struct TwinCase {
  const char* name;
  const char* locale;                                      // LC_ALL, and with it the ANSI code page
  std::vector<std::pair<std::string, std::string>> files;  // host name, content
  std::string listed;
  std::string installed;  // host name in the collection folder
  std::string content;
};

void PrintTo(const TwinCase& c, std::ostream* os) { *os << c.name; }

class InstallTwinTest : public InstallTest, public ::testing::WithParamInterface<TwinCase> {};

TEST_P(InstallTwinTest, CopiesExactlyTheListedFile) {
  const TwinCase& c = GetParam();
  const testing_support::ScopedLocaleVariable locale(c.locale);
  Remove("a.jpg");
  Remove("b.jpg");
  for (const auto& [name, content] : c.files) Put(name, content);
  Put("filelist.txt", c.listed + "\r\n");
  InstallCollection(view_);
  EXPECT_EQ(view_.events.at(view_.events.size() - 2), "ok") << view_.events.at(3);
  EXPECT_EQ(g_totalBytes, static_cast<std::int64_t>(c.content.size()));
  EXPECT_EQ(ListTree(target_), Names{c.installed});
  EXPECT_EQ(TempPrefix::ReadFile(target_ + "/" + c.installed), c.content);
}

// hi_IN gives code page 65001: Windows text is UTF-8 there, as the host names are, and
// the Kelvin and Ohm signs have a spelling.
INSTANTIATE_TEST_SUITE_P(
    Names, InstallTwinTest,
    ::testing::Values(TwinCase{"UpperCaseListedOfTwo",
                               "C.UTF-8",
                               {{"A.JPG", "upper"}, {"a.jpg", "lower!"}},
                               "A.JPG",
                               "a.jpg",
                               "upper"},
                      TwinCase{"LowerCaseListedOfTwo",
                               "C.UTF-8",
                               {{"A.JPG", "upper"}, {"a.jpg", "lower!"}},
                               "a.jpg",
                               "a.jpg",
                               "lower!"},
                      TwinCase{"MixedCaseListedOfThree",
                               "C.UTF-8",
                               {{"A.JPG", "upper"}, {"a.jpg", "lower!"}, {"A.jpg", "mixed case"}},
                               "A.jpg",
                               "a.jpg",
                               "mixed case"},
                      TwinCase{"KelvinSignKeepsItsCase",
                               "hi_IN.UTF-8",
                               {{"\xE2\x84\xAA.jpg", "kelvin"}, {"k.jpg", "small k!"}},
                               "\xE2\x84\xAA.JPG",
                               "\xE2\x84\xAA.jpg",
                               "kelvin"},
                      TwinCase{"OhmSignKeepsItsCase",
                               "hi_IN.UTF-8",
                               {{"\xE2\x84\xA6.jpg", "ohm"}, {"\xCF\x89.jpg", "omega!"}},
                               "\xE2\x84\xA6.jpg",
                               "\xE2\x84\xA6.jpg",
                               "ohm"},
                      TwinCase{"CapitalIWithDotKeepsItsCase",
                               "hi_IN.UTF-8",
                               {{"\xC4\xB0.jpg", "dotted"}, {"i.jpg", "plain i!"}},
                               "\xC4\xB0.jpg",
                               "\xC4\xB0.jpg",
                               "dotted"},
                      TwinCase{"KelvinSignAloneInThePackage",
                               "hi_IN.UTF-8",
                               {{"\xE2\x84\xAA.jpg", "kelvin"}},
                               "\xE2\x84\xAA.jpg",
                               "\xE2\x84\xAA.jpg",
                               "kelvin"},
                      TwinCase{"LettersOfTheCodePageInSmallLetters",
                               "hi_IN.UTF-8",
                               {{"\xC3\x89T\xC3\x89.JPG", "summer"}},
                               "\xC3\x89T\xC3\x89.JPG",
                               "\xC3\xA9t\xC3\xA9.jpg",
                               "summer"}),
    CaseName<TwinCase>);
