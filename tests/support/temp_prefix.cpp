#include "support/temp_prefix.h"

#include <filesystem>
#include <system_error>

#include "platform/names/current_directory.h"

namespace fs = std::filesystem;

namespace testing_support {

TempPrefix::TempPrefix()
    : saved_cwd_(fs::current_path().string()), wineprefix_("WINEPREFIX", prefix()) {}

TempPrefix::~TempPrefix() {
  std::error_code ignored;
  fs::current_path(saved_cwd_, ignored);
  // The host layer remembers the current directory; a change made behind its back
  // is told to it.
  platform::AdoptHostCurrentDirectory();
}

void TempPrefix::ChangeHostDirectory(const std::string& host_folder) {
  fs::current_path(host_folder);
  platform::AdoptHostCurrentDirectory();
}

}  // namespace testing_support
