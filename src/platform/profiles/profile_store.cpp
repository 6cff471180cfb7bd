#include "platform/profiles/profile_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <utility>

#include "platform/base/host_path.h"
#include "platform/base/unique_fd.h"
#include "platform/base/write_all.h"
#include "platform/files/file_error.h"
#include "platform/names/resolve.h"
#include "platform/profiles/profile_replace_seam.h"
#include "platform/profiles/profile_text.h"
#include "platform/text/code_page.h"

namespace platform {
namespace {

constexpr std::string_view kWindowsDirectory = "C:\\windows\\";

// What one read of a file found: its bytes and status, or why it could not be read.
struct FileRead {
  std::optional<std::string> bytes;  // none: no file, or it could not be read
  struct stat status {};
  int error = 0;  // errno of a failure; ENOENT when there is no file
};

// The whole content of a regular file.
FileRead ReadWholeFile(const std::string& host_path) {
  FileRead read;
  // O_NONBLOCK: a FIFO in the profile's place must not hold the open until a writer
  // comes; it is refused below as no regular file.
  UniqueFd fd(::open(host_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) {
    read.error = errno;
    return read;
  }
  if (::fstat(fd.get(), &read.status) != 0) {
    read.error = errno;
    return read;
  }
  if (!S_ISREG(read.status.st_mode)) {
    // As the system refuses to open a folder (or a device) as a file.
    read.error = S_ISDIR(read.status.st_mode) ? EISDIR : EACCES;
    return read;
  }
  std::string bytes;
  // The size is a hint (the file may grow while it is read); it spares the copies of
  // a string that doubles.
  bytes.reserve(static_cast<std::size_t>(read.status.st_size) + 1);
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      read.error = errno;
      return read;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  read.bytes = std::move(bytes);
  return read;
}

// What GetProfileString and GetProfileInt read: the bytes, or none for anything that
// keeps them from being read, as the Windows functions give the default then.
std::optional<std::string> BytesOrNothing(std::string_view file_name) {
  const ProfileHost where = ProfileHostPath(file_name);
  if (where.path.empty() || !where.exists) return std::nullopt;
  return ReadWholeFile(where.path).bytes;
}

// A unique name beside the profile for the new content: "<folder>/.<name>.~<pid>-<n>",
// cut so that it stays within NAME_MAX. `make` tries to create the name and returns
// 0, or an errno value; EEXIST moves on to the next name.
int PickTemporaryName(const std::string& folder, const std::string& name, std::string& temp,
                      const std::function<int(const std::string& path)>& make) {
  static std::atomic<unsigned> counter{0};
  std::string stem = ".";
  stem.append(name, 0, 200).append(".~").append(std::to_string(::getpid())).append("-");
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = stem + std::to_string(counter.fetch_add(1));
    const int error = make(JoinHostPath(folder, temp));
    if (error != EEXIST) return error;
  }
  return EEXIST;
}

// The new content's file, with a name beside the profile. Where the file system
// allows it, the file is made without a name (O_TMPFILE), written in full and named
// only then, so that a setup killed while writing leaves no stray file behind.
// `written` tells whether `fill` has run already. Returns the descriptor, or none with
// `error` set.
UniqueFd CreateTemporaryFile(const std::string& folder, const std::string& name, std::string& temp,
                             const std::function<int(int fd)>& fill, bool& written, int& error) {
  written = false;
  // 0666 less the umask, as for any file the program creates.
  UniqueFd unnamed(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
  if (unnamed.valid()) {
    error = fill(unnamed.get());
    if (error != 0) return UniqueFd();
    const std::string self = "/proc/self/fd/" + std::to_string(unnamed.get());
    error = PickTemporaryName(folder, name, temp, [&](const std::string& path) {
      return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0
                 ? 0
                 : errno;
    });
    if (error == 0) {
      written = true;
      return unnamed;
    }
    // No /proc, or links refused: fall back to a named file from the start.
    static_cast<void>(unnamed.Close());
  }
  UniqueFd fd;
  error = PickTemporaryName(folder, name, temp, [&](const std::string& path) {
    fd.Reset(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    return fd.valid() ? 0 : errno;
  });
  return error == 0 ? std::move(fd) : UniqueFd();
}

int SyncFolder(const std::string& folder) {
  UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0) return errno;
  return ::fsync(fd.get()) == 0 ? 0 : errno;
}

// The owner and group of the file being replaced, given to the new file. Only root may
// give a file away; anyone else keeps the owner as it is, and the group when it is one
// of theirs, which is what a rewrite in place would do to everything but the owner.
// The owner goes before the mode: a change of owner clears the set-user-ID and
// set-group-ID bits.
int KeepOwner(int descriptor, const struct stat& old) {
  if (old.st_uid == ::geteuid() && old.st_gid == ::getegid()) return 0;
  if (::fchown(descriptor, old.st_uid, old.st_gid) == 0) return 0;
  if (errno != EPERM) return errno;
  if (::fchown(descriptor, static_cast<uid_t>(-1), old.st_gid) != 0 && errno != EPERM) {
    return errno;
  }
  return 0;
}

// Puts `bytes` in place of `folder`/`name` through a temporary file and a rename, so
// that a reader sees the old content or the new, never a mixture, and a failure
// leaves the old file whole. `old` is the status of the file being replaced, or null.
// Returns 0, or the errno value of the failure.
int ReplaceFile(const std::string& folder, const std::string& name, std::string_view bytes,
                const struct stat* old) {
  // Everything that goes into the file before it is renamed: the bytes, the old
  // file's owner and mode, and a flush to disk.
  const auto fill = [&](int descriptor) {
    const Status written = WriteAll(descriptor, bytes.data(), bytes.size());
    int error = written ? 0 : written.error().os_error;
    if (error == 0 && old != nullptr) error = KeepOwner(descriptor, *old);
    if (error == 0 && old != nullptr && ::fchmod(descriptor, old->st_mode & 07777) != 0) {
      error = errno;
    }
    if (error == 0 && ::fsync(descriptor) != 0) error = errno;
    return error;
  };
  std::string temp;
  bool written = false;
  int error = 0;
  UniqueFd fd = CreateTemporaryFile(folder, name, temp, fill, written, error);
  if (!fd.valid()) return error;
  NoteEntryCreated(folder, temp);
  const std::string temp_path = JoinHostPath(folder, temp);

  if (!written) error = fill(fd.get());
  if (!fd.Close() && error == 0) error = errno != 0 ? errno : EIO;
  // A test may stop the write here; the product's seam goes on.
  if (error == 0 && !BeforeProfileReplace(temp_path)) error = ECANCELED;
  if (error == 0 && ::rename(temp_path.c_str(), JoinHostPath(folder, name).c_str()) != 0) {
    error = errno;
  }
  if (error != 0) {
    ::unlink(temp_path.c_str());
    NoteEntryRemoved(folder, temp);
    return error;
  }
  NoteEntryRemoved(folder, temp);
  if (old == nullptr) NoteEntryCreated(folder, name);
  // The rename is lasting only once the folder is on disk; a folder that cannot be
  // flushed leaves the new profile in place, but not surely kept.
  return SyncFolder(folder);
}

// Why the profile may not be replaced, as the outcome of an update; kStored when it
// may. `old` is the status of the file being replaced, or null for a new file.
ProfileUpdate WriteRefusal(const std::string& path, const std::string& folder,
                           const struct stat* old) {
  using Outcome = ProfileUpdate::Outcome;
  // Root may write anything, so the owner's write bits are checked here: a profile
  // made read-only (or kept in a folder made read-only) stays as it is, for every user.
  if (old != nullptr && (old->st_mode & S_IWUSR) == 0) return {Outcome::kReadOnly, EACCES};
  struct stat folder_status {};
  if (::stat(folder.c_str(), &folder_status) != 0) return {Outcome::kFailed, errno};
  if ((folder_status.st_mode & S_IWUSR) == 0) return {Outcome::kReadOnly, EACCES};
  // The rest is the system's, for the user who runs the program: what the viewer's
  // own write would be allowed (another user's 644 file is not, a read-only mount
  // neither); the new file is made and renamed in the folder.
  if (old != nullptr && ::access(path.c_str(), W_OK) != 0) return {Outcome::kFailed, errno};
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return {Outcome::kFailed, errno};
  return {};
}

}  // namespace

ProfileHost ProfileHostPath(std::string_view file_name) {
  std::string windows_name;
  if (HasDirectoryPart(file_name)) {
    windows_name = file_name;
  } else {
    windows_name.reserve(kWindowsDirectory.size() + file_name.size());
    windows_name.append(kWindowsDirectory).append(file_name);
  }
  ProfileHost host;
  std::optional<ResolvedPath> resolved = Resolve(windows_name);
  if (!resolved) {
    host.windows_name = FullPathName(windows_name).value_or(windows_name);
    host.error = ENOENT;
    return host;
  }
  host.windows_name = std::move(resolved->full_name);
  if (resolved->name.empty() || resolved->trailing_separator) {
    // A folder's name ("C:\windows\" for an empty one) names no profile file.
    host.error = EISDIR;
    return host;
  }
  host.exists = resolved->exists;
  if (!resolved->exists) {
    host.path = resolved->HostPath();
  } else if (S_ISLNK(resolved->status.st_mode)) {
    // A profile kept elsewhere through a link is written where it lies, and the link
    // stays a link.
    char* target = ::realpath(resolved->HostPath().c_str(), nullptr);
    if (target == nullptr) {
      host.exists = false;
      host.error = errno;
      return host;
    }
    host.path = target;
    std::free(target);
    host.exists = ::stat(host.path.c_str(), &host.status) == 0;
  } else {
    host.path = resolved->HostPath();
    host.status = resolved->status;
  }
  return host;
}

std::optional<std::string> ReadProfileFile(const ProfileHost& where) {
  if (where.path.empty() || !where.exists) return std::nullopt;
  FileRead read = ReadWholeFile(where.path);
  // Gone since it was found: as if it had not been there.
  if (!read.bytes && read.error == ENOENT) return std::nullopt;
  if (!read.bytes) {
    throw FileError(FileErrorKindFromErrno(read.error), where.windows_name, read.error);
  }
  return std::move(read.bytes);
}

std::string GetProfileString(std::string_view section, std::string_view key,
                             std::string_view default_value, std::size_t buffer_size,
                             std::string_view file_name) {
  const std::optional<std::string> bytes = BytesOrNothing(file_name);
  return ReadProfileString(bytes ? std::optional<std::string_view>(*bytes) : std::nullopt, section,
                           key, default_value, buffer_size);
}

int GetProfileInt(std::string_view section, std::string_view key, int default_value,
                  std::string_view file_name) {
  const std::optional<std::string> bytes = BytesOrNothing(file_name);
  return ReadProfileInt(bytes ? std::optional<std::string_view>(*bytes) : std::nullopt, section,
                        key, default_value);
}

ProfileUpdate UpdateProfile(const ProfileHost& where, const ProfileEdit& edit) {
  using Outcome = ProfileUpdate::Outcome;
  // Read under whatever lock the caller holds, and through the descriptor: the status
  // of the file replaced is that of the bytes read, also when another setup replaced
  // the file since it was found, or made it.
  FileRead read;
  if (!where.path.empty()) read = ReadWholeFile(where.path);
  const bool exists = read.bytes.has_value();
  if (!exists && !where.path.empty() && read.error != ENOENT) {
    return {Outcome::kFailed, read.error};
  }
  const std::optional<std::string> new_bytes =
      edit(exists ? std::optional<std::string_view>(*read.bytes) : std::nullopt);
  if (!new_bytes) return {};
  if (where.path.empty()) return {Outcome::kFailed, where.error};
  if (exists && *new_bytes == *read.bytes) return {};

  const auto [folder, name] = SplitHostPath(where.path);
  if (name.empty()) return {Outcome::kFailed, EISDIR};
  const struct stat* old = exists ? &read.status : nullptr;
  const ProfileUpdate refusal = WriteRefusal(where.path, folder, old);
  if (!refusal.stored()) return refusal;
  const int error = ReplaceFile(folder, name, *new_bytes, old);
  if (error != 0) return {Outcome::kFailed, error};
  return {};
}

bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value,
                        std::string_view file_name) {
  return UpdateProfile(ProfileHostPath(file_name),
                       [&](std::optional<std::string_view> bytes) {
                         return std::optional<std::string>(ProfileWithValue(
                             bytes.value_or(std::string_view()), section, key, value));
                       })
      .stored();
}

}  // namespace platform
