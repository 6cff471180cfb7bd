// The program-wide objects that the installation code uses, for its tests.
#include "fs/file_system.h"
#include "install/install_collection.h"
#include "install/profile_file.h"

CFileSystem g_fileSystem;
CProfileFile g_collectionProfile;
CProfileFile g_viewerProfile;
std::string g_viewerDir;
std::string g_targetDir;
std::int64_t g_totalBytes = 0;
std::vector<std::string> g_fileList;
