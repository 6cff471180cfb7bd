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

}  // namespace platform
