// The setup killed (SIGKILL) at random moments while it registers the collection.
// The registration writes the raised count and the new entry together, into a
// temporary file that replaces the profile by rename, so the profile on disk is always
// one whole version: the old one or the new one. Never the count raised without its
// entry, never a mixture, never empty, never missing.
//
// Registration follows right after the last file has been copied. A first,
// undisturbed run measures how long after that moment the profile is replaced the
// first and the last time (its inode changes with each rename); each round then
// watches for the last file and kills the setup at a random delay within that span
// and a little beyond. Rounds run ten at a time, each in a prefix of its own.

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "faults/setup_sandbox.h"
#include "platform/profiles/profile_text.h"

namespace faults {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Micros = std::chrono::microseconds;

constexpr int kRounds = 200;
constexpr int kParallel = 10;
constexpr Micros kPoll = 50us;

// The last file is the one whose arrival at the target starts the registration.
const std::vector<PackageFile> kFiles = {{"a.jpg", std::string(20000, 'a')},
                                         {"b.jpg", std::string(3000, 'b')}};
const char kLastFile[] = "Viewer/Sunsets/b.jpg";

ino_t InodeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

bool LastFileCopied(const Sandbox& sandbox) {
  struct stat st {};
  return ::stat(sandbox.C(kLastFile).c_str(), &st) == 0 &&
         static_cast<std::size_t>(st.st_size) == kFiles.back().bytes.size();
}

// How long after the last file has been copied an undisturbed setup replaces the
// profile the last time.
Micros MeasureRegistration(std::string* final_profile) {
  Sandbox sandbox;
  const std::string package = sandbox.MakePackage("pkg", "Sunsets", kFiles);
  ino_t inode = InodeOf(sandbox.ProfilePath());
  std::optional<Clock::time_point> copied;
  Micros last{0};
  const Child child = sandbox.Start(package);
  int status = 0;
  while (::waitpid(child.pid, &status, WNOHANG) == 0) {
    if (!copied && LastFileCopied(sandbox)) copied = Clock::now();
    const ino_t now = InodeOf(sandbox.ProfilePath());
    if (now != 0 && now != inode && copied) {
      inode = now;
      last = std::chrono::duration_cast<Micros>(Clock::now() - *copied);
    }
    std::this_thread::sleep_for(kPoll);
  }
  *final_profile = Sandbox::ReadFile(sandbox.ProfilePath());
  return last;
}

int CountTemporaryFiles(const std::string& folder) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    count += entry.path().filename().string().rfind(".glimmora.ini.", 0) == 0 ? 1 : 0;
  }
  return count;
}

struct Round {
  std::unique_ptr<Sandbox> sandbox;
  Child child;
  std::optional<Clock::time_point> kill_at;
  bool killed = false;
};

TEST(InterruptedRegistrationTest, ProfileIsAlwaysOneWholeVersion) {
  const std::string old_profile = Sandbox::kViewerProfile;
  const std::string count_only =
      platform::ProfileWithValue(old_profile, "Status", "CollectionCount", "2");
  const std::string new_profile =
      platform::ProfileWithValue(count_only, "Collections", "2", "C:\\Viewer\\Sunsets\\pics.aur");

  std::string measured_profile;
  const Micros span = MeasureRegistration(&measured_profile);
  ASSERT_EQ(measured_profile, new_profile) << "an undisturbed run must register the collection";
  ASSERT_GT(span.count(), 0) << "the profile was never replaced after the copy";

  std::mt19937 random(20240601);
  // Half again as long as the measured span, at least 5 ms: some kills come after the
  // registration, most during it.
  std::uniform_int_distribution<long long> delay(0,
                                                 std::max<long long>(span.count() * 3 / 2, 5000));
  std::array<int, 3> seen{};  // old, count only, new
  int temporary_files = 0;

  for (int first = 0; first < kRounds; first += kParallel) {
    std::vector<Round> rounds(kParallel);
    std::vector<std::string> packages;
    for (Round& round : rounds) {
      round.sandbox = std::make_unique<Sandbox>();
      packages.push_back(round.sandbox->MakePackage("pkg", "Sunsets", kFiles));
    }
    for (int i = 0; i < kParallel; ++i) rounds[i].child = rounds[i].sandbox->Start(packages[i]);

    // Watch every setup: once its last file is there, kill it after its delay.
    const auto give_up = Clock::now() + 30s;
    for (int pending = kParallel; pending > 0 && Clock::now() < give_up;) {
      pending = 0;
      for (Round& round : rounds) {
        if (round.killed) continue;
        ++pending;
        if (!round.kill_at && LastFileCopied(*round.sandbox)) {
          round.kill_at = Clock::now() + Micros(delay(random));
        }
        if (round.kill_at && Clock::now() >= *round.kill_at) {
          ::kill(round.child.pid, SIGKILL);
          round.killed = true;
        }
      }
      std::this_thread::sleep_for(kPoll);
    }
    for (int i = 0; i < kParallel; ++i) {
      Round& round = rounds[i];
      const RunResult run = Sandbox::Wait(round.child, 30s);
      EXPECT_TRUE(round.killed) << "round " << first + i << " never copied its last file; "
                                << Describe(run);
      const std::string profile = Sandbox::ReadFile(round.sandbox->ProfilePath());
      if (profile == old_profile) {
        ++seen[0];
      } else if (profile == count_only) {
        ++seen[1];
      } else if (profile == new_profile) {
        ++seen[2];
      } else {
        ADD_FAILURE() << "round " << first + i << ": the profile is no whole version:\n" << profile;
      }
      temporary_files += CountTemporaryFiles(round.sandbox->C("windows"));
    }
  }
  std::printf(
      "registration within %lld us of the copy; kills left the old profile %d times, "
      "the count only %d times, the new profile %d times; %d temporary files left\n",
      static_cast<long long>(span.count()), seen[0], seen[1], seen[2], temporary_files);
  EXPECT_EQ(seen[1], 0) << "the count was raised without its entry";
  RecordProperty("old", seen[0]);
  RecordProperty("count_only", seen[1]);
  RecordProperty("new", seen[2]);
  RecordProperty("temporary_files", temporary_files);
}

}  // namespace
}  // namespace faults
