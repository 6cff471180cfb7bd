#pragma once
// The layer's file error: what the framework raises when a file operation fails.

#include <exception>
#include <string>

namespace platform {

/// The kind of a file error, in the framework's terms.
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

/// Maps a host errno value to the kind of file error it means.
FileErrorKind FileErrorKindFromErrno(int error_number);

/// A short English phrase for the kind ("disk full", "access denied", ...).
const char* DescribeFileErrorKind(FileErrorKind kind);

/// Raised by file reads, writes, length queries, closes and deletes that fail.
/// Carries the Windows name of the file and the kind of error.
class FileError : public std::exception {
 public:
  FileError(FileErrorKind kind, std::string windows_file_name, int os_error = 0);

  FileErrorKind kind() const { return kind_; }
  const std::string& file_name() const { return file_name_; }
  int os_error() const { return os_error_; }
  /// "<file name>: <kind>" for logs and the terminal front end.
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  FileErrorKind kind_;
  std::string file_name_;
  int os_error_;
  std::string message_;
};

}  // namespace platform
