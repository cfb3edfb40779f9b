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
