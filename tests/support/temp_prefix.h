#pragma once
// A Prefix for tests that call the code in this process: WINEPREFIX points at it, and
// the current directory is restored afterwards.

#include <string>

#include "support/host_probes.h"
#include "support/prefix.h"

namespace testing_support {

class TempPrefix : public Prefix {
 public:
  TempPrefix();
  ~TempPrefix();
  TempPrefix(const TempPrefix&) = delete;
  TempPrefix& operator=(const TempPrefix&) = delete;

  /// chdir to a host folder.
  static void ChangeHostDirectory(const std::string& host_folder);

 private:
  std::string saved_cwd_;
  ScopedEnvironmentVariable wineprefix_;
};

}  // namespace testing_support
