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

// Reads never ask for more than one call can return.
constexpr std::size_t kMaxTransfer = static_cast<std::size_t>(SSIZE_MAX);

}  // namespace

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
  static_cast<void>(fd_.Close());  // a file given up on: nothing to tell
  length_ = -1;
  device_ = 0;
  inode_ = 0;
  through_link_ = false;
  file_name_ = std::move(file_name);
}

ErrorOr<ResolvedPath> File::BeginOpen(std::string_view windows_path, bool for_open) {
  std::optional<ResolvedPath> path =
      for_open ? ResolveForOpen(windows_path) : Resolve(windows_path);
  // A name that resolved is taken over by the open or create that follows.
  if (!path) {
    Reset(FullPathName(windows_path).value_or(std::string(windows_path)));
    return kNameNamesNothing;
  }
  return std::move(*path);
}

Status File::OpenForReading(std::string_view windows_path) {
  const ErrorOr<ResolvedPath> path = BeginOpen(windows_path, /*for_open=*/true);
  if (!path) return path.error();
  return OpenForReading(*path);
}

Status File::OpenForReading(const ResolvedPath& path) {
  Reset(path.full_name);
  if (!path.exists) return Error::FromErrno(ENOENT);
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
  if (!fd.valid()) return Error::FromErrno(errno);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return Error::FromErrno(EACCES);
  // Not shared: refuse a file that someone else holds open, where the host can tell.
  if (CheckSharing(fd.get()) == Sharing::kShared) return Error::FromErrno(EBUSY);
  fd_ = std::move(fd);
  length_ = static_cast<std::int64_t>(st.st_size);
  device_ = st.st_dev;
  inode_ = st.st_ino;
  return {};
}

Status File::CreateForWriting(std::string_view windows_path) {
  const ErrorOr<ResolvedPath> path = BeginOpen(windows_path, /*for_open=*/false);
  if (!path) return path.error();
  return CreateForWriting(*path);
}

Status File::CreateForWriting(const ResolvedPath& path) {
  Reset(path.full_name);
  // A name taken in any letter case is taken: a new file never replaces one.
  if (path.exists) return Error::FromErrno(EEXIST);
  UniqueFd fd(::open(path.SystemPath().c_str(),
                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!fd.valid()) return Error::FromErrno(errno);
  fd_ = std::move(fd);
  NoteEntryCreated(path.folder, path.name);
  return {};
}

Status File::CreateForWriting(const HeldEntry& entry) {
  Reset(entry.full_name);
  if (entry.exists) return Error::FromErrno(EEXIST);
  UniqueFd fd(::openat(entry.folder_fd, entry.name.c_str(),
                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!fd.valid()) return Error::FromErrno(errno);
  fd_ = std::move(fd);
  struct stat folder {};
  if (::fstat(entry.folder_fd, &folder) == 0) NoteEntryCreated(folder, entry.name);
  return {};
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
  if (const Status written = WriteAll(fd_.get(), buffer, count); !written) {
    throw FileError(written.error(), file_name_);
  }
}

Status File::MarkAsReader() {
  if (!fd_.valid()) return Error::FromErrno(EBADF);
  // Shared: readers never wait for one another; only the question below conflicts.
  if (::flock(fd_.get(), LOCK_SH | LOCK_NB) != 0) return Error::FromErrno(errno);
  return {};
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
  if (const Status closed = fd_.Close(); !closed) throw FileError(closed.error(), file_name_);
}

}  // namespace platform
