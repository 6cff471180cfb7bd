#include "platform/base/error_or.h"

#include <cerrno>

namespace platform {

FileErrorKind FileErrorKindFromErrno(int error_number) {
  switch (error_number) {
    case ENOENT:
      return FileErrorKind::kFileNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EEXIST:  // a new file whose name is taken, as the system refuses a create
      return FileErrorKind::kAccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:  // no room for the file to grow, whatever the reason
      return FileErrorKind::kDiskFull;
    case EMFILE:
    case ENFILE:
      return FileErrorKind::kTooManyOpenFiles;
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL:
    case ELOOP:
      return FileErrorKind::kBadPath;
    case EIO:
      return FileErrorKind::kHardIO;
    case EBUSY:
    case ETXTBSY:
      return FileErrorKind::kSharingViolation;
    case EBADF:
      return FileErrorKind::kInvalidFile;
    default:
      return FileErrorKind::kGeneric;
  }
}

}  // namespace platform
