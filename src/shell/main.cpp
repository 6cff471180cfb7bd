// glimmora-setup: installs the collection package in the current directory, or in
// the folder named on the command line, for the Glimmora viewer. It reads no settings
// of its own.
#include <string>
#include <vector>

#include "platform/text/code_page.h"
#include "shell/installer_app.h"

int main(int argc, char** argv) {
  platform::UseEnvironmentLocale();
  return theApp.Run(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
}
