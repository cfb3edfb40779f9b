// Writing the unstruc grid file (letter H and numbered snapshots) and the
// koomin and koordina forms of the structured grid beside it.
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/constants.h"
#include "common/log.h"
#include "common/process.h"
#include "common/replace_file.h"
#include "common/stop.h"
#include "io/io.h"
#include "model/arrays.h"
#include "model/grid_records.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"

namespace quelm {

namespace {

// The counts a file is written with: the 3D copies for writeUnstruc, the
// current counts for the numbered snapshots.
struct Counts {
  int cells, surfaces, blocks, connections, connSurfaces;
};

void setStatus(const char* text) { std::snprintf(StatusText, sizeof StatusText, "%s", text); }

// Positions and levels are written with six decimals where those read back
// as the same double, else with the fewest digits that do. Six decimals
// alone moved every point by up to 5e-7 m, and a grid read back that way is
// not the grid written: its cells no longer balance the weight of still
// water, and a lake at rest on it began to move.
class ExactLine {
 public:
  ExactLine& number(double value) {
    separate();
    char* const limit = text_ + sizeof text_ - 4;
    const int n = std::snprintf(end_, static_cast<std::size_t>(limit - end_), "%lf", value);
    if (n > 0 && end_ + n < limit && std::strtod(end_, nullptr) == value)
      end_ += n;
    else
      end_ = std::to_chars(end_, limit, value).ptr;
    return *this;
  }
  ExactLine& integer(int value) {
    separate();
    end_ = std::to_chars(end_, text_ + sizeof text_ - 4, value).ptr;
    return *this;
  }
  void write(std::FILE* f, const char* ending) {
    std::fwrite(text_, 1, static_cast<std::size_t>(end_ - text_), f);
    std::fputs(ending, f);
  }

 private:
  void separate() {
    if (end_ != text_) *end_++ = ' ';
  }
  char text_[256];
  char* end_ = text_;
};

void writePoints(std::FILE* f) {
  for (int n = 1; n <= NoPoints; ++n) ExactLine().number(Px[n]).number(Py[n]).number(Pz[n]).write(f, "\n");
}

void writeCells(std::FILE* f, int cells) {
  const Vec1<int>* const fields[20] = {&Cpoint1, &Cpoint2, &Cpoint3, &Cpoint4, &Cpoint5, &Cpoint6, &Cpoint7,
                                       &Cpoint8, &Csurfs,  &Csurfe,  &Csurfn,  &Csurfw,  &Csurfb,  &Csurft,
                                       &Ccells,  &Ccelle,  &Ccelln,  &Ccellw,  &Ccellb,  &Ccellt};
  for (int c = 1; c <= cells; ++c) {
    for (const Vec1<int>* field : fields) std::fprintf(f, "%d ", (*field)[c]);
    std::fprintf(f, "\n");
  }
}

void writeSurfaces(std::FILE* f, int surfaces) {
  const Vec1<int>* const fields[6] = {&Fpoint1, &Fpoint2, &Fpoint3, &Fpoint4, &Fcell1, &Fcell2};
  for (int s = 1; s <= surfaces; ++s) {
    for (const Vec1<int>* field : fields) std::fprintf(f, "%d ", (*field)[s]);
    std::fprintf(f, "\n");
  }
}

// Block lines, connections, joined pairs, the nine groups with their polygon
// lines and the ten cell lists.
void writeTables(std::FILE* f, const Counts& n) {
  for (int b = 1; b <= n.blocks; ++b) {
    const Block& k = Blocks[b];
    std::fprintf(f, "%d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %lf %lf\n", k.iFirst, k.iLast, k.jFirst,
                 k.jLast, k.nestLevel, k.zLevelFlag, k.uniformLevels, k.storedInt1, k.storedInt2, k.storedInt3,
                 k.firstCell, k.lastCell, k.firstSurface, k.lastSurface, k.firstPoint, k.lastPoint, k.blockType,
                 k.uniformThickness, k.uniformTop);
  }
  for (int r = 0; r < n.connections; ++r)
    std::fprintf(f, "%d %d %d %d\n", Connections[r].i1, Connections[r].i2, Connections[r].j1, Connections[r].j2);
  for (int p = 1; p <= n.connSurfaces; ++p) std::fprintf(f, "%d %d\n", ConnSurfPair[p][0], ConnSurfPair[p][1]);

  for (int g = 1; g < MaxDischargeGroups; ++g) {
    DischargeGroup& group = DischargeGroups[g];
    std::fprintf(f, "%d %d %d %d %d %d %d %lf %lf\n", group.groupKind, group.boundaryType, group.componentNo,
                 group.fromLevel, group.toLevel, group.surfaceCount, group.xyCount, group.discharge,
                 group.componentValue);
    for (int s = 0; s < group.surfaceCount; ++s) std::fprintf(f, "%d ", group.surfaceList[s]);
    std::fprintf(f, "\n");
    for (int p = 0; p < group.xyCount; ++p) std::fprintf(f, "%lf %lf\n", group.polygonX[p], group.polygonY[p]);
  }

  for (const CellList& list : CellLists) {
    std::fprintf(f, "%d %d %lf ", list.listId, list.cellCount, list.listValue);
    for (int c = 0; c < list.cellCount; ++c) std::fprintf(f, "%d ", list.listCells[c]);
    std::fprintf(f, "\n");
  }
}

// First cell of column (i, j), 0 or less when it has none.
int firstCell(int i, int j) { return static_cast<int>(GridZ[i][j][0]); }

// Column map of versions 1 and 2; `entry` is " %d" or "%d ".
void writeColumnMap(std::FILE* f, const char* entry) {
  for (int i = 1; i <= GSets.NoGridI + 1; ++i) {
    for (int j = 1; j <= GSets.NoGridJ + 1; ++j) std::fprintf(f, entry, firstCell(i, j));
    std::fprintf(f, "\n");
  }
}

// The grid line crossings i0..i1, j0..j1 that lie in the structured tables.
struct Span {
  int i0, i1, j0, j1;
};
Span inGrid(int i0, int i1, int j0, int j1) {
  return Span{std::max(i0, 0), std::min(i1, GSets.NoGridI + 1), std::max(j0, 0), std::min(j1, GSets.NoGridJ + 1)};
}
// The crossings of block b's columns: one line before its first column on.
Span blockCrossings(const Block& k) { return inGrid(k.iFirst - 1, k.iLast, k.jFirst - 1, k.jLast); }

// Column lines of versions 3 and 4.
void writeColumnLines(std::FILE* f, int blocks) {
  for (int b = 1; b <= blocks; ++b) {
    const Span s = blockCrossings(Blocks[b]);
    for (int i = s.i0; i <= s.i1; ++i)
      for (int j = s.j0; j <= s.j1; ++j)
        ExactLine()
            .integer(firstCell(i, j))
            .number(GridZ[i][j][1])
            .number(GridZ[i][j][GSets.NoGridK])
            .number(GridX[i][j])
            .number(GridY[i][j])
            .write(f, " \n");
  }
}

void writeNestedRecords(std::FILE* f) {
  for (int r = 1; r <= NoNestBoundSurf; ++r) {
    std::fprintf(f, "%d %d %d %d %lf\n", NestBoundFileInt[r], NestBoundSurf[r], NestBoundCell[r], NestBoundBlock[r],
                 NestBoundFlux[r]);
    for (int d = 0; d < 4; ++d)
      std::fprintf(f, "%d %lf %lf %lf %lf\n", NestDonorCell[r][d], NestDonorWeight[r][d], NestDonorDir[r][d][0],
                   NestDonorDir[r][d][1], NestDonorDir[r][d][2]);
  }
}

// Water columns of the blocks without cells (version 2 only).
int countDryColumns() {
  int dry = 0;
  for (int b = 1; b <= NoBlocks; ++b) {
    const Block& k = Blocks[b];
    const Span s = inGrid(k.iFirst, k.iLast, k.jFirst, k.jLast);
    for (int i = s.i0; i <= s.i1; ++i)
      for (int j = s.j0; j <= s.j1; ++j)
        if (firstCell(i, j) < 1) ++dry;
  }
  return dry;
}

// Line layouts of the structured-grid files.
void koominLine(std::FILE* f, int i, int jWritten, int j) {
  std::fprintf(f, "%d %d %lf %lf %lf\n", i, jWritten, GridX[i][j], GridY[i][j], GridZ[i][j][1]);
}
void koordinaLine(std::FILE* f, int i, int j) {
  std::fprintf(f, "%d %d %lf %lf %lf %lf\n", i, j, GridX[i][j], GridY[i][j], GridZ[i][j][1], GridZ[i][j][GSets.NoGridK]);
}

// The bed of one block, its j numbers counted from `jOffset`.
void writeBlockBed(std::FILE* f, const Block& k, int jOffset) {
  const Span s = blockCrossings(k);
  for (int i = s.i0; i <= s.i1; ++i)
    for (int j = s.j0; j <= s.j1; ++j) koominLine(f, i, j - jOffset, j);
}

// A crossing of one of the blocks of the grid in memory. A process of a
// chain holds its own blocks in tables sized by G 1 for the whole chain: its
// koordina file gives its blocks' crossings, which are all that its reader
// takes back, and not the rest of the tables.
bool onABlock(int i, int j) {
  for (int b = 1; b <= NoBlocks; ++b) {
    const Span s = blockCrossings(Blocks[b]);
    if (i >= s.i0 && i <= s.i1 && j >= s.j0 && j <= s.j1) return true;
  }
  return false;
}

// The overlap lines go to the next process of the chain; the last process
// has none to write them for.
bool nextProcessExists() { return MpiBlock < NoProcesses; }

// Puts a written grid file in place of the old one. False when it could not
// be written whole: the old file is kept and the log names the file and why.
bool finishGridFile(std::FILE* f, const char* name) {
  const char* reason = "";
  if (commitReplacement(f, &reason)) return true;
  logWrite("Error: could not write the '%s' file (%s); %s\n", name, reason, whatIsKept(name));
  return false;
}

// The side files of writeUnstruc, in order. Returns 1 when one cannot be
// opened or written (the later ones are then not written), else 0.
int writeSideFiles() {
  char name[64];
  const Span inner = inGrid(1, GSets.NoGridI - 1, 1, GSets.NoGridJ - 1);

  // An ordinary side file that cannot be opened ends the writing with a status text.
  auto open = [&](bool statusOnFailure) -> std::FILE* {
    std::FILE* f = openReplacement(name);
    if (!f) {
      logWrite("Error: can not open '%s' file (%s)\n", name, std::strerror(errno));
      if (statusOnFailure) std::snprintf(StatusText, sizeof StatusText, "have not written '%s' file", name);
    }
    return f;
  };
  auto finish = [&](std::FILE* f, bool statusOnFailure) {
    if (finishGridFile(f, name)) return true;
    if (statusOnFailure) std::snprintf(StatusText, sizeof StatusText, "have not written '%s' file", name);
    return false;
  };

  if (MpiBlock > 0)
    std::snprintf(name, sizeof name, "koomin.mpi%d.bed", MpiBlock);
  else
    std::snprintf(name, sizeof name, "koomin.bed");
  std::FILE* f = open(true);
  if (!f) return 1;
  for (int i = inner.i0; i <= inner.i1; ++i)
    for (int j = inner.j0; j <= inner.j1; ++j) koominLine(f, i, j, j);
  if (!finish(f, true)) return 1;

  if (MpiBlock > 0)
    std::snprintf(name, sizeof name, "koordina.mpi%d.t", MpiBlock);
  else
    std::snprintf(name, sizeof name, "koordina.t");
  if (!(f = open(true))) return 1;
  for (int i = inner.i0; i <= inner.i1; ++i)
    for (int j = inner.j0; j <= inner.j1; ++j)
      if (MpiBlock == 0 || onABlock(i, j)) koordinaLine(f, i, j);
  if (!finish(f, true)) return 1;

  if (MpiBlock > 0 && nextProcessExists()) {
    // The two overlap lines for the next process of the chain.
    std::snprintf(name, sizeof name, "koordina.mpi%d.m", MpiBlock + 1);
    if (!(f = open(true))) return 1;
    const Span s = inGrid(Blocks[1].iLast - 1, Blocks[1].iLast, 1, GSets.NoGridJ - 1);
    for (int i = s.i0; i <= s.i1; ++i)
      for (int j = s.j0; j <= s.j1; ++j) koordinaLine(f, i, j);
    if (!finish(f, true)) return 1;
  }

  std::snprintf(name, sizeof name, "koordina.si1");
  if (!(f = open(false))) return 1;
  writeBlockBed(f, Blocks[1], 0);
  if (!finish(f, false)) return 1;

  if (NoBlocks > 1) {
    std::snprintf(name, sizeof name, "koordina.si2");
    if (!(f = open(false))) return 1;
    writeBlockBed(f, Blocks[2], Blocks[1].jLast);
    if (!finish(f, false)) return 1;
  }
  return 0;
}

}  // namespace

int writeUnstruc() {
  const int version = FSets.UnstrucFormat;
  UnstrucWriteFailed = true;

  int dry = 0;
  if (version == 2) {
    dry = countDryColumns();
    if (dry > 0) {
      logWrite("WARNING: You are writing an unstruc file which does not cover the whole domain\n");
      logWrite("This unstruc file should not be used as a start for a wetting/drying computation\n");
      logWrite("It should only be used for debugging purposes and display of graphics\n\n");
    }
  }

  char name[64];
  if (DebugDumpFlag >= kDivergedFieldWritten)
    std::snprintf(name, sizeof name, "unstruc.dbg");
  else if (dry > 0)
    std::snprintf(name, sizeof name, "unstruc.dry");
  else if (MpiBlock > 0)
    std::snprintf(name, sizeof name, "unstruc.mpi%d", MpiBlock);
  else
    std::snprintf(name, sizeof name, "unstruc");

  std::FILE* f = openReplacement(name);
  if (!f) {
    const int error = errno;
    if (DebugDumpFlag >= kDivergedFieldWritten || dry > 0) {
      logWrite("Error: can not open '%s' file (%s)\n", name, std::strerror(error));
      setStatus(DebugDumpFlag >= kDivergedFieldWritten ? "cannot open file 'unstruc.dbg' "
                                                       : "cannot open file 'unstruc.dry' ");
    } else if (!appendToFile("rezizo", "Error: can not open '%s' file (%s)\n", name, std::strerror(error))) {
      setStatus("cannot open file 'rezizo' ");
      stopRun(-3, "cannot open file 'rezizo' \n");
    } else {
      logWrite("Error: can not open '%s' file (%s)\n", name, std::strerror(error));
    }
    return -4;
  }

  const Counts n{NoCells3D, NoSurface3D, NoBlocks3D, NoConnections3D, NoConnSurfaces3D};
  if (version == 2)
    std::fprintf(f, "%d %d %d %d %d %d %d %d %d %d\n", 2, n.cells, n.surfaces, n.blocks, n.connections,
                 n.connSurfaces, NoNestBoundSurf, NoPoints, GSets.NoGridI, GSets.NoGridJ);
  else
    std::fprintf(f, "%d %d %d %d %d %d %d %d\n", version, n.cells, n.surfaces, n.blocks, n.connections,
                 n.connSurfaces, NoNestBoundSurf, NoPoints);
  if (version != 4) {
    writePoints(f);
    writeCells(f, n.cells);
    writeSurfaces(f, n.surfaces);
  }
  writeTables(f, n);
  if (version == 2)
    writeColumnMap(f, " %d");
  else
    writeColumnLines(f, n.blocks);
  if (version != 4) writeNestedRecords(f);
  if (!finishGridFile(f, name)) return -4;
  setStatus(" Have written unstruc file       ");
  updateStatus();

  if (writeSideFiles() != 0) return 1;
  UnstrucWriteFailed = false;
  return dry;
}

void writeUnstrucNumbered() {
  if (FSets.F101Intervals[1] == 0) return;
  if (!multipleOf(Iter, FSets.F101Intervals[1])) return;

  // The first number whose file does not exist yet. The file is created
  // exclusively, so processes sharing the directory never take the same name.
  char name[64];
  std::FILE* f = nullptr;
  for (int number = 0; number <= 999998 && !f; ++number) {
    std::snprintf(name, sizeof name, "unstruc.%d", number);
    f = std::fopen(name, "wx");
    if (!f && errno != EEXIST) {
      logWrite("Error: can not open '%s' file (%s)\n", name, std::strerror(errno));
      return;
    }
  }
  if (!f) {
    logWrite("Error: the names unstruc.0 to unstruc.999998 are all taken\n");
    return;
  }

  const Counts n{NoCells, NoSurface, NoBlocks, NoConnections, NoConnSurfaces};
  std::fprintf(f, "%d %d %d %d %d %d %d %d\n", 1, n.cells, n.surfaces, n.blocks, n.connections, n.connSurfaces,
               NoNestBoundSurf, NoPoints);
  writePoints(f);
  writeCells(f, n.cells);
  writeSurfaces(f, n.surfaces);
  writeTables(f, n);
  writeColumnMap(f, "%d ");
  writeNestedRecords(f);
  const bool failed = std::ferror(f) != 0;
  if (std::fclose(f) != 0 || failed) {
    // A cut snapshot would read as a grid; the run cannot go on without
    // the series it was asked to keep.
    const int error = errno;
    std::remove(name);
    stopRun(-3, "Error: could not write the '%s' file (%s)\n", name, std::strerror(error));
  }
}

void writeKoordina() {
  char name[64];
  if (MpiBlock > 0)
    std::snprintf(name, sizeof name, "koorina.mpi%d.new", MpiBlock);
  else
    std::snprintf(name, sizeof name, "koordina.new");
  std::FILE* f = openReplacementOrStop(name);
  const Span all = inGrid(1, GSets.NoGridI, 1, GSets.NoGridJ);
  for (int i = all.i0; i <= all.i1; ++i) {
    for (int j = all.j0; j <= all.j1; ++j) {
      if (KSets.SurfaceUpdateFlag == kSurfaceUpdated)
        koominLine(f, i, j, j);
      else
        koordinaLine(f, i, j);
    }
  }
  if (!finishGridFile(f, name)) return;

  std::snprintf(name, sizeof name, "koordina.si1");
  f = openReplacementOrStop(name);
  writeBlockBed(f, Blocks[1], 0);
  finishGridFile(f, name);
}

}  // namespace quelm
