#pragma once
// A throw-away Wine-style prefix for the fuzz targets that need files: made once per
// fuzzing process under $TMPDIR (or /tmp), with WINEPREFIX pointing at it, and
// removed when the process ends normally.

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzz_support {

class FuzzPrefix {
 public:
  FuzzPrefix() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/glimmora-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    root_ = pattern;
    prefix_ = root_ + "/prefix";
    std::filesystem::create_directories(prefix_ + "/dosdevices");
    ::setenv("WINEPREFIX", prefix_.c_str(), 1);
  }
  ~FuzzPrefix() {
    std::error_code ignored;
    std::filesystem::current_path("/", ignored);
    std::filesystem::remove_all(root_, ignored);
  }
  FuzzPrefix(const FuzzPrefix&) = delete;
  FuzzPrefix& operator=(const FuzzPrefix&) = delete;

  const std::string& prefix() const { return prefix_; }

  /// Makes <prefix>/drive_<letter> and maps the drive to it; returns the folder.
  std::string AddDrive(char letter) const {
    const std::string folder = prefix_ + "/drive_" + letter;
    std::filesystem::create_directories(folder);
    std::filesystem::create_directory_symlink(std::string("../drive_") + letter,
                                              prefix_ + "/dosdevices/" + letter + ":");
    return folder;
  }

 private:
  std::string root_;
  std::string prefix_;
};

}  // namespace fuzz_support
