// The program-wide objects, defined together so that they are constructed in this
// order and destroyed in the reverse order when the program ends: theApp first.
#include "shell/installer_app.h"

CInstallerApp theApp;

#include "install/installation_objects.inc"
