#pragma once
// Whether a display server answers, asked the way the dialog's toolkit would connect:
// through the client library, loaded for the one question so that a machine without
// it still runs the setup (in the terminal).

#include <string>

namespace platform {

/// True when an X server accepts a connection at `display` (":0", "host:1.0");
/// false when it does not or libxcb is not installed.
bool XDisplayOpens(const std::string& display);

/// True when a Wayland compositor accepts a connection at `display` ("wayland-0");
/// false when none does or libwayland-client is not installed.
bool WaylandDisplayOpens(const std::string& display);

/// True when `folder` holds an entry whose name begins with `prefix`.
///
///   "/usr/lib/qt6/plugins/platforms" + "libqwayland" => true where the plugin is
bool FolderHoldsEntryStartingWith(const std::string& folder, const std::string& prefix);

}  // namespace platform
