// CFileSystem::CopyFile: what it refuses, how it reads, and how a file error leaves it.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fs/file_system.h"
#include "platform/files/file_error.h"
#include "support/host_probes.h"
#include "support/temp_prefix.h"

namespace {

namespace stdfs = std::filesystem;
using testing_support::LeasesWork;
using testing_support::OpenDescriptorCount;
using testing_support::ScopedFileSizeLimit;
using testing_support::TempPrefix;

constexpr std::uint32_t kBuffer = 1024;

// Bytes that differ from block to block, so a misplaced block shows.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 1024) % 251);
  return bytes;
}

// The process's count of read system calls, or -1 without I/O accounting.
long long ReadSyscalls() {
  const int fd = open("/proc/self/io", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  char text[512] = {};
  const ssize_t got = read(fd, text, sizeof text - 1);
  close(fd);
  if (got <= 0) return -1;
  const char* field = std::strstr(text, "syscr:");
  return field == nullptr ? -1 : std::atoll(field + 6);
}

// The current directory is C:\pkg.
class CopyFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pkg_ = prefix_.MakeFolderOnC("pkg");
    TempPrefix::ChangeHostDirectory(pkg_);
  }

  std::string Host(const std::string& name) const { return pkg_ + "/" + name; }
  std::string Write(const std::string& name, const std::string& bytes) const {
    return TempPrefix::WriteFile(Host(name), bytes);
  }
  std::string Read(const std::string& name) const { return TempPrefix::ReadFile(Host(name)); }

  TempPrefix prefix_;
  CFileSystem fs_;
  std::string pkg_;
};

TEST_F(CopyFileTest, CopiesWholeFilesOfEverySize) {
  for (const std::size_t size : {0ul, 1ul, 1023ul, 1024ul, 1025ul, 10240ul, 100000ul}) {
    SCOPED_TRACE("size " + std::to_string(size));
    const std::string name = "src" + std::to_string(size);
    Write(name, Pattern(size));
    EXPECT_EQ(fs_.CopyFile(name, R"(C:\pkg\)" + name + ".out", kBuffer), 1);
    EXPECT_TRUE(stdfs::is_regular_file(Host(name + ".out")));
    EXPECT_EQ(Read(name + ".out"), Pattern(size));
  }
}

TEST_F(CopyFileTest, ReadsNothingAfterTheLastFullBuffer) {
  if (ReadSyscalls() < 0) GTEST_SKIP() << "no I/O accounting in /proc/self/io";
  Write("empty", "");
  Write("full", Pattern(3 * kBuffer));
  Write("more", Pattern(3 * kBuffer + 1));
  auto reads_of_copy = [&](const std::string& src, const std::string& dst) {
    const long long before = ReadSyscalls();
    EXPECT_EQ(fs_.CopyFile(src, dst, kBuffer), 1);
    return ReadSyscalls() - before;
  };
  // What reading the counter itself costs; finding and opening the files reads none.
  const long long before = ReadSyscalls();
  const long long counter = ReadSyscalls() - before;
  EXPECT_EQ(reads_of_copy("empty", "empty.out") - counter, 0);
  EXPECT_EQ(reads_of_copy("full", "full.out") - counter, 3);
  EXPECT_EQ(reads_of_copy("more", "more.out") - counter, 4);
  EXPECT_EQ(Read("full.out"), Pattern(3 * kBuffer));
}

TEST_F(CopyFileTest, NeverOverwritesAnExistingDestination) {
  Write("src.txt", "new content");
  Write("dst.txt", "old");
  stdfs::create_directory(Host("folder"));
  struct Case {
    std::string dst;
    std::string host;  // what must stay as it was
  };
  const std::vector<Case> cases = {
      {"dst.txt", "dst.txt"},
      {"DST.TXT", "dst.txt"},
      {R"(C:\pkg\src.txt)", "src.txt"},  // the source itself
      {"src.txt", "src.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("dst: " + c.dst);
    const std::string kept = Read(c.host);
    EXPECT_EQ(fs_.CopyFile("src.txt", c.dst, kBuffer), 0);
    EXPECT_EQ(Read(c.host), kept);
  }
  EXPECT_EQ(fs_.CopyFile("src.txt", "folder", kBuffer), 0);
  EXPECT_TRUE(stdfs::is_directory(Host("folder")));
  EXPECT_TRUE(stdfs::is_empty(Host("folder")));
}

// A rerun: what an earlier installation left at the destination goes, in whatever
// letter case, and the new file takes the name as asked; what cannot go stays whole.
TEST_F(CopyFileTest, CopyOverOldCopyReplacesOnlyWhatItMay) {
  Write("src.txt", "new content");
  const std::string out = prefix_.MakeFolderOnC(R"(pkg/out)");
  struct Case {
    const char* what;
    std::function<void()> lay;  // what the earlier installation left in out
    BOOL result;
    std::string listing;  // out afterwards: "name=content" sorted, "name/" for a folder
  };
  const std::vector<Case> cases = {
      {"nothing there", [] {}, 1, "pic.jpg=new content"},
      {"an old copy in another case", [&] { TempPrefix::WriteFile(out + "/PIC.JPG", "old"); }, 1,
       "pic.jpg=new content"},
      {"a read-only old copy",
       [&] { chmod(TempPrefix::WriteFile(out + "/Pic.jpg", "old").c_str(), 0444); }, 0,
       "Pic.jpg=old"},
      {"a folder", [&] { stdfs::create_directory(out + "/pic.jpg"); }, 0, "pic.jpg/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    stdfs::remove_all(out);
    stdfs::create_directory(out);
    c.lay();
    ASSERT_EQ(fs_.HoldFolder(R"(C:\pkg\out)"), 1);
    platform::File source;
    ASSERT_EQ(fs_.OpenPackageFile("src.txt", source), 1);
    EXPECT_EQ(fs_.CopyOverOldCopy(source, R"(c:\pkg\out\pic.jpg)", kBuffer), c.result);
    fs_.ReleaseFolder();
    std::vector<std::string> entries;
    for (const auto& entry : stdfs::directory_iterator(out)) {
      const std::string name = entry.path().filename().string();
      entries.push_back(entry.is_directory()
                            ? name + "/"
                            : name + "=" + TempPrefix::ReadFile(entry.path().string()));
    }
    std::sort(entries.begin(), entries.end());
    std::string listing;
    for (const std::string& entry : entries) listing += (listing.empty() ? "" : " ") + entry;
    EXPECT_EQ(listing, c.listing);
  }
}

// A package unpacked into its own collection folder: the source is where its copy
// goes, and is neither deleted nor written.
TEST_F(CopyFileTest, CopyOverOldCopyLeavesTheSourceItselfAlone) {
  Write("pic.jpg", "the only copy");
  ASSERT_EQ(fs_.HoldFolder(R"(C:\pkg)"), 1);
  platform::File source;
  ASSERT_EQ(fs_.OpenPackageFile("PIC.JPG", source), 1);
  EXPECT_EQ(fs_.CopyOverOldCopy(source, R"(C:\PKG\Pic.jpg)", kBuffer), 1);
  fs_.ReleaseFolder();
  EXPECT_EQ(Read("pic.jpg"), "the only copy");
}

TEST_F(CopyFileTest, MissingSourceCreatesNothing) {
  EXPECT_EQ(fs_.CopyFile("missing", "out", kBuffer), 0);
  EXPECT_FALSE(stdfs::exists(Host("out")));
}

// A write lease, the layer's test for "not shared", is refused while another
// descriptor is open on the file; where the host grants no leases there is nothing to see.
TEST_F(CopyFileTest, SourceHeldOpenElsewhereIsRefused) {
  const std::string src = Write("held.txt", "busy");
  if (!LeasesWork(src)) GTEST_SKIP() << "this file system grants no leases";
  const int other = open(src.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  const int descriptors = OpenDescriptorCount();
  EXPECT_EQ(fs_.CopyFile("held.txt", "out.txt", kBuffer), 0);
  EXPECT_EQ(OpenDescriptorCount(), descriptors);
  EXPECT_FALSE(stdfs::exists(Host("out.txt")));
  close(other);

  EXPECT_EQ(fs_.CopyFile("held.txt", "out.txt", kBuffer), 1);
}

TEST_F(CopyFileTest, DestinationThatCannotBeCreatedClosesTheSource) {
  Write("src.txt", "abc");
  for (const std::string dst : {R"(C:\pkg\missing\out.txt)", R"(Q:\out.txt)", "out|.txt"}) {
    SCOPED_TRACE("dst: " + dst);
    const int descriptors = OpenDescriptorCount();
    EXPECT_EQ(fs_.CopyFile("src.txt", dst, kBuffer), 0);
    EXPECT_EQ(OpenDescriptorCount(), descriptors);
  }
  EXPECT_FALSE(stdfs::exists(Host("missing")));
  EXPECT_EQ(std::distance(stdfs::directory_iterator(pkg_), stdfs::directory_iterator()), 1);
}

// A file-size limit makes the fifth buffer's write fail (EFBIG, SIGXFSZ being ignored):
// the error names the destination, and the part written is removed.
TEST_F(CopyFileTest, WriteErrorPassesOutAndRemovesThePartialDestination) {
  Write("src.bin", Pattern(16 * kBuffer));
  const int descriptors = OpenDescriptorCount();
  bool raised = false;
  {
    ScopedFileSizeLimit limit(4 * kBuffer);
    ASSERT_TRUE(limit.active());
    try {
      fs_.CopyFile("src.bin", R"(C:\pkg\dst.bin)", kBuffer);
    } catch (const platform::FileError& error) {
      raised = true;
      EXPECT_EQ(error.file_name(), R"(C:\pkg\dst.bin)");
    }
  }
  EXPECT_TRUE(raised);
  EXPECT_EQ(OpenDescriptorCount(), descriptors);
  EXPECT_FALSE(stdfs::exists(Host("dst.bin")));
  EXPECT_EQ(Read("src.bin"), Pattern(16 * kBuffer));
}

// A sysfs attribute reports a length of a page but holds a few bytes: a source that
// ends before its length, which an ordinary file opened without sharing cannot be.
TEST_F(CopyFileTest, SourceEndingEarlyIsAFileErrorNotASuccess) {
  const std::string folder = "/sys/kernel";
  struct stat info {};
  if (stat((folder + "/uevent_seqnum").c_str(), &info) != 0 || info.st_size <= 64) {
    GTEST_SKIP() << "no sysfs attribute to read";
  }
  prefix_.MapDrive('S', folder);
  const int descriptors = OpenDescriptorCount();
  bool raised = false;
  try {
    fs_.CopyFile(R"(S:\uevent_seqnum)", "seq.txt", kBuffer);
  } catch (const platform::FileError& error) {
    raised = true;
    EXPECT_EQ(error.kind(), platform::FileErrorKind::kEndOfFile);
    EXPECT_EQ(error.file_name(), R"(S:\uevent_seqnum)");
  }
  EXPECT_TRUE(raised);
  EXPECT_EQ(OpenDescriptorCount(), descriptors);
  EXPECT_FALSE(stdfs::exists(Host("seq.txt")));  // a part of a file is worth nothing
}

TEST_F(CopyFileTest, DestinationHasAttributesAndTimesOfItsOwn) {
  const std::string src = Write("src.txt", "read-only");
  const timespec old_times[2] = {{978307200, 0}, {978307200, 0}};  // 2001-01-01
  ASSERT_EQ(utimensat(AT_FDCWD, src.c_str(), old_times, 0), 0);
  ASSERT_EQ(chmod(src.c_str(), 0444), 0);
  const mode_t mask = umask(022);
  umask(mask);

  EXPECT_EQ(fs_.CopyFile("src.txt", "dst.txt", kBuffer), 1);

  struct stat dst {};
  ASSERT_EQ(stat(Host("dst.txt").c_str(), &dst), 0);
  EXPECT_EQ(dst.st_mode & 0777, 0666 & ~mask);
  EXPECT_GT(dst.st_mtim.tv_sec, old_times[1].tv_sec);
  struct stat source {};
  ASSERT_EQ(stat(src.c_str(), &source), 0);
  EXPECT_EQ(source.st_mode & 0777, 0444u);
  EXPECT_EQ(Read("dst.txt"), "read-only");
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;  // its shadow memory needs an unlimited space
#else
constexpr bool kAddressSanitizer = false;
#endif

// The address space limited to what the process uses plus 256 MiB, then restored.
class AddressSpaceLimit {
 public:
  AddressSpaceLimit() {
    getrlimit(RLIMIT_AS, &saved_);
    long long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(statm, "%lld", &pages) != 1) pages = 0;
      std::fclose(statm);
    }
    if (pages <= 0) return;
    rlimit lowered = saved_;
    lowered.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) +
                       (rlim_t{256} << 20);
    active_ = setrlimit(RLIMIT_AS, &lowered) == 0;
  }
  ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &saved_); }
  AddressSpaceLimit(const AddressSpaceLimit&) = delete;
  AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;
  bool active() const { return active_; }

 private:
  rlimit saved_{};
  bool active_ = false;
};

TEST_F(CopyFileTest, BufferThatCannotBeAllocatedOpensNothing) {
  if (kAddressSanitizer) GTEST_SKIP() << "the address space cannot be limited under ASan";
  Write("src.txt", "abc");
  const int descriptors = OpenDescriptorCount();
  {
    AddressSpaceLimit limit;
    ASSERT_TRUE(limit.active());
    EXPECT_THROW(fs_.CopyFile("src.txt", "dst.txt", 0xFFFFFFFFu), std::bad_alloc);
  }
  EXPECT_EQ(OpenDescriptorCount(), descriptors);
  EXPECT_FALSE(stdfs::exists(Host("dst.txt")));
}

}  // namespace
