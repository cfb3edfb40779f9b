// Checks around the fields of a viewer file, so that every file a writer
// leaves can be read: a viewer stops at a number that is not finite and
// keeps one array per field name. Internal to export/.
#pragma once

#include <cmath>
#include <set>
#include <span>
#include <string>

#include "model/params.h"

namespace quelm {

// The numbers a writer prints into the label of a G 24 entry: its level, its
// size, the layer (OutputLayer + 1), int(100 x F 265) and the layer or the
// level, the level and the size, or the size and the level.
enum class LabelNumbers { None, Level, Size, Layer, PercentLayer, PercentLevel, LevelSize, SizeLevel };

// The label format of one letter in one writer.
struct LetterLabel {
  char letter;
  const char* format;
  LabelNumbers numbers;
};

// The label of entry `e` by the writer's table; "Error" for a letter the
// table does not list. OutputLayer must already be set for the entry.
std::string entryLabel(std::span<const LetterLabel> table, const OutputVariableRec& e);

// Counts what went wrong in one field while it is written, and logs it once
// when the field is done.
class FieldCheck {
 public:
  FieldCheck(const char* file, std::string field) : file_(file), field_(std::move(field)) {}

  // The value to print: v, or 0 when v is not finite.
  double operator()(double v) {
    if (std::isfinite(v)) return v;
    ++nonFinite_;
    return 0;
  }

  // Logs the non-finite values of the field and, when `letter` is given and
  // `missing` holds, that the G 24 entry had no data in this run.
  void report(bool missing = false, int entry = -1, char letter = 0) const;

 private:
  const char* file_;
  std::string field_;
  long nonFinite_ = 0;
};

// Field names of one file. A name already used gets the G 24 entry number
// appended (as often as needed), and the change is logged.
class FieldNames {
 public:
  explicit FieldNames(const char* file) : file_(file) {}

  // The name to write for entry `entry`. Blanks at the end of `name` stay at
  // the end; the reader takes the name up to the first blank.
  std::string unique(const std::string& name, int entry);

 private:
  const char* file_;
  std::set<std::string> used_;
};

}  // namespace quelm
