#pragma once
// A file handle with the framework file class's behaviour.

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/error_or.h"
#include "platform/base/unique_fd.h"
#include "platform/files/file_error.h"
#include "platform/files/held_folder.h"
#include "platform/names/resolve.h"

namespace platform {

/// One open file. Opens report failure as a Status; reads, writes, the length and
/// close raise FileError, as a copy cannot answer them where it stands. The destructor
/// closes a file still open, quietly.
class File {
 public:
  File() = default;
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  /// Opens an existing file for reading, not shared: fails with kSharingViolation while
  /// another program holds it open (where the host can tell), kFileNotFound when there
  /// is none, kBadPath when the name names nothing, kAccessDenied for no regular file.
  Status OpenForReading(std::string_view windows_path);
  /// The same for a name already resolved: the host file found is opened directly.
  Status OpenForReading(const ResolvedPath& path);

  /// Creates a new file for writing with normal attributes. Never replaces an
  /// existing file (kAccessDenied) and never follows a symbolic link.
  Status CreateForWriting(std::string_view windows_path);
  /// The same for a name already resolved (fails when it exists).
  Status CreateForWriting(const ResolvedPath& path);
  /// The same for an entry found below a held folder: created relative to its folder's
  /// descriptor.
  Status CreateForWriting(const HeldEntry& entry);

  /// Length in bytes. Raises FileError.
  std::uint64_t GetLength();
  /// Reads up to `count` bytes; returns how many, 0 at the end. Raises FileError.
  std::size_t Read(void* buffer, std::size_t count);
  /// Writes every byte or raises FileError (a short write is a full disk).
  void Write(const void* buffer, std::size_t count);
  /// Closes the file; counts as closed afterwards even when it raises FileError.
  void Close();

  /// Takes a shared advisory lock (flock) on the open file, kept until the file is
  /// closed: a mark that readers of this program leave, which IsMarkedByAReader finds
  /// where a lease can only say that someone holds the file. Fails when the host
  /// gives no such lock.
  Status MarkAsReader();

  bool IsOpen() const { return fd_.valid(); }
  /// True when `status` (a stat or lstat) is of the file open here: the same device
  /// and inode.
  bool IsFile(const struct stat& status) const {
    return fd_.valid() && status.st_dev == device_ && status.st_ino == inode_;
  }
  /// True when the file opened for reading was reached through a symbolic link.
  bool opened_through_link() const { return through_link_; }
  /// The descriptor, for questions the class does not answer (its real path).
  int descriptor() const { return fd_.get(); }
  /// Full Windows name of the open file, as errors name it.
  const std::string& file_name() const { return file_name_; }

 private:
  /// Resolves the name for the open or create that follows (which closes a file still
  /// open); kBadPath when the name names nothing, a file still open closed here.
  ErrorOr<ResolvedPath> BeginOpen(std::string_view windows_path, bool for_open);
  /// Closes a file still open and records the full name.
  void Reset(std::string file_name);

  UniqueFd fd_;
  std::string file_name_;
  /// The length read when the file was opened for reading, which no one else holds
  /// open; -1 when it is to be asked.
  std::int64_t length_ = -1;
  dev_t device_ = 0;  ///< identity of the file opened for reading
  ino_t inode_ = 0;
  bool through_link_ = false;
};

/// True when a File that MarkAsReader marked, in this or another process, has the
/// existing regular file `windows_path` open. False when none has, and when the
/// host cannot tell (no file, no advisory locks there).
bool IsMarkedByAReader(std::string_view windows_path);

}  // namespace platform
