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
  if (f.lo == -kNoLimit && f.hi == kNoLimit) return "any";
  if (f.hi == kNoLimit) return "at least " + numberText(f.lo);
  if (f.lo == -kNoLimit) return "at most " + numberText(f.hi);
  return numberText(f.lo) + " to " + numberText(f.hi);
}

double exampleValue(const ValueField& f) {
  if (!f.defaultUnset) return f.defaultValue;
  return f.lo != -kNoLimit ? f.lo : f.hi;
}

}  // namespace

// The groups in the reference's order.
constexpr const ValueGroup* kGroups[] = {&kValueGroupF110to337, &kValueGroupK};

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

void setDefault(const ValueField& f) {
  if (f.intValue != nullptr) *f.intValue = static_cast<int>(f.defaultValue);
  if (f.realValue != nullptr) *f.realValue = f.defaultValue;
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
    if (f.intValue != nullptr)
      std::fprintf(out, " %d", *f.intValue);
    else if (f.realValue != nullptr)
      std::fprintf(out, " %lf", *f.realValue);
    else if (f.type == ValueType::Int)
      std::fprintf(out, " %d", static_cast<int>(f.defaultValue));
    else
      std::fprintf(out, " %lf", f.defaultValue);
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
    bool sameRange = true, sameWhat = true;
    for (std::size_t k = i + 1; k < j; ++k) {
      sameRange = sameRange && fields[k].lo == first.lo && fields[k].hi == first.hi;
      sameWhat = sameWhat && std::string(fields[k].what) == first.what;
    }
    std::string values, accepted, what, example;
    for (std::size_t k = i; k < j; ++k) {
      const ValueField& f = fields[k];
      const std::string sep = k > i ? "; " : "";
      const char* type = f.type == ValueType::Int ? "integer" : "real";
      values += sep + std::to_string(f.position) + ". `" + f.name + "` (" + type + ", default " +
                numberText(f.defaultValue) + (*f.unit ? std::string(" ") + f.unit : "") +
                (f.defaultUnset ? ", which input cannot give" : "") + ")";
      if (!sameRange) accepted += sep + "`" + f.name + "` " + rangeText(f);
      if (!sameWhat) what += std::string(k > i ? " " : "") + "`" + f.name + "`: " + f.what + ".";
      // The example gives the default, or the nearest accepted value when
      // input cannot give the default, and leaves conditional values out.
      if (!f.conditional) example += " " + numberText(exampleValue(f));
    }
    if (sameRange) accepted = (j - i > 1 ? "each " : "") + rangeText(first);
    if (sameWhat) {
      what = first.what;
      what[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(what[0])));
      what += ".";
    }
    char refusal[120];
    std::snprintf(refusal, sizeof refusal, group.refusal, letter, first.number);
    std::fprintf(out, "| %c %d | %s. | %s; otherwise \"%s\". | %s Example: `%c %d%s`. |\n", letter, first.number,
                 values.c_str(), accepted.c_str(), refusal, what.c_str(), letter, first.number, example.c_str());
    i = j;
  }
}

}  // namespace quelm::control
