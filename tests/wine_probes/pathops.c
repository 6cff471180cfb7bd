/* Runs one ANSI file function per input line "op<TAB>path" (%HH escapes allowed in
   path) and prints op, path, the result (\xHH for bytes outside ASCII) and the error:
   full = GetFullPathNameA, short = GetShortPathNameA, attr = GetFileAttributesA,
   open = CreateFileA(OPEN_EXISTING), create = CreateFileA(CREATE_NEW) then close,
   mkdir = CreateDirectoryA, rm = DeleteFileA, rmdir = RemoveDirectoryA. */
#include <windows.h>
#include <stdio.h>
#include <string.h>
#include <stdlib.h>
static void unescape(const char *in, char *out) {
  while (*in) {
    if (in[0] == '%' && in[1] && in[2]) {
      char hex[3] = {in[1], in[2], 0}; *out++ = (char)strtol(hex, NULL, 16); in += 3;
    } else *out++ = *in++;
  }
  *out = 0;
}
static void put(const char *s) {
  for (; *s; s++) { unsigned char c = *s; if (c < 0x20 || c >= 0x7f) printf("\\x%02X", c); else putchar(c); }
}
int main(int argc, char **argv) {
  static char line[8192], path[8192], out[8192];
  FILE *in = fopen(argv[1], "rb");
  while (fgets(line, sizeof line, in)) {
    line[strcspn(line, "\r\n")] = 0;
    char *tab = strchr(line, '\t'); if (!tab) continue; *tab = 0;
    unescape(tab + 1, path); out[0] = 0;
    DWORD ok = 0; HANDLE h;
    SetLastError(0);
    if (!strcmp(line, "full")) ok = GetFullPathNameA(path, sizeof out, out, NULL);
    else if (!strcmp(line, "short")) ok = GetShortPathNameA(path, out, sizeof out);
    else if (!strcmp(line, "attr")) { DWORD a = GetFileAttributesA(path); ok = a != INVALID_FILE_ATTRIBUTES; sprintf(out, "%lx", a); }
    else if (!strcmp(line, "open") || !strcmp(line, "create")) {
      h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                      line[0] == 'o' ? OPEN_EXISTING : CREATE_NEW, 0, NULL);
      ok = h != INVALID_HANDLE_VALUE;
      if (ok) { sprintf(out, "type=%lu", GetFileType(h)); CloseHandle(h); }
    }
    else if (!strcmp(line, "mkdir")) ok = CreateDirectoryA(path, NULL);
    else if (!strcmp(line, "rm")) ok = DeleteFileA(path);
    else if (!strcmp(line, "rmdir")) ok = RemoveDirectoryA(path);
    DWORD err = ok ? 0 : GetLastError();
    printf("%s\t", line); put(path); printf("\t%s\t", ok ? "ok" : "FAIL"); put(out); printf("\t%lu\n", err);
  }
  return 0;
}
