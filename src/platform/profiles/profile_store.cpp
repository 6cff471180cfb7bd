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
#include "platform/profiles/profile_replace_seam.h"
#include "platform/profiles/profile_text.h"
#include "platform/text/code_page.h"

namespace platform {
namespace {

constexpr std::string_view kWindowsDirectory = "C:\\windows\\";

// The whole content of a regular file; empty optional when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& host_path) {
  // O_NONBLOCK: a FIFO in the profile's place must not hold the open until a writer
  // comes; it is refused below as no regular file.
  UniqueFd fd(::open(host_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  std::string bytes;
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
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
// `written` tells whether `fill` has run already. Returns the descriptor, or none.
UniqueFd CreateTemporaryFile(const std::string& folder, const std::string& name, std::string& temp,
                             const std::function<bool(int fd)>& fill, bool& written) {
  written = false;
  // 0666 less the umask, as for any file the program creates.
  UniqueFd unnamed(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
  if (unnamed.valid()) {
    if (!fill(unnamed.get())) return UniqueFd();
    const std::string self = "/proc/self/fd/" + std::to_string(unnamed.get());
    const int error = PickTemporaryName(folder, name, temp, [&](const std::string& path) {
      return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0
                 ? 0
                 : errno;
    });
    if (error == 0) {
      written = true;
      return unnamed;
    }
    // No /proc, or links refused: fall back to a named file from the start.
    unnamed.Close();
  }
  UniqueFd fd;
  const int error = PickTemporaryName(folder, name, temp, [&](const std::string& path) {
    fd.Reset(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    return fd.valid() ? 0 : errno;
  });
  return error == 0 ? std::move(fd) : UniqueFd();
}

void SyncFolder(const std::string& folder) {
  UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) ::fsync(fd.get());
}

// Puts `bytes` in place of `folder`/`name` through a temporary file and a rename, so
// that a reader sees the old content or the new, never a mixture, and a failure
// leaves the old file whole. `old` is the status of the file being replaced, or null.
bool ReplaceFile(const std::string& folder, const std::string& name, std::string_view bytes,
                 const struct stat* old) {
  // Everything that goes into the file before it is renamed: the bytes, the old
  // file's owner and mode, and a flush to disk.
  const auto fill = [&](int descriptor) {
    bool filled = WriteAll(descriptor, bytes.data(), bytes.size()) == 0;
    if (filled && old != nullptr) {
      // Only root may give a file away; anyone else keeps the file as their own,
      // which is what an ordinary rewrite would do too. The owner goes first: a
      // change of owner clears the set-user-ID and set-group-ID bits.
      if ((old->st_uid != ::geteuid() || old->st_gid != ::getegid()) &&
          ::fchown(descriptor, old->st_uid, old->st_gid) != 0 && errno != EPERM) {
        filled = false;
      }
      filled = filled && ::fchmod(descriptor, old->st_mode & 07777) == 0;
    }
    return filled && ::fsync(descriptor) == 0;
  };
  std::string temp;
  bool written = false;
  UniqueFd fd = CreateTemporaryFile(folder, name, temp, fill, written);
  if (!fd.valid()) return false;
  NoteEntryCreated(folder, temp);
  const std::string temp_path = JoinHostPath(folder, temp);

  bool ok = written || fill(fd.get());
  ok = fd.Close() && ok;
  ok = ok && BeforeProfileReplace(temp_path);
  if (ok) ok = ::rename(temp_path.c_str(), JoinHostPath(folder, name).c_str()) == 0;
  if (!ok) {
    ::unlink(temp_path.c_str());
    NoteEntryRemoved(folder, temp);
    return false;
  }
  NoteEntryRemoved(folder, temp);
  if (old == nullptr) NoteEntryCreated(folder, name);
  SyncFolder(folder);
  return true;
}

}  // namespace

std::optional<std::string> ProfileHostPath(std::string_view file_name) {
  std::string windows_name;
  if (HasDirectoryPart(file_name)) {
    windows_name = file_name;
  } else {
    windows_name.reserve(kWindowsDirectory.size() + file_name.size());
    windows_name.append(kWindowsDirectory).append(file_name);
  }
  std::optional<HostFile> host = ResolveHostFile(windows_name);
  if (!host) return std::nullopt;
  struct stat st {};
  if (::lstat(host->path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    // A profile kept elsewhere through a link is written where it lies, and the link
    // stays a link.
    char* target = ::realpath(host->path.c_str(), nullptr);
    if (target == nullptr) return std::nullopt;
    std::string resolved(target);
    std::free(target);
    return resolved;
  }
  return std::move(host->path);
}

std::string GetProfileString(std::string_view section, std::string_view key,
                             std::string_view default_value, std::size_t buffer_size,
                             std::string_view file_name) {
  std::optional<std::string> bytes;
  if (const std::optional<std::string> path = ProfileHostPath(file_name)) {
    bytes = ReadWholeFile(*path);
  }
  return ReadProfileString(bytes ? std::optional<std::string_view>(*bytes) : std::nullopt, section,
                           key, default_value, buffer_size);
}

int GetProfileInt(std::string_view section, std::string_view key, int default_value,
                  std::string_view file_name) {
  std::optional<std::string> bytes;
  if (const std::optional<std::string> path = ProfileHostPath(file_name)) {
    bytes = ReadWholeFile(*path);
  }
  return ReadProfileInt(bytes ? std::optional<std::string_view>(*bytes) : std::nullopt, section,
                        key, default_value);
}

bool UpdateProfile(std::string_view file_name, const ProfileEdit& edit) {
  const std::optional<std::string> path = ProfileHostPath(file_name);
  // What the edit sees is what a read would see; whether the result may be stored is
  // decided apart, so that a profile that can be read but not written is still read.
  std::optional<std::string> old_bytes;
  struct stat st {};
  bool exists = false;
  bool writable = false;
  if (path) {
    exists = ::lstat(path->c_str(), &st) == 0;
    const int lstat_error = errno;
    old_bytes = ReadWholeFile(*path);
    // Root may write anything, so the owner's write bit is checked here: a profile
    // made read-only stays as it is, for every user.
    writable = exists ? old_bytes && S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) != 0
                      : lstat_error == ENOENT;
  }
  const std::optional<std::string> new_bytes =
      edit(old_bytes ? std::optional<std::string_view>(*old_bytes) : std::nullopt);
  if (!new_bytes) return true;
  if (!writable) return false;
  if (exists && *new_bytes == *old_bytes) return true;

  const auto [folder, name] = SplitHostPath(*path);
  if (name.empty()) return false;
  // The new content is made beside the old and renamed over it, which needs a folder
  // that may be written. Root may write any folder, so the owner's write bit is
  // checked here, as it is for the file.
  struct stat folder_status {};
  if (::stat(folder.c_str(), &folder_status) != 0 || (folder_status.st_mode & S_IWUSR) == 0) {
    return false;
  }
  return ReplaceFile(folder, name, *new_bytes, exists ? &st : nullptr);
}

bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value,
                        std::string_view file_name) {
  return UpdateProfile(file_name, [&](std::optional<std::string_view> bytes) {
    return std::optional<std::string>(
        ProfileWithValue(bytes.value_or(std::string_view()), section, key, value));
  });
}

}  // namespace platform
