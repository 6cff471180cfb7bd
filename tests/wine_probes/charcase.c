/* argv[1]: text with %HH escapes; prints CharLowerA and CharUpperA of it, bytes as \xHH. */
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
/* Decoding in place works because %HH shrinks three bytes to one, so o never passes i. */
static void unescape(char *s) { char *o = s, *i = s; while (*i) { if (i[0] == '%' && i[1] && i[2]) { char h[3] = {i[1], i[2], 0}; *o++ = (char)strtol(h, NULL, 16); i += 3; } else *o++ = *i++; } *o = 0; }
/* Without the unsigned copy, byte E9 could sign-extend and print as \xFFFFFFE9. */
static void show(const char *what, const char *s) { printf("%s ", what); for (; *s; s++) { unsigned char c = *s; if (c < 0x20 || c >= 0x7f) printf("\\x%02X", c); else putchar(c); } printf("\n"); }
int main(int argc, char **argv) {
  char a[512], b[512];
  unescape(argv[1]); strcpy(a, argv[1]); strcpy(b, argv[1]);
  /* Each case call rewrites its buffer in place, hence the two copies. */
  CharLowerA(a); CharUpperA(b); printf("acp %u ", GetACP()); show("lower", a); show("   upper", b);
  return 0;
}
