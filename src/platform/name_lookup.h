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

/// "<folder>/<name>", without doubling the slash of "/".
std::string JoinHostPath(std::string_view folder, std::string_view name);

/// Forgets every cached folder (benchmarks and tests that want a cold start).
void ClearNameLookupCache();

/// Number of full folder scans since the process started (for tests of the cache).
std::size_t NameLookupScanCount();

}  // namespace platform
