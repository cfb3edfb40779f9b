// Lines of the control file that the scanner skipped although they look like
// data sets: a mistyped letter reads as a comment, and the defaults are used
// in its place without a word unless the log says so.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace quelm::control {

// The bytes [start, end) of the control file that a data set read, from its
// letter to the end of its last value.
struct ReadSpan {
  long start;
  long end;
};

// The spans the first pass read, in file order: the second pass takes a B
// inside one for part of that data set, never for a B data set.
inline std::vector<ReadSpan> FirstPassSpans;

// What a line was read as when it looks like a data set (a letter, a blank
// or none, an integer key, then the end of the line or a number) but its
// letter starts none: the explanation for the warning, empty for any other
// line. Lines whose capital starts a data set are left to the scanner.
std::string lookalikeReading(const std::string& line);

// Logs a warning for every line of `control` that no data set read a
// character of and that lookalikeReading explains. `spans` are the read
// spans in file order. The stream is left where it stood.
void warnSkippedLookalikes(std::FILE* control, const std::vector<ReadSpan>& spans);

}  // namespace quelm::control
