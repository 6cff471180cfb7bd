// The program-wide objects that the installation code uses, as the program defines
// them, without the application object.
#include "install/installation_objects.inc"
