#include "support/prefix.h"

#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace testing_support {

namespace {

std::string DriveLink(const std::string& prefix, char letter) {
  return prefix + "/dosdevices/" + static_cast<char>(std::tolower(letter)) + ":";
}

}  // namespace

Prefix::Prefix() {
  std::string pattern = (fs::temp_directory_path() / "glimmora-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
  prefix_ = root_ + "/prefix";
  drive_c_ = prefix_ + "/drive_c";
  fs::create_directories(prefix_ + "/dosdevices");
  fs::create_directories(drive_c_ + "/windows");
  // The target is resolved from the folder that holds the link, so ../drive_c leads from
  // dosdevices to <root>/prefix/drive_c.
  fs::create_directory_symlink("../drive_c", DriveLink(prefix_, 'c'));
}

Prefix::~Prefix() {
  std::error_code ignored;
  // Read-only files and folders left by a test must not stop the clean-up.
  for (auto it = fs::recursive_directory_iterator(root_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // fs::permissions follows links, so without this check a mapped drive would have the mode of
    // its host folder changed. A folder gets its owner bits before the iterator steps into it,
    // which lets the walk enter one that was unreadable.
    if (!it->is_symlink(ignored)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
  fs::remove_all(root_, ignored);
}

std::string Prefix::C(const std::string& relative) const {
  return relative.empty() ? drive_c_ : drive_c_ + "/" + relative;
}

void Prefix::MapDrive(char letter, const std::string& host_folder) const {
  const std::string link = DriveLink(prefix_, letter);
  std::error_code ignored;
  // Creating a link where one exists throws, so an earlier mapping goes first; only the link is
  // removed, not the folder it leads to.
  fs::remove(link, ignored);
  fs::create_directory_symlink(host_folder, link);
}

void Prefix::UnmapDrive(char letter) const {
  std::error_code ignored;
  fs::remove(DriveLink(prefix_, letter), ignored);
}

std::string Prefix::MakeFolderOnC(const std::string& relative) const {
  const std::string path = C(relative);
  fs::create_directories(path);
  return path;
}

void Prefix::InstallViewer(const std::string& viewer_folder, const std::string& profile) const {
  fs::create_directories(viewer_folder);
  WriteFile(C("windows/glimmora.ini"), profile);
  const std::string launcher = viewer_folder + "/sglmexec.exe";
  WriteFile(launcher, "#!/bin/sh\necho started >> '" + LaunchMarker() + "'\n");
  fs::permissions(launcher, fs::perms(0755));
}

int Prefix::LaunchCount() const {
  // Each launcher run appends one line, so two runs leave two newlines and give 2; before the
  // first run the missing marker reads as empty and gives 0.
  const std::string text = ReadFile(LaunchMarker());
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

std::string Prefix::MakePackage(const std::string& name, const std::string& base_dir,
                                const std::vector<PackageFile>& files) const {
  const std::string host_folder = MakeFolderOnC(name);
  WriteFile(host_folder + "/collectn.ini", "[General]\r\nBaseDir=" + base_dir + "\r\n");
  std::string list;
  for (const PackageFile& file : files) {
    WriteFile(host_folder + "/" + file.name, file.bytes);
    list += file.name + "\r\n";
  }
  WriteFile(host_folder + "/filelist.txt", list);
  return host_folder;
}

std::string Prefix::WriteFile(const std::string& host_path, const std::string& bytes) {
  std::ofstream out(host_path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + host_path);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return host_path;
}

std::string Prefix::ReadFile(const std::string& host_path) {
  std::ifstream in(host_path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace testing_support
