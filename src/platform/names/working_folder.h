#pragma once
// The current directory as a resolver remembers it: read once, and again only when
// the resolver changed directory, was told that the process did, or found the folder
// it remembered replaced.

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>

#include "platform/names/drives.h"
#include "platform/names/folder_name.h"
#include "platform/names/name_lookup.h"

namespace platform {

/// The current directory as remembered.
struct WorkingFolder {
  std::string name;  ///< Windows name ("C:\pkg", "D:\"); empty when no drive holds it
  std::optional<FolderName> folder;  ///< the name taken apart; empty when no drive holds it
  std::string host;      ///< host path through its drive (<prefix>/dosdevices/c:/pkg), or as
                         ///< getcwd gives it when no drive holds it; empty when unreadable
  std::string physical;  ///< as getcwd gives it: no link, "." or ".." on the way
  dev_t dev = 0;         ///< identity of the folder when it was read
  ino_t ino = 0;
};

class CurrentFolder {
 public:
  CurrentFolder(Drives& drives, NameLookup& lookup) : drives_(drives), lookup_(lookup) {}

  /// The remembered current directory; read (getcwd, a stat, and the name through the
  /// drive table) when nothing is remembered. Valid until the next Forget or Checked.
  const WorkingFolder& Get() { return Remembered(); }

  /// The remembered current directory, checked by a fresh stat of "." (left in
  /// `status`) to be that folder still: a chdir behind the resolver's back, or a folder
  /// moved or replaced, is read again. Null when it cannot be read.
  const WorkingFolder* Checked(struct stat& status);

  /// The Windows name of the current directory, named again through the drive table
  /// (one stat of dosdevices), so that a drive mapped or removed since shows.
  std::string Name();

  /// Forgets what is remembered: the process changed directory.
  void Forget() { folder_.reset(); }

 private:
  WorkingFolder& Remembered();
  /// Sets the folder's `name` and `folder` to `name`.
  static void SetName(WorkingFolder& folder, std::string name);

  Drives& drives_;
  NameLookup& lookup_;
  std::optional<WorkingFolder> folder_;
};

}  // namespace platform
