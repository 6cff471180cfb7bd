#include "install/installer_view.h"

#include <cerrno>
#include <cstdio>

#include "platform/text/terminal_text.h"

void InstallerView::WriteNote(const std::string& text) {
  // Notes name files of the package and values of the profiles: converted for the
  // terminal, their control characters shown as '?'.
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name,
               platform::TextForThisTerminal(text).c_str());
  std::fflush(stderr);
}
