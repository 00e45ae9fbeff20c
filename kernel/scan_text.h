// Text read the same in every locale. The setup dialog's toolkit sets the
// process locale from the environment, and a German or French one makes
// sscanf's "%f" stop at the first dot of "1.5"; a Turkish one makes
// tolower('I') something other than 'i'. Every reader of numbers or names
// in text goes through here instead.
//
// scanText and scanFile read as sscanf and fscanf do in the C locale, with
// their rules kept exactly, since what effects make of short or odd
// parameter strings rests on them: blanks skipped before each field, the
// longest prefix that can start a number taken (so "1e" gives 1 and uses up
// the "e"), fields read until the first that does not match, and the count
// of fields stored returned (-1 when the text ends before the first).
// Numbers convert with std::from_chars. Conversions: %d %i %u %x %X (with
// "l" for long), %f %e %g %a (with "l" for double), %s and %c (with a
// width), %%, and "*" to skip a field. Any other directive ends the scan
// there.
//
//   float fov = 0; int index = 0; char file[1024];
//   int read = scanText("120.5 0 ./a.spl", "%f %d %1023s", &fov, &index, file);  // 3
#pragma once
#include <cstdio>

int scanText(const char* text, const char* pattern, ...) __attribute__((format(scanf, 2, 3)));
int scanFile(std::FILE* file, const char* pattern, ...) __attribute__((format(scanf, 2, 3)));

// ASCII letters only: no locale maps another letter onto them.
inline char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
// Equal when ASCII letters are compared without regard to case; every other
// byte must match.
bool sameIgnoringAsciiCase(const char* a, const char* b);
