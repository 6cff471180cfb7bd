// Two setups of different collections started at the same moment on one viewer
// profile. Each reads the count, looks for its collection and writes the count and its
// entry; without the profile lock both would read the same count and one entry would
// be lost. Afterwards both collections are listed, each once, and the count equals
// the number of entries. Rounds run ten at a time, each in a prefix of its own.

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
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

/// True when the process has a descriptor open on `host_file`.
bool HoldsOpen(pid_t pid, const std::string& host_file) {
  std::error_code error;
  const std::filesystem::path wanted = std::filesystem::canonical(host_file, error);
  for (const auto& entry :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    std::error_code ignored;
    if (std::filesystem::read_symlink(entry.path(), ignored) == wanted) return true;
  }
  return false;
}

// The same package started twice (a double-click that opened it twice). The first is
// stopped while it holds the list, so that the second surely meets it: the second
// says in plain words what is going on and ends as after a reported failure,
// changing nothing; the first, let go, installs the collection once.
TEST(ConcurrentSetupTest, ASecondSetupOnTheSamePackageSaysSoAndEnds) {
  Sandbox sandbox;
  std::vector<PackageFile> files;
  for (int i = 0; i < 200; ++i) files.push_back({"p" + std::to_string(i) + ".jpg", "picture"});
  files.push_back({"pics.aur", "album"});
  const std::string package = sandbox.MakePackage("alpha", "Alpha", files);
  Child first = sandbox.Start(package);
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (!HoldsOpen(first.pid, package + "/filelist.txt") &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_EQ(kill(first.pid, SIGSTOP), 0);
  const bool caught = HoldsOpen(first.pid, package + "/filelist.txt");
  const Snapshot before = TakeSnapshot(sandbox.prefix());
  const RunResult second = caught ? sandbox.Run(package) : RunResult{};
  const std::vector<std::string> changes = Changes(before, TakeSnapshot(sandbox.prefix()));
  kill(first.pid, SIGCONT);
  const RunResult firstResult = Sandbox::Wait(first, 60s);
  ASSERT_TRUE(caught) << "the first setup was never seen holding its list";

  EXPECT_TRUE(second.exited && second.status == 1) << Describe(second);
  EXPECT_EQ(second.out, "Initializing\n");
  EXPECT_EQ(second.err,
            "glimmora-setup: Another setup is already installing from this folder (C:\\alpha). "
            "Let it finish: this one stops without changing anything.\n");
  EXPECT_EQ(changes, std::vector<std::string>{});

  EXPECT_TRUE(firstResult.exited && firstResult.status == 0) << Describe(firstResult);
  const std::string profile = Sandbox::ReadFile(sandbox.ProfilePath());
  EXPECT_EQ(platform::ReadProfileInt(profile, "Status", "CollectionCount", -1), 2) << profile;
  EXPECT_EQ(sandbox.LaunchCount(), 1);
}

}  // namespace
}  // namespace faults
