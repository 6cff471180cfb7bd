// The process's resolver and the free functions that ask it: the one piece of state in
// this folder that is not a resolver's own.

#include <memory>
#include <mutex>

#include "platform/names/current_directory.h"
#include "platform/names/drives.h"
#include "platform/names/name_lookup.h"
#include "platform/names/resolve.h"

namespace platform {
namespace {

// The mutex covers the pointer and also the work done through a handle, since DefaultResolver
// passes its lock on.
struct DefaultHolder {
  std::mutex mutex;
  std::unique_ptr<Resolver> resolver;  ///< empty until first used
};

// The static is set up once even when threads arrive together, and is never deleted, so static
// destructors that still resolve names find it alive.
DefaultHolder& Holder() {
  static DefaultHolder* holder = new DefaultHolder;  // lives to the very end of the process
  return *holder;
}

}  // namespace

// Creates the resolver on first use, and again after a reset. The lock moves into the handle, so
// other threads wait until the handle lets it go. std::mutex is not recursive: a thread that keeps
// a handle must not call the free functions below, which lock again.
DefaultResolverHandle DefaultResolver() {
  DefaultHolder& holder = Holder();
  std::unique_lock<std::mutex> lock(holder.mutex);
  if (!holder.resolver) holder.resolver = std::make_unique<Resolver>();
  return DefaultResolverHandle(std::move(lock), holder.resolver.get());
}

void ResetDefaultResolver() {
  DefaultHolder& holder = Holder();
  // Declared before the lock and so destroyed after it: the old resolver is torn down with the
  // mutex already released.
  std::unique_ptr<Resolver> dropped;
  std::lock_guard<std::mutex> lock(holder.mutex);
  dropped = std::move(holder.resolver);
}

NameEncoding DefaultNameEncoding() { return DefaultResolver()->encoding(); }

// Here and below the handle is a temporary that lasts to the end of the statement. The lock covers
// one whole call, but between two calls another thread may reset the resolver.
std::optional<std::string> FullPathName(std::string_view path) {
  return DefaultResolver()->FullPathName(path);
}

std::optional<ResolvedPath> Resolve(std::string_view windows_path) {
  return DefaultResolver()->Resolve(windows_path);
}

std::optional<ResolvedPath> ResolveForOpen(std::string_view windows_path) {
  return DefaultResolver()->ResolveForOpen(windows_path);
}

std::optional<HostFile> ResolveHostFile(std::string_view windows_path) {
  return DefaultResolver()->ResolveHostFile(windows_path);
}

std::optional<HostFile> ResolveHostFile(std::string_view windows_path, struct stat* entry_status) {
  return DefaultResolver()->ResolveHostFile(windows_path, entry_status);
}

// Returns a copy, made while the lock is held, so the caller keeps no reference into a resolver
// that a reset may destroy.
std::string PrefixFolder() { return DefaultResolver()->prefix().folder; }

std::optional<std::string> DriveHostFolder(char drive_letter) {
  return DefaultResolver()->drives().HostFolder(drive_letter);
}

std::string WindowsNameOfHostFolder(std::string_view host_folder) {
  return DefaultResolver()->drives().WindowsNameOfHostFolder(host_folder);
}

std::string WindowsNameOfResolvedHostFolder(std::string_view resolved_folder) {
  return DefaultResolver()->drives().WindowsNameOfResolvedHostFolder(resolved_folder);
}

std::optional<FoundEntry> LookUpEntryIn(const std::string& host_folder,
                                        const struct stat& folder_status, std::string_view name,
                                        bool follow_links, bool want_status) {
  return DefaultResolver()->LookUpEntryIn(host_folder, folder_status, name, follow_links,
                                          want_status);
}

void NoteEntryCreated(const std::string& host_folder, const std::string& name) {
  DefaultResolver()->NoteEntryCreated(host_folder, name);
}

void NoteEntryRemoved(const std::string& host_folder, const std::string& name) {
  DefaultResolver()->NoteEntryRemoved(host_folder, name);
}

// Names the folder by a status the caller already has, instead of by its path.
void NoteEntryCreated(const struct stat& folder_now, const std::string& name) {
  DefaultResolver()->NoteEntryCreated(folder_now, name);
}

void NoteEntryRemoved(const struct stat& folder_now, const std::string& name) {
  DefaultResolver()->NoteEntryRemoved(folder_now, name);
}

std::size_t NameLookupScanCount() { return DefaultResolver()->scan_count(); }

std::string GetCurrentDirectory() { return DefaultResolver()->GetCurrentDirectory(); }

// The lock orders only changes made through the resolver; a chdir made elsewhere in the process
// does not wait for it.
Status SetCurrentDirectory(std::string_view windows_path) {
  return DefaultResolver()->SetCurrentDirectory(windows_path);
}

void AdoptHostCurrentDirectory() { DefaultResolver()->AdoptHostCurrentDirectory(); }

}  // namespace platform
