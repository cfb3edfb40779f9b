// The value table (letter K so far) and what is derived from it.
#include "control/value_table.h"

#include <cctype>
#include <cstdlib>
#include <string>

#include "common/log.h"
#include "model/params.h"
#include "control/values.h"

namespace quelm::control {

namespace {

constexpr ValueField intField(char letter, int number, int position, const char* name, int& v, double def,
                              double lo, double hi, const char* unit, const char* what) {
  return {letter, number, position, name, ValueType::Int, &v, nullptr, def, lo, hi, unit, what};
}
constexpr ValueField realField(char letter, int number, int position, const char* name, double& v, double def,
                               double lo, double hi, const char* unit, const char* what) {
  return {letter, number, position, name, ValueType::Real, nullptr, &v, def, lo, hi, unit, what};
}

constexpr double kNoLimit = 2147483647.0;
constexpr const char* kRelaxWhat = "under-relaxation factor of the equation in the flow solvers";
constexpr const char* kSweepsWhat = "the equation solver makes three times this many sweeps for the equation";
constexpr const char* kChoiceWhat =
    "extra solver step: 1, 2 and 3 a block correction in every inner iteration, in the first inner iteration, "
    "or in the first inner iteration of the first outer iteration; 10, 11 and 12 a multigrid solution at the "
    "same moments when F 168 is above 0";
constexpr const char* kSchemeWhat =
    "discretisation scheme: 0 power law, 1 second-order upwind with neighbour-of-neighbour coefficients, "
    "10 to 18 a limiter of the deferred higher-order correction";

// Equations 1..6 of the K 3 to K 6 tables: U, V, W, pressure correction, k,
// epsilon.
#define QUELM_EQUATION_FIELDS(maker, number, array, name, defaults, lo, hi, unit, what)            \
  maker('K', number, 1, name "[1] (U)", array[1], defaults[0], lo, hi, unit, what),                  \
      maker('K', number, 2, name "[2] (V)", array[2], defaults[1], lo, hi, unit, what),              \
      maker('K', number, 3, name "[3] (W)", array[3], defaults[2], lo, hi, unit, what),              \
      maker('K', number, 4, name "[4] (pressure correction)", array[4], defaults[3], lo, hi, unit, what), \
      maker('K', number, 5, name "[5] (k)", array[5], defaults[4], lo, hi, unit, what),              \
      maker('K', number, 6, name "[6] (epsilon)", array[6], defaults[5], lo, hi, unit, what)

constexpr double kRelaxDefaults[6] = {0.8, 0.8, 0.8, 0.2, 0.5, 0.5};
constexpr double kSweepsDefaults[6] = {1, 1, 1, 5, 1, 1};
constexpr double kZeroDefaults[6] = {0, 0, 0, 0, 0, 0};

// Rules beside the table, in the K handler: K 1 with fewer than one
// iteration is refused when the task letters hold W (checked after reading);
// K 3 names how many factors a short data set gave.
constexpr ValueField kFields[] = {
    intField('K', 1, 1, "iterGlobalMax", ValueAccess::iterGlobalMax, 40000, 0, kNoLimit, "",
             "the number of outer iterations or time steps of the flow solvers, the sediment loop, the "
             "water-quality computation and the stress computation; below 1 refused when F 2 holds the letter W"),
    intField('K', 1, 2, "SurfaceRefInterval", ValueAccess::SurfaceRefInterval, 50000, -kNoLimit, kNoLimit, "",
             "the 3D flow solvers call the free-surface update every this many iterations, when a reference "
             "cell is set (G 6), the residual is below SurfaceRefResidual, F 36 is 0 and SurfaceUpdateFlag is 1"),
    intField('K', 2, 1, "K2Int1", ValueAccess::K2Int1, 0, 0, 1, "", "no computation reads it; written back"),
    intField('K', 2, 2, "SurfaceUpdateFlag", ValueAccess::SurfaceUpdateFlag, 1, 0, 1, "",
             "1: the flow solvers call the free-surface updates in their iterations"),
    QUELM_EQUATION_FIELDS(realField, 3, ValueAccess::Relax, "Relax", kRelaxDefaults, 0, 5, "", kRelaxWhat),
    QUELM_EQUATION_FIELDS(intField, 4, ValueAccess::SolverSweeps, "SolverSweeps", kSweepsDefaults, 0, 200, "",
                          kSweepsWhat),
    QUELM_EQUATION_FIELDS(intField, 5, ValueAccess::SolverChoice, "SolverChoice", kZeroDefaults, 0, 20, "",
                          kChoiceWhat),
    QUELM_EQUATION_FIELDS(intField, 6, ValueAccess::SchemeFlagGiven, "SchemeFlagGiven", kZeroDefaults, 0, 100, "",
                          kSchemeWhat),
};
#undef QUELM_EQUATION_FIELDS

std::string numberText(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

std::string rangeText(const ValueField& f) {
  if (f.lo <= -kNoLimit && f.hi >= kNoLimit) return "any";
  if (f.hi >= kNoLimit) return "at least " + numberText(f.lo);
  if (f.lo <= -kNoLimit) return "at most " + numberText(f.hi);
  return numberText(f.lo) + " to " + numberText(f.hi);
}

}  // namespace

std::span<const ValueField> valueFields() { return kFields; }

const ValueField& valueField(char letter, int number, int position) {
  for (const ValueField& f : kFields)
    if (f.letter == letter && f.number == number && f.position == position) return f;
  logWrite("No value-table record for %c %d value %d\n", letter, number, position);
  std::abort();
}

void setTableDefaults(char letter) {
  for (const ValueField& f : kFields) {
    if (f.letter != letter) continue;
    if (f.type == ValueType::Int)
      *f.intValue = static_cast<int>(f.defaultValue);
    else
      *f.realValue = f.defaultValue;
  }
}

void writeTableDataSets(std::FILE* out, char letter, int last) {
  int number = -1;
  int count = 0;
  for (const ValueField& f : kFields) {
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
    else
      std::fprintf(out, " %lf", *f.realValue);
    ++count;
  }
  if (number >= 0) std::fputs(count > 2 ? " \n" : "\n", out);
}

void writeReferenceRows(std::FILE* out, char letter) {
  for (std::size_t i = 0; i < std::size(kFields);) {
    const ValueField& first = kFields[i];
    if (first.letter != letter) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < std::size(kFields) && kFields[j].letter == letter && kFields[j].number == first.number) ++j;
    bool sameRange = true, sameWhat = true;
    for (std::size_t k = i + 1; k < j; ++k) {
      sameRange = sameRange && kFields[k].lo == first.lo && kFields[k].hi == first.hi;
      sameWhat = sameWhat && std::string(kFields[k].what) == first.what;
    }
    std::string values, accepted, what, example;
    for (std::size_t k = i; k < j; ++k) {
      const ValueField& f = kFields[k];
      const std::string sep = k > i ? "; " : "";
      const char* type = f.type == ValueType::Int ? "integer" : "real";
      values += sep + std::to_string(f.position) + ". `" + f.name + "` (" + type + ", default " +
                numberText(f.defaultValue) + (*f.unit ? std::string(" ") + f.unit : "") + ")";
      if (!sameRange) accepted += sep + "`" + f.name + "` " + rangeText(f);
      if (!sameWhat) what += std::string(k > i ? " " : "") + "`" + f.name + "`: " + f.what + ".";
      example += " " + numberText(f.defaultValue);
    }
    if (sameRange) accepted = (j - i > 1 ? "each " : "") + rangeText(first);
    if (sameWhat) {
      what = first.what;
      what[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(what[0])));
      what += ".";
    }
    std::fprintf(out, "| %c %d | %s. | %s; otherwise \"Input error for %c %d in control\". | %s Example: `%c %d%s`. |\n",
                 letter, first.number, values.c_str(), accepted.c_str(), letter, first.number, what.c_str(), letter,
                 first.number, example.c_str());
    i = j;
  }
}

}  // namespace quelm::control
