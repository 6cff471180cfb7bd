#pragma once
// The installation procedure and the state it leaves in the program-wide objects.

#include <cstdint>
#include <string>
#include <vector>

#include "install/installer_view.h"

extern std::string g_viewerDir;
extern std::string g_targetDir;
/// Sum of the sizes of the listed files; 64-bit so that large collections compare right.
extern std::int64_t g_totalBytes;
extern std::vector<std::string> g_fileList;

/// Installs the collection package in the current directory, reporting through
/// `view`, and ends the view with OK or Cancel. A file error (platform::FileError),
/// lack of memory (std::bad_alloc) or a stop asked for in the window
/// (InstallationStopped, after the copy was stopped) leaves it unreported, for
/// RunProcedure.
void InstallCollection(InstallerView& view);
