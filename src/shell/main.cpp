// glimmora-setup: installs the collection package in the current directory for the
// Glimmora viewer. It takes no arguments and reads no settings of its own.
#include "platform/text/code_page.h"
#include "shell/installer_app.h"

int main() {
  platform::UseEnvironmentLocale();
  return theApp.Run();
}
