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
#include "platform/names/resolve.h"
#include "platform/profiles/profile_content.h"
#include "platform/profiles/profile_replace_seam.h"
#include "platform/profiles/profile_text.h"
#include "platform/text/ansi_code_page.h"

namespace platform {
namespace {

constexpr std::string_view kWindowsDirectory = "C:\\windows\\";

// What one read of a file found: its bytes and status.
struct FileRead {
  std::string bytes;
  struct stat status {};
};

// The whole content of a regular file; ENOENT when there is no file.
ErrorOr<FileRead> ReadWholeFile(const std::string& host_path) {
  FileRead read;
  // O_NONBLOCK: a FIFO in the profile's place must not hold the open until a writer
  // comes; it is refused below as no regular file.
  UniqueFd fd(::open(host_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) return Error::FromErrno(errno);
  if (::fstat(fd.get(), &read.status) != 0) return Error::FromErrno(errno);
  if (!S_ISREG(read.status.st_mode)) {
    // As the system refuses to open a folder (or a device) as a file.
    return Error::FromErrno(S_ISDIR(read.status.st_mode) ? EISDIR : EACCES);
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
      return Error::FromErrno(errno);
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  read.bytes = std::move(bytes);
  return read;
}

// What GetProfileString and GetProfileInt read: the text (a Unicode profile's converted
// to the code page), or none for anything that
// keeps them from being read, as the Windows functions give the default then.
std::optional<std::string> BytesOrNothing(std::string_view file_name) {
  const ProfileHost where = ProfileHostPath(file_name);
  if (where.path.empty() || !where.exists) return std::nullopt;
  ErrorOr<FileRead> read = ReadWholeFile(where.path);
  if (!read) return std::nullopt;
  return ProfileAsAnsiText(std::move(read->bytes), ProcessAnsiCodePage());
}

// A unique name beside the profile for the new content: "<folder>/.<name>.~<pid>-<n>",
// cut so that it stays within NAME_MAX. `make` tries to create the name; a name taken
// (EEXIST) moves on to the next one.
Status PickTemporaryName(const std::string& folder, const std::string& name, std::string& temp,
                         const std::function<Status(const std::string& path)>& make) {
  static std::atomic<unsigned> counter{0};
  std::string stem = ".";
  stem.append(name, 0, 200).append(".~").append(std::to_string(::getpid())).append("-");
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = stem + std::to_string(counter.fetch_add(1));
    const Status made = make(JoinHostPath(folder, temp));
    if (made || made.error().os_error != EEXIST) return made;
  }
  return Error::FromErrno(EEXIST);
}

// The new content's file, with a name beside the profile. Where the file system
// allows it, the file is made without a name (O_TMPFILE), written in full and named
// only then, so that a setup killed while writing leaves no stray file behind.
// `written` tells whether `fill` has run already.
ErrorOr<UniqueFd> CreateTemporaryFile(const std::string& folder, const std::string& name,
                                      std::string& temp, const std::function<Status(int fd)>& fill,
                                      bool& written) {
  written = false;
  // 0666 less the umask, as for any file the program creates.
  UniqueFd unnamed(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
  if (unnamed.valid()) {
    if (const Status filled = fill(unnamed.get()); !filled) return filled.error();
    const std::string self = "/proc/self/fd/" + std::to_string(unnamed.get());
    const Status named = PickTemporaryName(folder, name, temp, [&](const std::string& path) {
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        return Status();
      }
      return Status(Error::FromErrno(errno));
    });
    if (named) {
      written = true;
      return unnamed;
    }
    // No /proc, or links refused: fall back to a named file from the start.
    static_cast<void>(unnamed.Close());
  }
  UniqueFd fd;
  const Status made = PickTemporaryName(folder, name, temp, [&](const std::string& path) {
    fd.Reset(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    return fd.valid() ? Status() : Status(Error::FromErrno(errno));
  });
  if (!made) return made.error();
  return fd;
}

Status SyncFolder(const std::string& folder) {
  UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0) return Error::FromErrno(errno);
  if (::fsync(fd.get()) != 0) return Error::FromErrno(errno);
  return {};
}

// The owner and group of the file being replaced, given to the new file. Only root may
// give a file away; anyone else keeps the owner as it is, and the group when it is one
// of theirs, which is what a rewrite in place would do to everything but the owner.
// The owner goes before the mode: a change of owner clears the set-user-ID and
// set-group-ID bits.
Status KeepOwner(int descriptor, const struct stat& old) {
  if (old.st_uid == ::geteuid() && old.st_gid == ::getegid()) return {};
  if (::fchown(descriptor, old.st_uid, old.st_gid) == 0) return {};
  if (errno != EPERM) return Error::FromErrno(errno);
  if (::fchown(descriptor, static_cast<uid_t>(-1), old.st_gid) != 0 && errno != EPERM) {
    return Error::FromErrno(errno);
  }
  return {};
}

// Puts `bytes` in place of `folder`/`name` through a temporary file and a rename, so
// that a reader sees the old content or the new, never a mixture, and a failure
// leaves the old file whole. `old` is the status of the file being replaced, or null.
Status ReplaceFile(const std::string& folder, const std::string& name, std::string_view bytes,
                   const struct stat* old) {
  // Everything that goes into the file before it is renamed: the bytes, the old
  // file's owner and mode, and a flush to disk.
  const auto fill = [&](int descriptor) -> Status {
    if (const Status written = WriteAll(descriptor, bytes.data(), bytes.size()); !written) {
      return written;
    }
    if (old != nullptr) {
      if (const Status kept = KeepOwner(descriptor, *old); !kept) return kept;
      if (::fchmod(descriptor, old->st_mode & 07777) != 0) return Error::FromErrno(errno);
    }
    if (::fsync(descriptor) != 0) return Error::FromErrno(errno);
    return {};
  };
  std::string temp;
  bool written = false;
  ErrorOr<UniqueFd> fd = CreateTemporaryFile(folder, name, temp, fill, written);
  if (!fd) return fd.error();
  NoteEntryCreated(folder, temp);
  const std::string temp_path = JoinHostPath(folder, temp);

  Status done = written ? Status() : fill(fd->get());
  if (const Status closed = fd->Close(); done && !closed) done = closed;
  // A test may stop the write here; the product's seam goes on.
  if (done && !BeforeProfileReplace(temp_path)) done = Error::FromErrno(ECANCELED);
  if (done && ::rename(temp_path.c_str(), JoinHostPath(folder, name).c_str()) != 0) {
    done = Error::FromErrno(errno);
  }
  if (!done) {
    ::unlink(temp_path.c_str());
    NoteEntryRemoved(folder, temp);
    return done;
  }
  NoteEntryRemoved(folder, temp);
  if (old == nullptr) NoteEntryCreated(folder, name);
  // The rename is lasting only once the folder is on disk; a folder that cannot be
  // flushed leaves the new profile in place, but not surely kept.
  return SyncFolder(folder);
}

// Whether the profile may be replaced: kStored when it may, kReadOnly or the error
// why not otherwise. `old` is the status of the file being replaced, or null for a
// new file.
ErrorOr<ProfileUpdate> WriteRefusal(const std::string& path, const std::string& folder,
                                    const struct stat* old) {
  // Root may write anything, so the owner's write bits are checked here: a profile
  // made read-only (or kept in a folder made read-only) stays as it is, for every user.
  if (old != nullptr && (old->st_mode & S_IWUSR) == 0) return ProfileUpdate::kReadOnly;
  struct stat folder_status {};
  if (::stat(folder.c_str(), &folder_status) != 0) return Error::FromErrno(errno);
  if ((folder_status.st_mode & S_IWUSR) == 0) return ProfileUpdate::kReadOnly;
  // The rest is the system's, for the user who runs the program: what the viewer's
  // own write would be allowed (another user's 644 file is not, a read-only mount
  // neither); the new file is made and renamed in the folder.
  if (old != nullptr && ::access(path.c_str(), W_OK) != 0) return Error::FromErrno(errno);
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return Error::FromErrno(errno);
  return ProfileUpdate::kStored;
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
    host.error = Error::FromErrno(ENOENT);
    return host;
  }
  host.windows_name = std::move(resolved->full_name);
  if (resolved->name.empty() || resolved->trailing_separator) {
    // A folder's name ("C:\windows\" for an empty one) names no profile file.
    host.error = Error::FromErrno(EISDIR);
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
      host.error = Error::FromErrno(errno);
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

ErrorOr<std::optional<std::string>> ReadProfileFile(const ProfileHost& where) {
  using Bytes = std::optional<std::string>;
  if (where.path.empty() || !where.exists) return Bytes();
  ErrorOr<FileRead> read = ReadWholeFile(where.path);
  if (read) return Bytes(std::move(read->bytes));
  // Gone since it was found: as if it had not been there.
  if (read.error().os_error == ENOENT) return Bytes();
  return read.error();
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

ErrorOr<ProfileUpdate> UpdateProfile(const ProfileHost& where, const ProfileEdit& edit) {
  // Read under whatever lock the caller holds, and through the descriptor: the status
  // of the file replaced is that of the bytes read, also when another setup replaced
  // the file since it was found, or made it.
  std::optional<FileRead> read;
  if (!where.path.empty()) {
    ErrorOr<FileRead> got = ReadWholeFile(where.path);
    if (got) {
      read = std::move(*got);
    } else if (got.error().os_error != ENOENT) {
      return got.error();
    }
  }
  const bool exists = read.has_value();
  const std::optional<std::string> new_bytes =
      edit(exists ? std::optional<std::string_view>(read->bytes) : std::nullopt);
  if (!new_bytes) return ProfileUpdate::kStored;
  if (where.path.empty()) return where.error;
  if (exists && *new_bytes == read->bytes) return ProfileUpdate::kStored;

  const auto [folder, name] = SplitHostPath(where.path);
  if (name.empty()) return Error::FromErrno(EISDIR);
  const struct stat* old = exists ? &read->status : nullptr;
  const ErrorOr<ProfileUpdate> allowed = WriteRefusal(where.path, folder, old);
  if (!allowed || *allowed != ProfileUpdate::kStored) return allowed;
  if (const Status replaced = ReplaceFile(folder, name, *new_bytes, old); !replaced) {
    return replaced.error();
  }
  return ProfileUpdate::kStored;
}

Status WriteProfileString(std::string_view section, std::string_view key, std::string_view value,
                          std::string_view file_name) {
  bool unspellable = false;
  const ErrorOr<ProfileUpdate> update =
      UpdateProfile(ProfileHostPath(file_name), [&](std::optional<std::string_view> bytes) {
        const ProfileContent content(bytes.value_or(std::string_view()), ProcessAnsiCodePage());
        const ProfileValue values[] = {{section, key, value}};
        std::optional<std::string> written = content.WithValues(values);
        unspellable = !written;
        return written;
      });
  if (!update) return update.error();
  if (unspellable) return Error::FromErrno(EILSEQ);
  // Left alone as the file or its folder is read-only: not stored, as the system would
  // refuse the write.
  if (*update == ProfileUpdate::kReadOnly) return Error::FromErrno(EACCES);
  return {};
}

}  // namespace platform
