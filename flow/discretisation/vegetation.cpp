// Vegetation drag: the profiles of the "vegdata" file, read once per
// process, interpolated in time and to every cell centre (Cporosity), and
// the drag they make in the U, V and W equations.
//
// The file is read one character at a time; a record letter (T, U, C, V, A)
// starts a record whose numbers are read free-format. Every column index is
// checked against the grid tables and every profile is read into buffers of
// the F 201 level count, so no record is stored outside Bveg.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/input_file.h"
#include "common/log.h"
#include "common/process.h"
#include "common/stop.h"
#include "common/text_file.h"
#include "flow/discretisation/sources.h"
#include "flow/discretisation/vegetation.h"
#include "grid/boxes.h"
#include "grid/column_walk.h"
#include "model/arrays.h"
#include "model/params.h"
#include "model/state.h"
#include "model/vegetation_state.h"

namespace quelm {

double vegetationProfileValue(Row<double> levels, Row<double> values, int count, double z, VegProfileForm form) {
  if (count < 1) return 0;
  const bool oneStep = form == VegProfileForm::OneStep;
  // A centre on the lowest level takes its value in either form, as the
  // segment above it gives at that level.
  if (z < levels[0] || (oneStep && z == levels[0])) return values[0];
  if (oneStep ? z > levels[count - 1] : z >= levels[count - 1]) return 0;
  for (int k = 1; k < count; ++k) {
    const bool inside = oneStep ? (levels[k - 1] < z && z <= levels[k]) : (levels[k - 1] <= z && z < levels[k]);
    if (!inside) continue;
    const double f = std::max(levels[k] - z, 0.0) / (levels[k] - levels[k - 1] + 1e-20);
    return values[k] * (1 - f) + values[k - 1] * f;
  }
  return 0;
}

VegTimeWeight vegetationTimeWeight(Row<double> times, int count, double time) {
  if (count < 2) return {0, 1};
  if (time <= times[0]) return {1, 0};
  if (time >= times[count - 1]) return {count - 1, 1};
  int t = 1;
  while (t < count - 1 && time >= times[t]) ++t;
  return {t, (time - times[t - 1]) / (times[t] - times[t - 1] + 1e-20)};
}

VegDrag vegetationDrag(int option, int equation, double parameter, double halfHeight, double speed, double velocity,
                       double area) {
  const double conductance = parameter * halfHeight * 1000 * std::fabs(speed) * area;
  VegDrag drag;
  switch (option) {
    case VegDragImplicit: drag.cap = conductance; break;
    // The force opposes the velocity, as the implicit form's does.
    case VegDragExplicit:
      if (equation != 3) drag.source = -conductance * velocity;
      break;
    default: break;
  }
  return drag;
}

namespace {

constexpr const char* VegFileName = "vegdata";

// The bed cell of column (i, j) with a place in Bveg, 0 for a column without
// cells or without one.
int vegBedCell(int i, int j) {
  const int bottom = columnFirstCell(i, j);
  if (bottom == 0) return 0;
  const int b = Cbed[bottom];
  return b >= 1 && static_cast<std::size_t>(b) < Bveg.size0() ? b : 0;
}

// The column numbers of vegdata are those of the whole grid. In a chain
// process r's column i is column i + offset of the whole grid, the offset
// being the columns of the blocks before it less the one each shares with
// the next; `last` is the whole grid's last column.
struct ChainColumns {
  int offset = 0, last = 0;
};

// From the interface lists, which place this process in the chain.
ChainColumns chainColumns() {
  ChainColumns chain{0, GSets.NoGridI + 1};
  if (MpiBlock <= 0 || NoProcesses < 2 || ChainLastColumn <= 0) return chain;
  chain.offset = ChainColumnOffset;
  chain.last = std::max(GSets.NoGridI + 1, ChainLastColumn + 1);
  return chain;
}

ChainColumns VegColumns;

// Inside the grid tables of the whole grid: lines 0..NoGridI + 1 (the
// chain's last column + 1), 0..NoGridJ + 1.
bool onGridTable(int i, int j) { return i >= 0 && i <= VegColumns.last && j >= 0 && j <= GSets.NoGridJ + 1; }

// This process's column of a vegdata column; one of another block of the
// chain lies outside its tables and has no cells here.
int ownColumn(int i) { return i - VegColumns.offset; }

class VegdataReader {
 public:
  explicit VegdataReader(std::FILE* f) : f_(f), levels_(FSets.NoVegLevels), values_(FSets.NoVegLevels) {}

  // Reads until the end of the file within the character limit: passes of
  // at most NoGridJ x 40 characters, a record counting as one; a capital
  // of a comment word ends its pass. A file with more beyond the limit is
  // refused, as the rest of it would be left unused.
  void read() {
    const long passes = static_cast<long>(FSets.NoVegTimeSteps) * GSets.NoGridI * 4;
    const long perPass = static_cast<long>(GSets.NoGridJ) * 40;
    for (long pass = 0; pass < passes; ++pass) {
      for (long n = 0; n < perPass; ++n) {
        const int ch = std::fgetc(f_);
        if (ch == EOF) return;
        recordAt_ = std::ftell(f_) - 1;
        if (!readRecord(ch)) break;
      }
    }
    if (moreDataInFile(f_)) {
      recordAt_ = std::ftell(f_) - 1;
      refuse(-4, "reading stopped after %ld passes of %ld characters (F 201's time steps and the grid's size set "
                 "them): the rest of the file would not be read",
             passes, perPass);
    }
  }

  int profileRecords() const { return records_; }
  char lastLetter() const { return letter_; }
  int lastI() const { return i_; }
  int lastJ() const { return j_; }

 private:
  // False when the record's column cannot be read.
  bool readRecord(int ch) {
    switch (ch) {
      case 'T': readTime(); return true;
      case 'U': readSizes(); return true;
      case 'C': return readColumnRecord();
      case 'V':
      case 'A': return readProfileRecord(static_cast<char>(ch));
      default: return true;
    }
  }

  // Ends the run with `code`, the reason and the place of the record being
  // read (its line and text), in the process log and on the standard error.
  [[noreturn]] void refuse(int code, const char* fmt, ...) __attribute__((format(printf, 3, 4))) {
    char reason[1024];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(reason, sizeof reason, fmt, args);
    va_end(args);
    const std::string where = recordPlace(f_, recordAt_);
    stopRun(code, "Error in vegdata file, %s: %s\n", where.c_str(), reason);
  }

  // A record takes its values and nothing more on the line it ends on.
  void requireRecordEnd(char letter) {
    if (!recordLineEnds(f_))
      refuse(-4, "the %c record holds more than its values on its line: an extra column, or bytes that are not "
                 "numbers",
             letter);
  }

  // A record before the first T record belongs to time step 0, so that a T
  // record after it starts step 1.
  int storeStep() {
    if (iTime < 0) iTime = 0;
    return iTime;
  }

  // False for a capital that begins a word of a comment ("Vegetation"): it
  // is passed over with a warning. A record letter followed by anything else
  // must be followed by its column.
  bool readColumn(char letter) {
    letter_ = letter;
    const int next = std::fgetc(f_);
    if (next != EOF) std::ungetc(next, f_);
    if (std::fscanf(f_, "%d %d", &i_, &j_) == 2) return true;
    if (std::isalpha(next)) {
      logWrite("Warning: the column of a %c record in the vegdata file cannot be read: the record is skipped\n",
               letter);
      return false;
    }
    refuse(-4, "the column \"i j\" of a %c record cannot be read", letter);
  }

  void readTime() {
    double time = 0;
    if (std::fscanf(f_, "%lf", &time) != 1 || !allPlausible({time}))
      refuse(-4, "the time of T record %d cannot be read as a finite number within %g s", iTime + 2,
             MaxValueMagnitude);
    requireRecordEnd('T');
    if (iTime + 1 >= FSets.NoVegTimeSteps) {
      logWrite("Error in Vegdata file: number of time steps is larger than what is given on the F 201 data set\n");
      refuse(-4, "T record %d is beyond the %d time steps of F 201", iTime + 2, FSets.NoVegTimeSteps);
    }
    ++iTime;
    // The steps are weighted by the interval that holds the time: their
    // times must rise.
    if (iTime > 0 && time <= VegTime[iTime - 1])
      refuse(-8, "time %g of time step %d is not above the time %g of the step before", time, iTime + 1,
             VegTime[iTime - 1]);
    VegTime[iTime] = time;
  }

  void readSizes() {
    int variables = 0, levels = 0, steps = 0;
    const int n = std::fscanf(f_, "%d %d %d", &variables, &levels, &steps);
    if (n != 3 || variables != FSets.NoVegVariables || levels != FSets.NoVegLevels || steps != FSets.NoVegTimeSteps) {
      sharedLogWrite("Error in Vegdata file: U data set does not correspond with F 201 data set in control file\n");
      refuse(-5, "the U record does not give F 201's counts %d %d %d", FSets.NoVegVariables, FSets.NoVegLevels, FSets.NoVegTimeSteps);
    }
    requireRecordEnd('U');
    VegURecordRead = 1;
  }

  // C: the level row and every variable of a column at the current step.
  bool readColumnRecord() {
    if (!readColumn('C')) return false;
    const int step = storeStep();
    if (!onGridTable(i_, j_)) {
      sharedLogWrite("Error in Vegdata file: C record for column (%d,%d) at time step %d lies outside the grid "
                     "lines 0..%d, 0..%d\n",
                     i_, j_, step, VegColumns.last, GSets.NoGridJ + 1);
      refuse(-7, "C record for column (%d,%d) lies outside the grid lines 0..%d, 0..%d", i_, j_, VegColumns.last,
             GSets.NoGridJ + 1);
    }
    VegRecordKind |= 2;
    const int b = vegBedCell(ownColumn(i_), j_);
    for (int v = 0; v <= FSets.NoVegVariables; ++v)
      for (int k = 0; k < FSets.NoVegLevels; ++k) {
        double x = 0;
        if (std::fscanf(f_, "%lf", &x) != 1 || !allPlausible({x})) {
          sharedLogWrite("Error in Vegdata file, line i=%d, j=%d, timestep=%d, var=%d, level=%d\n", i_, j_, step, v,
                         k);
          refuse(-7, "value %d of variable %d of the C record for column (%d,%d) is not a finite number within %g",
                 k + 1, v, i_, j_, MaxValueMagnitude);
        }
        if (b > 0) Bveg[b][step][v][k] = x;
      }
    requireRecordEnd('C');
    return true;
  }

  // Reads `count` numbers into `into`; returns how many were read.
  int readNumbers(std::vector<double>& into) {
    int n = 0;
    while (n < static_cast<int>(into.size()) && std::fscanf(f_, "%lf", &into[n]) == 1) ++n;
    return n;
  }

  [[noreturn]] void refuseProfile(const char* why) {
    sharedLogWrite("Error for cell (%d,%d) at time %d\n", i_, j_, iTime + 1);
    sharedLogWrite("%s", why);
    std::string reason = why;
    if (!reason.empty() && reason.back() == '\n') reason.pop_back();
    refuse(-8, "%c record for column (%d,%d): %s", letter_, i_, j_, reason.c_str());
  }

  // V or A: the levels and the parameter values of a column at the current
  // step, which also set the column's Cporosity.
  bool readProfileRecord(char letter) {
    if (!readColumn(letter)) return false;
    ++records_;
    if (!onGridTable(i_, j_))
      refuse(-4, "%c record %d names column (%d,%d), outside the grid lines 0..%d, 0..%d", letter, records_, i_, j_,
             VegColumns.last, GSets.NoGridJ + 1);
    if (readNumbers(levels_) < FSets.NoVegLevels) {
      sharedLogWrite("Error for cell (%d,%d) at time %d\n", i_, j_, iTime + 1);
      sharedLogWrite("Have not read sufficient number of levels\n");
    }
    if (readNumbers(values_) < FSets.NoVegLevels) refuseProfile("Have not read sufficient number of vegparam values\n");
    for (int k = 0; k < FSets.NoVegLevels; ++k)
      if (!std::isfinite(levels_[k]) || !std::isfinite(values_[k]))
        refuseProfile("A level or a vegparam value is not a finite number\n");
    for (int k = 0; k < FSets.NoVegLevels; ++k)
      if (!plausibleLevel(levels_[k]) || !allPlausible({values_[k]}))
        refuseProfile("A level lies beyond 1e6 m or a vegparam value beyond 1e12 in magnitude\n");
    for (int k = 1; k < FSets.NoVegLevels; ++k)
      if (levels_[k] < levels_[k - 1] + 1e-10) {
        sharedLogWrite("Error for cell (%d,%d) at time %d\n", i_, j_, iTime + 1);
        sharedLogWrite("Levels must be given in rising order\n");
        sharedLogWrite("Lev[%d] = %lf, Lev[%d] = %lf\n", k - 1, levels_[k - 1], k, levels_[k]);
        refuse(-8, "%c record for column (%d,%d): levels must be given in rising order: Lev[%d] = %lf, Lev[%d] = %lf",
               letter, i_, j_, k - 1, levels_[k - 1], k, levels_[k]);
      }
    requireRecordEnd(letter);
    std::fscanf(f_, "\n");
    VegRecordKind |= letter == 'V' ? 1 : 2;
    const int step = storeStep();
    storeProfile(ownColumn(i_), j_, step);
    // A column under a nested window has no cells of its own: the window's
    // fine columns in it take its plants.
    const ColumnRange fine = windowColumnsUnder(ownColumn(i_), j_);
    if (!fine.empty())
      for (int i = fine.i1; i <= fine.i2; ++i)
        for (int j = fine.j1; j <= fine.j2; ++j) storeProfile(i, j, step);
    return true;
  }

  // The profile just read as column (i, j)'s at time step `step`, with the
  // parameter of its cells; nothing for a column without cells.
  void storeProfile(int i, int j, int step) {
    const int b = vegBedCell(i, j);
    if (b == 0) return;
    for (int k = 0; k < FSets.NoVegLevels; ++k) {
      Bveg[b][step][0][k] = levels_[k];
      Bveg[b][step][1][k] = values_[k];
    }
    const Row<double> lev(levels_.data(), levels_.size()), val(values_.data(), values_.size());
    forEachColumnCell(i, j, [&](int c) {
      Cporosity[c] = vegetationProfileValue(lev, val, FSets.NoVegLevels, Czcenter[c], VegProfileForm::OneStep);
    });
  }

  std::FILE* f_;
  std::vector<double> levels_, values_;
  int records_ = 0;
  char letter_ = ' ';
  int i_ = 0, j_ = 0;
  long recordAt_ = -1;  // the offset of the record being read
};

void readVegdata() {
  VegRecordKind = 0;
  iTime = -1;
  VegURecordRead = 0;
  OpenFile f(openInputFile(VegFileName));
  if (!f)
    stopRun(-4, "Error: cannot open the vegdata file, which F 115 asks for ('%s': %s)\n", VegFileName,
            std::strerror(errno));
  for (int c = 0; c <= NoCells; ++c) Cporosity[c] = 0;
  VegColumns = chainColumns();

  VegdataReader reader(f.get());
  reader.read();
  f.reset();
  VegdataRead = 1;
  if (VegURecordRead == 0 && (FSets.NoVegVariables != 1 || FSets.NoVegLevels != 4 || FSets.NoVegTimeSteps != 1))
    stopRun(-6, "Error in Vegdata file, U data set is missing\n");
  // F 115 asks for vegetation: a file without a profile would run without
  // any, as if F 115 were not given.
  if (VegRecordKind == 0)
    stopRun(-4, "Error in vegdata file: it holds no V, A or C record, so no column has vegetation, while F 115 asks "
                "for its drag\n");
  if (FSets.DebugLetter == 'D') {
    logWrite("Have read %d data sets from vegdata file\n", reader.profileRecords());
    logWrite("Last parameters: %c %d %d\n", reader.lastLetter(), reader.lastI(), reader.lastJ());
  }
  if (FSets.NoVegTimeSteps >= 2 && iTime + 1 != FSets.NoVegTimeSteps) {
    logWrite("Error in vegdata file: %d time steps given, while the\n", iTime + 1);
    stopRun(-8, "F 201 data set in the control file specifies %d data sets\n", FSets.NoVegTimeSteps);
  }
}

// The parameter at level z of bed cell b's profiles for the current time.
double porosityAt(int b, double z) {
  const Cube<double> steps = Bveg[b];
  if (FSets.NoVegTimeSteps == 1)
    return vegetationProfileValue(steps[0][0], steps[0][1], FSets.NoVegLevels, z, VegProfileForm::OneStep);
  const auto form = VegProfileForm::SeveralSteps;
  return midt * vegetationProfileValue(steps[iTime][0], steps[iTime][1], FSets.NoVegLevels, z, form) +
         (1 - midt) * vegetationProfileValue(steps[iTime - 1][0], steps[iTime - 1][1], FSets.NoVegLevels, z, form);
}

// Debug letter D: a value far outside what a vegetation parameter can be,
// with the profiles it came from.
void reportPorosity(int c, int i, int j, int b) {
  logWrite("Error in setting porosity: value (%d) = %le \n", c, Cporosity[c]);
  logWrite("i=%d,j=%d,b=%d,nx=%d,ny=%d,iTime=%d\n", i, j, b, GSets.NoGridI + 2, GSets.NoGridJ + 2, iTime);
  logWrite("midt = %le,\n", midt);
  const Cube<double> steps = Bveg[b];
  for (int k = 0; k < FSets.NoVegLevels && k < 4; ++k) {
    logWrite("Bveg[b][iTime][0][%d] = %le,Bveg[b][iTime][1][%d] = %le\n", k, steps[iTime][0][k], k, steps[iTime][1][k]);
    if (iTime >= 1)
      logWrite("Bveg[b][iTime-1][0][%d] = %le,Bveg[b][iTime-1][1][%d] = %le\n", k, steps[iTime - 1][0][k], k,
               steps[iTime - 1][1][k]);
  }
}

void setPorosity() {
  const VegTimeWeight at = vegetationTimeWeight(Row<double>(VegTime.data(), VegTime.size()), FSets.NoVegTimeSteps, Time);
  iTime = at.step;
  midt = at.weight;
  for (int i = 2; i <= GSets.NoGridI + 1; ++i)
    for (int j = 2; j <= GSets.NoGridJ + 1; ++j) {
      const int b = vegBedCell(i, j);
      if (b == 0) continue;
      forEachColumnCell(i, j, [&](int c) {
        Cporosity[c] = porosityAt(b, Czcenter[c]);
        if (FSets.DebugLetter == 'D' && (Cporosity[c] < -1e7 || Cporosity[c] > 1e6)) reportPorosity(c, i, j, b);
      });
    }
}

}  // namespace

void addVegetationTerms() {
  if (VegdataRead == 0) readVegdata();
  setPorosity();
  if (Equation < 1 || Equation > 3) return;
  const Vec1<double>& velocity = Equation == 1 ? U : (Equation == 2 ? V : W);
  const bool byArea = VegRecordKind == 2;
  for (int c = 1; c <= NoCells; ++c) {
    // Per area, the drag acts on the plants standing in the cell: its height
    // times its plan area, not the area of a sloping bed face.
    const double area = byArea ? std::fabs(Fareaz[Csurfb[c]]) : 1.0;
    const double speed = std::sqrt(U[c] * U[c] + V[c] * V[c] + W[c] * W[c]);
    const VegDrag drag =
        vegetationDrag(FSets.VegetationOption, Equation, Cporosity[c], Ckdist[c], speed, velocity[c], area);
    Cap[c] += drag.cap;
    Csource[c] += drag.source;
  }
}

}  // namespace quelm
