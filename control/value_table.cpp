// The value table's groups and what is derived from them.
#include "control/value_table.h"

#include <cctype>
#include <cstdlib>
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
  // Only the bound itself means "no limit": a larger end (5e10) is a limit.
  if (f.lo == -kNoLimit && f.hi == kNoLimit) return "any";
  if (f.hi == kNoLimit) return "at least " + numberText(f.lo);
  if (f.lo == -kNoLimit) return "at most " + numberText(f.hi);
  return numberText(f.lo) + " to " + numberText(f.hi);
}

// Whether a value of the field can be refused by its range (a field whose
// accepted values are words names its refusal in them).
bool rangeRefuses(const ValueField& f) { return !f.accepted && (f.lo != -kNoLimit || f.hi != kNoLimit); }

const char* typeText(ValueType t) {
  switch (t) {
    case ValueType::Int: return "integer";
    case ValueType::Real: return "real";
    case ValueType::Char: return "character";
    case ValueType::Text: return "letters";
  }
  return "";
}

std::string defaultText(const ValueField& f) {
  if (f.type == ValueType::Text) return "none";
  if (f.type == ValueType::Char) return std::string(1, static_cast<char>(f.defaultValue));
  return numberText(f.defaultValue) + (*f.unit ? std::string(" ") + f.unit : "") +
         (f.defaultRefused ? ", not accepted in the file" : "");
}

std::string exampleText(const ValueField& f) {
  if (f.example) return f.example;
  if (f.type == ValueType::Char) return std::string(1, static_cast<char>(f.defaultValue));
  return numberText(f.defaultValue);
}

}  // namespace

// The groups in the reference's order.
constexpr const ValueGroup* kGroups[] = {&kValueGroupF1, &kValueGroupK};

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

void setTableDefaults(char letter) {
  for (const ValueField& f : valueFields()) {
    if (f.letter != letter) continue;
    if (f.type == ValueType::Int)
      *f.intValue = static_cast<int>(f.defaultValue);
    else if (f.type == ValueType::Real)
      *f.realValue = f.defaultValue;
    else if (f.type == ValueType::Char)
      *f.charValue = static_cast<char>(f.defaultValue);
  }
}

void writeTableDataSets(std::FILE* out, char letter, int last) {
  int number = -1;
  int count = 0;
  for (const ValueField& f : valueFields()) {
    if (f.letter != letter || f.number > last) continue;
    if (f.number != number) {
      // A data set of many values keeps a blank after its last one.
      if (number >= 0) std::fputs(count > 2 ? " \n" : "\n", out);
      std::fprintf(out, "%c %d", letter, f.number);
      number = f.number;
      count = 0;
    }
    if (f.type == ValueType::Int)
      std::fprintf(out, " %d", *f.intValue);
    else if (f.type == ValueType::Real)
      std::fprintf(out, " %lf", *f.realValue);
    else if (f.type == ValueType::Char)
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
      values += sep + std::to_string(f.position) + ". `" + f.name + "` (" + typeText(f.type) + ", default " +
                defaultText(f) + ")";
      if (!sameRange) accepted += sep + "`" + f.name + "` " + rangeText(f);
      if (!sameWhat) what += std::string(k > i ? " " : "") + "`" + f.name + "`: " + f.what + ".";
      example += " " + exampleText(f);
    }
    if (sameRange) accepted = (j - i > 1 && refuses ? "each " : "") + rangeText(first);
    if (sameWhat) {
      what = first.what;
      what[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(what[0])));
      what += ".";
    }
    char refusal[160] = "";
    if (refuses) {
      char line[120];
      std::snprintf(line, sizeof line, first.refusal ? first.refusal : group.refusal, letter, first.number);
      std::snprintf(refusal, sizeof refusal, "; otherwise \"%s\"", line);
    }
    std::fprintf(out, "| %c %d | %s. | %s%s. | %s Example: `%c %d%s`. |\n", letter, first.number, values.c_str(),
                 accepted.c_str(), refusal, what.c_str(), letter, first.number, example.c_str());
    i = j;
  }
}

}  // namespace quelm::control
