// The flow result file: per cell the velocities, k, epsilon and pressure,
// per surface the mass flux; written as text or binary, read back by
// letter R as the restart of a later run.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "common/constants.h"
#include "common/input_file.h"
#include "common/log.h"
#include "common/ordered_lines.h"
#include "common/replace_file.h"
#include "common/stop.h"
#include "common/text_file.h"
#include "io/chain_joint.h"
#include "io/io.h"
#include "io/output_files.h"
#include "io/restart.h"
#include "model/arrays.h"
#include "model/grid_records.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"

namespace quelm {

namespace {

bool binaryResult() { return binaryResultAsked(); }

void setStatus(const char* text) {
  std::snprintf(StatusText, sizeof StatusText, "%s", text);
  updateStatus();
}

// ---- Writing ----------------------------------------------------------------

// Result lines each thread part formats before the parts' text is written.
constexpr int kLinesPerPart = 16384;

void writeText(std::FILE* f) {
  std::fprintf(f, "%s %lf seconds\n", "", Time);
  // A continued sediment run counts its steps on from the run it continues,
  // as bedres does.
  std::fprintf(f, "Results, iter = %d\n", BedStepsBefore + Iter);
  std::fprintf(f, "Residuals: %lf %lf %lf %lf %lf %lf\n", MaxResidual[1], MaxResidual[2], MaxResidual[3],
               MaxResidual[4], MaxResidual[5], MaxResidual[6]);
  std::fprintf(f, "Roughness : %lf\n", Roughness);
  // The grid and moment of the restart set, where readers pass over lines
  // without U, C and F.
  std::fprintf(f, "%s\n", restartMarkLine().c_str());
  std::fprintf(f, "U %d %d %d %d %d %d\n", NoPoints, NoCells3D, NoSurface3D, NoBlocks3D, NoConnections3D,
               NoConnSurfaces3D);
  std::fprintf(f, " i     u     v     w     k    e     p\n");
  // The lines are formatted in the run's thread parts: on a large grid the
  // formatting took longer than a dozen outer iterations in four parts.
  const int parts = std::max(1, FSets.NoThreads);
  writeOrderedLines(f, 1, NoCells3D, parts, kLinesPerPart, [](int c, char* line, std::size_t size) {
    // The pressure is written with every digit of the double: with the weight
    // in the vertical momentum it holds the hydrostatic part, whose vertical
    // differences balance the weight, and nine digits of it left the W
    // equation of a restarted converged run out of balance.
    return std::snprintf(line, size, "C %d %14.8e %14.8e %14.8e %14.8e %14.8e %.16e\n", c, U[c], V[c], W[c], Ck[c],
                         Ceps[c], Pres[c]);
  });
  writeOrderedLines(f, 1, NoSurface3D, parts, kLinesPerPart, [](int s, char* line, std::size_t size) {
    return std::snprintf(line, size, "F %d %14.8e\n", s, Fflux[s]);
  });
}

// The cell arrays written and read in the binary form, in file order.
Vec1<double>* const BinaryCellArrays[6] = {&U, &V, &W, &Ck, &Ceps, &Pres};

// The values, then the restart mark as a line of text after them: a reader
// of the values alone takes the bytes it needs and leaves the line.
void writeBinary(std::FILE* f) {
  for (Vec1<double>* a : BinaryCellArrays) std::fwrite(a->data(), sizeof(double), NoCells + 1, f);
  std::fwrite(Fflux.data(), sizeof(double), NoSurface + 1, f);
  std::fprintf(f, "%s\n", restartMarkLine().c_str());
}

}  // namespace

std::string resultGridNote(int resultCells, int gridFileCells, const char* gridFile) {
  if (resultCells < 1 || gridFileCells < 1 || resultCells == gridFileCells) return {};
  char text[700];
  std::snprintf(text, sizeof text,
                "Note: the last result written (letter M) holds the %d cells of the grid as the run left it, the "
                "grid built from the grid file '%s' (letter U) or written to it (letter H) %d: the columns changed "
                "their cell counts. A run continued from that result (letter R) needs the grid written with it: "
                "give the letter H after M in F 2 (it replaces '%s'), or keep the layers (F 94, F 209).\n",
                resultCells, gridFile, gridFileCells, gridFile);
  return text;
}

namespace {

// ---- Reading ----------------------------------------------------------------

void logSizeError(const int file[6]) {
  logWrite("Error reading result file, array size is not correct\n");
  logWrite("Number of cells in grid is %d, and number of cells in result file is %d\n", NoCells, file[1]);
  if (NoCells3D < NoCells && file[1] == NoCells3D) {
    // The writer leaves out the cells of the depth-averaged layer block
    // (F 68 1, F 311): no advice on the grid files would help.
    logWrite("The result file holds the %d cells of the three-dimensional blocks only: the %d cells of the "
             "depth-averaged layer block (F 68 1, F 311) are written into no result file, so a run on this grid "
             "cannot be continued with letter R; start it again from its start values\n",
             NoCells3D, NoCells - NoCells3D);
    return;
  }
  logWrite("First check if the result and bedres files are written at the same time\n");
  logWrite("If you are reading the 'result' file together with the \n");
  logWrite("'bedres' file, remember the 'bedres' file will only be \n");
  logWrite("read if the F 37 data set is larger than zero\n");
  const int grid[6] = {NoPoints, NoCells, NoSurface, NoBlocks, NoConnections, NoConnSurfaces};
  const char* const lines[6] = {"No. points in grid: %d, no. points in result file: %d\n",
                                "No. cells in grid: %d, no. cells in result file: %d\n",
                                "No. surfaces in grid: %d, no. surfaces in result file: %d\n",
                                "No. blocks in grid: %d, no. blocks in result file: %d\n",
                                "No. connections in grid: %d, no. connections in result file: %d\n",
                                "No. connecting surfaces in grid: %d, in result file: %d\n"};
  for (int n = 0; n < 6; ++n)
    if (grid[n] != file[n]) logWrite(lines[n], grid[n], file[n]);
  logWrite("MaxDepth = %lf\n", MaxDepth);
  logWrite("If you are reading an unstruc file that is written at the same time as the result file,\n");
  logWrite("then the F 112 data set should be removed from the control file\n");
  logWrite("Otherwise, the F 112 1 data set should be in the control file\n");
  logWrite("Another cause of this error can be if you are using an F 99 data set\n");
  logWrite("with an integer above 1\n");
  logWrite("Another possible fix is to use and F 209 data set in the control file.\n");
  logWrite("This must then be present and have the same value both at reading and writing the files.\n");
  logWrite("If none of these methods work, you can write the whole grid in the unstruc file by using\n");
  logWrite("an H at the end of the F 2 data set. Then read this file before reading the result file\n");
}

// True when the record just read is followed by its line end: the writer
// ends every record with one, and a file cut inside a number ends without.
bool recordEnded(std::FILE* f) {
  int ch = std::fgetc(f);
  while (ch == ' ' || ch == '\t' || ch == '\r') ch = std::fgetc(f);
  if (ch == '\n') return true;
  if (ch != EOF) std::ungetc(ch, f);
  return false;
}

// The records a text file must hold: the size line, and the values of every
// cell and every surface of the grid in memory. A restart from less would
// leave part of the grid with the values of the run before.
struct TextRecords {
  bool sizeLine = false;
  std::vector<char> cells, surfaces;
  TextRecords() : cells(NoCells + 1, 0), surfaces(NoSurface + 1, 0) {}
};

int firstMissing(const std::vector<char>& seen) {
  for (std::size_t n = 1; n < seen.size(); ++n)
    if (!seen[n]) return static_cast<int>(n);
  return 0;
}

// Ends the process on the record that starts at `at`: the reason, then the
// record's line.
[[noreturn]] void __attribute__((format(printf, 4, 5)))
refuseRecord(std::FILE* f, long at, const char* name, const char* fmt, ...) {
  char what[300];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(what, sizeof what, fmt, args);
  va_end(args);
  const std::string where = recordPlace(f, at);
  std::fclose(f);
  stopRun(-1, "Error reading result file '%s': %s, %s\n", name, what, where.c_str());
}

// The line a file that ends early ends on, for its refusal.
std::string lastLine(std::FILE* f) {
  std::rewind(f);
  long lineStart = 0, at = 0, lastStart = -1;
  for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f), ++at) {
    if (!std::isspace(c)) lastStart = lineStart;
    if (c == '\n') lineStart = at + 1;
  }
  if (lastStart < 0) return "";
  return ", the file ends with " + recordPlace(f, lastStart);
}

// Ends the process when the file did not hold every record.
void refuseUnlessComplete(const TextRecords& read, const char* name, const std::string& end) {
  if (!read.sizeLine)
    stopRun(-1, "Error reading result file '%s': it holds no size line (U): the file is empty or no result file\n",
            name);
  const long missingCells = std::count(read.cells.begin() + 1, read.cells.end(), 0);
  const long missingSurfaces = std::count(read.surfaces.begin() + 1, read.surfaces.end(), 0);
  if (missingCells == 0 && missingSurfaces == 0) return;
  stopRun(-1,
          "Error reading result file '%s': it is cut or incomplete: %ld of the %d cells (the first cell %d) and "
          "%ld of the %d surface fluxes (the first surface %d) have no values%s\n",
          name, missingCells, NoCells, firstMissing(read.cells), missingSurfaces, NoSurface,
          firstMissing(read.surfaces), end.c_str());
}

// Ends the process when the file holds more than white space after the
// flux of the last surface (an extra record, or a second file appended).
void refuseDataAfterLastRecord(std::FILE* f, const char* name) {
  if (!moreDataInFile(f)) return;
  const std::string where = recordPlace(f, std::ftell(f) - 1);
  std::fclose(f);
  stopRun(-1,
          "Error reading result file '%s': it holds more data after the flux of its last surface %d, %s: the "
          "file holds records beyond the %d cells and %d surfaces of the grid\n",
          name, NoSurface, where.c_str(), NoCells, NoSurface);
}

// Ends the process when the reading stopped at its step limit with records
// still to come.
void refuseRecordsBeyondStepLimit(std::FILE* f, const char* name, long long stepLimit) {
  for (int ch = std::fgetc(f); ch != EOF; ch = std::fgetc(f)) {
    if (ch != 'U' && ch != 'C' && ch != 'F') continue;
    const std::string where = recordPlace(f, std::ftell(f) - 1);
    std::fclose(f);
    stopRun(-1,
            "Error reading result file '%s': a record lies beyond the %lld steps that are read (G 1 grid lines "
            "i x j x (k + 1) x 20), %s\n",
            name, stepLimit, where.c_str());
  }
}

// The first line of a written file gives the time it was written at.
void readWrittenTime(std::FILE* f) {
  ResultFileTime = -1;
  const long start = std::ftell(f);
  char line[200];
  double time = 0;
  char unit[16] = {0};
  if (std::fgets(line, sizeof line, f) && std::sscanf(line, "%lf %15s", &time, unit) == 2 &&
      std::string_view(unit) == "seconds" && std::isfinite(time)) {
    ResultFileTime = time;
    return;
  }
  std::fseek(f, start, SEEK_SET);
}

// The restart mark among the lines before the size line ("" when none);
// the reading position is kept.
std::string markInHead(std::FILE* f) {
  const long start = std::ftell(f);
  std::string mark;
  char line[700];
  for (int n = 0; n < 6 && std::fgets(line, sizeof line, f); ++n) {
    if (line[0] == 'U') break;
    if (isRestartMarkLine(line)) {
      mark = line;
      while (!mark.empty() && std::isspace(static_cast<unsigned char>(mark.back()))) mark.pop_back();
      break;
    }
  }
  std::fseek(f, start, SEEK_SET);
  return mark;
}

// Reads the text file. Returns the number of C lines read. A file of another
// grid (logged with the size messages), a record cut short and a file that
// misses the values of a cell or surface end the process with -1.
int readText(std::FILE* f, const char* name) {
  readWrittenTime(f);
  const std::string mark = markInHead(f);
  const long long stepLimit = static_cast<long long>(GSets.NoGridI) * GSets.NoGridJ * (GSets.NoGridK + 1LL) * 20LL;
  TextRecords read;
  int cellLines = 0;
  long long step = 0;
  for (; step < stepLimit; ++step) {
    const int ch = std::fgetc(f);
    if (ch == EOF) break;
    const long at = std::ftell(f) - 1;
    if (ch == 'F') {
      int s = 0;
      double flux = 0;
      const int n = std::fscanf(f, "%d%lf", &s, &flux);
      if (n < 1) continue;
      if (!isSurface(s)) refuseRecord(f, at, name, "surface %d lies outside 1..%d", s, NoSurface);
      if (n < 2 || !recordEnded(f)) refuseRecord(f, at, name, "the line of surface %d is incomplete", s);
      // nan, inf and numbers beyond the range of a double (read as inf).
      if (!allPlausible({flux}))
        refuseRecord(f, at, name, "the flux of surface %d is not a finite number within %g", s, MaxValueMagnitude);
      Fflux[s] = flux;
      read.surfaces[s] = 1;
      // The last surface ends a file of the writer: anything after it is
      // no part of this grid's result.
      if (s == NoSurface) {
        refuseDataAfterLastRecord(f, name);
        break;
      }
    } else if (ch == 'U') {
      int file[6] = {-1, -1, -1, -1, -1, -1};
      std::fscanf(f, "%d%d%d%d%d%d", &file[0], &file[1], &file[2], &file[3], &file[4], &file[5]);
      const int grid[6] = {NoPoints, NoCells, NoSurface, NoBlocks, NoConnections, NoConnSurfaces};
      for (int n = 0; n < 6; ++n) {
        if (file[n] != grid[n]) {
          logSizeError(file);
          setStatus(" Error reading result file        ");
          std::fclose(f);
          stopRun(-1, "Error reading result file '%s': it was written for another grid\n", name);
        }
      }
      read.sizeLine = true;
    } else if (ch == 'C') {
      int c = 0;
      double u, v, w, k, eps, p;
      const int n = std::fscanf(f, "%d%lf%lf%lf%lf%lf%lf", &c, &u, &v, &w, &k, &eps, &p);
      if (n < 1) continue;
      if (!isCell(c)) refuseRecord(f, at, name, "cell %d lies outside 1..%d", c, NoCells);
      if (n < 7 || !recordEnded(f)) refuseRecord(f, at, name, "the line of cell %d is incomplete", c);
      if (!allPlausible({u, v, w, k, eps, p}))
        refuseRecord(f, at, name, "a value of cell %d is not a finite number within %g", c, MaxValueMagnitude);
      U[c] = u;
      V[c] = v;
      W[c] = w;
      Ck[c] = k;
      Ceps[c] = eps;
      Pres[c] = p;
      double gamma = 90.0 * k * k / (1e-20 + eps) + FSets.MinGamma + FSets.ArtEddyVisc;
      if (gamma > FSets.MaxGamma) gamma = FSets.MaxGamma;
      Cgamma[c] = gamma;
      CgammaVert[c] = gamma;
      read.cells[c] = 1;
      ++cellLines;
    }
  }
  if (step == stepLimit) refuseRecordsBeyondStepLimit(f, name, stepLimit);
  const bool complete = read.sizeLine && firstMissing(read.cells) == 0 && firstMissing(read.surfaces) == 0;
  const std::string end = complete ? "" : lastLine(f);
  std::fclose(f);
  refuseUnlessComplete(read, name, end);
  checkRestartMark(name, mark);
  return cellLines;
}

// Reads the binary file whole, after checking that it holds exactly the
// values of the current grid, so that a file of another grid changes nothing.
// The restart mark after the values of a binary file of `values` bytes and
// `size` in all: "" when the file ends with its values (written before the
// mark), false when what follows them is no single mark line.
bool binaryMark(std::FILE* f, long values, long size, std::string& mark) {
  mark.clear();
  if (size == values) return true;
  constexpr long MaxMarkBytes = 1024;
  if (size < values || size - values > MaxMarkBytes || std::fseek(f, values, SEEK_SET) != 0) return false;
  std::string tail(static_cast<std::size_t>(size - values), '\0');
  const bool read = std::fread(tail.data(), 1, tail.size(), f) == tail.size();
  std::rewind(f);
  if (!read || tail.back() != '\n' || !isRestartMarkLine(tail.c_str())) return false;
  tail.pop_back();
  if (!tail.empty() && tail.back() == '\r') tail.pop_back();  // a line end of another system
  if (tail.find_first_of("\n\r", 0) != std::string::npos || tail.find('\0') != std::string::npos) return false;
  mark = tail;
  return true;
}

void readBinary(std::FILE* f, const char* name) {
  const long expected =
      static_cast<long>(sizeof(double)) * (6L * (NoCells + 1L) + (NoSurface + 1L));
  long actual = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) actual = std::ftell(f);
  std::rewind(f);
  std::string mark;
  if (!binaryMark(f, expected, actual, mark)) {
    std::fclose(f);
    stopRun(-4,
            "Error reading '%s' file\n"
            "The file holds %ld bytes, the grid of %d cells and %d surfaces needs %ld bytes and the line of its "
            "restart mark\n",
            name, actual, NoCells, NoSurface, expected);
  }
  bool complete = true;
  for (Vec1<double>* a : BinaryCellArrays)
    complete = complete && std::fread(a->data(), sizeof(double), NoCells + 1, f) == static_cast<size_t>(NoCells + 1);
  complete = complete && std::fread(Fflux.data(), sizeof(double), NoSurface + 1, f) == static_cast<size_t>(NoSurface + 1);
  std::fclose(f);
  if (!complete) stopRun(-4, "Error reading '%s' file\n", name);
  // The process ends on a value that is not a finite number, so the arrays
  // read are never used.
  for (int c = 1; c <= NoCells; ++c)
    for (const Vec1<double>* a : BinaryCellArrays)
      if (!allPlausible({(*a)[c]}))
        stopRun(-4, "Error reading '%s' file\nA value of cell %d is not a finite number\n", name, c);
  for (int s = 1; s <= NoSurface; ++s)
    if (!allPlausible({Fflux[s]}))
      stopRun(-4, "Error reading '%s' file\nThe flux of surface %d is not a finite number\n", name, s);
  checkRestartMark(name, mark);
}

// The share of the water's weight that the vertical pressure differences
// of the field carry: the sum over cells with a cell below of the pressure
// difference to it, over the specific weight times the height difference.
// Near 1 when the pressure holds its hydrostatic part, near 0 when it holds
// the dynamic pressure alone; nan on a grid of one layer.
double hydrostaticShare() {
  double pressure = 0, weight = 0;
  for (int c = 1; c <= NoCells; ++c) {
    const int below = Ccellb[c];
    if (!isCell(below)) continue;
    pressure += Pres[below] - Pres[c];
    weight += kSpecificWeight * (Czcenter[c] - Czcenter[below]);
  }
  return weight > 0 ? pressure / weight : std::nan("");
}

// Warns when the pressure read holds the hydrostatic part and the run
// computes without the weight of the water in the W equation, or the other
// way round: the run then starts out of balance (a restart took a third
// more iterations than a cold start) and nothing else would say why.
void warnOnPressureKind(const char* name) {
  const double share = hydrostaticShare();
  if (std::isnan(share)) return;
  const bool fileHydrostatic = share > 0.5;
  // As the flow's sources decide it: the weight is left out with a yield block.
  const bool runHydrostatic = gravityInVerticalMomentum() && FSets.YieldBlockOption == kYieldBlockOff;
  if (fileHydrostatic == runHydrostatic) return;
  logWrite("Warning: the pressure read from '%s' %s its hydrostatic part (the vertical pressure differences "
           "carry %.2f of the weight of the water), but this run computes %s the weight of the water in the W "
           "equation (F 181 1 to 3, or F 36 1 and 11 to 17): it starts out of balance and may take more "
           "iterations than a cold start, or diverge; restart with the F 181 and F 36 of the run that wrote the "
           "file\n",
           name, fileHydrostatic ? "holds" : "does not hold", std::round(share * 100) / 100 + 0.0,
           runHydrostatic ? "with" : "without");
}

}  // namespace

void writeResultFile(int /*caller: changes nothing*/) {
  const bool binary = binaryResult();
  char name[FileNameSize];
  std::FILE* f;
  bool numbered = false;
  if (DebugDumpFlag == kDivergedFieldWritten) {
    processFileName(name, sizeof name, "result", ".csh");
    f = openOrStop(name, "cannot open file 'result' ", binary);
  } else if (numberedOutput()) {
    numbered = true;
    f = createNumbered(name, sizeof name, "result.", "result.mpi%d.", 4, "", binary);
  } else {
    std::snprintf(name, sizeof name, "%s", plainResultFileName().c_str());
    f = openOrStop(name, binary ? "cannot open file 'result' " : "cannot open file '%s' ", binary);
  }
  if (binary)
    writeBinary(f);
  else
    writeText(f);
  // The cyclic profile goes with the result, as one: both or neither.
  const bool restartResult = DebugDumpFlag != kDivergedFieldWritten && !WritingDivergedField;
  char profileName[FileNameSize];
  std::FILE* profile = restartResult ? writeCyclicProfile(name, numbered, profileName, sizeof profileName) : nullptr;
  if (!profile) {
    closeWritten(f, name);
    if (restartResult && !numbered) removeStaleCyclicProfile(name);
  } else if (numbered) {
    // The set of the write places both under one number.
    closeWritten(f, name);
    closeWritten(profile, profileName);
  } else {
    const char* reason = "";
    if (!commitReplacementPair(f, profile, &reason))
      stopRun(-3, "Error: could not write the '%s' file with its cyclic profile '%s' (%s); no profile of another "
                  "result stands beside it\n",
              name, profileName, reason);
  }
  std::snprintf(LastResultFileName, sizeof LastResultFileName, "%s", name);
}

std::string plainResultFileName() {
  if (numberedOutput()) return "";
  char name[FileNameSize];
  processFileName(name, sizeof name, binaryResult() ? "resultb" : "result", WritingDivergedField ? ".diverged" : "");
  return name;
}

void readResultFile() {
  char name[FileNameSize];
  int cellLines;
  if (binaryResult()) {
    processFileName(name, sizeof name, "resultb", "");
    std::FILE* f = openInputFile(name, true);
    if (!f) {
      std::snprintf(StatusText, sizeof StatusText, "cannot open file '%s' ", name);
      logWrite(" cannot open file '%s' for reading\n", name);
      updateStatus();
      stopRun(-3);
    }
    readBinary(f, name);
    cellLines = NoCells;
  } else {
    std::snprintf(StatusText2, sizeof StatusText2, " Readres-reading results ");
    logWrite(" In readres \n\n");
    updateStatus();
    processFileName(name, sizeof name, "result", "");
    std::FILE* f = openInputFile(name);
    const int error = errno;
    requireRestartOnEveryBlock(name, f != nullptr, error, 'R');
    if (!f) {
      std::snprintf(StatusText, sizeof StatusText, "cannot open file %s ", name);
      logWrite("Warning: have not been able to open the file '%s' for reading\n", name);
      updateStatus();
      return;
    }
    cellLines = readText(f, name);
    ResultReadOk = 1;
  }

  if (U_old.allocated()) {
    for (int c = 1; c <= NoCells; ++c) {
      U_old[c] = U[c];
      V_old[c] = V[c];
      W_old[c] = W[c];
      Pres_old[c] = Pres[c];
      Ck_old[c] = Ck[c];
      Ceps_old[c] = Ceps[c];
    }
  }
  readCyclicProfile(name);
  logWrite("Have read %d cell values from %s file\n", cellLines, name);
  warnOnPressureKind(name);
  FlowFieldReady = 1;
  setStatus(" Have finished reading 'result'");
  ReadingFlag = 0;
}

}  // namespace quelm
