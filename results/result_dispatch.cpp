// The result dispatcher: at one moment of the computation writes every
// result file that the switches of F 329, F 48 and F 212 ask for, in a fixed
// order, and the small diagnostic files it owns.
#include "results/result_dispatch.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/log.h"
#include "common/replace_file.h"
#include "common/stop.h"
#include "control/control.h"
#include "export/export.h"
#include "grid/column_walk.h"
#include "io/io.h"
#include "io/output_files.h"
#include "io/restart.h"
#include "model/arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "common/output_file.h"

namespace quelm {

namespace {

// A file is asked for by its F 329 position or by one of its F 48 codes.
bool asked(WriteFilePosition position, std::initializer_list<OutputCode> codes) {
  if (writeFileAsked(position)) return true;
  for (OutputCode code : codes)
    if (OutputOption == code) return true;
  return false;
}

bool isBottom(int c) { return Ccellb[c] == 0; }

// The first cell of the computed range; cell 0 is no cell.
int firstCell() { return FirstCell < 1 ? 1 : FirstCell; }

// ---- Tuplo point file --------------------------------------------------------

const ResultOutput TuploFile{"TuploPkt", ".dat", "tuplo_", "tuplo_mpi%d_", 5, ".dat"};

void writeTuplo() {
  char name[FileNameSize];
  std::FILE* f = openResultOutput(name, sizeof name, TuploFile, "cannot open file 'TuploPtk.dat' ");
  for (int c = 1; c <= NoCells; ++c)
    std::fprintf(f, "%lf %lf %lf %lf %lf %lf %lf %lf %lf %lf %le\n", Cxcenter[c], Cycenter[c], Czcenter[c], U[c], V[c],
                 W[c], Pres[c], Ck[c], Ceps[c], Cgamma[c], conc[0][c]);
  closeWritten(f, name);
}

// ---- beddata.sim and the dromek outline ----------------------------------------

constexpr const char* BeddataStem = "beddata";
constexpr const char* DromekStem = "dromek";
constexpr const char* HabitatStem = "habitat";

void writeBeddata() {
  char name[FileNameSize];
  processFileName(name, sizeof name, BeddataStem, ".sim");
  std::FILE* f = openReplacementOrStop(name);
  for (int c = 1; c <= NoCells; ++c)
    if (isBottom(c)) std::fprintf(f, "%lf %lf %lf\n", Cxcenter[c], Cycenter[c], Czcenter[c] - Ckdist[c]);
  commitReplacementOrStop(f);
}

void writeDromek() {
  char name[FileNameSize];
  processFileName(name, sizeof name, DromekStem, "");
  std::FILE* f = openReplacementOrStop(name);
  for (int c = 1; c <= NoCells; ++c) {
    if (!isBottom(c)) continue;
    // Sides s, e, n, w with the two bottom corners of their edge.
    const struct {
      const Vec1<int>& neighbour;
      const Vec1<int>& cornerA;
      const Vec1<int>& cornerB;
    } sides[4] = {{Ccells, Cpoint2, Cpoint1}, {Ccelle, Cpoint2, Cpoint3}, {Ccelln, Cpoint4, Cpoint3},
                  {Ccellw, Cpoint1, Cpoint4}};
    for (const auto& side : sides) {
      if (side.neighbour[c] != 0) continue;
      const int a = side.cornerA[c], b = side.cornerB[c];
      std::fprintf(f, "%lf %lf\n", 0.5 * (Px[a] + Px[b]), 0.5 * (Py[a] + Py[b]));
    }
  }
  commitReplacementOrStop(f);
}

// ---- Habitat table -------------------------------------------------------------

// Class 0..19 of value x on the scale 0..xmax.
int habitatClass(double x, double xmax) {
  if (xmax == 0) return 0;
  int k = static_cast<int>(x * 20.0 / xmax - 0.01);
  if (k > 19) k = 19;
  if (k < 0) k = 0;
  return k;
}

// Returns false when the file cannot be created.
bool writeHabitat() {
  struct Column {
    double depth, speed;
  };
  auto column = [](int c) {
    double h = 0, s = 0;
    forEachCellFrom(c, Ccellt, [&](int m) {
      h += Ckdist[m];
      s += Ckdist[m] * std::sqrt(U[m] * U[m] + V[m] * V[m]);
    });
    // A column without height has no speed.
    return Column{2 * h, h > 0 ? s / h : 0.0};
  };

  double dmax = 0, vmax = 0;
  for (int c = firstCell(); c <= LastCell; ++c) {
    if (!isBottom(c)) continue;
    const Column col = column(c);
    if (col.depth > dmax) dmax = col.depth;
    if (col.speed > vmax) vmax = col.speed;
  }
  double depthArea[20] = {0}, speedArea[20] = {0};
  for (int c = firstCell(); c <= LastCell; ++c) {
    if (!isBottom(c)) continue;
    const Column col = column(c);
    // The area of the bed face each class covers.
    const double area = Fareas[Csurfb[c]];
    depthArea[habitatClass(col.depth, dmax)] += area;
    speedArea[habitatClass(col.speed, vmax)] += area;
  }

  char name[FileNameSize];
  processFileName(name, sizeof name, HabitatStem, "");
  std::FILE* f = openReplacementOrStop(name);
  std::fprintf(f, "Depth (m), area (m2), velocity (m/s), area(m2)\n");
  for (int k = 0; k < 20; ++k)
    std::fprintf(f, "%lf %lf %lf %lf\n", (k + 1) * dmax / 20, depthArea[k], (k + 1) * vmax / 20, speedArea[k]);
  commitReplacementOrStop(f);
  return true;
}

// ---- rezizo.spe diagnostics ------------------------------------------------------

// Both diagnostics go to one file; the second of one call is appended, so
// that asking for both keeps both.
// A file that cannot be opened ends the run with -3 and the reason.
std::FILE* openSpe(bool append, char (&name)[FileNameSize]) {
  processFileName(name, sizeof name, "rezizo", ".spe");
  return openOutputOrStop(name, append ? OutputStart::Append : OutputStart::Anew);
}

// The part of the bed area whose slope along the surface flow exceeds 17 degrees.
bool writeSlopingFraction() {
  char name[FileNameSize];
  std::FILE* f = openSpe(false, name);
  double sloping = 0, flat = 0;
  for (int b = firstCell(); b <= LastCell; ++b) {
    if (!isBottom(b)) continue;
    const int t = topCellOf(b);
    const int s = Csurfb[b];
    const double nx = FvecX[s], ny = FvecY[s];
    const double cosine =
        (ny * V[t] + U[t] * nx) / std::sqrt(1e-20 + (U[t] * U[t] + V[t] * V[t]) * (ny * ny + nx * nx));
    const double angle = cosine * std::acos(FvecZ[s]);
    // The share of the bed's own area that slopes.
    if (angle > 0.2967)
      sloping += Fareas[s];
    else
      flat += Fareas[s];
    // The cells of a column are numbered upwards: go on after its top cell.
    // A column numbered otherwise never moves the loop backwards.
    if (t > b) b = t;
  }
  std::fprintf(f, "Fraction of sloping area: %lf\n", sloping / (sloping + flat + 1e-20));
  closeOutputOrStop(f, name);
  return true;
}

// The discharge through the east faces of one cross-section of block 1:
// that of column line iLast / 2 - 1, walked across from the column
// jLast / 2 - 1, each held inside the block's columns (on a block of 4 or
// fewer columns across, jLast / 2 - 1 is the first grid line, which has no
// cells, and the check read 0 on a channel carrying its flow).
bool writeDischargeCheck(bool append) {
  char name[FileNameSize];
  std::FILE* f = openSpe(append, name);
  const Block& block = Blocks[1];
  double fluxSum = 0, velocityArea = 0;
  const int i = std::clamp(block.iLast / 2 - 1, block.iFirst, std::max(block.iFirst, block.iLast));
  const int j = std::clamp(block.jLast / 2 - 1, block.jFirst, std::max(block.jFirst, block.jLast));
  int c = columnFirstCell(i, j);
  if (c >= 1) {
    c = topCellOf(c);
    for (int steps = 0; isCell(Ccells[c]) && steps < NoCells; ++steps) c = Ccells[c];
    for (int line = 0; isCell(c) && line < NoCells; ++line) {
      for (int d = c, steps = 0; isCell(d) && steps < NoCells; ++steps) {
        const int s = Csurfe[d];
        fluxSum += Fflux[s];
        velocityArea += U[d] * Fareas[s];
        d = Ccellb[d];
      }
      c = Ccelln[c];
    }
  }
  std::fprintf(f, "Discharge (l/s): flux: %lf, velocity*area: %lf\n", fluxSum, 1000 * velocityArea);
  closeOutputOrStop(f, name);
  return true;
}

bool bedresPossible() {
  return writeFileSet(kWriteBedres) && NoBedCells > 0 && Bcellt.allocated() && Broughness.allocated() &&
         Bformheight.allocated() && BSedDistrib.allocated();
}

bool tecplotPlanAsked() {
  return asked(kWriteTecplotPlan,
               {kOutputTecplotPlan, kOutputTecplotPlanAndFE, kOutputTecplotPlan2, kOutputTecplotPlanAndFE2});
}
bool tecplotFEAsked() {
  return asked(kWriteTecplotFE, {kOutputTecplotPlanAndFE, kOutputTecplotFE, kOutputTecplotPlanAndFE2, kOutputTecplotFE2});
}
bool paraView3DAsked() { return asked(kWriteParaView3D, {kOutputParaView3D, kOutputParaView3D2}); }
bool paraViewPlanAsked() { return asked(kWriteParaViewPlan, {kOutputParaViewPlan, kOutputParaViewPlan2}); }
bool tuploAsked() { return asked(kWritePointFile, {kOutputPointFile}); }
bool beddataAsked() { return asked(kWriteBeddata, {kOutputBeddata}); }
bool dromekAsked() { return asked(kWriteDromek, {kOutputDromek}); }
bool habitatAsked() { return writeFileSet(kWriteHabitat) || OutputOption == kOutputHabitat; }

std::string processName(const char* stem, const char* extension) {
  char name[FileNameSize];
  processFileName(name, sizeof name, stem, extension);
  return name;
}

// The files that writeResults writes under a name of their own, as it would
// write them now. Numbered files never replace one, and the files of one
// block or of the interpol points depend on what the run reads.
std::vector<std::string> plainResultNames() {
  std::vector<std::string> names;
  auto add = [&names](bool wanted, const std::string& name) {
    if (wanted && !name.empty()) names.push_back(name);
  };
  add(writeFileAsked(kWriteResultFile), plainResultFileName());
  // Its cyclic profile is written with it, or an earlier one removed.
  if (!plainResultFileName().empty()) add(writeFileAsked(kWriteResultFile), plainResultFileName() + ".cyclic");
  add(tecplotPlanAsked(), plainViewerFileName(ViewerFile::TecplotPlan));
  add(tecplotFEAsked(), plainViewerFileName(ViewerFile::TecplotCells));
  add(paraView3DAsked(), plainViewerFileName(ViewerFile::ParaView3D));
  add(paraViewPlanAsked(), plainViewerFileName(ViewerFile::ParaViewPlan));
  add(tuploAsked() && !numberedOutput(), processName(TuploFile.stem, TuploFile.extension));
  add(beddataAsked(), processName(BeddataStem, ".sim"));
  add(dromekAsked(), processName(DromekStem, ""));
  add(writeFileSet(kWriteBedres), plainBedresFileName());
  add(habitatAsked(), processName(HabitatStem, ""));
  add(writeFileSet(kWriteSlopingFraction) || FSets.DiagnosticOption == kDiagnosticSlopingFraction ||
          writeFileSet(kWriteDischargeCheck) || FSets.DiagnosticOption == kDiagnosticDischargeCheck,
      processName("rezizo", ".spe"));
  return names;
}

// The concentration restart files under a name of their own: con2res at the
// end of letter S and by letter F, compres by letter E (P 9 numbers them).
std::vector<std::string> plainRestartNames() {
  std::vector<std::string> names;
  if (numberedOutputOn()) return names;
  if (taskLettersInclude("SF")) names.push_back(processName("con2res", ".new"));
  if (taskLettersInclude("E")) names.push_back(processName("compres", ""));
  return names;
}

}  // namespace

void refuseKeptResultNames() {
  std::vector<std::string> names = plainRestartNames();
  if (taskLettersInclude("MSW")) {
    const std::vector<std::string> results = plainResultNames();
    names.insert(names.begin(), results.begin(), results.end());
  }
  for (const std::string& name : names) {
    const int refused = replaceableOutput(name.c_str());
    if (refused == 0) continue;
    errno = refused;
    stopOnOpen("cannot open file '%s' ", name.c_str());
  }
}

std::string writtenPlanViewFile() { return LastPlanViewFileName; }

std::string nextPlanViewFile() {
  // A numbered plan takes the number of its write, which is known once the
  // write has placed its files.
  if (plainViewerFileName(ViewerFile::ParaViewPlan).empty()) return "";
  return paraView2DFileName(1, 0);
}

namespace {

// Every file of one write, in the order of the switch table. Returns false
// when a diagnostic file ended the writing early.
bool writeResultFiles() {
  if (writeFileAsked(kWriteResultFile)) writeResultFile(1);
  if (tecplotPlanAsked()) writeTecplot2D(1, 0);
  if (asked(kWriteTecplotPlanPerBlock, {kOutputTecplotPlanPerBlock}))
    for (int b = 1; b <= NoBlocks; ++b) writeTecplot2D(1, b);
  if (tecplotFEAsked()) writeTecplotFE(1);
  if (paraView3DAsked()) writeParaView3D(1);
  if (paraViewPlanAsked()) writeParaView2D(1, 0);
  if (asked(kWriteParaViewPlanPerBlock, {kOutputParaViewPlanPerBlock}))
    for (int b = 1; b <= NoBlocks; ++b) writeParaView2D(1, b);
  if (tuploAsked()) writeTuplo();
  if (beddataAsked()) writeBeddata();
  // Position 10 is the profile kind that the profile writer reads itself.
  writeInterpolatedResults(1);
  if (dromekAsked()) writeDromek();
  if (bedresPossible()) writeBedres();
  // A diagnostic file that cannot be created ends the writing here.
  if (habitatAsked())
    if (!writeHabitat()) return false;
  bool slopingWritten = false;
  if (writeFileSet(kWriteSlopingFraction) || FSets.DiagnosticOption == kDiagnosticSlopingFraction) {
    if (!writeSlopingFraction()) return false;
    slopingWritten = true;
  }
  if (writeFileSet(kWriteDischargeCheck) || FSets.DiagnosticOption == kDiagnosticDischargeCheck)
    if (!writeDischargeCheck(slopingWritten)) return false;
  return true;
}

}  // namespace

namespace {

// What a write of the results shows: the iteration, the time, the output
// variant, the block of the chain and the fields and cell levels it writes. Two writes of one
// moment (the convergence's and letter M's right after it) have the same.
std::uint64_t resultMoment() {
  std::uint64_t hash = 1469598103934665603ull;
  auto mix = [&hash](const void* data, std::size_t bytes) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < bytes; ++i) hash = (hash ^ p[i]) * 1099511628211ull;
  };
  const int counts[] = {Iter, OutputOption, NoOutputVariables, NoCells, MpiBlock};
  mix(counts, sizeof counts);
  mix(&Time, sizeof Time);
  for (const Vec1<double>* field : {&U, &V, &W, &Pres, &Ck, &Ceps, &Czcenter, &Ckdist})
    if (field->allocated() && field->size() > static_cast<std::size_t>(NoCells))
      mix(field->data() + 1, sizeof(double) * static_cast<std::size_t>(NoCells));
  return hash;
}

bool (*ResultWriteWrapper)(ResultFilesWrite) = nullptr;

// The moment of the last numbered write of this process.
bool NumberedMomentWritten = false;
std::uint64_t LastNumberedMoment = 0;

}  // namespace

void setResultWriteWrapper(bool (*wrapper)(ResultFilesWrite write)) { ResultWriteWrapper = wrapper; }

void writeResults() {
  if (ResultWritesHeld) return;
  // An empty result would replace a restart file with nothing.
  if (NoCells < 1)
    stopRun(-1, "Error: the grid has no cells (see the grid generation above): no result file is written\n");
  WritingFlag = 1;
  readInterpolPoints();
  // The numbered files of this write (P 10, P 15) take one number, the
  // first that is free for all of them: result.N goes with bedres.N. A
  // moment that has its numbered files already gets no second number.
  const std::uint64_t moment = resultMoment();
  const bool written = numberedOutput() && NumberedMomentWritten && moment == LastNumberedMoment;
  const std::string lastNames[] = {LastResultFileName, LastBedresFileName, LastPlanViewFileName};
  LastPlanViewFileName[0] = '\0';
  beginNumberedSet();
  const bool whole = ResultWriteWrapper ? ResultWriteWrapper(writeResultFiles) : writeResultFiles();
  const char* reason = "";
  if (written) {
    discardNumberedSet();
    std::snprintf(LastResultFileName, sizeof LastResultFileName, "%s", lastNames[0].c_str());
    std::snprintf(LastBedresFileName, sizeof LastBedresFileName, "%s", lastNames[1].c_str());
    std::snprintf(LastPlanViewFileName, sizeof LastPlanViewFileName, "%s", lastNames[2].c_str());
  } else if (!placeNumberedSet(&reason)) {
    stopRun(-3, "Error: could not put the numbered result files of this write in place (%s)\n", reason);
  }
  if (numberedOutput()) {
    NumberedMomentWritten = true;
    LastNumberedMoment = moment;
  }
  placedNumberedName(LastResultFileName, sizeof LastResultFileName);
  placedNumberedName(LastBedresFileName, sizeof LastBedresFileName);
  placedNumberedName(LastPlanViewFileName, sizeof LastPlanViewFileName);
  if (!whole) return;

  std::snprintf(StatusText, sizeof StatusText, "have written result file  ");
  updateStatus();
  WritingFlag = 0;
}

}  // namespace quelm
