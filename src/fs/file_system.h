#pragma once
// CFileSystem: the one service the installer asks about files and folders.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/files/file.h"
#include "platform/files/held_folder.h"
#include "platform/files/volume.h"
#include "platform/text/win_types.h"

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
  /// GetFileSize for a file of the package, `entry` being relative to the current
  /// directory (the package folder): 0 also when the entry leaves the package through
  /// a symbolic link, its own or a folder's on the way (the real path of what it leads
  /// to does not lie inside the package folder's).
  ///
  ///   a.jpg -> b.jpg, b.jpg a file of the package  => 1, the size of b.jpg
  ///   a.jpg -> ../other/x.jpg or /etc/passwd       => 0
  ///   sub\a.jpg, sub -> /etc                      => 0
  BOOL GetPackageFileSize(const std::string& entry, std::int64_t& size) const;
  /// Full path of `dir` ("" for the current directory); "" when `dir` names no folder
  /// or the current directory cannot be read, or needs more than m_nBufferSize
  /// characters with its terminating zero. With a non-empty `dir` the current
  /// directory ends at the root of the drive that was current when the call began
  /// (where that directory had no drive, it stays in `dir`).
  std::string GetFullDirectory(const std::string& dir) const;
  /// Root of the current drive, in lower case: "c:\". "" when no drive holds the
  /// current directory.
  std::string GetCurrentDriveRoot() const;
  /// 1 when the current directory was set to `dir`.
  BOOL ChangeDirectory(const std::string& dir) const;
  /// 1 when the one folder that `path` names was created; 0 when it exists already
  /// or its parent is missing.
  BOOL MakeDirectory(const std::string& path) const;
  /// Free bytes on the drive of `root`, or -1 when the drive has no medium.
  std::int64_t GetFreeDiskSpace(const std::string& root) const;
  /// Free bytes (0 when full) and the block size of the file system where the files of
  /// the folder `dir` go: the folder's own, or that of its nearest existing ancestor
  /// while it does not exist. Fails when no ancestor exists or the system cannot tell.
  platform::ErrorOr<platform::FolderSpace> GetFolderSpace(const std::string& dir) const;
  /// 1 when the file was deleted; 0 when it is missing or cannot be deleted.
  BOOL RemoveFile(const std::string& path) const;
  /// Opens a file of the package for a copy: for reading, not shared, as CopyFile opens
  /// its source. A symbolic link is opened only when the real path of what it leads to
  /// lies inside the current directory (the package folder). 0 when it cannot be
  /// opened, with the kind in `why` (kAccessDenied for a link that leads out, a
  /// folder, a FIFO or a device).
  BOOL OpenPackageFile(const std::string& src, platform::File& file,
                       platform::FileErrorKind* why = nullptr) const;

  /// Holds the existing folder `dir` open (platform::HeldFolder) until ReleaseFolder:
  /// meanwhile RemoveFile, CopyFile and CopyOverOldCopy reach every name below it
  /// through that one descriptor, never through its path again. 0 when it cannot be
  /// held (missing, no folder, or reached through a link that leaves its drive), with
  /// the kind in `why`.
  BOOL HoldFolder(const std::string& dir, platform::FileErrorKind* why = nullptr);
  /// The folder held, or nullptr.
  const platform::HeldFolder* GetHeldFolder() const { return held_.get(); }
  /// Writes what was written below the held folder to its disk: one syncfs of its file
  /// system. Raises FileError naming the folder when the flush fails.
  void FlushHeldFolder() const;
  /// 1 when the held folder's name still leads to it: 0 once it was moved, or swapped
  /// for a link, since it was held.
  BOOL HeldFolderInPlace() const;
  /// Closes the held folder; the names below it are paths again.
  void ReleaseFolder();
  /// 1 when the file closed without a file error; it counts as closed either way.
  BOOL CloseFile(platform::File* file) const;
  /// Copies `src` to the new file `dst` through one buffer of `bufferSize` (> 0)
  /// bytes, allocated first (std::bad_alloc before anything is opened).
  /// 0 with nothing written when `dst` exists (even as `src` itself), `src` cannot be
  /// opened (missing, or held open elsewhere) or `dst` cannot be created, and 0 with
  /// `dst` removed when an InterruptCatcher caught a signal during the copy; 1 after the
  /// whole source was copied. A failure to measure, read, write or close `dst` raises
  /// platform::FileError and removes the partial `dst` (a part of a file is worth
  /// nothing); so does a source that ends before its measured length (kEndOfFile,
  /// naming the source).
  BOOL CopyFile(const std::string& src, const std::string& dst, std::uint32_t bufferSize) const;
  /// CopyFile from a source opened already (OpenPackageFile), which it closes, after
  /// deleting the file an earlier installation left at `dst` (in any letter case; the
  /// new file takes `dst`'s spelling). A `dst` that is the source itself (device and
  /// inode) is neither deleted nor written and gives 1: the file is where it is to be,
  /// as in a package unpacked into its own collection folder. 0 when the old file
  /// cannot be deleted. `dst` is looked up once when nothing is there.
  BOOL CopyOverOldCopy(platform::File& source, const std::string& dst,
                       std::uint32_t bufferSize) const;
  /// `path` up to and including its last "\", without the drive when `keepDrive` is 0.
  /// The search goes by character of the system code page, so the second byte of a
  /// double-byte character is never taken for "\".
  ///
  /// @code
  ///   c:\dir\sub\file.ext    keepDrive 1 => c:\dir\sub\      (up to the last "\")
  ///   c:\dir\sub\file.ext    keepDrive 0 => \dir\sub\        (drive dropped)
  ///   c:\dir\sub\            keepDrive 1 => c:\dir\sub\      (itself)
  ///   \\server\share\f.txt   keepDrive 1 => \\server\share\  (leading "\\" kept)
  ///   file.ext               keepDrive 1 => <empty>
  ///   c:file.ext             keepDrive 0 => <empty>          (no "\" at all)
  ///   c:\dir\表              keepDrive 1 => c:\dir\          (Shift_JIS 95 5C)
  /// @endcode
  std::string GetDirectoryPart(const std::string& path, BOOL keepDrive) const;
  /// The drive root or bare drive designator at the start of `path`, or "". Searches
  /// by character of the system code page, like GetDirectoryPart.
  ///
  /// @code
  ///   c:\dir\file         => c:\       (root)
  ///   c:file              => c:        (designator)
  ///   dir\file            => <empty>
  ///   \\server\share\f    => <empty>   (network path)
  /// @endcode
  std::string GetDriveRoot(const std::string& path) const;

  /// Size in characters, counting the terminating zero, of the current-directory buffer.
  int m_nBufferSize;

 private:
  std::unique_ptr<platform::HeldFolder> held_;
};

/// The program's one instance, defined by the shell with the other program-wide objects.
extern CFileSystem g_fileSystem;
