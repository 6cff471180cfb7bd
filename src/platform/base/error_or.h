#pragma once
// The result of an operation that may fail for a reason its caller expects and answers
// (a missing file, a read-only one, a full disk): the value, or why there is none. One
// vocabulary for every such failure in the host layer. What the caller cannot answer
// where it stands (a write that fails in the middle of a copy) is raised as a FileError
// by the files that need one, from the same Error.
//
//   ErrorOr<FileAttributes> status = QueryFileStatus(path);
//   if (!status) return Report(status.error().kind);
//   Use(status->size);
//
//   Status removed = TryRemoveFile(path);     // ErrorOr<void>: nothing but how it went
//   if (!removed && removed.error().kind != FileErrorKind::kFileNotFound) ...

#include <utility>
#include <variant>

namespace platform {

/// The kind of a failure, in the terms a Windows program's file exceptions use.
enum class FileErrorKind {
  kGeneric,
  kFileNotFound,
  kBadPath,
  kTooManyOpenFiles,
  kAccessDenied,
  kInvalidFile,
  kRemoveCurrentDir,
  kDirectoryFull,
  kBadSeek,
  kHardIO,
  kSharingViolation,
  kLockViolation,
  kDiskFull,
  kEndOfFile,
};

/// The kind of failure a host errno value means:
///
///   ENOENT => kFileNotFound    EACCES, EPERM, EROFS, EISDIR, EEXIST => kAccessDenied
///   ENOSPC, EDQUOT, EFBIG => kDiskFull    ENOTDIR, ENAMETOOLONG, EINVAL, ELOOP => kBadPath
///   anything not named here => kGeneric
FileErrorKind FileErrorKindFromErrno(int error_number);

/// Why an operation failed: the kind, and the host's own error number behind it (errno;
/// 0 when the layer decided on its own and no system call failed).
struct Error {
  FileErrorKind kind = FileErrorKind::kGeneric;
  int os_error = 0;

  /// The error that a failed system call left in errno (or returned).
  static Error FromErrno(int error_number) {
    return {FileErrorKindFromErrno(error_number), error_number};
  }
  bool operator==(const Error&) const = default;
};

/// A T, or the Error why there is none. Tested as a bool (true: a value); the value is
/// reached with * and ->, the error with error(), each only when it is there.
template <typename T>
class [[nodiscard]] ErrorOr {
 public:
  ErrorOr(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  ErrorOr(Error error) : state_(std::in_place_index<1>, error) {}

  explicit operator bool() const { return state_.index() == 0; }

  T& operator*() & { return std::get<0>(state_); }
  const T& operator*() const& { return std::get<0>(state_); }
  T&& operator*() && { return std::get<0>(std::move(state_)); }
  T* operator->() { return &std::get<0>(state_); }
  const T* operator->() const { return &std::get<0>(state_); }

  const Error& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, Error> state_;
};

/// Success, or the Error why not, for an operation that gives nothing else.
template <>
class [[nodiscard]] ErrorOr<void> {
 public:
  /// Success.
  ErrorOr() = default;
  ErrorOr(Error error) : error_(error), failed_(true) {}

  explicit operator bool() const { return !failed_; }
  const Error& error() const { return error_; }

 private:
  Error error_;
  bool failed_ = false;
};

using Status = ErrorOr<void>;

}  // namespace platform
