#pragma once
// The current directory, remembered: read once per run and again only when the layer
// changed directory or the process was told that it did.

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/names/path_names.h"

namespace platform {

/// The current directory as remembered.
struct WorkingFolder {
  std::string name;                ///< Windows name ("C:\pkg", "D:\"); empty when no drive holds it
  std::optional<FullPath> parsed;  ///< the name taken apart, for making names full
  std::string host;      ///< host path through its drive (<prefix>/dosdevices/c:/pkg), or as
                         ///< getcwd gives it when no drive holds it; empty when unreadable
  std::string physical;  ///< as getcwd gives it: no link, "." or ".." on the way
  dev_t dev = 0;         ///< identity of the folder when it was read
  ino_t ino = 0;
};

/// The remembered current directory; read (getcwd, a stat, and the name through the
/// drive table) when nothing is remembered for this prefix. Shared, not copied: every
/// lookup of a relative name asks for it.
std::shared_ptr<const WorkingFolder> CurrentWorkingFolder();

/// The Windows name of the remembered current directory, named again through the
/// drive table (one stat of dosdevices), so that a drive mapped or removed since shows.
std::string CurrentDirectoryName();

/// Forgets what is remembered: the process changed directory (through the layer or by
/// other means, as a test does).
void ForgetCurrentDirectory();

}  // namespace platform
