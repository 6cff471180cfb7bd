#include "platform/files/volume.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "support/temp_prefix.h"

namespace platform {
namespace {

using testing_support::TempPrefix;

std::int64_t HostFreeBytes(const std::string& folder) {
  struct statvfs info {};
  if (statvfs(folder.c_str(), &info) != 0) return -2;
  return static_cast<std::int64_t>(info.f_bavail) * static_cast<std::int64_t>(info.f_frsize);
}

class VolumeTest : public testing::TestWithParam<const char*> {
 protected:
  TempPrefix prefix_;
};

TEST_P(VolumeTest, MappedDriveGivesTheHostFigure) {
  const char* root = GetParam();
  // Other programs write to the same disk, so the figure is compared with the host's
  // taken just before and just after, with a little room.
  const std::int64_t before = HostFreeBytes(prefix_.drive_c());
  const std::int64_t ours = FreeBytes(root);
  const std::int64_t after = HostFreeBytes(prefix_.drive_c());
  constexpr std::int64_t kSlack = 1 << 20;
  EXPECT_GE(ours, std::min(before, after) - kSlack);
  EXPECT_LE(ours, std::max(before, after) + kSlack);
  EXPECT_GT(ours, 0);
  EXPECT_TRUE(VolumeExists(root));
}

INSTANTIATE_TEST_SUITE_P(RootSpellings, VolumeTest,
                         testing::Values("C:\\", "c:\\", "C:", "c:", "C:/"));

class NoVolumeTest : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { prefix_.MapDrive('D', prefix_.root() + "/gone"); }
  TempPrefix prefix_;
};

TEST_P(NoVolumeTest, GivesMinusOne) {
  EXPECT_EQ(FreeBytes(GetParam()), -1);
  EXPECT_FALSE(VolumeExists(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Roots, NoVolumeTest,
                         testing::Values("Q:\\",  // no entry
                                         "D:\\",  // entry whose target is missing
                                         "", "C", "1:\\", "C:\\windows"));

}  // namespace
}  // namespace platform
