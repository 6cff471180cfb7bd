/*
 * Words each error kind and builds the exception's whole message at construction, so that what()
 * has only to return stored text.
 */
#include "platform/files/file_error.h"

#include <utility>

namespace platform {

const char* DescribeFileErrorKind(FileErrorKind kind) {
  switch (kind) {
    case FileErrorKind::kGeneric:
      return "unspecified error";
    case FileErrorKind::kFileNotFound:
      return "not found";
    case FileErrorKind::kBadPath:
      return "bad path";
    case FileErrorKind::kTooManyOpenFiles:
      return "too many open files";
    case FileErrorKind::kAccessDenied:
      return "access denied";
    case FileErrorKind::kInvalidFile:
      return "invalid file";
    case FileErrorKind::kRemoveCurrentDir:
      return "cannot remove the current directory";
    case FileErrorKind::kDirectoryFull:
      return "directory full";
    case FileErrorKind::kBadSeek:
      return "bad seek";
    case FileErrorKind::kHardIO:
      return "hardware I/O error";
    case FileErrorKind::kSharingViolation:
      return "sharing violation";
    case FileErrorKind::kLockViolation:
      return "lock violation";
    case FileErrorKind::kDiskFull:
      return "disk full";
    case FileErrorKind::kEndOfFile:
      return "end of file";
  }
  // Reached by a value that no case matches. With no default label, a compiler can warn about a
  // kind left without a phrase.
  return "unspecified error";
}

// The message is built from file_name_ because the parameter has been moved from by then. This
// needs file_name_ declared before message_, as members are initialized in declaration order.
FileError::FileError(FileErrorKind kind, std::string windows_file_name, int os_error)
    : kind_(kind),
      file_name_(std::move(windows_file_name)),
      os_error_(os_error),
      message_(file_name_ + ": " + DescribeFileErrorKind(kind)) {}

}  // namespace platform
