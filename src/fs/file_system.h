#pragma once
// CFileSystem: the one service the installer asks about files and folders.

#include <cstdint>
#include <string>

#include "platform/file.h"
#include "platform/win_types.h"

/// File-system services over Windows paths. Every question goes through the host
/// layer. All operations absorb failures into their results, except CopyFile, which
/// lets a file error raised while it measures, reads or writes pass as
/// platform::FileError.
class CFileSystem {
 public:
  CFileSystem();
  virtual ~CFileSystem();

  /// 1 when the file-status query on `path` succeeds (a file or folder), else 0.
  BOOL FileExists(const std::string& path) const;
  /// 1 when `path` names an existing folder (a trailing "\" accepted), else 0.
  BOOL IsDirectory(const std::string& path) const;
  /// 1 and the size in bytes for an existing entry; 0 and `size` untouched otherwise.
  BOOL GetFileSize(const std::string& path, std::int64_t& size) const;
  /// Full path of `dir` ("" for the current directory); "" when it cannot be found.
  /// With a non-empty `dir` the current directory ends at the root of the drive that
  /// was current when the call began.
  std::string GetFullDirectory(const std::string& dir) const;
  /// Root of the current drive, in lower case: "c:\".
  std::string GetCurrentDriveRoot() const;
  /// 1 when the current directory was set to `dir`.
  BOOL ChangeDirectory(const std::string& dir) const;
  /// 1 when the one folder that `path` names was created.
  BOOL MakeDirectory(const std::string& path) const;
  /// Free bytes on the drive of `root`, or -1.
  std::int64_t GetFreeDiskSpace(const std::string& root) const;
  /// 1 when the file was deleted; 0 when it is missing or cannot be deleted.
  BOOL RemoveFile(const std::string& path) const;
  /// 1 when the file closed without a file error; it counts as closed either way.
  BOOL CloseFile(platform::File* file) const;
  /// Copies `src` to the new file `dst` through one buffer of `bufferSize` bytes.
  /// 0 with nothing written when `dst` exists, `src` cannot be opened or `dst` cannot
  /// be created; 1 after the whole source was copied. Raises platform::FileError.
  BOOL CopyFile(const std::string& src, const std::string& dst,
                std::uint32_t bufferSize) const;
  /// `path` up to and including its last "\", without the drive when `keepDrive` is 0.
  std::string GetDirectoryPart(const std::string& path, BOOL keepDrive) const;
  /// The drive root ("c:\") or designator ("c:") at the start of `path`, or "".
  std::string GetDriveRoot(const std::string& path) const;

  /// Size in characters, counting the terminating zero, of the current-directory buffer.
  int m_nBufferSize;
};

extern CFileSystem g_fileSystem;
