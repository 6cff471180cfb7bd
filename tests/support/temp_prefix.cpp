#include "support/temp_prefix.h"

#include <filesystem>
#include <system_error>

#include "platform/files/file_info.h"
#include "platform/names/current_directory.h"
#include "platform/names/resolve.h"

namespace fs = std::filesystem;

namespace testing_support {

TempPrefix::TempPrefix(const std::string& locale) : saved_cwd_(fs::current_path().string()) {
  wineprefix_.emplace("WINEPREFIX", prefix());
  locale_.emplace("LC_ALL", locale);
  // A resolver reads the prefix once, when it is made.
  platform::ResetDefaultResolver();
}

TempPrefix::~TempPrefix() {
  std::error_code ignored;
  fs::current_path(saved_cwd_, ignored);
  wineprefix_.reset();
  locale_.reset();
  // The next use makes a resolver for the prefix (and current directory) as before.
  platform::ResetDefaultResolver();
}

void TempPrefix::ChangeHostDirectory(const std::string& host_folder) {
  fs::current_path(host_folder);
  platform::AdoptHostCurrentDirectory();
}

platform::Status TempPrefix::RemoveFile(std::string_view windows_path) {
  const std::optional<platform::ResolvedPath> path = platform::Resolve(windows_path);
  if (!path) return platform::kNameNamesNothing;
  return platform::TryRemoveFile(*path);
}

}  // namespace testing_support
