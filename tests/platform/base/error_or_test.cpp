/*
 * Puts each result type into a known state and reads it back: a truth test tells success from
 * failure, and the value or error() is read after that test has settled which one is held. ErrorOr
 * and Status both convert from an Error, and errors are compared whole, kind and errno together.
 */
#include "platform/base/error_or.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <utility>

namespace platform {
namespace {

// A value that only moves, as a held folder's descriptor does, goes in and comes out
// whole; the error of a failure keeps its errno beside the kind.
TEST(ErrorOrTest, HoldsAMoveOnlyValueOrTheError) {
  ErrorOr<std::unique_ptr<int>> value(std::make_unique<int>(7));
  ASSERT_TRUE(value);
  EXPECT_EQ(**value, 7);
  // The rvalue dereference lets the pointer be moved out; dereferencing the lvalue would ask for a
  // copy, which unique_ptr does not have.
  const std::unique_ptr<int> taken = *std::move(value);
  EXPECT_EQ(*taken, 7);

  const ErrorOr<std::unique_ptr<int>> failed = Error::FromErrno(ENOSPC);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), (Error{FileErrorKind::kDiskFull, ENOSPC}));
}

TEST(ErrorOrTest, AStatusIsSuccessUntilGivenAnError) {
  EXPECT_TRUE(Status());
  // An errno of 0 is still a failure: the presence of an Error decides, not its number.
  const Status refused = Error{FileErrorKind::kAccessDenied, 0};
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, FileErrorKind::kAccessDenied);
  EXPECT_EQ(refused.error().os_error, 0);
}

TEST(ErrorOrTest, ErrnoValuesMapToTheirKinds) {
  const struct {
    int error_number;
    FileErrorKind kind;
  } cases[] = {
      {ENOENT, FileErrorKind::kFileNotFound},
      {EACCES, FileErrorKind::kAccessDenied},
      {EPERM, FileErrorKind::kAccessDenied},
      {EROFS, FileErrorKind::kAccessDenied},
      {EISDIR, FileErrorKind::kAccessDenied},
      {EEXIST, FileErrorKind::kAccessDenied},
      {ENOSPC, FileErrorKind::kDiskFull},
      {EDQUOT, FileErrorKind::kDiskFull},
      {EFBIG, FileErrorKind::kDiskFull},
      {EMFILE, FileErrorKind::kTooManyOpenFiles},
      {ENFILE, FileErrorKind::kTooManyOpenFiles},
      {ENOTDIR, FileErrorKind::kBadPath},
      {ENAMETOOLONG, FileErrorKind::kBadPath},
      {ELOOP, FileErrorKind::kBadPath},
      {EIO, FileErrorKind::kHardIO},
      {EBUSY, FileErrorKind::kSharingViolation},
      {EBADF, FileErrorKind::kInvalidFile},
      {EXDEV, FileErrorKind::kGeneric},
  };
  for (const auto& c : cases) {
    // Comparing whole Errors shows that kinds shared by several errnos lose nothing: EPERM gives
    // kAccessDenied and still carries EPERM, not EACCES.
    EXPECT_EQ(Error::FromErrno(c.error_number), (Error{c.kind, c.error_number}))
        << "errno " << c.error_number;
  }
}

}  // namespace
}  // namespace platform
