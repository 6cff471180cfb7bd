/*
 * Checks splitting and joining of host paths as plain strings; no file or folder needs to exist.
 */
#include "platform/base/host_path.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

struct SplitCase {
  std::string path;
  std::string folder;
  std::string name;
};

TEST(HostPathTest, SplitsAtTheLastSlash) {
  for (const SplitCase& c :
       {SplitCase{"/x/y/name", "/x/y", "name"}, SplitCase{"/name", "/", "name"},
        SplitCase{"name", ".", "name"}, SplitCase{"/x/y/", "/x/y", ""}, SplitCase{"/", "/", ""}}) {
    // The root keeps its slash as the folder, while other folders lose theirs.
    const HostPathParts parts = SplitHostPath(c.path);
    EXPECT_EQ(parts.folder, c.folder) << c.path;
    EXPECT_EQ(parts.name, c.name) << c.path;
  }
}

TEST(HostPathTest, JoinsWithOneSlash) {
  EXPECT_EQ(JoinHostPath("/x/y", "a"), "/x/y/a");
  EXPECT_EQ(JoinHostPath("/x/", "a"), "/x/a");
  EXPECT_EQ(JoinHostPath("/", "a"), "/a");
  EXPECT_EQ(JoinHostPath("", "a"), "a");
  // Split and join give the path back.
  for (const char* path : {"/x/y/name", "/name", "/x/y/"}) {
    // A bare name is not in this list: it splits into the folder ".", which the path never held.
    const HostPathParts parts = SplitHostPath(path);
    EXPECT_EQ(JoinHostPath(parts.folder, parts.name), path);
  }
}

}  // namespace
}  // namespace platform
