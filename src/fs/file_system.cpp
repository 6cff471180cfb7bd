#include "fs/file_system.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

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
  return platform::QueryFileStatus(path).has_value() ? 1 : 0;
}

BOOL CFileSystem::IsDirectory(const std::string& path) const {
  const std::optional<platform::FileAttributes> attributes = platform::GetFileAttributes(path);
  return attributes && attributes->directory ? 1 : 0;
}

BOOL CFileSystem::GetFileSize(const std::string& path, std::int64_t& size) const {
  const std::optional<platform::FileAttributes> status = platform::QueryFileStatus(path);
  if (!status) return 0;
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
  return platform::FreeBytes(root);
}

BOOL CFileSystem::RemoveFile(const std::string& path) const {
  // A file that is not there is the usual answer on a fresh installation: a result.
  const std::optional<platform::ResolvedPath> resolved = platform::Resolve(path);
  return resolved && !platform::TryRemoveFile(*resolved) ? 1 : 0;
}

BOOL CFileSystem::CloseFile(platform::File* file) const {
  try {
    file->Close();
  } catch (const platform::FileError&) {
    return 0;
  }
  return 1;
}

BOOL CFileSystem::CopyFile(const std::string& src, const std::string& dst,
                           std::uint32_t bufferSize) const {
  // Uninitialised: every byte written is one that a read has just filled.
  const auto buffer = std::make_unique_for_overwrite<char[]>(bufferSize);

  // Each name is resolved once; the checks and the opens act on what was found.
  const std::optional<platform::ResolvedPath> target = platform::Resolve(dst);
  if (target && platform::QueryFileStatus(*target)) return 0;  // never overwrite, even the source

  platform::File source;
  if (!source.OpenForReading(src)) return 0;
  platform::File destination;
  if (!target || !destination.CreateForWriting(*target)) {
    CloseFile(&source);
    return 0;
  }

  std::uint64_t remaining = source.GetLength();
  while (remaining != 0) {
    const std::size_t count = source.Read(buffer.get(), bufferSize);
    // Not shared, the source cannot shrink; should it end early all the same, the copy
    // is incomplete and must neither spin nor pass for a success.
    if (count == 0)
      throw platform::FileError(platform::FileErrorKind::kEndOfFile, source.file_name());
    destination.Write(buffer.get(), count);
    // A source that grew has been copied up to where this read ended.
    remaining -= std::min<std::uint64_t>(count, remaining);
    // Ctrl-C and the like stop the copy between two buffers: a part of a file is
    // worth nothing, and the setup is run again to finish.
    if (platform::CaughtInterrupt() != 0) {
      CloseFile(&source);
      CloseFile(&destination);
      RemoveFile(dst);
      return 0;
    }
  }

  CloseFile(&source);
  CloseFile(&destination);
  return 1;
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
