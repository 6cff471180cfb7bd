/* Creates each name in a folder of its own (dir\\1, dir\\2, ...) of a UTF-8 list (one a line) and prints
   name<TAB>GetShortPathNameW's last component (UTF-8), or name<TAB>!error. */
#include <windows.h>
#include <stdio.h>
#include <string.h>
int main(int argc, char **argv) {
  char line[1024]; WCHAR dir[MAX_PATH], path[2048], out[2048]; char u8[4096];
  MultiByteToWideChar(CP_UTF8, 0, argv[1], -1, dir, MAX_PATH);
  CreateDirectoryW(dir, NULL);
  FILE *in = fopen(argv[2], "rb");
  while (fgets(line, sizeof line, in)) {
    line[strcspn(line, "\r\n")] = 0;
    WCHAR name[1024];
    MultiByteToWideChar(CP_UTF8, 0, line, -1, name, 1024);
    static int serial; WCHAR sub[2048];
    swprintf(sub, 2048, L"%ls\\%d", dir, ++serial); CreateDirectoryW(sub, NULL);
    swprintf(path, 2048, L"%ls\\%ls", sub, name);
    HANDLE h = CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    if (h == INVALID_HANDLE_VALUE) { printf("%s\t!create %lu\n", line, GetLastError()); continue; }
    CloseHandle(h);
    DWORD n = GetShortPathNameW(path, out, 2048);
    if (!n) { printf("%s\t!short %lu\n", line, GetLastError()); continue; }
    WCHAR *last = wcsrchr(out, L'\\');
    WideCharToMultiByte(CP_UTF8, 0, last + 1, -1, u8, sizeof u8, NULL, NULL);
    printf("%s\t%s\n", line, u8);
  }
  return 0;
}
