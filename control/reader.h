// Reading values of a data set from the open control file. Used by the
// data-set handlers only.
#pragma once

#include <cstdio>

namespace quelm::control {

// The control file while kread reads it.
inline FILE* ControlStream = nullptr;

// Formatted reads in the C locale; each skips leading white space (line
// ends included) and returns false, leaving the value unchanged, when
// nothing could be converted.
bool readInt(int& v);
bool readDouble(double& v);
// The next non-white character (" %c").
bool readCharSkipWs(char& c);
// The next character as it stands ("%c").
bool readCharRaw(char& c);
// Consumes white space (a trailing blank in a format).
void skipWhiteSpace();
// A scanf-style read of several values; returns how many were converted
// (EOF counts as 0).
int readFormat(const char* fmt, ...) __attribute__((format(scanf, 1, 2)));

// Ends the process for a refused data set: the message goes to the log and
// the process exits with `code` (most data sets give 1, which ends as -1:
// see stopRun).
[[noreturn]] void refuse(int code, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// The standard refusal "Error for <letter> <key> in control" (exit -1).
[[noreturn]] void refuseStandard(char letter, int key);

}  // namespace quelm::control
