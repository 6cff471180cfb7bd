#include "fs/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/base/ascii.h"
#include "platform/files/file_error.h"
#include "platform/files/file_info.h"
#include "platform/files/volume.h"
#include "platform/names/current_directory.h"
#include "platform/process/interrupts.h"
#include "platform/text/code_page.h"

CFileSystem::CFileSystem() : m_nBufferSize(1024) {}

CFileSystem::~CFileSystem() = default;

BOOL CFileSystem::FileExists(const std::string& path) const {
  return platform::QueryFileStatus(path) ? 1 : 0;
}

BOOL CFileSystem::IsDirectory(const std::string& path) const {
  const platform::ErrorOr<platform::FileAttributes> attributes = platform::GetFileAttributes(path);
  return attributes && attributes->directory ? 1 : 0;
}

BOOL CFileSystem::GetFileSize(const std::string& path, std::int64_t& size) const {
  const platform::ErrorOr<platform::FileAttributes> status = platform::QueryFileStatus(path);
  if (!status) return 0;
  size = status->size;
  return 1;
}

namespace {

std::optional<std::string> RealHostPath(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return std::nullopt;
  std::string result(real);
  std::free(real);
  return result;
}

// True when the real path `real` is the current directory's real path or lies below it.
bool InsideCurrentDirectory(const std::string& real) {
  const std::optional<std::string> package = RealHostPath(".");
  if (!package) return false;
  if (*package == "/") return true;
  return real.size() > package->size() && real.compare(0, package->size(), *package) == 0 &&
         real[package->size()] == '/';
}

// The real path of an open descriptor, as the kernel names it.
std::optional<std::string> RealPathOf(int fd) {
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  char target[PATH_MAX];
  const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
  if (length <= 0) return std::nullopt;
  return std::string(target, static_cast<std::size_t>(length));
}

}  // namespace

BOOL CFileSystem::GetPackageFileSize(const std::string& entry, std::int64_t& size) const {
  const std::optional<platform::ResolvedPath> path = platform::Resolve(entry);
  if (!path) return 0;
  const platform::ErrorOr<platform::FileAttributes> status = platform::QueryFileStatus(*path);
  if (!status) return 0;
  // Only a link, or a name with folders (one of which may be a link), can lead out: a
  // plain file of the package costs nothing more.
  if (S_ISLNK(path->status.st_mode) || platform::HasDirectoryPart(entry)) {
    const std::optional<std::string> real = RealHostPath(path->HostPath());
    if (!real || !InsideCurrentDirectory(*real)) return 0;
  }
  size = status->size;
  return 1;
}

// A current directory that no drive holds (the layer gives it no Windows name, as a
// network path has no drive letter) has no drive root: the result is then "", and
// GetFullDirectory leaves the current directory where its argument took it.
std::string CFileSystem::GetCurrentDriveRoot() const {
  const std::string current = platform::GetCurrentDirectory();
  if (current.size() < 2 || current[1] != ':') return {};
  const char letter = current[0];
  if (!platform::IsAsciiLetter(letter)) return {};
  return {platform::AsciiLower(letter), ':', '\\'};
}

BOOL CFileSystem::ChangeDirectory(const std::string& dir) const {
  return platform::SetCurrentDirectory(dir) ? 1 : 0;
}

namespace {

// The current directory as read into a buffer of `buffer_size` characters: a name
// that needs more, with its terminating zero, does not fit and reads as "", like any
// failure to read it.
std::string ReadCurrentDirectory(int buffer_size) {
  std::string current = platform::GetCurrentDirectory();
  if (current.size() >= static_cast<std::size_t>(buffer_size)) current.clear();
  return current;
}

}  // namespace

// Drives without a medium fail quietly on this host, so there is no error mode to set
// around the calls.
std::string CFileSystem::GetFullDirectory(const std::string& dir) const {
  if (dir.empty()) return ReadCurrentDirectory(m_nBufferSize);
  const std::string root = GetCurrentDriveRoot();
  if (!ChangeDirectory(dir)) return {};
  const std::string full = ReadCurrentDirectory(m_nBufferSize);
  // Back to the root of the drive that was current, not to the folder that was.
  if (!root.empty()) ChangeDirectory(root);
  return full;
}

BOOL CFileSystem::MakeDirectory(const std::string& path) const {
  return platform::CreateDirectory(path) ? 1 : 0;
}

std::int64_t CFileSystem::GetFreeDiskSpace(const std::string& root) const {
  const platform::ErrorOr<std::int64_t> free = platform::FreeBytes(root);
  return free ? *free : -1;
}

platform::ErrorOr<platform::FolderSpace> CFileSystem::GetFolderSpace(const std::string& dir) const {
  return platform::SpaceWhereFolderIs(dir);
}

namespace {

// Where a file of a copy is, or will be: below the held folder, reached through its
// descriptor, or anywhere else by its resolved name.
struct Destination {
  std::optional<platform::HeldEntry> held;
  std::optional<platform::ResolvedPath> path;
  bool named = false;  ///< the name names something that may be created or removed

  bool exists() const { return held ? held->exists : path && path->exists; }
  const struct stat& status() const { return held ? held->status : path->status; }
};

Destination FindDestination(const platform::HeldFolder* held, const std::string& name) {
  Destination destination;
  bool below = false;
  if (held != nullptr) {
    platform::ErrorOr<platform::HeldEntry> entry = held->Find(name, &below);
    if (below) {
      // A name below the held folder that names nothing there is created nowhere else.
      destination.named = static_cast<bool>(entry);
      if (entry) destination.held = std::move(*entry);
      return destination;
    }
  }
  destination.path = platform::Resolve(name);
  destination.named = destination.path.has_value();
  return destination;
}

bool RemoveDestination(const Destination& destination) {
  if (!destination.named) return false;
  const platform::Status removed = destination.held ? platform::TryRemoveFile(*destination.held)
                                                    : platform::TryRemoveFile(*destination.path);
  return static_cast<bool>(removed);
}

bool CreateDestination(platform::File& file, Destination& destination) {
  if (!destination.named) return false;
  if (!(destination.held ? file.CreateForWriting(*destination.held)
                         : file.CreateForWriting(*destination.path))) {
    return false;
  }
  // Created now: a removal after a failure finds it.
  if (destination.held) {
    destination.held->exists = true;
    destination.held->status = {};
  } else {
    destination.path->exists = true;
    destination.path->status = {};
    destination.path->status.st_mode = S_IFREG | S_IWUSR;
  }
  return true;
}

void RemoveCreatedDestination(Destination& destination) {
  if (destination.held) {
    destination.held->status.st_mode = S_IFREG | S_IWUSR;
    ::unlinkat(destination.held->folder_fd, destination.held->name.c_str(), 0);
    return;
  }
  RemoveDestination(destination);
}

}  // namespace

BOOL CFileSystem::RemoveFile(const std::string& path) const {
  // A file that is not there is the usual answer on a fresh installation: a result.
  return RemoveDestination(FindDestination(held_.get(), path)) ? 1 : 0;
}

BOOL CFileSystem::OpenPackageFile(const std::string& src, platform::File& file,
                                  platform::FileErrorKind* why) const {
  if (const platform::Status opened = file.OpenForReading(src); !opened) {
    if (why != nullptr) *why = opened.error().kind;
    return 0;
  }
  if (file.opened_through_link()) {
    const std::optional<std::string> real = RealPathOf(file.descriptor());
    if (!real || !InsideCurrentDirectory(*real)) {
      CloseFile(&file);
      if (why != nullptr) *why = platform::FileErrorKind::kAccessDenied;
      return 0;
    }
  }
  return 1;
}

BOOL CFileSystem::HoldFolder(const std::string& dir, platform::FileErrorKind* why) {
  held_.reset();
  platform::ErrorOr<platform::HeldFolder> held = platform::HeldFolder::Open(dir);
  if (!held) {
    if (why != nullptr) *why = held.error().kind;
    return 0;
  }
  held_ = std::make_unique<platform::HeldFolder>(std::move(*held));
  return 1;
}

void CFileSystem::FlushHeldFolder() const {
  if (!held_) return;
  // One flush of the whole file system: cheaper than a sync of every file, and the
  // files are on disk before anything names them.
  if (::syncfs(held_->fd()) != 0) {
    const int error = errno;
    throw platform::FileError(platform::FileErrorKindFromErrno(error), held_->full_name(), error);
  }
}

BOOL CFileSystem::HeldFolderInPlace() const { return held_ && held_->StillInPlace() ? 1 : 0; }

void CFileSystem::ReleaseFolder() { held_.reset(); }

BOOL CFileSystem::CloseFile(platform::File* file) const {
  try {
    file->Close();
  } catch (const platform::FileError&) {
    return 0;
  }
  return 1;
}

namespace {

// Copies the open `source` into the new file `target` through `buffer`, closing both;
// the copy's rules are CFileSystem::CopyFile's.
BOOL CopyInto(const CFileSystem& files, platform::File& source, Destination& target, char* buffer,
              std::uint32_t bufferSize) {
  platform::File destination;
  if (!CreateDestination(destination, target)) {
    files.CloseFile(&source);
    return 0;
  }
  try {
    std::uint64_t remaining = source.GetLength();
    while (remaining != 0) {
      const std::size_t count = source.Read(buffer, bufferSize);
      // Not shared, the source cannot shrink; should it end early all the same, the copy
      // is incomplete and must neither spin nor pass for a success.
      if (count == 0)
        throw platform::FileError(platform::FileErrorKind::kEndOfFile, source.file_name());
      destination.Write(buffer, count);
      // A source that grew has been copied up to where this read ended.
      remaining -= std::min<std::uint64_t>(count, remaining);
      // Ctrl-C and the like stop the copy between two buffers: a part of a file is
      // worth nothing, and the setup is run again to finish.
      if (platform::CaughtInterrupt() != 0) {
        files.CloseFile(&source);
        files.CloseFile(&destination);
        RemoveCreatedDestination(target);
        return 0;
      }
    }
    files.CloseFile(&source);
    // What close reports (a network file system, a quota) may be the write that failed.
    destination.Close();
  } catch (...) {
    // The same for a copy that a file error stopped: no partial file stays behind.
    files.CloseFile(&destination);
    RemoveCreatedDestination(target);
    throw;
  }
  return 1;
}

}  // namespace

BOOL CFileSystem::CopyFile(const std::string& src, const std::string& dst,
                           std::uint32_t bufferSize) const {
  // Uninitialised: every byte written is one that a read has just filled. Allocated
  // first: std::bad_alloc before anything is opened.
  const auto buffer = std::make_unique_for_overwrite<char[]>(bufferSize);
  // Each name is resolved once; the checks and the opens act on what was found. An
  // existing destination is never overwritten, even the source itself.
  Destination target = FindDestination(held_.get(), dst);
  if (target.exists()) return 0;
  platform::File source;
  if (!source.OpenForReading(src)) return 0;
  return CopyInto(*this, source, target, buffer.get(), bufferSize);
}

BOOL CFileSystem::CopyOverOldCopy(platform::File& source, const std::string& dst,
                                  std::uint32_t bufferSize) const {
  const auto buffer = std::make_unique_for_overwrite<char[]>(bufferSize);
  Destination target = FindDestination(held_.get(), dst);
  if (target.exists()) {
    // The source itself is there already, which counts as copied.
    const bool same = source.IsFile(target.status());
    // Found again after the deletion: the new file is named as `dst` spells it, and one
    // that came back meanwhile is never overwritten.
    if (same || !RemoveDestination(target) ||
        (target = FindDestination(held_.get(), dst)).exists()) {
      CloseFile(&source);
      return same ? 1 : 0;
    }
  }
  return CopyInto(*this, source, target, buffer.get(), bufferSize);
}

std::string CFileSystem::GetDirectoryPart(const std::string& path, BOOL keepDrive) const {
  const std::ptrdiff_t last = platform::FindLastChar(path, '\\');
  if (last < 0) return {};
  std::string result = path.substr(0, static_cast<std::size_t>(last) + 1);
  if (!keepDrive) {
    const std::ptrdiff_t colon = platform::FindChar(result, ':');
    if (colon >= 0) result.erase(0, static_cast<std::size_t>(colon) + 1);
  }
  return result;
}

std::string CFileSystem::GetDriveRoot(const std::string& path) const {
  const std::ptrdiff_t root = platform::FindText(path, ":\\");
  if (root >= 0) return path.substr(0, static_cast<std::size_t>(root) + 2);
  const std::ptrdiff_t colon = platform::FindChar(path, ':');
  if (colon >= 0) return path.substr(0, static_cast<std::size_t>(colon) + 1);
  return {};
}
