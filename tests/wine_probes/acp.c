/*
 * Prints the process's ANSI code page number, then its OEM one.
 */
#include <windows.h>
#include <stdio.h>
int main(void) { printf("%u %u\n", GetACP(), GetOEMCP()); return 0; }
