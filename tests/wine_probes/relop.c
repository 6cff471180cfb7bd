/* SetCurrentDirectoryA(argv[1]) then runs pathops on argv[2]: relative names against a deep folder. */
#include <windows.h>
#include <stdio.h>
int main(int argc, char **argv) {
  if (!SetCurrentDirectoryA(argv[1])) { printf("chdir failed %lu\n", GetLastError()); return 1; }
  char cmd[512]; snprintf(cmd, sizeof cmd, "Z:\\tmp\\wn\\p\\pathops.exe %s", argv[2]);
  return system(cmd);
}
