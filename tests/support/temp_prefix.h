#pragma once
// A throw-away Wine-style prefix for tests: <tmp>/prefix with dosdevices/c: ->
// ../drive_c and C:\windows, WINEPREFIX pointing at it, and the current directory
// restored afterwards.

#include <string>

namespace testing_support {

class TempPrefix {
 public:
  TempPrefix();
  ~TempPrefix();
  TempPrefix(const TempPrefix&) = delete;
  TempPrefix& operator=(const TempPrefix&) = delete;

  /// The scratch folder that holds the prefix (and anything else a test wants).
  const std::string& root() const { return root_; }
  /// <root>/prefix
  const std::string& prefix() const { return prefix_; }
  /// Host folder of drive C: (<root>/prefix/drive_c).
  const std::string& drive_c() const { return drive_c_; }

  /// Maps drive `letter` to `host_folder` (a symbolic link in dosdevices).
  void MapDrive(char letter, const std::string& host_folder) const;
  /// Removes the drive's entry.
  void UnmapDrive(char letter) const;
  /// Creates the host folder (and its parents) below drive C: given a relative
  /// host path such as "Viewer/Sunsets"; returns its host path.
  std::string MakeFolderOnC(const std::string& relative) const;
  /// Writes a file with exactly these bytes; returns its host path.
  static std::string WriteFile(const std::string& host_path, const std::string& bytes);
  /// The bytes of a host file ("" when missing).
  static std::string ReadFile(const std::string& host_path);
  /// chdir to a host folder.
  static void ChangeHostDirectory(const std::string& host_folder);

 private:
  std::string root_;
  std::string prefix_;
  std::string drive_c_;
  std::string saved_cwd_;
  std::string saved_prefix_;
  bool had_prefix_ = false;
};

}  // namespace testing_support
