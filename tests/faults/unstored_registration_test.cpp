// A registration that cannot be stored after the copy has gone well: the Windows
// directory full, mounted read-only, or failing the profile's write, flush or rename
// (an I/O error, a quota). The program says so in the framework's file-error box,
// naming the profile and the kind of error, and ends with exit status 2; the
// collection stays installed, the profile stays as it was, no temporary file is left
// and the viewer is not started (the installation did not end well).

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "faults/setup_sandbox.h"

namespace faults {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class UnstoredRegistrationTest : public testing::Test {
 protected:
  void SetUp() override {
    package_ = sandbox_.MakePackage("pkg", "Sunsets", {{"a.jpg", "AAAA"}, {"b.jpg", "BB"}});
  }

  void TearDown() override {
    if (mounted_ && ::umount(sandbox_.C("windows").c_str()) != 0) {
      ::umount2(sandbox_.C("windows").c_str(), MNT_DETACH);
    }
  }

  // The run ended with the file-error box and changed nothing but the collection and,
  // perhaps, the lock file.
  void ExpectReported(const RunResult& run, const std::string& kind) {
    ASSERT_TRUE(run.exited) << Describe(run);
    EXPECT_EQ(run.status, 2) << Describe(run);
    EXPECT_EQ(run.err, "glimmora-setup: C:\\windows\\glimmora.ini: " + kind + ".\n");
    EXPECT_EQ(Sandbox::ReadFile(sandbox_.C("Viewer/Sunsets/a.jpg")), "AAAA");
    EXPECT_EQ(Sandbox::ReadFile(sandbox_.C("Viewer/Sunsets/b.jpg")), "BB");
    EXPECT_EQ(Sandbox::ReadFile(sandbox_.ProfilePath()), Sandbox::kViewerProfile);
    EXPECT_EQ(sandbox_.LaunchCount(), 0);
    for (const auto& entry : fs::directory_iterator(sandbox_.C("windows"))) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name == "glimmora.ini" || name == "glimmora.ini.lock" || name == "filler")
          << name;
    }
  }

  Sandbox sandbox_;
  std::string package_;
  bool mounted_ = false;
};

TEST_F(UnstoredRegistrationTest, FullWindowsDirectoryIsADiskFull) {
  const std::string windows = sandbox_.C("windows");
  if (::mount("tmpfs", windows.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno) << ")";
  }
  mounted_ = true;
  Sandbox::WriteFile(sandbox_.ProfilePath(), Sandbox::kViewerProfile);
  // Every block taken: the profile is there, a longer one has no room.
  const int filler = ::open((windows + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(filler, 0);
  const std::string block(4096, 'f');
  while (::write(filler, block.data(), block.size()) > 0) {
  }
  ::close(filler);

  ExpectReported(sandbox_.Run(package_, 30s), "disk full");
}

TEST_F(UnstoredRegistrationTest, ReadOnlyMountIsAccessDenied) {
  const std::string windows = sandbox_.C("windows");
  if (::mount(windows.c_str(), windows.c_str(), nullptr, MS_BIND, nullptr) != 0) {
    GTEST_SKIP() << "cannot bind-mount here (" << std::strerror(errno) << ")";
  }
  mounted_ = true;
  ASSERT_EQ(::mount(nullptr, windows.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr),
            0)
      << std::strerror(errno);

  ExpectReported(sandbox_.Run(package_, 30s), "access denied");
}

struct ShimCase {
  const char* call;
  int error;
  const char* kind;
};

std::ostream& operator<<(std::ostream& out, const ShimCase& c) {
  return out << c.call << " fails with errno " << c.error;
}

class FailingCallTest : public UnstoredRegistrationTest,
                        public testing::WithParamInterface<ShimCase> {};

TEST_P(FailingCallTest, IsAFileErrorOfItsKind) {
  // A sanitizer's runtime wants to be loaded first; here the library comes first.
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  const testing_support::ScopedEnvironmentVariable asan(
      "ASAN_OPTIONS",
      std::string(sanitizer != nullptr ? sanitizer : "") + ":verify_asan_link_order=0");
  const Child child =
      sandbox_.Start(package_, {std::string("LD_PRELOAD=") + FAULT_SHIM_PATH,
                                std::string("FAULT_SHIM_CALL=") + GetParam().call,
                                "FAULT_SHIM_ERRNO=" + std::to_string(GetParam().error),
                                "FAULT_SHIM_FOLDER=" + sandbox_.C("windows") + "/"});
  ExpectReported(Sandbox::Wait(child, 30s), GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(Calls, FailingCallTest,
                         testing::Values(ShimCase{"write", EIO, "hardware I/O error"},
                                         ShimCase{"fsync", EIO, "hardware I/O error"},
                                         ShimCase{"rename", EIO, "hardware I/O error"},
                                         ShimCase{"write", EDQUOT, "disk full"}));

}  // namespace
}  // namespace faults
