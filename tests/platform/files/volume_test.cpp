#include "platform/files/volume.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "support/host_probes.h"
#include "support/temp_prefix.h"

namespace platform {
namespace {

using testing_support::TempPrefix;

class VolumeTest : public testing::TestWithParam<const char*> {
 protected:
  TempPrefix prefix_;
};

TEST_P(VolumeTest, MappedDriveGivesTheHostFigure) {
  const char* root = GetParam();
  // Other programs write to the same disk, so the figure is compared with the host's
  // taken just before and just after, with a little room.
  const std::int64_t before = testing_support::HostFreeBytes(prefix_.drive_c()).value_or(-2);
  const ErrorOr<std::int64_t> free = FreeBytes(root);
  const std::int64_t after = testing_support::HostFreeBytes(prefix_.drive_c()).value_or(-2);
  ASSERT_TRUE(free);
  const std::int64_t ours = *free;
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

TEST_P(NoVolumeTest, GivesNoFigure) {
  const ErrorOr<std::int64_t> free = FreeBytes(GetParam());
  EXPECT_FALSE(free);
  EXPECT_FALSE(VolumeExists(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Roots, NoVolumeTest,
                         testing::Values("Q:\\",  // no entry
                                         "D:\\",  // entry whose target is missing
                                         "", "C", "1:\\", "C:\\windows"));

}  // namespace
}  // namespace platform
