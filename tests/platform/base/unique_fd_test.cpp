/*
 * Follows real descriptors through moves, releases and closes, and asks the kernel whether the
 * number is still open rather than trusting the owner's own state.
 */
#include "platform/base/unique_fd.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <utility>

namespace platform {
namespace {

// F_GETFD changes nothing and fails on a closed number. The answer holds as long as nothing reuses
// that number in between.
bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST(UniqueFdTest, ClosesWhatItOwnsOnceAndOnlyThat) {
  int raw = -1;
  {
    UniqueFd fd(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(fd.valid());
    raw = fd.get();
    UniqueFd moved = std::move(fd);
    EXPECT_FALSE(fd.valid());  // NOLINT(bugprone-use-after-move): the move empties it
    EXPECT_EQ(moved.get(), raw);
    EXPECT_TRUE(IsOpen(raw));
  }
  EXPECT_FALSE(IsOpen(raw));

  UniqueFd given(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  const int kept = given.Release();
  // After Release there is nothing left to close, so Reset must leave the number alone.
  given.Reset();
  EXPECT_TRUE(IsOpen(kept)) << "a released descriptor is the caller's";
  ::close(kept);
}

TEST(UniqueFdTest, CloseSaysWhetherItWorkedAndLeavesNothingToCloseAgain) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  UniqueFd reader(pipe_fds[0]);
  UniqueFd writer(pipe_fds[1]);
  EXPECT_TRUE(writer.Close());
  EXPECT_FALSE(writer.valid());
  EXPECT_TRUE(writer.Close());  // nothing held: nothing to fail

  // A descriptor closed behind the owner's back makes close() fail, once.
  ::close(reader.get());
  // Nothing is opened since the raw close; otherwise the number could be in use again and this
  // would close the wrong file.
  const Status closed = reader.Close();
  EXPECT_FALSE(closed);
  EXPECT_EQ(closed.error(), (Error{FileErrorKind::kInvalidFile, EBADF}));
  EXPECT_FALSE(reader.valid());
}

}  // namespace
}  // namespace platform
