#pragma once
// The prefix named as a user would look for it, for lines that say where the setup
// looked.

#include <string>

#include "platform/names/drives.h"

namespace platform {

/// The prefix folder and where it comes from. A folder below $HOME is written with
/// "~", as a user types it.
///
///   WINEPREFIX=/srv/wine                 => /srv/wine (WINEPREFIX)
///   WINEPREFIX=/home/me/.wine-g, HOME=/home/me
///                                        => ~/.wine-g (WINEPREFIX)
///   WINEPREFIX unset or empty, HOME=/root => ~/.wine (WINEPREFIX is not set)
std::string DescribePrefix(const PrefixLocation& prefix);

/// DescribePrefix of the default resolver's prefix.
std::string DescribePrefix();

/// Where each drive of the prefix points, in letter order: the target of each
/// dosdevices entry as the link holds it, marked when it leads nowhere; Z:'s fallback
/// to "/" when it has no entry.
///
///   c: -> ../drive_c, z: -> /            (Wine's own layout)
///   c: -> ../drive_c, z: -> /gone (missing)
///   c: -> ../drive_c, z: none, so /      (no z: entry)
///   no dosdevices folder
std::string DescribeDrives();

/// A line for the user when no drive of the prefix holds the current directory, so
/// that nothing in it has a Windows name ("no drive of the prefix ~/.wine (WINEPREFIX
/// is not set) holds the folder /srv/pkg; the drives point to c: -> ../drive_c, z: ->
/// /gone (missing)"); empty when a drive holds it.
std::string DescribeFolderOutsideTheDrives();

}  // namespace platform
