/* argv: file section key [value] (%HH escapes in all but the file): with a value, WritePrivateProfileStringA; without,
   GetPrivateProfileStringA into a 512-byte buffer, printing the return count and the
   bytes (\xHH outside ASCII). */
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
static char *unescape(char *s) {  /* %HH -> the byte */
  char *out = s, *in = s;
  while (*in) {
    if (in[0] == '%' && in[1] && in[2]) { char h[3] = {in[1], in[2], 0}; *out++ = (char)strtol(h, NULL, 16); in += 3; }
    else *out++ = *in++;
  }
  *out = 0; return s;
}
int main(int argc, char **argv) {
  for (int i = 2; i < argc; i++) unescape(argv[i]);
  if (argc > 4) {
    BOOL ok = WritePrivateProfileStringA(argv[2], argv[3], argv[4], argv[1]);
    printf("write %s %lu\n", ok ? "ok" : "FAIL", ok ? 0 : GetLastError());
    return 0;
  }
  char buf[512];
  DWORD n = GetPrivateProfileStringA(argv[2], argv[3], "<default>", buf, sizeof buf, argv[1]);
  printf("read %lu ", n);
  for (DWORD i = 0; i < n; i++) {
    unsigned char c = buf[i];
    if (c < 0x20 || c >= 0x7f) printf("\\x%02X", c); else putchar(c);
  }
  printf("\n");
  return 0;
}
