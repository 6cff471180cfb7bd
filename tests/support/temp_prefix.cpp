#include "support/temp_prefix.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "platform/names/current_directory.h"

namespace fs = std::filesystem;

namespace testing_support {

TempPrefix::TempPrefix() {
  std::string pattern = (fs::temp_directory_path() / "glimmora-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
  prefix_ = root_ + "/prefix";
  drive_c_ = prefix_ + "/drive_c";
  fs::create_directories(prefix_ + "/dosdevices");
  fs::create_directories(drive_c_ + "/windows");
  fs::create_directory_symlink("../drive_c", prefix_ + "/dosdevices/c:");
  saved_cwd_ = fs::current_path().string();
  if (const char* old = std::getenv("WINEPREFIX")) {
    had_prefix_ = true;
    saved_prefix_ = old;
  }
  setenv("WINEPREFIX", prefix_.c_str(), 1);
}

TempPrefix::~TempPrefix() {
  std::error_code ignored;
  fs::current_path(saved_cwd_, ignored);
  platform::AdoptHostCurrentDirectory();
  if (had_prefix_) {
    setenv("WINEPREFIX", saved_prefix_.c_str(), 1);
  } else {
    unsetenv("WINEPREFIX");
  }
  // Read-only files and folders left by a test must not stop the clean-up.
  for (auto it = fs::recursive_directory_iterator(root_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    if (!it->is_symlink(ignored)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
  fs::remove_all(root_, ignored);
}

void TempPrefix::MapDrive(char letter, const std::string& host_folder) const {
  std::string link = prefix_ + "/dosdevices/" + static_cast<char>(std::tolower(letter)) + ":";
  std::error_code ignored;
  fs::remove(link, ignored);
  fs::create_directory_symlink(host_folder, link);
}

void TempPrefix::UnmapDrive(char letter) const {
  std::error_code ignored;
  fs::remove(prefix_ + "/dosdevices/" + static_cast<char>(std::tolower(letter)) + ":", ignored);
}

std::string TempPrefix::MakeFolderOnC(const std::string& relative) const {
  std::string path = drive_c_ + "/" + relative;
  fs::create_directories(path);
  return path;
}

std::string TempPrefix::WriteFile(const std::string& host_path, const std::string& bytes) {
  std::ofstream out(host_path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + host_path);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return host_path;
}

std::string TempPrefix::ReadFile(const std::string& host_path) {
  std::ifstream in(host_path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void TempPrefix::ChangeHostDirectory(const std::string& host_folder) {
  fs::current_path(host_folder);
  platform::AdoptHostCurrentDirectory();
}

}  // namespace testing_support
