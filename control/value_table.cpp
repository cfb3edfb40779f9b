// The value table's groups and what is derived from them.
#include "control/value_table.h"

#include <cctype>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "common/log.h"
#include "model/params.h"
#include "control/value_table_rows.h"

namespace quelm::control {

namespace {

std::string numberText(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

std::string rangeText(const ValueField& f) {
  if (f.accepted) return f.accepted;
  if (f.type == ValueType::Char) return "any character";
  if (f.type == ValueType::Text) return "printable characters";
  if (f.lo == -kNoLimit && f.hi == kNoLimit) return "any";
  if (f.hi == kNoLimit) return "at least " + numberText(f.lo);
  if (f.lo == -kNoLimit) return "at most " + numberText(f.hi);
  return numberText(f.lo) + " to " + numberText(f.hi);
}

// The default as the reference shows it, and as the example line writes it.
std::string defaultText(const ValueField& f) {
  if (f.type == ValueType::Char)
    return f.defaultValue == 0 ? "none" : std::string(1, static_cast<char>(f.defaultValue));
  if (f.type == ValueType::Text) return "none";
  return numberText(f.defaultValue);
}

// Whether a value of the field can be refused by its range (a field whose
// accepted values are words names its refusal in them).
bool rangeRefuses(const ValueField& f) { return !f.accepted && (f.lo != -kNoLimit || f.hi != kNoLimit); }

const char* typeText(const ValueField& f) {
  switch (f.type) {
    case ValueType::Int: return "integer";
    case ValueType::Real: return "real";
    case ValueType::Char: return "character";
    case ValueType::Text: return "text";
  }
  return "";
}

// The example gives the default, or the nearest accepted value when input
// cannot give the default.
double exampleValue(const ValueField& f) {
  if (!f.defaultIsNone) return f.defaultValue;
  return f.lo != -kNoLimit ? f.lo : f.hi;
}

std::string exampleText(const ValueField& f) {
  if (f.example) return f.example;
  if (f.type == ValueType::Int || f.type == ValueType::Real) return numberText(exampleValue(f));
  return defaultText(f);
}

}  // namespace

// The groups in the reference's order.
constexpr const ValueGroup* kGroups[] = {&kValueGroupF1, &kValueGroupF110to337, &kValueGroupG, &kValueGroupK, &kValueGroupP, &kValueGroupT, &kValueGroupW,
                                           &kValueGroupB, &kValueGroupS, &kValueGroupN, &kValueGroupI,
                                           &kValueGroupM, &kValueGroupH, &kValueGroupL, &kValueGroupQ};

std::span<const ValueGroup* const> valueGroups() { return kGroups; }

std::span<const ValueField> valueFields() {
  static const std::vector<ValueField> all = [] {
    std::vector<ValueField> fields;
    for (const ValueGroup* g : kGroups) fields.insert(fields.end(), g->fields.begin(), g->fields.end());
    return fields;
  }();
  return all;
}

const ValueField& valueField(char letter, int number, int position) {
  for (const ValueField& f : valueFields())
    if (f.letter == letter && f.number == number && f.position == position) return f;
  logWrite("No value-table record for %c %d value %d\n", letter, number, position);
  std::abort();
}

namespace {

// Text keeps what the reader's own defaults put there.
void setDefault(const ValueField& f) {
  if (f.intValue != nullptr) *f.intValue = static_cast<int>(f.defaultValue);
  if (f.realValue != nullptr) *f.realValue = f.defaultValue;
  if (f.charValue != nullptr && f.type == ValueType::Char) *f.charValue = static_cast<char>(f.defaultValue);
}

}  // namespace

void setTableDefaults(char letter) {
  for (const ValueField& f : valueFields())
    if (f.letter == letter) setDefault(f);
}

void setGroupDefaults(const ValueGroup& group) {
  for (const ValueField& f : group.fields) setDefault(f);
}

void writeTableDataSets(std::FILE* out, char letter, int last) {
  writeTableDataSets(out, letter, std::numeric_limits<int>::min(), last);
}

void writeTableDataSets(std::FILE* out, char letter, int first, int last) {
  int number = -1;
  int count = 0;
  for (const ValueField& f : valueFields()) {
    if (f.letter != letter || f.number < first || f.number > last || !stored(f) || f.type == ValueType::Text)
      continue;
    if (f.number != number) {
      // A data set of many values keeps a blank after its last one.
      if (number >= 0) std::fputs(count > 2 ? " \n" : "\n", out);
      std::fprintf(out, "%c %d", letter, f.number);
      number = f.number;
      count = 0;
    }
    if (f.intValue != nullptr)
      std::fprintf(out, " %d", *f.intValue);
    else if (f.realValue != nullptr)
      std::fprintf(out, " %lf", *f.realValue);
    else
      std::fprintf(out, " %c", *f.charValue);
    ++count;
  }
  if (number >= 0) std::fputs(count > 2 ? " \n" : "\n", out);
}

void writeReferenceRows(std::FILE* out, const ValueGroup& group) {
  const std::span<const ValueField> fields = group.fields;
  const char letter = group.letter;
  for (std::size_t i = 0; i < fields.size();) {
    const ValueField& first = fields[i];
    std::size_t j = i;
    while (j < fields.size() && fields[j].number == first.number) ++j;
    bool sameRange = true, sameWhat = true, refuses = rangeRefuses(first);
    for (std::size_t k = i + 1; k < j; ++k) {
      sameRange = sameRange && fields[k].lo == first.lo && fields[k].hi == first.hi &&
                  fields[k].accepted == first.accepted;
      refuses = refuses || rangeRefuses(fields[k]);
      sameWhat = sameWhat && std::string(fields[k].what) == first.what;
    }
    std::string values, accepted, what, example;
    for (std::size_t k = i; k < j; ++k) {
      const ValueField& f = fields[k];
      const std::string sep = k > i ? "; " : "";
      values += sep + std::to_string(f.position) + ". `" + f.name + "` (" + typeText(f) + ", default " +
                defaultText(f) + (*f.unit ? std::string(" ") + f.unit : "") +
                (f.defaultIsNone ? ", which means none and which the file cannot give" : "") + ")";
      if (!sameRange) accepted += sep + "`" + f.name + "` " + rangeText(f);
      if (!sameWhat) what += std::string(k > i ? " " : "") + "`" + f.name + "`: " + f.what + ".";
      // Conditional values are left out of the example.
      if (f.conditional) continue;
      example += " " + exampleText(f);
    }
    if (sameRange) accepted = (j - i > 1 && refuses ? "each " : "") + rangeText(first);
    if (sameWhat) {
      what = first.what;
      what[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(what[0])));
      what += ".";
    }
    // The group's refusal line in quotes, or the data set's own text (its
    // lines in quotes, with what tells them apart).
    std::string refusal;
    if (first.refusal) {
      refusal = first.refusal;
    } else if (refuses && *group.refusal) {
      char line[200];
      std::snprintf(line, sizeof line, group.refusal, letter, first.number);
      refusal = std::string("\"") + line + "\"";
    }
    // A letter whose number is an index has one entry for all numbers; T
    // and L have no number.
    const std::string number = first.index        ? std::string(" *") + first.index + "*"
                               : first.number < 0 ? std::string()
                                                  : " " + std::to_string(first.number);
    const std::string exampleNumber = first.number < 0 ? std::string() : " " + std::to_string(first.number);
    // A data set whose values are never refused has no refusal line.
    if (!refusal.empty()) accepted += "; otherwise " + refusal;
    std::fprintf(out, "| %c%s | %s. | %s. | %s Example: `%c%s%s`. |\n", letter, number.c_str(), values.c_str(),
                 accepted.c_str(), what.c_str(), letter, exampleNumber.c_str(), example.c_str());
    i = j;
  }
}

}  // namespace quelm::control
