#pragma once
// Finding one entry of a host folder by a Windows name: the exact spelling first, then
// without regard to case through a per-folder cache of case-folded names.

#include <sys/stat.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

/// An entry found in a folder: its name as it is on disk and its status.
struct FoundEntry {
  std::string name;
  struct stat status;
};

/// Finds `name` in `host_folder`: one stat of the exact spelling, and only when that
/// finds nothing, the folder's entries compared through ToUpper, the first in byte
/// order winning. `follow_links` stats the entry's target (for folders on the way)
/// instead of the entry itself. `folder_status`, when given, is a fresh stat of the
/// folder (the caller has one from the step before) and saves a second one. Empty
/// optional when nothing matches.
///
///   folder holds "Sunsets", "SUNSETS":  sunsets => SUNSETS,  Sunsets => Sunsets
std::optional<FoundEntry> LookUpEntry(const std::string& host_folder, std::string_view name,
                                      bool follow_links,
                                      const struct stat* folder_status = nullptr);

/// The host folder that the folder names `names` (in order, below the root of drive
/// `drive`) denote, each matched as LookUpEntry matches it, following links; every one
/// must be a folder. `status` receives the folder's status. Empty optional when a
/// name is missing or no folder, or the drive has no medium.
///
/// The answer is remembered. Checking it again costs one stat of the folder and one
/// of each folder where a name was matched in another letter case (a folder whose
/// change time has moved is looked through again), instead of a lookup per name.
std::optional<std::string> LookUpFolder(char drive, const std::string* names, std::size_t count,
                                        struct stat& status);

/// LookUpEntry for a caller that has just read the status of `host_folder`: the same
/// answer, without a second stat of the folder when the exact spelling is missing.
std::optional<FoundEntry> LookUpEntryIn(const std::string& host_folder,
                                        const struct stat& folder_status, std::string_view name,
                                        bool follow_links);

/// "<folder>/<name>", without doubling the slash of "/".
std::string JoinHostPath(std::string_view folder, std::string_view name);

/// Forgets every cached folder and every remembered LookUpFolder answer (benchmarks
/// and tests that want a cold start).
void ClearNameLookupCache();

/// Number of full folder scans since the process started (for tests of the cache).
std::size_t NameLookupScanCount();

}  // namespace platform
