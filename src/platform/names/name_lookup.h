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
#include <unordered_map>
#include <vector>

#include "platform/base/bounded_lru.h"
#include "platform/base/folder_stamp.h"
#include "platform/base/host_path.h"
#include "platform/names/drives.h"
#include "platform/names/folder_listing.h"
#include "platform/names/folder_name.h"
#include "platform/names/name_encoding.h"

namespace platform {

/// An entry found in a folder: its name as it is on disk and its status.
struct FoundEntry {
  std::string name;
  struct stat status;
  bool status_known = true;  ///< false when the cache named it and no stat was asked for
};

/// The name lookups of one prefix, with what they remember: the folded names of the
/// folders read last, and the host folders that Windows folders were found to be.
class NameLookup {
 public:
  NameLookup(const Drives& drives, NameEncoding encoding) : drives_(drives), encoding_(encoding) {}

  /// Finds the host name `name` in `host_folder`, whose status the caller has just read
  /// (or had remembered by LookUpFolder): the exact spelling wins; otherwise the folder's
  /// entries compared through FoldName (in Unicode, whatever the locale), the first in
  /// byte order winning; otherwise, for a name such as PROG~FBU, the first entry whose
  /// short name (ShortNameOf) it is, in any case (Wine's; PROGRA~1 names nothing). A folder whose
  /// names are cached answers from the cache, and only the entry found is stat'ed; else
  /// one stat of the exact spelling, and on a miss the folder is read into the cache.
  /// `follow_links` stats the entry's target (for folders on the way) instead of the
  /// entry itself; without `want_status`, a name that the cache knows is not stat'ed
  /// (the caller opens it directly). Empty optional when nothing matches.
  ///
  ///   folder holds "Sunsets", "SUNSETS":  sunsets => SUNSETS,  Sunsets => Sunsets
  ///   folder holds "Program Files", "Été":  prog~fbu => Program Files,  éTÉ => Été,
  ///                                          PROGRA~1 => none
  std::optional<FoundEntry> LookUpEntryIn(const std::string& host_folder,
                                          const struct stat& folder_status, std::string_view name,
                                          bool follow_links, bool want_status = true);

  /// The host folder that the Windows name `folder` denotes: its components, each
  /// spelled for the host (NameEncoding::ToHost), below the root of its drive, each
  /// matched as LookUpEntryIn matches it, following links; every one must
  /// be a folder. `status` receives the folder's status. Empty optional when a name is
  /// missing or no folder, has no host spelling, or the drive has no medium.
  ///
  /// The answer is remembered. Checking it again costs one stat of the folder (its
  /// status is the caller's too) and one of each folder where a name was matched in
  /// another letter case, instead of a lookup per name.
  std::optional<std::string> LookUpFolder(const FolderName& folder, struct stat& status);

  /// Tells the cache that the layer created or removed `name` in `host_folder`. Every
  /// create and delete of the layer calls these, so the cache stays current without a
  /// new read of the folder (one stat takes the folder's new stamp).
  void NoteEntryCreated(const std::string& host_folder, const std::string& name);
  void NoteEntryRemoved(const std::string& host_folder, const std::string& name);
  /// The same for a folder held by a descriptor, whose status the caller read after the
  /// change (an fstat: no walk of its path).
  void NoteEntryCreated(const struct stat& folder_now, const std::string& name);
  void NoteEntryRemoved(const struct stat& folder_now, const std::string& name);

  /// Number of full folder reads so far (for tests of the cache).
  std::size_t scan_count() const { return scans_; }

 private:
  /// A folder's names as read, and the stamp they were read at.
  struct Listing {
    FolderStamp stamp;
    bool racy = false;  ///< read in the clock tick of the folder's last change
    FolderListing names;
    /// Short name => the first entry (in byte order) that has it, made on the first
    /// lookup of a name that looks like one; dropped with every change.
    std::optional<std::unordered_map<std::string, std::string>> short_names;
  };

  /// A folder whose state an answer of LookUpFolder rests on: a folder where a name was
  /// matched in another letter case (the same names match the same way while its stamp
  /// stays), or the dosdevices folder of a drive that has no entry there.
  struct FolderCheck {
    std::string path;
    bool exists = true;
    FolderIdentity key{};
    FolderStamp stamp;
    bool StillHolds() const;
  };

  /// An answer of LookUpFolder. Names matched in their own spelling need no check of
  /// their own: while the host folder is the same folder, each of them is still there
  /// and is still what a lookup finds first.
  struct RememberedFolder {
    FullPath folder;  ///< what was asked: the key alone may mean other names in another locale
    std::string host_folder;
    FolderIdentity key{};
    std::vector<FolderCheck> checks;
    bool StillHolds(struct stat& status) const;
  };

  /// The real name that a usable listing of the folder gives for `exact` ("" when none
  /// folds to `folded`); empty optional when the folder has no usable listing.
  std::optional<std::string> FindListed(const FolderIdentity& key, const struct stat& folder,
                                        std::string_view exact, const std::string& folded);
  /// Reads the folder into a listing and answers as FindListed; empty optional when
  /// the folder cannot be read.
  std::optional<std::string> ReadListing(const std::string& host_folder, std::string_view exact,
                                         const std::string& folded);
  void Note(const struct stat& folder_now, const std::string& name, bool created);
  /// The entry of `listing` whose short name `name` is ("" when none).
  static std::string FindShortName(Listing& listing, std::string_view name);

  // A handful of folders is all an installation touches at a time; the least recently
  // used goes when a new one would exceed these.
  static constexpr std::size_t kMaxListings = 16;
  static constexpr std::size_t kMaxRemembered = 64;

  const Drives& drives_;
  NameEncoding encoding_;
  BoundedLru<FolderIdentity, Listing, FolderIdentityHash> listings_{kMaxListings};
  /// Keyed by the folder's full Windows name as written (FolderName::text).
  BoundedLru<std::string, RememberedFolder> remembered_{kMaxRemembered};
  std::size_t scans_ = 0;
};

// The same of the process's resolver (DefaultResolver in resolve.h).

/// NameLookup::LookUpEntryIn of the default resolver.
std::optional<FoundEntry> LookUpEntryIn(const std::string& host_folder,
                                        const struct stat& folder_status, std::string_view name,
                                        bool follow_links, bool want_status = true);
/// NameLookup::NoteEntryCreated of the default resolver.
void NoteEntryCreated(const std::string& host_folder, const std::string& name);
/// NameLookup::NoteEntryRemoved of the default resolver.
void NoteEntryRemoved(const std::string& host_folder, const std::string& name);
/// The same two for a folder held by a descriptor (see NameLookup).
void NoteEntryCreated(const struct stat& folder_now, const std::string& name);
void NoteEntryRemoved(const struct stat& folder_now, const std::string& name);
/// NameLookup::scan_count of the default resolver.
std::size_t NameLookupScanCount();

}  // namespace platform
