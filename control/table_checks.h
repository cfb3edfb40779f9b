// Range tests of the values read against their value-table records, for the
// data-set handlers.
#pragma once

#include <algorithm>

#include "control/reader.h"
#include "control/value_table_rows.h"

namespace quelm::control {

// Tests a value against the range of its record as the range tests of
// control/reader.h do ("at least", "at most" or both ends), so that a refusal
// logs the allowed values; a record without limits accepts every value.
inline bool fitsRecord(char letter, int number, int position, double v) {
  const ValueField& f = valueField(letter, number, position);
  if (f.lo == -kNoLimit && f.hi == kNoLimit) return true;
  if (f.hi == kNoLimit) return atLeast(v, f.lo);
  if (f.lo == -kNoLimit) return atMost(v, f.hi);
  return within(v, f.lo, f.hi);
}

// The same test without recording anything, for rules that log allowed
// values of their own.
inline bool insideRecord(char letter, int number, int position, double v) {
  const ValueField& f = valueField(letter, number, position);
  return v >= f.lo && v <= f.hi;
}

// The same, the upper end capped by a size read earlier (G 1's). The cap is
// a double, so a size plus a margin cannot overflow.
inline bool fitsRecordUpTo(char letter, int number, int position, double v, double cap) {
  const ValueField& f = valueField(letter, number, position);
  return within(v, f.lo, std::min(f.hi, cap));
}

// The ends of a record's range, for the rules beside the table.
inline double lowestOf(char letter, int number, int position) { return valueField(letter, number, position).lo; }
inline double highestOf(char letter, int number, int position) { return valueField(letter, number, position).hi; }

}  // namespace quelm::control
