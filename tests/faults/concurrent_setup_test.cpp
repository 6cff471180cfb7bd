// Two setups of different collections started at the same moment on one viewer
// profile. Each reads the count, looks for its collection and writes the count and its
// entry; without the profile lock both would read the same count and one entry would
// be lost. Afterwards both collections are listed, each once, and the count equals
// the number of entries. Rounds run ten at a time, each in a prefix of its own.

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "faults/setup_sandbox.h"
#include "platform/profiles/profile_text.h"

namespace faults {
namespace {

using namespace std::chrono_literals;

constexpr int kRounds = 50;
constexpr int kParallel = 10;

struct Round {
  std::unique_ptr<Sandbox> sandbox;
  std::string alpha;
  std::string beta;
  Child alpha_child;
  Child beta_child;
};

TEST(ConcurrentSetupTest, BothCollectionsAreListedOnce) {
  for (int first = 0; first < kRounds; first += kParallel) {
    std::vector<Round> rounds(kParallel);
    for (Round& round : rounds) {
      round.sandbox = std::make_unique<Sandbox>();
      round.alpha = round.sandbox->MakePackage("alpha", "Alpha", {{"a.jpg", "alpha"}});
      round.beta = round.sandbox->MakePackage("beta", "Beta", {{"b.jpg", "beta"}});
    }
    for (Round& round : rounds) {
      round.alpha_child = round.sandbox->Start(round.alpha);
      round.beta_child = round.sandbox->Start(round.beta);
    }
    for (std::size_t r = 0; r < rounds.size(); ++r) {
      Round& round = rounds[r];
      const RunResult alpha = Sandbox::Wait(round.alpha_child, 60s);
      const RunResult beta = Sandbox::Wait(round.beta_child, 60s);
      SCOPED_TRACE("round " + std::to_string(first + static_cast<int>(r)));
      EXPECT_TRUE(alpha.exited && alpha.status == 0) << Describe(alpha);
      EXPECT_TRUE(beta.exited && beta.status == 0) << Describe(beta);

      const std::string profile = Sandbox::ReadFile(round.sandbox->ProfilePath());
      const int count = platform::ReadProfileInt(profile, "Status", "CollectionCount", -1);
      std::vector<std::string> entries;
      for (int i = 1; i <= count; ++i) {
        entries.push_back(
            platform::FindProfileValue(profile, "Collections", std::to_string(i)).value_or(""));
      }
      if (count != 3) {
        ADD_FAILURE() << "CollectionCount " << count << " in\n" << profile;
        continue;
      }
      EXPECT_EQ(entries[0], "C:\\Viewer\\Older\\pics.aur");
      std::vector<std::string> added = {entries[1], entries[2]};
      std::sort(added.begin(), added.end());
      EXPECT_EQ(added, (std::vector<std::string>{"C:\\Viewer\\Alpha\\pics.aur",
                                                 "C:\\Viewer\\Beta\\pics.aur"}))
          << profile;
      EXPECT_FALSE(platform::FindProfileValue(profile, "Collections", "4").has_value()) << profile;
      EXPECT_EQ(round.sandbox->LaunchCount(), 2);
    }
  }
}

}  // namespace
}  // namespace faults
