#pragma once
// From a Windows name to a host file, resolved once: the result says where the file is
// on the host, whether it exists and its status, and the operations on files act on it
// instead of resolving the name again.
//
// A Resolver owns everything that names of one prefix remember between two calls (the
// drive table, the current directory, folder listings, the folders found, the folder
// parts made full), as a disk interface owns its stat cache: nothing of it is global.
// The process uses one, DefaultResolver(); tests make their own.

#include <sys/stat.h>

#include <cerrno>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/bounded_lru.h"
#include "platform/base/error_or.h"
#include "platform/base/host_path.h"
#include "platform/names/drives.h"
#include "platform/names/folder_name.h"
#include "platform/names/name_lookup.h"
#include "platform/names/working_folder.h"

namespace platform {

/// A Windows name resolved to the host.
struct ResolvedPath {
  std::string full_name;  ///< the full Windows name, as errors name the file
  std::string folder;     ///< host folder that holds the entry (a drive root: the drive's)
  std::string name;       ///< name on disk when it exists, else as the caller spelled it;
                          ///< empty for a drive root
  bool exists = false;
  bool trailing_separator = false;  ///< the name ended in "\": it names a folder
  struct stat status {};            ///< the entry's own status (lstat) when it exists
  bool status_known = true;         ///< false when resolved for an open: the name is known, its
                                    ///< status is the open's to read

  bool in_current_directory = false;  ///< the folder is the current directory itself

  /// The host path: folder and name joined.
  std::string HostPath() const { return name.empty() ? folder : JoinHostPath(folder, name); }
  /// The path to hand to the system: the bare name for an entry of the current
  /// directory (the kernel then walks one component), else the host path.
  std::string SystemPath() const { return in_current_directory ? name : HostPath(); }
};

/// The host file of a Windows path (Resolve, reduced to the host path and whether it
/// exists).
struct HostFile {
  std::string path;  ///< host path; the last component in the caller's spelling when absent
  bool exists = false;
};

/// The error of a Windows name that names nothing on the host (Resolve finds no place
/// for it): a folder on the way is missing, the drive has no medium, a component holds
/// a forbidden character.
inline constexpr Error kNameNamesNothing{FileErrorKind::kBadPath, ENOENT};

/// The Windows names of one prefix.
///
/// Threads: a Resolver is used by one thread at a time and locks nothing; the
/// process's resolver is handed out under a lock (DefaultResolver), so the free
/// functions below may be called from any thread.
///
/// Every call looks again where something may have changed: a file created, removed or
/// renamed by another program before the call is seen. What a resolver remembers only
/// spares work, and is checked against the disk before it is used.
class Resolver {
 public:
  /// A resolver for the prefix and the name encoding that the environment names now
  /// (PrefixFromEnvironment, NameEncoding::FromEnvironment); they are not read again.
  Resolver();
  Resolver(PrefixLocation prefix, NameEncoding encoding);
  Resolver(const Resolver&) = delete;
  Resolver& operator=(const Resolver&) = delete;

  const PrefixLocation& prefix() const { return drives_.prefix(); }
  const NameEncoding& encoding() const { return drives_.encoding(); }
  Drives& drives() { return drives_; }

  /// The full Windows path name of `path`, made against the current directory (see
  /// MakeFullPath). Empty optional when no full name can be made (an empty path, a
  /// network path, a relative one without a current directory).
  ///
  ///   C:\a\.\b\..\c     => C:\a\c
  ///   C:/a//b           => C:\a\b
  ///   sub\x.txt         => <current directory>\sub\x.txt
  ///   C:\..\..\a        => C:\a
  ///   C:\a\             => C:\a\  (a trailing separator stays)
  std::optional<std::string> FullPathName(std::string_view path);

  /// Resolves a Windows path: made full, every component spelled for the host
  /// (encoding()) and matched without regard to case (the exact spelling first, then the
  /// folder's entries, the first in byte order winning, then Wine's short names), the
  /// last one looked up and, when found, lstat'ed. Every folder above the last component
  /// must exist. Empty optional when the name names nothing: a forbidden character, a
  /// name with no host spelling, a last component that is a DOS device (the viewer would
  /// open the device), a path of more than kMaxAnsiPathCharacters characters as written
  /// (the viewer could not open it), an unmapped drive, a missing folder above the last
  /// component, no full name, a trailing separator after something that is no folder.
  ///
  /// With C: -> drive_c holding Viewer\Sunsets\A.jpg, the current directory C:\Viewer:
  ///
  /// @code
  ///   path                      full_name               folder                  name     exists
  ///   C:\Viewer\Sunsets\A.jpg   C:\Viewer\Sunsets\A.jpg <c:>/Viewer/Sunsets     A.jpg    yes
  ///   c:/viewer//SUNSETS/a.JPG  c:\viewer\SUNSETS\a.JPG <c:>/Viewer/Sunsets     A.jpg    yes
  ///   sunsets\b.jpg             C:\Viewer\sunsets\b.jpg <c:>/Viewer/Sunsets     b.jpg    no
  ///   a.jpg. .                  C:\Viewer\a.jpg         <c:>/Viewer             a.jpg    no
  ///   ..\viewer\sunsets\        C:\viewer\sunsets\      <c:>/Viewer             Sunsets  yes
  ///   C:\                       C:\                     <c:>                    ""       yes
  ///   C:\Viewer\Nowhere\a.jpg   <empty: a folder on the way is missing>
  ///   C:\Viewer\a?.jpg  Q:\a    <empty: a forbidden character; a drive with no medium>
  ///   C:\Viewer\aux.jpg         <empty: a device>
  ///   C:\VIEWER~1\Sunsets.\a.jpg C:\VIEWER~1\Sunsets\a.jpg <c:>/Viewer/Sunsets  A.jpg yes
  ///     (when VIEWER~1 is the short name of Viewer; one trailing dot of a folder dropped)
  ///   C:\Caf\xE9\a.jpg  (1252)  C:\Caf\xE9\a.jpg        <c:>/Café               a.jpg
  ///   \\server\share\a.jpg      <empty: no drive>
  /// @endcode
  /// (<c:> is <prefix>/dosdevices/c:.)
  std::optional<ResolvedPath> Resolve(std::string_view windows_path);

  /// Resolve for a caller that opens the file and reads its status from the
  /// descriptor: a last name that the folder's cached names know is not stat'ed
  /// (`exists` then says what the cache, checked against the folder's stamp in this
  /// call, knows).
  std::optional<ResolvedPath> ResolveForOpen(std::string_view windows_path);

  /// Resolve reduced to the host path and whether it exists; `entry_status`, when
  /// given, receives the status of a file that exists (lstat: a link is not followed).
  std::optional<HostFile> ResolveHostFile(std::string_view windows_path,
                                          struct stat* entry_status = nullptr);

  /// The current directory's Windows name ("C:\pkg", "D:\" at a drive root). Empty
  /// when it cannot be read or no drive holds it. Read once, and again only after
  /// SetCurrentDirectory, a change of the drive table or AdoptHostCurrentDirectory.
  std::string GetCurrentDirectory() { return current_.Name(); }

  /// Changes the process's current directory to the folder that the Windows path names.
  /// Fails when it names no folder (kNameNamesNothing, ENOENT, ENOTDIR) or chdir fails.
  Status SetCurrentDirectory(std::string_view windows_path);

  /// The process changed its directory by other means (chdir in a test or a library,
  /// another resolver): the next question reads it again.
  void AdoptHostCurrentDirectory() { current_.Forget(); }

  /// Finds `name` in a host folder whose status the caller has just read (see
  /// NameLookup::LookUpEntryIn): for a folder the caller holds by a descriptor.
  std::optional<FoundEntry> LookUpEntryIn(const std::string& host_folder,
                                          const struct stat& folder_status, std::string_view name,
                                          bool follow_links, bool want_status = true) {
    return lookup_.LookUpEntryIn(host_folder, folder_status, name, follow_links, want_status);
  }

  /// The layer created or removed `name` in `host_folder` (see NameLookup).
  void NoteEntryCreated(const std::string& host_folder, const std::string& name) {
    lookup_.NoteEntryCreated(host_folder, name);
  }
  void NoteEntryRemoved(const std::string& host_folder, const std::string& name) {
    lookup_.NoteEntryRemoved(host_folder, name);
  }
  void NoteEntryCreated(const struct stat& folder_now, const std::string& name) {
    lookup_.NoteEntryCreated(folder_now, name);
  }
  void NoteEntryRemoved(const struct stat& folder_now, const std::string& name) {
    lookup_.NoteEntryRemoved(folder_now, name);
  }

  /// Number of full folder reads so far (for tests of the cache).
  std::size_t scan_count() const { return lookup_.scan_count(); }

 private:
  struct FullName;
  /// Makes `path` full into `full`; false when no full name can be made.
  bool MakeFullName(std::string_view path, FullName& full);
  /// The folder part of a drive-absolute name ("C:\Viewer\Sunsets\"), made full once.
  const FolderName& DriveAbsoluteFolder(std::string_view folder_part);
  std::optional<ResolvedPath> ResolvePath(std::string_view windows_path, bool want_status);

  /// Hashes a folder part as written, so that a lookup costs no key of its own.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>{}(text);
    }
  };
  // A copy resolves names in the same few folders over and over (the target in two
  // spellings, the package); parsing their folder part again for every file was most
  // of the work of a lookup. Lexical only: what the folders are on disk is checked in
  // every call all the same.
  static constexpr std::size_t kMaxFolderParts = 8;

  Drives drives_;
  NameLookup lookup_{drives_, drives_.encoding()};
  CurrentFolder current_{drives_, lookup_};
  BoundedLru<std::string, FolderName, TextHash, std::equal_to<>> folder_parts_{kMaxFolderParts};
};

/// The process's resolver, held under its lock while this handle lives: one thread at a
/// time uses it. Do not call the free functions below while holding one (they would
/// wait for it).
class DefaultResolverHandle {
 public:
  Resolver& operator*() const { return *resolver_; }
  Resolver* operator->() const { return resolver_; }

 private:
  friend DefaultResolverHandle DefaultResolver();
  DefaultResolverHandle(std::unique_lock<std::mutex> lock, Resolver* resolver)
      : lock_(std::move(lock)), resolver_(resolver) {}
  std::unique_lock<std::mutex> lock_;
  Resolver* resolver_;
};

/// The process's resolver: made for the prefix that the environment names at its first
/// use, and again at the first use after ResetDefaultResolver.
DefaultResolverHandle DefaultResolver();

/// Drops the process's resolver and everything it remembers; the next use makes a new
/// one from the environment as it is then (a test that set WINEPREFIX).
void ResetDefaultResolver();

// The questions of a Resolver, asked of the process's resolver.

/// Resolver::encoding of the default resolver.
NameEncoding DefaultNameEncoding();
/// Resolver::FullPathName of the default resolver.
std::optional<std::string> FullPathName(std::string_view path);
/// Resolver::Resolve of the default resolver.
std::optional<ResolvedPath> Resolve(std::string_view windows_path);
/// Resolver::ResolveForOpen of the default resolver.
std::optional<ResolvedPath> ResolveForOpen(std::string_view windows_path);
/// Resolver::ResolveHostFile of the default resolver.
std::optional<HostFile> ResolveHostFile(std::string_view windows_path);
std::optional<HostFile> ResolveHostFile(std::string_view windows_path, struct stat* entry_status);

}  // namespace platform
