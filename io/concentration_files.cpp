// The concentration restart files compres, con2res and fracres (letters O,
// E and F, and the compres snapshots of the flow solvers).
//
// The readers take the files line by line. A line that ends early, holds
// something other than finite numbers, or names a column outside the grid
// refuses the file: a restart must never go on from values read in part, or
// from a file of another grid.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "common/input_file.h"
#include "common/log.h"
#include "common/replace_file.h"
#include "common/stop.h"
#include "common/text_file.h"
#include "grid/grid.h"
#include "io/chain_joint.h"
#include "io/io.h"
#include "io/output_files.h"
#include "io/restart.h"
#include "model/arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/state.h"
#include "model/structured_arrays.h"

namespace quelm {

namespace {

void setStatus(const char* fmt, const char* name = "") {
  std::snprintf(StatusText, sizeof StatusText, fmt, name);
  updateStatus();
}

// ---- Lines of numbers --------------------------------------------------------

// One text file read line by line, each line split into its fields; blank
// lines are passed over. Messages name the file and the line.
class LineFile {
 public:
  LineFile(std::FILE* f, const char* name) : f_(f), name_(name) {}
  ~LineFile() { std::fclose(f_); }
  LineFile(const LineFile&) = delete;
  LineFile& operator=(const LineFile&) = delete;

  // Reads the next line that is not blank; false at the end of the file.
  bool next() {
    do {
      if (!readLine()) return false;
      ++line_;
      split();
    } while (fields_.empty());
    return true;
  }

  int fields() const { return static_cast<int>(fields_.size()); }

  // Field k as an integer; false when it is not one.
  bool integer(int k, int& value) const {
    char* end;
    const long v = std::strtol(start(k), &end, 10);
    if (end != start(k) + fields_[k].length || v < -2147483647L || v > 2147483647L) return false;
    value = static_cast<int>(v);
    return true;
  }

  // Field k as a number; a field that is not a finite number within the
  // bound of a stored value (a damaged file: read, it would stop the run
  // later in its computing, naming no file) refuses the file.
  double number(int k) const {
    char* end;
    const double v = std::strtod(start(k), &end);
    if (end != start(k) + fields_[k].length || !allPlausible({v}))
      refuse("field %d of line %ld is not a finite number within %g\n", k + 1, line_, MaxValueMagnitude);
    return v;
  }

  // Refuses the line unless it holds exactly `count` fields.
  void expectFields(int count, const char* what) const {
    if (fields() != count) refuse("line %ld (%s) holds %d values, %d expected\n", line_, what, fields(), count);
  }

  long line() const { return line_; }
  const char* name() const { return name_; }
  const std::string& text() const { return text_; }

  [[noreturn]] void __attribute__((format(printf, 2, 3))) refuse(const char* fmt, ...) const {
    char what[300];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(what, sizeof what, fmt, args);
    va_end(args);
    stopRun(-1, "Error reading the '%s' file: %s", name_, what);
  }

 private:
  struct Field {
    std::size_t begin, length;
  };

  const char* start(int k) const { return text_.c_str() + fields_[k].begin; }

  bool readLine() {
    text_.clear();
    char chunk[4096];
    while (std::fgets(chunk, sizeof chunk, f_)) {
      text_ += chunk;
      if (text_.back() == '\n') return true;
    }
    return !text_.empty();
  }

  void split() {
    fields_.clear();
    std::size_t p = 0;
    const std::size_t n = text_.size();
    while (p < n) {
      while (p < n && std::isspace(static_cast<unsigned char>(text_[p]))) ++p;
      const std::size_t begin = p;
      while (p < n && !std::isspace(static_cast<unsigned char>(text_[p]))) ++p;
      if (p > begin) fields_.push_back(Field{begin, p - begin});
    }
  }

  std::FILE* f_;
  const char* name_;
  std::string text_;
  std::vector<Field> fields_;
  long line_ = 0;
};

// The lowest value of each column of a file of concentrations, its line and
// the column's largest value. A transport scheme may undershoot below 0 by a
// small part of the largest concentration; a value further below 0 is no
// concentration (a damaged file, or a sign lost).
struct ConcentrationRange {
  std::vector<char> checked;  // columns that hold concentrations
  std::vector<double> lowest, highest;
  std::vector<long> lowestLine;
  explicit ConcentrationRange(std::vector<char> columns)
      : checked(std::move(columns)), lowest(checked.size(), 0.0), highest(checked.size(), 0.0),
        lowestLine(checked.size(), 0) {}
  void note(int k, double v, long line) {
    if (v < lowest[k]) lowest[k] = v, lowestLine[k] = line;
    highest[k] = std::max(highest[k], v);
  }
};
constexpr double MaxUndershoot = 0.01;

void refuseNegativeConcentrations(const LineFile& in, const ConcentrationRange& range) {
  for (std::size_t k = 0; k < range.checked.size(); ++k)
    if (range.checked[k] && range.lowest[k] < -MaxUndershoot * range.highest[k])
      in.refuse("line %ld: the concentration %g of component %zu lies below 0 by more than %g of the largest, %g: no "
                "concentration\n",
                range.lowestLine[k], range.lowest[k], k, MaxUndershoot, range.highest[k]);
}

// Reads one line of `values` numbers per cell into rows[0..values-1][cell],
// and into `copy` when it is given and allocated; the values of the columns
// `range` checks are refused below 0 beyond an undershoot. The file must end
// there, or with a restart mark line when `mark` is given (which gets it).
void readCellLines(LineFile& in, int values, Table2<double>& rows, Table2<double>* copy,
                   ConcentrationRange* range = nullptr, std::string* mark = nullptr) {
  for (int c = 1; c <= NoCells; ++c) {
    if (!in.next()) in.refuse("the file ends before the line of cell %d of %d\n", c, NoCells);
    char what[40];
    std::snprintf(what, sizeof what, "cell %d", c);
    in.expectFields(values, what);
    for (int k = 0; k < values; ++k) {
      const double v = in.number(k);
      if (range) range->note(k, v, in.line());
      rows[k][c] = v;
      if (copy && copy->allocated()) (*copy)[k][c] = v;
    }
  }
  if (range) refuseNegativeConcentrations(in, *range);
  if (!in.next()) return;
  if (mark && isRestartMarkLine(in.text().c_str())) {
    *mark = in.text();
    while (!mark->empty() && std::isspace(static_cast<unsigned char>(mark->back()))) mark->pop_back();
    if (!in.next()) return;
  }
  in.refuse("line %ld lies beyond the lines of the %d cells of the grid\n", in.line(), NoCells);
}

// Opens a restart file for reading (for letter `letter`). A missing one sets
// the status text `status` (with the name for a %s) and is logged: the run
// goes on without it, from the values it has, unless another process of a
// chain has its own.
std::FILE* openRestart(const char* name, const char* status, char letter) {
  std::FILE* f = openInputFile(name);
  const int error = errno;
  requireRestartOnEveryBlock(name, f != nullptr, error, letter);
  errno = error;
  if (!f) {
    setStatus(status, name);
    logWrite("Warning: have not used the '%s' file: it cannot be opened (%s)\n", name, std::strerror(errno));
  }
  return f;
}

// ---- compres and con2res -------------------------------------------------------

// Each block of a chain reads and writes its own compres ("compres.mpiN"):
// the blocks differ in cells, so one shared file would hold the last
// writer's block only.
void readCompres() {
  char name[FileNameSize];
  processFileName(name, sizeof name, "compres", "");
  std::FILE* f = openRestart(name, "could not open '%s' file ", 'O');
  if (!f) return;
  LineFile in(f, name);
  // Every component is a concentration but the water temperature (component
  // 0 with F 67 1), which may lie below 0 degrees.
  std::vector<char> concentrations(static_cast<std::size_t>(FSets.NoComponents), 1);
  if (FSets.TemperatureFlag == kTemperatureComponent && !concentrations.empty()) concentrations[0] = 0;
  ConcentrationRange range(std::move(concentrations));
  std::string mark;
  readCellLines(in, FSets.NoComponents, Ccomp, nullptr, &range, &mark);
  checkRestartMark(name, mark);
  ComponentsRestarted = true;
  setStatus("have read '%s' file ", name);
}

void readCon2res() {
  char name[FileNameSize];
  processFileName(name, sizeof name, "con2res", "");
  std::FILE* f = openRestart(name, "have not used file '%s' ", 'O');
  if (!f) return;
  LineFile in(f, name);
  int cells = 0, sizes = 0;
  if (!in.next() || in.fields() != 2 || !in.integer(0, cells) || !in.integer(1, sizes))
    in.refuse("the header line with the numbers of cells and sizes cannot be read\n");
  if (cells != NoCells || sizes != GSets.NoSizes) {
    logWrite("Error reading %s file\n", name);
    logWrite("con2res: No. cells = %d, no. sizes = %d\n", cells, sizes);
    stopRun(-1, "Unstruc/control file: No. cells = %d, no. sizes = %d\n", NoCells, GSets.NoSizes);
  }
  std::string mark;
  readCellLines(in, GSets.NoSizes + 1, conc, &conc_old, nullptr, &mark);
  checkRestartMark(name, mark);
  setStatus("have read '%s' file ", name);
}

// Logs a file that could not be written and gives the writer's result.
int writeFailed(const char* name, const char* status, int result) {
  const int error = errno;
  setStatus(status, name);
  logWrite("Error: the file '%s' could not be written (%s); a file of that name is kept as it was\n", name,
           std::strerror(error));
  return result;
}

// Opens a concentration file: with P 9 the first free numbered name (width
// 3; `blockPrefix` in block mode when given), else `fixedName`.
std::FILE* createConcentrationFile(char* name, std::size_t size, const char* prefix, const char* blockPrefix,
                                   const char* fixedName) {
  if (numberedOutputOn()) return tryCreateNumbered(name, size, prefix, blockPrefix, 3, "");
  std::snprintf(name, size, "%s", fixedName);
  return openReplacement(name);
}

// ---- fracres -------------------------------------------------------------------

// The bed layers of a fracres line, in file order: the active layer 1 and
// layer 0 below it, or with F 37 = 3 and more than two layers every layer
// from the top one down.
bool manyLayers() { return FSets.FlagTSC >= kSedimentLayers && FSets.NoBedLayers != 2; }

std::vector<int> fracresLayers() {
  std::vector<int> layers;
  if (manyLayers()) {
    for (int l = FSets.NoBedLayers - 1; l >= 0; --l) layers.push_back(l);
  } else {
    layers = {1, 0};
  }
  return layers;
}

// The size fractions of one layer must sum to 1 within 0.001; the layer
// thickness in slot 0 does not count.
bool fractionsSumToOne(double sum) { return sum >= 0.999 && sum <= 1.001; }

// A layer is never thinner than nothing nor thicker than any level range; a
// size fraction lies in 0..1, with the sum's tolerance above 1. A value
// outside would be stored, written to the bed restart and used as a bed.
constexpr double MaxLayerThickness = MaxLevelMagnitude;
constexpr double MaxSizeFraction = 1.001;

// Such a layer ends the run with the status of a negative bed layer, which
// the sediment loop's start gives it otherwise.
constexpr int BadLayerStatus = -44;

void checkLayerValue(const LineFile& in, int layer, int slot, double v) {
  if (slot == 0 && !(v >= 0 && v <= MaxLayerThickness))
    stopRun(BadLayerStatus, "Error reading the '%s' file: line %ld: the thickness %g of layer %d lies outside 0..%g m\n",
            in.name(), in.line(), v, layer, MaxLayerThickness);
  if (slot > 0 && !(v >= 0 && v <= MaxSizeFraction))
    stopRun(BadLayerStatus, "Error reading the '%s' file: line %ld: the fraction %g of size %d in layer %d lies outside "
            "0..1\n",
            in.name(), in.line(), v, slot, layer);
}

// The bed cells a file gave lines for, and the lines for columns without
// a bed cell, which give nothing.
struct FracresCoverage {
  std::vector<char> given;
  long emptyColumnLines = 0, firstEmptyColumnLine = 0;
  int firstEmptyI = 0, firstEmptyJ = 0;
};

// Reads one fracres line: the column (i, j), then the layer values of its
// bed cell. A column without a bed cell keeps nothing from its line.
void readFracresLine(const LineFile& in, const std::vector<int>& layers, FracresCoverage& coverage) {
  int i, j;
  if (in.fields() < 2 || !in.integer(0, i) || !in.integer(1, j))
    in.refuse("line %ld does not start with the grid indexes i and j\n", in.line());
  if (i < 0 || i > GSets.NoGridI + 1 || j < 0 || j > GSets.NoGridJ + 1)
    in.refuse("line %ld names the column i = %d, j = %d outside i 0..%d, j 0..%d\n", in.line(), i, j, GSets.NoGridI + 1,
              GSets.NoGridJ + 1);
  const int slots = GSets.NoSizes + 1;
  in.expectFields(2 + static_cast<int>(layers.size()) * slots, "the grid indexes and the layer values");

  const int b = pointbed[i][j];
  if (b < 1) {
    if (coverage.emptyColumnLines++ == 0) {
      coverage.firstEmptyColumnLine = in.line();
      coverage.firstEmptyI = i;
      coverage.firstEmptyJ = j;
    }
    return;
  }
  int k = 2;
  for (const int layer : layers) {
    double sum = 0;
    for (int slot = 0; slot < slots; ++slot, ++k) {
      const double v = in.number(k);
      checkLayerValue(in, layer, slot, v);
      BSedDistrib[layer][slot][b] = v;
      if (slot > 0) sum += v;
    }
    if (fractionsSumToOne(sum)) continue;
    char what[120];
    if (manyLayers())
      std::snprintf(what, sizeof what, "Error in fracres, i=%d,j=%d, layer %d, sum of fractions = %lf\n", i, j, layer,
                    sum);
    else
      std::snprintf(what, sizeof what, "Error in fracres, i=%d,j=%d, sum of fractions = %lf\n", i, j, sum);
    stopRun(-3, "%sThe layer stands on line %ld of the '%s' file; its size fractions must sum to 1\n", what,
            in.line(), in.name());
  }
  coverage.given[b] = 1;
}

// Lines that stored nothing are told. A bed cell without a line refuses the
// file: it would keep the layers it had before the file was read (at the
// start, no thickness and the whole of size 1), which is not what the file
// meant.
void checkFracresCoverage(const char* name, const FracresCoverage& coverage) {
  if (coverage.emptyColumnLines > 0)
    logWrite("Warning: the '%s' file gives %ld lines for columns without a bed cell, the first on line %ld (i = %d, "
             "j = %d): they are not used\n",
             name, coverage.emptyColumnLines, coverage.firstEmptyColumnLine, coverage.firstEmptyI,
             coverage.firstEmptyJ);
  int missing = 0, first = 0;
  for (int b = 1; b <= NoBedCells; ++b)
    if (!coverage.given[b] && missing++ == 0) first = b;
  if (missing == 0) return;
  stopRun(-3,
          "Error reading the '%s' file: it gives no line for %d of the %d bed cells, the first the column i = %d, "
          "j = %d: every bed cell needs its line\n",
          name, missing, NoBedCells, Bkooi[first], Bkooj[first]);
}

// Returns 0, or 2 when the file is missing.
int readFracresFile() {
  char name[FileNameSize];
  processFileName(name, sizeof name, "fracres", "");
  // A bed of one grain size is wholly that size: no run writes a fracres
  // file for it, and a continued run (letters R and O) needs none.
  if (GSets.NoSizes <= 1 && access(name, F_OK) != 0) {
    requireRestartOnEveryBlock(name, false, ENOENT, 'O');
    logWrite("No %s file: the bed is of one grain size, so none is needed\n", name);
    return 2;
  }
  std::FILE* f = openRestart(name, "cannot open file %s ", 'O');
  if (!f) return 2;
  LineFile in(f, name);
  if (NoBedCells == 0) updateGridIndexes();
  if (NoBedCells == 0) in.refuse("the grid has no bed cells: letter O must come after the grid is read (letter U)\n");

  const std::vector<int> layers = fracresLayers();
  const long lineLimit = static_cast<long>(GSets.NoGridI) * GSets.NoGridJ * 20 + 1;
  long lines = 0;
  FracresCoverage coverage;
  coverage.given.assign(NoBedCells + 1, 0);
  std::string mark;
  while (in.next()) {
    // The restart mark closes the file.
    if (isRestartMarkLine(in.text().c_str())) {
      mark = in.text();
      while (!mark.empty() && std::isspace(static_cast<unsigned char>(mark.back()))) mark.pop_back();
      if (in.next()) in.refuse("line %ld lies beyond the restart mark that closes the file\n", in.line());
      break;
    }
    // More lines than a grid of this size can have columns is no file of it.
    if (++lines > lineLimit)
      in.refuse("line %ld lies beyond the %ld lines a file of this grid can hold\n", in.line(), lineLimit);
    readFracresLine(in, layers, coverage);
  }
  checkFracresCoverage(name, coverage);
  checkRestartMark(name, mark);
  FracresRead = 1;
  return 0;
}

}  // namespace

int readFracres() {
  if (FSets.NoComponents > 0) readCompres();
  if (transientSediment()) readCon2res();
  if (fracresSkipped()) return 0;
  return readFracresFile();
}

int writeCompres() {
  if (FSets.NoComponents <= 0) return -1;
  char name[FileNameSize], fixedName[FileNameSize];
  processFileName(fixedName, sizeof fixedName, "compres", "");
  std::FILE* f = createConcentrationFile(name, sizeof name, "compres.", "compres.mpi%d.", fixedName);
  if (!f) return writeFailed(name, "cannot open file '%s' ", 1);
  // Every digit of the double: a run continued from the file starts from
  // exactly the concentrations the writing run held. With seven digits a
  // process that moves a component by its light-dependent density (Q 81)
  // made the rounding grow to 1e-4 of the largest concentration in 10 steps.
  for (int c = 1; c <= NoCells; ++c) {
    for (int k = 0; k < FSets.NoComponents; ++k) std::fprintf(f, "%.16e ", Ccomp[k][c]);
    std::fprintf(f, "\n");
  }
  // The grid and moment of the restart set, after the last cell.
  std::fprintf(f, "%s\n", restartMarkLine().c_str());
  if (!closeWrittenOk(f)) return writeFailed(name, "cannot open file '%s' ", 1);
  setStatus("have written '%s' file ", name);
  return 0;
}

int writeCon2res() {
  for (int c = 1; c <= NoCells; ++c) {
    double sum = 0;
    for (int s = 1; s <= GSets.NoSizes; ++s) sum += conc[s][c];
    conc[0][c] = sum;
  }
  char name[FileNameSize], fixedName[FileNameSize];
  processFileName(fixedName, sizeof fixedName, "con2res", ".new");
  std::FILE* f = createConcentrationFile(name, sizeof name, "con2res.", "con2res.mpi%d.", fixedName);
  if (!f) return writeFailed(name, "cannot open file '%s' ", 1);
  std::fprintf(f, "%d %d\n", NoCells, GSets.NoSizes);
  for (int c = 1; c <= NoCells; ++c) {
    for (int s = 0; s <= GSets.NoSizes; ++s) std::fprintf(f, "%e ", conc[s][c]);
    std::fprintf(f, "\n");
  }
  // The grid and moment of the restart set, after the last cell.
  std::fprintf(f, "%s\n", restartMarkLine().c_str());
  if (!closeWrittenOk(f)) return writeFailed(name, "cannot open file '%s' ", 1);
  setStatus("have written 'con2res' file ");
  return 0;
}

// One line per bed cell, so every column that has bed layers is written
// once and the reader finds a bed cell for every line.
int writeFracres() {
  char name[FileNameSize];
  processFileName(name, sizeof name, "fracres", ".new");
  std::FILE* f = openReplacement(name);
  if (!f) return writeFailed(name, "cannot open file 'fracres' ", 2);
  const std::vector<int> layers = fracresLayers();
  for (int b = 1; b <= NoBedCells; ++b) {
    std::fprintf(f, "%d %d", Bkooi[b], Bkooj[b]);
    for (const int layer : layers)
      for (int slot = 0; slot <= GSets.NoSizes; ++slot) std::fprintf(f, " %lf", BSedDistrib[layer][slot][b]);
    std::fprintf(f, "\n");
  }
  std::fprintf(f, "%s\n", restartMarkLine().c_str());
  if (!closeWrittenOk(f)) return writeFailed(name, "cannot open file 'fracres' ", 2);
  return 0;
}

}  // namespace quelm
