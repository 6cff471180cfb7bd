#pragma once
// The layer's file error: what the framework raises when a file operation fails.

#include <exception>
#include <string>
#include <utility>

#include "platform/base/error_or.h"

namespace platform {

/// A short English phrase for the kind ("disk full", "access denied", ...).
const char* DescribeFileErrorKind(FileErrorKind kind);

/// Raised where a failure cannot be answered where it happens: the reads, writes,
/// length queries and closes of a File (a copy), the list reader. Carries the Windows
/// name of the file, the kind of error and the errno behind it. Everything else that
/// may fail gives an Error (base/error_or.h), which the caller may raise as one.
class FileError : public std::exception {
 public:
  FileError(FileErrorKind kind, std::string windows_file_name, int os_error = 0);
  /// The error of an operation that the caller cannot answer where it stands.
  FileError(const Error& error, std::string windows_file_name)
      : FileError(error.kind, std::move(windows_file_name), error.os_error) {}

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
