// The profile text engine's memory, measured in a child (a host-only test: it needs
// fork and getrusage).

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "platform/profiles/profile_text.h"

namespace platform {
namespace {

// A line that holds no key costs no memory beyond its bytes: a profile of 2 MB of
// empty lines (once 64 bytes a line, 130 MB and more) is read and written within a few
// times its size. Measured in a child, whose peak resident size starts from this
// process's.
TEST(ProfileIndexMemoryTest, EmptyLinesCostOnlyTheirBytes) {
  const std::string profile = "[Status]\nCollectionCount=1\n" + std::string(2'000'000, '\n') +
                              "[Collections]\n1=a\n" + std::string(2'000'000, '\r');
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    struct rusage before {};
    ::getrusage(RUSAGE_SELF, &before);
    const ProfileIndex index(profile);
    const ProfileValue values[] = {{"Status", "CollectionCount", "2"}, {"Collections", "2", "b"}};
    const std::string written = index.WithValues(values);
    bool same = index.ReadInt("Status", "CollectionCount", 0) == 1 &&
                FindProfileValue(profile, "Collections", "1") == "a" &&
                ReadProfileInt(written, "Status", "CollectionCount", 0) == 2;
    ForEachProfileKey(profile, "Collections", [](std::string_view, std::string_view) {});
    struct rusage after {};
    ::getrusage(RUSAGE_SELF, &after);
    const long grown_kib = after.ru_maxrss - before.ru_maxrss;
    std::fprintf(stderr, "peak grew by %ld KiB\n", grown_kib);
    ::_exit(!same ? 2 : grown_kib > 16 * 1024 ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: more than 16 MiB for 4 MB of profile; 2: misread";
}

}  // namespace
}  // namespace platform
