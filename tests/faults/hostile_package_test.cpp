// Packages and profiles made to break the setup: names that leave the package, names
// Windows forbids, huge lines and lists, NUL bytes and invalid UTF-8, special files
// where text files belong. Each run must end (no hang), with a message for a failure,
// and must change nothing outside the collection folder.

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "faults/setup_sandbox.h"

namespace faults {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace std::string_literals;

constexpr int kAnyFailure = -1;  // exit status 1 or 2

struct HostileCase {
  HostileCase(const char* name, std::function<std::string(const Sandbox&)> maker, int status,
              std::string text, std::vector<std::string> changes = {})
      : what(name),
        make(std::move(maker)),
        exit_status(status),
        message(std::move(text)),
        may_change(std::move(changes)) {}

  const char* what;
  /// Builds the package in the sandbox; returns its host folder.
  std::function<std::string(const Sandbox&)> make;
  int exit_status;      ///< expected exit status, or kAnyFailure
  std::string message;  ///< a part of the message on standard error ("" for none)
  /// What the run may change, as paths below the prefix: the collection folder and,
  /// for a run that gets as far as registering, the viewer profile and its lock.
  std::vector<std::string> may_change;
};

std::ostream& operator<<(std::ostream& out, const HostileCase& c) { return out << c.what; }

const std::vector<PackageFile> kGoodFiles = {{"a.jpg", "AAAA"}, {"b.jpg", "BBBB"}};

// A good package whose list is replaced by `list`.
std::function<std::string(const Sandbox&)> WithList(std::string list) {
  return [list](const Sandbox& s) {
    const std::string package = s.MakePackage("pkg", "Sunsets", kGoodFiles);
    Sandbox::WriteFile(package + "/filelist.txt", list);
    return package;
  };
}

// A good package whose collectn.ini is replaced by `ini`.
std::function<std::string(const Sandbox&)> WithCollectionProfile(std::string ini) {
  return [ini](const Sandbox& s) {
    const std::string package = s.MakePackage("pkg", "Sunsets", kGoodFiles);
    Sandbox::WriteFile(package + "/collectn.ini", ini);
    return package;
  };
}

std::function<std::string(const Sandbox&)> WithBaseDir(std::string base_dir) {
  return WithCollectionProfile("[General]\r\nBaseDir=" + base_dir + "\r\n");
}

// A good package in which `name` is a FIFO (or a folder) instead of a file.
std::function<std::string(const Sandbox&)> WithSpecial(std::string name, bool fifo) {
  return [name, fifo](const Sandbox& s) {
    const std::string package = s.MakePackage("pkg", "Sunsets", kGoodFiles);
    fs::remove(package + "/" + name);
    if (fifo) {
      if (::mkfifo((package + "/" + name).c_str(), 0644) != 0) throw std::runtime_error("mkfifo");
    } else {
      fs::create_directory(package + "/" + name);
    }
    return package;
  };
}

// The list pass stops at the first missing entry: a list of 200,000 entries whose
// first file is there and the rest are not ends at the second, however long the list.
std::string ManyEntries() {
  std::string list = "a.jpg\r\n";
  list.reserve(200000 * 13);
  for (int i = 1; i < 200000; ++i) list += "missing.jpg\r\n";
  return list;
}

const std::string kNotInArchive = "does not exist in the archive";
const std::string kMissingBaseDir = "Missing [BaseDir]";
const std::string kNoViewer = "Glimmora does not seem to be installed";
const std::string kProfile = "/drive_c/windows/glimmora.ini";
const std::string kProfileLock = "/drive_c/windows/glimmora.ini.lock";

std::vector<std::string> Installed(const std::string& folder) {
  return {"/drive_c/Viewer/" + folder, kProfile, kProfileLock};
}

const HostileCase kCases[] = {
    // Names that would leave the package (and, copied, the target).
    {"dot_dot_entry", WithList("a.jpg\r\n..\\windows\\glimmora.ini\r\n"), 1,
     "[..\\windows\\glimmora.ini] " + kNotInArchive},
    {"dot_dot_inside_entry", WithList("a.jpg\\..\\..\\Viewer\\viewer.exe\r\n"), 1, kNotInArchive},
    {"dot_dot_with_blanks", WithList(".. \\windows\\glimmora.ini\r\n"), 1, kNotInArchive},
    {"slash_dot_dot", WithList("../windows/glimmora.ini\r\n"), 1, kNotInArchive},
    {"absolute_entry", WithList("\\windows\\glimmora.ini\r\n"), 1, kNotInArchive},
    {"host_absolute_entry", WithList("/etc/hostname\r\n"), 1, kNotInArchive},
    {"drive_qualified_entry", WithList("C:\\windows\\glimmora.ini\r\n"), 1, kNotInArchive},
    {"drive_relative_entry", WithList("C:glimmora.ini\r\n"), 1, kNotInArchive},
    {"whole_host_drive_entry", WithList("Z:\\etc\\hostname\r\n"), 1, kNotInArchive},
    {"network_entry", WithList("\\\\server\\share\\a.jpg\r\n"), 1, kNotInArchive},
    // Names that Windows forbids, also as wildcards that would match a.jpg.
    {"wildcard_entry", WithList("a.jpg\r\n?.jpg\r\n"), 1, "[?.jpg] " + kNotInArchive},
    {"star_entry", WithList("*.jpg\r\n"), 1, kNotInArchive},
    {"forbidden_characters", WithList("a<b>|\".jpg\r\n"), 1, kNotInArchive},
    {"control_character", WithList("a\x01.jpg\r\n"), 1, kNotInArchive},
    // Sizes.
    {"one_mebibyte_line", WithList(std::string(1 << 20, 'x') + "\r\n"), 1, kNotInArchive},
    {"two_hundred_thousand_entries", WithList(ManyEntries()), 1, "[missing.jpg] " + kNotInArchive},
    {"mebibyte_base_dir", WithBaseDir(std::string(1 << 20, 'y')), 1, "Unable to create directory"},
    // NUL bytes and invalid UTF-8.
    {"nul_in_entry", WithList("a\0.jpg\r\n"s), 1, kNotInArchive},
    {"nul_after_entry", WithList("a.jpg\0\r\n"s), 1, kNotInArchive},
    {"invalid_utf8_missing_entry", WithList("a.jpg\r\n\xff\xfe.jpg\r\n"), 1, kNotInArchive},
    // A host name that is no UTF-8 has no Windows spelling: the entry (1252 "Ã(.jpg")
    // names nothing.
    {"invalid_utf8_present_entry",
     [](const Sandbox& s) {
       return s.MakePackage("pkg", "Sunsets", {{"\xc3\x28.jpg", "X"}, {"a.jpg", "A"}});
     },
     // Shown on the terminal in its own encoding: the 1252 bytes as UTF-8.
     1, "[\xc3\x83(.jpg] " + kNotInArchive},
    // A profile value is a C text: it ends at its NUL.
    {"nul_in_base_dir", WithBaseDir("Sun\0sets"s), 0, "", Installed("Sun")},
    // Bytes of the viewer's code page (1252 under C.UTF-8): "ÿþ", kept in UTF-8 on disk.
    {"invalid_utf8_base_dir", WithBaseDir("\xff\xfe"), 0, "", Installed("\xc3\xbf\xc3\xbe")},
    {"nul_in_program_path",
     [](const Sandbox& s) {
       Sandbox::WriteFile(s.ProfilePath(), "[Paths]\r\nProgramPath=C:\\Vie\0wer\\viewer.exe\r\n"s);
       return s.MakePackage("pkg", "Sunsets", kGoodFiles);
     },
     1, kNoViewer},
    {"ctrl_z_hides_the_rest", WithList("a.jpg\r\n\x1a..\\windows\\glimmora.ini\r\n"), 0, "",
     Installed("Sunsets")},
    // Base folders that would leave the viewer's folder.
    {"dot_dot_base_dir", WithBaseDir("..\\..\\windows"), 1, kMissingBaseDir},
    {"absolute_base_dir", WithBaseDir("\\windows"), 1, kMissingBaseDir},
    {"drive_base_dir", WithBaseDir("C:\\windows"), 1, kMissingBaseDir},
    {"forbidden_base_dir", WithBaseDir("Sun*sets"), 1, "Unable to create directory"},
    // Special files where text files belong.
    // A profile that is there but cannot be read is a file error that names it, as the
    // list is, never a missing key.
    {"collection_profile_is_a_folder", WithSpecial("collectn.ini", false), 2,
     "C:\\pkg\\collectn.ini: access denied."},
    {"collection_profile_is_a_fifo", WithSpecial("collectn.ini", true), 2,
     "C:\\pkg\\collectn.ini: access denied."},
    {"file_list_is_a_folder", WithSpecial("filelist.txt", false), 2, "filelist.txt"},
    {"file_list_is_a_fifo", WithSpecial("filelist.txt", true), kAnyFailure, ""},
    {"listed_file_is_a_fifo",
     WithSpecial("b.jpg", true),
     1,
     "Unable to copy",
     {"/drive_c/Viewer/Sunsets"}},
    {"viewer_profile_is_a_fifo",
     [](const Sandbox& s) {
       fs::remove(s.ProfilePath());
       if (::mkfifo(s.ProfilePath().c_str(), 0644) != 0) throw std::runtime_error("mkfifo");
       return s.MakePackage("pkg", "Sunsets", kGoodFiles);
     },
     2, "C:\\windows\\glimmora.ini: access denied."},
};

class HostilePackageTest : public testing::TestWithParam<HostileCase> {
 protected:
  Sandbox sandbox_;
};

bool MayChange(const std::string& change, const std::vector<std::string>& allowed) {
  for (const std::string& place : allowed) {
    if (change.compare(0, place.size(), place) == 0 &&
        (change.size() == place.size() || change[place.size()] == '/' ||
         change[place.size()] == ' ')) {
      return true;
    }
  }
  return false;
}

TEST_P(HostilePackageTest, EndsWithAMessageAndWritesOnlyTheCollection) {
  const HostileCase& c = GetParam();
  const std::string package = c.make(sandbox_);
  const Snapshot before = TakeSnapshot(sandbox_.prefix());

  const RunResult run = sandbox_.Run(package, 15s);

  ASSERT_FALSE(run.timed_out) << "the setup hung";
  ASSERT_TRUE(run.exited) << Describe(run);
  if (c.exit_status == kAnyFailure) {
    EXPECT_TRUE(run.status == 1 || run.status == 2) << Describe(run);
  } else {
    EXPECT_EQ(run.status, c.exit_status) << Describe(run);
  }
  if (run.status != 0) {
    EXPECT_EQ(run.err.rfind("glimmora-setup: ", 0), 0u) << Describe(run);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << Describe(run);
    EXPECT_EQ(sandbox_.LaunchCount(), 0);
  } else {
    EXPECT_EQ(sandbox_.LaunchCount(), 1);
  }
  for (const std::string& change : Changes(before, TakeSnapshot(sandbox_.prefix()))) {
    EXPECT_TRUE(MayChange(change, c.may_change)) << "changed outside the collection: " << change;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, HostilePackageTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<HostileCase>& param) {
                           return std::string(param.param.what);
                         });

}  // namespace
}  // namespace faults
