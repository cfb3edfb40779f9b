/*
 * Turns G 24 entries into field labels and reports on the fields a viewer file receives. Labels
 * come from a letter table that the caller passes in. FieldCheck counts replaced values as they
 * pass through it, so its report belongs after the last value; FieldNames remembers the names
 * given out, so one object must serve a whole file.
 */
#include "export/fields.h"

#include <cstdio>

#include "common/log.h"
#include "export/letters.h"
#include "model/state.h"

namespace quelm {

namespace {

// A format may use fewer than two numbers, since surplus arguments are ignored; text beyond 159
// characters is cut off.
std::string formatLabel(const char* format, int first = 0, int second = 0) {
  char text[160];
  std::snprintf(text, sizeof text, format, first, second);
  return text;
}

}  // namespace

std::string entryLabel(std::span<const LetterLabel> table, const OutputVariableRec& e) {
  for (const LetterLabel& l : table) {
    if (l.letter != e.letter) continue;
    switch (l.numbers) {
      case LabelNumbers::None: return l.format;
      case LabelNumbers::Level: return formatLabel(l.format, e.level);
      case LabelNumbers::Size: return formatLabel(l.format, e.size);
      case LabelNumbers::Layer: return formatLabel(l.format, OutputLayer + 1);
      case LabelNumbers::PercentLayer: return formatLabel(l.format, dxxPercent(), OutputLayer + 1);
      case LabelNumbers::PercentLevel: return formatLabel(l.format, dxxPercent(), e.level);
      case LabelNumbers::LevelSize: return formatLabel(l.format, e.level, e.size);
      case LabelNumbers::SizeLevel: return formatLabel(l.format, e.size, e.level);
    }
  }
  return "Error";
}

void FieldCheck::report(bool missing, int entry, char letter) const {
  if (missing)
    logWrite("Warning: %s: the run keeps no data for G 24 entry %d (letter %c); field %s written as 0\n", file_,
             entry, letter, field_.c_str());
  if (nonFinite_ > 0)
    logWrite("Warning: %s: %ld values of field %s are not finite; written as 0\n", file_, nonFinite_,
             field_.c_str());
}

std::string FieldNames::unique(const std::string& name, int entry) {
  // For an empty or all-blank name npos + 1 wraps to 0, so word is empty and tail keeps the
  // blanks.
  const std::size_t end = name.find_last_not_of(' ') + 1;
  std::string word = name.substr(0, end);
  const std::string tail = name.substr(end);
  // With "T" and "T_3" taken, entry 3 asking for "T" gets "T_3_3".
  const std::string first = word;
  while (used_.count(word)) word += "_" + std::to_string(entry);
  used_.insert(word);
  if (word != first)
    logWrite("Warning: %s: field name %s is used by an earlier G 24 entry; entry %d written as %s\n", file_,
             first.c_str(), entry, word.c_str());
  return word + tail;
}

}  // namespace quelm
