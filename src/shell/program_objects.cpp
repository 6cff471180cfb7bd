// The program-wide objects, defined together so that they are constructed in this
// order and destroyed in the reverse order when the program ends.
#include "fs/file_system.h"
#include "install/install_collection.h"
#include "install/profile_file.h"
#include "shell/installer_app.h"

CInstallerApp theApp;
CFileSystem g_fileSystem;
CProfileFile g_collectionProfile;
CProfileFile g_viewerProfile;
std::string g_viewerDir;
std::string g_targetDir;
std::vector<std::string> g_fileList;
std::int64_t g_totalBytes = 0;
