// Reading values of a data set from the open control file. Used by the
// data-set handlers only.
#pragma once

#include <cstdio>

namespace quelm::control {

// The control file while kread reads it.
inline FILE* ControlStream = nullptr;

// Called by the scanner when a data set starts: `name` is its letter and keys
// ("F 24", "N 0 1", "L"), `start` the offset of its letter in the stream.
// Refusals name the data set and its line.
void beginDataSet(const char* name, long start);

// Ends the data set in progress: later refusals name no control line.
void endDataSets();

// The number (from 1) of the control-file line that holds `offset`.
int controlLineNumber(long offset);
// The line number of the data set being read; the reading goes on where it
// stood.
int currentDataSetLine();

// Formatted reads in the C locale; each skips leading white space (line
// ends included). A value must be wholly a number of its kind, up to the
// next white space: "1O", "2.5" for an integer, "nan", "inf" and numbers
// beyond the range of the type are refused (exit -1, with the line). A word
// in place of the first value of a data set is refused as well, unless it
// starts the next data set; a word in place of a later value ends the values
// (it is scanned as text), and so does the end of the file: the read then
// returns false and leaves the value unchanged.
bool readInt(int& v);
bool readDouble(double& v);
// The data-set key: a signed decimal integer as "%d" reads it (the F 2 and
// F 7 letters may follow it directly).
bool readKeyInt(int& v);
// Whether the key just read ends where it stands (white space or the end of
// the file follow): "0.4" read as a key stops at its ".".
bool keyEndsHere();
// The next non-white character (" %c").
bool readCharSkipWs(char& c);
// The next character as it stands ("%c").
bool readCharRaw(char& c);
// Consumes white space (a trailing blank in a format).
void skipWhiteSpace();
// A scanf-style read of several values ("%d", "%lf", "%<width>s" and white
// space); returns how many were converted, stopping at the first value not
// read. Numbers are read as readInt and readDouble read them.
int readFormat(const char* fmt, ...);

// Range tests for the refusals. A value that is not a number fails them. A
// test that fails records the allowed range, which the refusal logs; one that
// passes clears it.
bool within(double v, double lo, double hi);
bool atLeast(double v, double lo);
bool atMost(double v, double hi);
// A count of values read against the count a data set needs.
bool counted(int n, int needed);
// Records the allowed values of a refusal that no range test describes.
void noteAllowed(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// A rule that no single range describes (several fields, an order between
// values): returns `ok`; when it fails, `fmt` records the allowed values for
// the refusal, as the range tests do.
bool holds(bool ok, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// Ends the process for a refused data set: the message goes to the log,
// followed by one line with the line number, the line of the control file and
// the allowed values, and the process exits with `code` (most data sets give
// 1, which ends as -1: see stopRun).
[[noreturn]] void refuse(int code, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// The standard refusal "Error for <letter> <key> in control" (exit -1).
[[noreturn]] void refuseStandard(char letter, int key);

}  // namespace quelm::control
