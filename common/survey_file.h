// Reading the records of a file of surveyed bed points (geodata): the one
// reader of its format, for every step that takes points from it.
#pragma once

#include <cmath>
#include <cstdio>

#include "common/text_file.h"

namespace quelm {

// The file is read character by character. A capital E starts a point and
// must be followed by its x, y and z; S starts the bounding box "S x1 y1 x2
// y2", which is read past and not used; Z ends the points; every other
// character is skipped. A pass stops after this many characters, a record
// counting as one, so a file without an end cannot hold a process forever.
inline constexpr long MaxSurveyCharacters = 500000000L;

// No survey holds a coordinate or a level beyond this in magnitude (a
// million kilometres, after F 225's scale and offset): a larger one is a
// typing mistake or bytes that are not a survey, and is refused as a number
// that is not finite is.
inline constexpr double MaxSurveyMagnitude = 1e9;

// How a walk over the records ended, and where: the offset of the E record
// that does not hold three numbers or holds one that is not finite, of the
// Z that ended the points, of the first E record beyond the characters
// examined, or of the point at which onPoint stopped the walk.
struct SurveyEnd {
  enum Kind { EndOfFile, EndMark, CutRecord, NotFinite, TooLarge, TrailingData, BeyondLimit, Stopped } kind = EndOfFile;
  long at = -1;
  double value = 0;  // the number of a TooLarge record
};

// The offset of the next capital E of `f` from its reading position on, or
// -1.
inline long nextSurveyPointAt(std::FILE* f) {
  for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f))
    if (c == 'E') return std::ftell(f) - 1;
  return -1;
}

// Walks the records of `file` from its reading position: onPoint(x, y, z)
// for each point, every coordinate multiplied by `scale` and `offset` added
// (F 225), until Z, the end of the file, a record that does not hold three
// finite numbers within MaxSurveyMagnitude and nothing more on its line
// (recordLineEnds), or onPoint returning false.
template <class OnPoint>
SurveyEnd walkSurveyPoints(std::FILE* file, double scale, double offset, OnPoint onPoint) {
  for (long seen = 0; seen < MaxSurveyCharacters; ++seen) {
    const int c = std::fgetc(file);
    if (c == EOF) return {};
    if (c == 'Z') return {SurveyEnd::EndMark, std::ftell(file) - 1};
    if (c == 'E') {
      const long at = std::ftell(file) - 1;
      double v[3];
      if (std::fscanf(file, " %lf %lf %lf", &v[0], &v[1], &v[2]) != 3) return {SurveyEnd::CutRecord, at};
      for (double& x : v) {
        x = x * scale + offset;
        if (!std::isfinite(x)) return {SurveyEnd::NotFinite, at};
        if (std::fabs(x) > MaxSurveyMagnitude) return {SurveyEnd::TooLarge, at, x};
      }
      if (!recordLineEnds(file)) return {SurveyEnd::TrailingData, at};
      if (!onPoint(v[0], v[1], v[2])) return {SurveyEnd::Stopped, at};
    } else if (c == 'S') {
      // Its numbers may hold a capital E (1E3): read them as numbers.
      double box[4];
      if (std::fscanf(file, " %lf %lf %lf %lf", &box[0], &box[1], &box[2], &box[3]) != 4) continue;
    }
  }
  const long beyond = nextSurveyPointAt(file);
  return beyond < 0 ? SurveyEnd{} : SurveyEnd{SurveyEnd::BeyondLimit, beyond};
}

}  // namespace quelm
