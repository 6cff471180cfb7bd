#pragma once
// A Prefix for tests that call the code in this process: WINEPREFIX points at it, the
// process's resolver is made anew for it (and again for the prefix before, afterwards),
// and the current directory is restored afterwards.

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/error_or.h"

#include "support/host_probes.h"
#include "support/prefix.h"

namespace testing_support {

class TempPrefix : public Prefix {
 public:
  /// `locale` is set as LC_ALL (C.UTF-8 by default: code page 1252, UTF-8 host names)
  /// for the resolver to read, as a program started by the harness gets it; the
  /// process's own locale (setlocale) is left as it is.
  explicit TempPrefix(const std::string& locale = "C.UTF-8");
  ~TempPrefix();
  TempPrefix(const TempPrefix&) = delete;
  TempPrefix& operator=(const TempPrefix&) = delete;

  /// chdir to a host folder, told to the process's resolver (a resolver of the test's
  /// own is told with AdoptHostCurrentDirectory).
  static void ChangeHostDirectory(const std::string& host_folder);

  /// Deletes the file that a Windows name names through the process's resolver, as the
  /// layer deletes a resolved name (platform::TryRemoveFile); kBadPath when the name
  /// names nothing.
  static platform::Status RemoveFile(std::string_view windows_path);

 private:
  std::string saved_cwd_;
  std::optional<ScopedEnvironmentVariable> wineprefix_;
  std::optional<ScopedEnvironmentVariable> locale_;
};

}  // namespace testing_support
