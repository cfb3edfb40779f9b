// Small helpers for the text input files.
#pragma once

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <memory>

namespace quelm {

// Reads on to the first character that is not white space: true when there
// is one (the file holds more data), false at the end of the file.
inline bool moreDataInFile(std::FILE* f) {
  for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f))
    if (!std::isspace(c)) return true;
  return false;
}

// After a record's last value: passes over the blanks of its line and tells
// whether the line ends there (or the file does) or goes on with a word (a
// comment, or the next record of a reader whose records start with a
// letter). A number, a sign, a point or any other byte after the record (an
// extra column, digits run on, bytes that are not text) is data the record
// does not take. The reading position is left at what follows the blanks.
inline bool recordLineEnds(std::FILE* f) {
  int c = std::fgetc(f);
  while (c == ' ' || c == '\t' || c == '\r') c = std::fgetc(f);
  if (c == EOF) return true;
  std::ungetc(c, f);
  return c == '\n' || (c < 128 && std::isalpha(c));
}

// Closes a file that a reader has open on every path out of the reader,
// including an error stop that returns instead of ending the process (fuzz
// builds).
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using OpenFile = std::unique_ptr<std::FILE, FileCloser>;

// False when a value is not a finite number: nan, inf, or a number beyond
// the range of a double, which the formatted reads give as inf.
inline bool allFinite(std::initializer_list<double> values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// Bound of a plausible value of a field read from a restart or side file (a
// velocity, a pressure, a flux, a roughness, a concentration): a finite
// value beyond it comes from a damaged file, and its square or product with
// another overflows in the first iteration, far from the file.
inline constexpr double MaxValueMagnitude = 1e12;
inline bool allPlausible(std::initializer_list<double> values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::fabs(v) <= MaxValueMagnitude; });
}

// Bounds of a plausible level and of a plausible horizontal coordinate, in
// metres. A finite value beyond them comes from a damaged or foreign file and
// would make cell volumes and areas overflow. Both are false for nan and inf.
inline constexpr double MaxLevelMagnitude = 1e6;
inline constexpr double MaxCoordinateMagnitude = 1e8;
inline bool plausibleLevel(double z) { return std::fabs(z) <= MaxLevelMagnitude; }
inline bool plausibleCoordinate(double x) { return std::fabs(x) <= MaxCoordinateMagnitude; }
inline bool plausiblePoint(double x, double y, double z) {
  return plausibleCoordinate(x) && plausibleCoordinate(y) && plausibleLevel(z);
}

}  // namespace quelm
