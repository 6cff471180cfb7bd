#include "install/installer_view.h"

#include <cerrno>
#include <cstdio>

void InstallerView::WriteNote(const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, text.c_str());
  std::fflush(stderr);
}
