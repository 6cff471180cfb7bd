#pragma once
// Finding one entry of a host folder by a Windows name: a per-folder cache of
// case-folded names, and the host folders that chains of names were found to denote.
// What is remembered is checked in every call by one stat of the folder it rests on
// (identity and stamp), so a change made by another program between two calls is seen.

#include <sys/stat.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/base/host_path.h"

namespace platform {

/// An entry found in a folder: its name as it is on disk and its status.
struct FoundEntry {
  std::string name;
  struct stat status;
  bool status_known = true;  ///< false when the cache named it and no stat was asked for
};

/// Finds `name` in `host_folder`, whose status the caller has just read (or had
/// remembered by LookUpFolder): the exact spelling wins; otherwise the folder's
/// entries compared through ToUpper, the first in byte order winning. A folder whose
/// names are cached answers from the cache, and only the entry found is stat'ed; else
/// one stat of the exact spelling, and on a miss the folder is read into the cache.
/// `follow_links` stats the entry's target (for folders on the way) instead of the
/// entry itself; without `want_status`, a name that the cache knows is not stat'ed (the
/// caller opens it directly). Empty optional when nothing matches.
///
///   folder holds "Sunsets", "SUNSETS":  sunsets => SUNSETS,  Sunsets => Sunsets
std::optional<FoundEntry> LookUpEntryIn(const std::string& host_folder,
                                        const struct stat& folder_status, std::string_view name,
                                        bool follow_links, bool want_status = true);

/// The host folder that the folder names `names` (in order, below the root of drive
/// `drive`) denote, each matched as LookUpEntryIn matches it, following links; every
/// one must be a folder. `status` receives the folder's status. Empty optional when a
/// name is missing or no folder, or the drive has no medium.
///
/// The answer is remembered. Checking it again costs one stat of the folder (its
/// status is the caller's too) and one of each folder where a name was matched in
/// another letter case, instead of a lookup per name.
std::optional<std::string> LookUpFolder(char drive, const std::string* names, std::size_t count,
                                        struct stat& status);

/// Tells the cache that the layer created or removed `name` in `host_folder`. Every
/// create and delete of the layer calls these, so the cache stays current without a
/// new read of the folder (one stat takes the folder's new stamp).
void NoteEntryCreated(const std::string& host_folder, const std::string& name);
void NoteEntryRemoved(const std::string& host_folder, const std::string& name);

/// Number of full folder scans since the process started (for tests of the cache).
std::size_t NameLookupScanCount();

}  // namespace platform
