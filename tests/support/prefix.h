#pragma once
// A throw-away Wine-style prefix: <root>/prefix with dosdevices/c: -> ../drive_c and
// C:\windows, removed with everything below <root> when the object goes. It leaves the
// process's environment alone (TempPrefix adds WINEPREFIX), so several can be used at
// once, by programs started in them for example.

#include <string>
#include <vector>

#include "platform/names/resolve.h"

namespace testing_support {

/// A file of a package: its name as listed and its bytes.
struct PackageFile {
  std::string name;
  std::string bytes;
};

class Prefix {
 public:
  Prefix();
  ~Prefix();
  Prefix(const Prefix&) = delete;
  Prefix& operator=(const Prefix&) = delete;

  /// The scratch folder that holds the prefix (and anything else a test wants).
  const std::string& root() const { return root_; }
  /// <root>/prefix: everything a program run in it may see.
  const std::string& prefix() const { return prefix_; }
  /// Host folder of drive C: (<root>/prefix/drive_c).
  const std::string& drive_c() const { return drive_c_; }
  /// Host path of a place on drive C:, the drive itself for "": C("windows").
  std::string C(const std::string& relative) const;

  /// A resolver of this prefix, for a test that resolves names in this process without
  /// WINEPREFIX and the process's resolver; names in `encoding` (by default code page
  /// 1252 and UTF-8 host names, as under C.UTF-8), whatever the environment says.
  platform::Resolver NewResolver(platform::NameEncoding encoding = {}) const {
    return platform::Resolver(platform::PrefixLocation{prefix_, true}, encoding);
  }

  /// Maps drive `letter` to `host_folder` (a symbolic link in dosdevices).
  void MapDrive(char letter, const std::string& host_folder) const;
  /// Removes the drive's entry.
  void UnmapDrive(char letter) const;
  /// Creates the host folder (and its parents) below drive C: given a relative
  /// host path such as "Viewer/Sunsets"; returns its host path.
  std::string MakeFolderOnC(const std::string& relative) const;

  /// Installs a viewer whose profile C:\windows\glimmora.ini holds `profile` and whose
  /// launcher <viewer_folder>/sglmexec.exe (a host path) adds a line "started" to
  /// LaunchMarker() each time it runs.
  void InstallViewer(const std::string& viewer_folder, const std::string& profile) const;
  /// <root>/launched: written by the launcher of InstallViewer.
  std::string LaunchMarker() const { return root_ + "/launched"; }
  /// How many times that launcher ran.
  int LaunchCount() const;

  /// Makes a package folder C:\<name> with a collectn.ini naming `base_dir`, the files,
  /// and a filelist.txt listing them in order with CR LF line ends. Returns its host path.
  std::string MakePackage(const std::string& name, const std::string& base_dir,
                          const std::vector<PackageFile>& files) const;

  /// Writes a file with exactly these bytes; returns its host path.
  static std::string WriteFile(const std::string& host_path, const std::string& bytes);
  /// The bytes of a host file ("" when missing).
  static std::string ReadFile(const std::string& host_path);

 private:
  std::string root_;
  std::string prefix_;
  std::string drive_c_;
};

}  // namespace testing_support
