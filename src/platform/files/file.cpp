#include "platform/files/file.h"
#include "platform/base/unique_fd.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <utility>

#include "platform/base/write_all.h"
#include "platform/files/file_io.h"
#include "platform/names/name_lookup.h"
#include "platform/names/resolve.h"

namespace platform {
namespace {

void SetWhy(FileErrorKind* why, FileErrorKind kind) {
  if (why != nullptr) *why = kind;
}

// Reads never ask for more than one call can return.
constexpr std::size_t kMaxTransfer = static_cast<std::size_t>(SSIZE_MAX);

}  // namespace

void WriteAll(int fd, const void* buffer, std::size_t count, const std::string& windows_name) {
  const int error = WriteAll(fd, buffer, count);
  if (error == 0) return;
  const FileErrorKind kind =
      error == ENOSPC ? FileErrorKind::kDiskFull : FileErrorKindFromErrno(error);
  throw FileError(kind, windows_name, error);
}

namespace {

// Someone opening the file in the moment we hold the lease makes the kernel signal us,
// the lease's holder, with SIGIO, whose default ends the process. Nothing in the
// program uses SIGIO, and every program the layer starts gets all signals back at
// their default, so SIGIO is ignored once for the whole process rather than each
// descriptor being told to use another signal (one call less per file opened).
bool IgnoreLeaseBreakSignal() {
  static const bool ignored = [] {
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    return ::sigaction(SIGIO, &action, nullptr) == 0;
  }();
  return ignored;
}

}  // namespace

Sharing CheckSharing(int fd) {
  // Where SIGIO cannot be ignored, this descriptor signals with SIGURG, ignored unless
  // handled; without either safeguard, no lease is taken at all.
  if (!IgnoreLeaseBreakSignal() && ::fcntl(fd, F_SETSIG, SIGURG) != 0) return Sharing::kUnknown;
  if (::fcntl(fd, F_SETLEASE, F_WRLCK) == 0) {
    ::fcntl(fd, F_SETLEASE, F_UNLCK);
    return Sharing::kAlone;
  }
  return errno == EAGAIN ? Sharing::kShared : Sharing::kUnknown;
}

File::~File() = default;  // a file still open is closed quietly

void File::Reset(std::string file_name) {
  fd_.Close();
  length_ = -1;
  device_ = 0;
  inode_ = 0;
  through_link_ = false;
  file_name_ = std::move(file_name);
}

std::optional<ResolvedPath> File::BeginOpen(std::string_view windows_path, FileErrorKind* why,
                                            bool for_open) {
  std::optional<ResolvedPath> path =
      for_open ? ResolveForOpen(windows_path) : Resolve(windows_path);
  // A name that resolved is taken over by the open or create that follows.
  if (!path) {
    Reset(FullPathName(windows_path).value_or(std::string(windows_path)));
    SetWhy(why, FileErrorKind::kBadPath);
  }
  return path;
}

bool File::OpenForReading(std::string_view windows_path, FileErrorKind* why) {
  std::optional<ResolvedPath> path = BeginOpen(windows_path, why, /*for_open=*/true);
  return path && OpenForReading(*path, why);
}

bool File::OpenForReading(const ResolvedPath& path, FileErrorKind* why) {
  Reset(path.full_name);
  if (!path.exists) {
    SetWhy(why, FileErrorKind::kFileNotFound);
    return false;
  }
  // O_NONBLOCK: opening a FIFO would otherwise wait for a writer. It stays set: it
  // changes nothing for a regular file, and only a regular file is a file to Windows
  // (a folder, FIFO, device or socket is refused). A symbolic link is opened in a
  // second call, so that the caller can tell and judge where it led.
  constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
  const std::string system_path = path.SystemPath();
  UniqueFd fd(::open(system_path.c_str(), kFlags | O_NOFOLLOW));
  if (!fd.valid() && errno == ELOOP) {
    fd.Reset(::open(system_path.c_str(), kFlags));
    through_link_ = true;
  }
  if (!fd.valid()) {
    SetWhy(why, FileErrorKindFromErrno(errno));
    return false;
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    SetWhy(why, FileErrorKind::kAccessDenied);
    return false;
  }
  // Not shared: refuse a file that someone else holds open, where the host can tell.
  if (CheckSharing(fd.get()) == Sharing::kShared) {
    SetWhy(why, FileErrorKind::kSharingViolation);
    return false;
  }
  fd_ = std::move(fd);
  length_ = static_cast<std::int64_t>(st.st_size);
  device_ = st.st_dev;
  inode_ = st.st_ino;
  return true;
}

bool File::CreateForWriting(std::string_view windows_path, FileErrorKind* why) {
  std::optional<ResolvedPath> path = BeginOpen(windows_path, why, /*for_open=*/false);
  return path && CreateForWriting(*path, why);
}

bool File::CreateForWriting(const ResolvedPath& path, FileErrorKind* why) {
  Reset(path.full_name);
  // A name taken in any letter case is taken: a new file never replaces one.
  if (path.exists) {
    SetWhy(why, FileErrorKind::kAccessDenied);
    return false;
  }
  UniqueFd fd(::open(path.SystemPath().c_str(),
                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!fd.valid()) {
    SetWhy(why, FileErrorKindFromErrno(errno));
    return false;
  }
  fd_ = std::move(fd);
  NoteEntryCreated(path.folder, path.name);
  return true;
}

bool File::CreateForWriting(const HeldEntry& entry, FileErrorKind* why) {
  Reset(entry.full_name);
  if (entry.exists) {
    SetWhy(why, FileErrorKind::kAccessDenied);
    return false;
  }
  UniqueFd fd(::openat(entry.folder_fd, entry.name.c_str(),
                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!fd.valid()) {
    SetWhy(why, FileErrorKindFromErrno(errno));
    return false;
  }
  fd_ = std::move(fd);
  struct stat folder {};
  if (::fstat(entry.folder_fd, &folder) == 0) NoteEntryCreated(folder, entry.name);
  return true;
}

std::uint64_t File::GetLength() {
  if (length_ >= 0 && fd_.valid()) return static_cast<std::uint64_t>(length_);
  struct stat st {};
  if (::fstat(fd_.get(), &st) != 0)
    throw FileError(FileErrorKindFromErrno(errno), file_name_, errno);
  return static_cast<std::uint64_t>(st.st_size);
}

std::size_t File::Read(void* buffer, std::size_t count) {
  if (count > kMaxTransfer) count = kMaxTransfer;
  for (;;) {
    const ssize_t got = ::read(fd_.get(), buffer, count);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) throw FileError(FileErrorKindFromErrno(errno), file_name_, errno);
  }
}

void File::Write(const void* buffer, std::size_t count) {
  WriteAll(fd_.get(), buffer, count, file_name_);
}

bool File::MarkAsReader() {
  // Shared: readers never wait for one another; only the question below conflicts.
  return fd_.valid() && ::flock(fd_.get(), LOCK_SH | LOCK_NB) == 0;
}

bool IsMarkedByAReader(std::string_view windows_path) {
  const std::optional<ResolvedPath> path = ResolveForOpen(windows_path);
  if (!path || !path->exists) return false;
  // No lease is asked for here: this descriptor is gone again at once.
  const UniqueFd fd(::open(path->SystemPath().c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat st {};
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // An exclusive lock is refused exactly while a marked reader holds the file.
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) return false;
  return errno == EWOULDBLOCK;
}

void File::Close() {
  if (!fd_.valid()) return;
  length_ = -1;
  // Closed whatever close says: the descriptor is gone either way on Linux.
  if (!fd_.Close()) throw FileError(FileErrorKindFromErrno(errno), file_name_, errno);
}

}  // namespace platform
