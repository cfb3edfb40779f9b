// Sediment continuity of a sediment run: the totals the loop keeps each step
// (suspended mass, outflow, bed change, bed-layer mass), the per-step
// continuity table, the bootime line and the report at the end of the run.
// Every mass is in kg of sediment: volume x 1000 x SedDensity.
#include "sediment/continuity.h"

#include <mpi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "common/log.h"
#include "common/mpi_chain.h"
#include "common/output_file.h"
#include "common/process.h"
#include "common/stop.h"
#include "flow/discretisation/surface_storage.h"
#include "flow/flow.h"
#include "grid/column_walk.h"
#include "grid/grid.h"
#include "io/io.h"
#include "model/arrays.h"
#include "model/bed_arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "model/watersolve_state.h"
#include "sediment/column_sand.h"
#include "sediment/sediment.h"
#include "surface/surface.h"

namespace quelm {

namespace {

double layerThickness(int l, int b) { return BSedDistrib[l][0][b]; }
double layerFraction(int l, int g, int b) { return BSedDistrib[l][g][b]; }

// Adds the sediment of size g in the bed layers of bed cell b (kg) to
// `mass`: layers 1 and 0 with the run's solid fraction, or with F 37 = 3
// every layer with its own.
void addBedCellMass(int g, int b, double& mass) {
  const double perVolume = 1000 * FSets.SedDensity;
  if (FSets.FlagTSC == kSedimentLayers) {
    const int layers = std::min<int>({FSets.NoBedLayers, static_cast<int>(BSedDistrib.size0()),
                                      static_cast<int>(BSolidFraction.rows())});
    for (int l = 0; l < layers; ++l)
      mass += Barea[b] * perVolume * layerThickness(l, b) * layerFraction(l, g, b) * BSolidFraction[l][b];
    return;
  }
  mass += Barea[b] * perVolume * FSets.SolidFraction *
          (layerThickness(1, b) * layerFraction(1, g, b) + layerThickness(0, b) * layerFraction(0, g, b));
}

int cellBehind(int s) { return Fcell1[s] != 0 ? Fcell1[s] : Fcell2[s]; }

// Sediment mass flux (kg/s) into cell c through its surface s, as the
// sediment equation convects it: the water flux, less the settling of the
// grains on a bed/top surface. The water surface of a column, a top surface
// with one cell, lets clear water settle in; other surfaces with one cell
// carry no flux.
double fluxInto(int s, int c, double ws) {
  if (s <= 0) return 0;
  const bool settling = Ftype1[s] == 6 || Ftype2[s] == 6;
  const double f = settling ? Fflux[s] - 1000 * ws * Fareaz[s] : Fflux[s];
  return Fcell2[s] == c ? f : -f;
}

// What the outflow cell c lets out (kg/s of water-borne flux): its boundary
// surfaces carry no flux of their own, so the equation lets out at the
// cell's concentration what its other surfaces bring in. A bottom cell also
// loses the settling onto the bed, which the bed-layer update books as
// deposition, so it is not outflow.
double outflowOfCell(int c, double ws) {
  double sum = 0;
  for (const Vec1<int>* side : {&Csurfw, &Csurfe, &Csurfs, &Csurfn, &Csurfb, &Csurft}) sum += fluxInto((*side)[c], c, ws);
  const int bed = Csurfb[c];
  if (Ccellb[c] == 0 && bed > 0 && Cbed[c] > 0) sum -= 1000 * ws * Fareaz[bed];
  return sum;
}

// Plan volume (m3) of a field given at the grid points: each column takes
// its area times the mean of its four corners.
template <class AtPoint>
double columnVolume(int i, int j, AtPoint&& at) {
  return m_armap[i][j] * 0.25 * (at(i, j) + at(i, j - 1) + at(i - 1, j) + at(i - 1, j - 1));
}

double bedMovementVolume() {
  if (!Grid2D.allocated() || !m_armap.allocated()) return 0;
  auto moved = [](int i, int j) { return Grid2D[grid2d::bedMovement][i][j]; };
  double v = 0;
  for (int i = 2; i <= GSets.NoGridI; ++i)
    for (int j = 2; j <= GSets.NoGridJ; ++j) v += columnVolume(i, j, moved);
  return v;
}

std::size_t gridPointCount() { return static_cast<std::size_t>(GSets.NoGridI + 2) * static_cast<std::size_t>(GSets.NoGridJ + 2); }
std::size_t gridPointAt(int i, int j) { return static_cast<std::size_t>(i) * (GSets.NoGridJ + 2) + j; }

// The volume the grid's bed rose by since the start, over the columns of
// every block; with `skipLastOfBlock1` the last column of block 1 is left
// out (in a chain the next process counts it).
double bedLevelChangeVolume(bool skipLastOfBlock1) {
  if (!GridZ.allocated() || !m_armap.allocated() || RunStartBedLevel.size() != gridPointCount()) return 0;
  auto raised = [](int i, int j) { return GridZ[i][j][1] - RunStartBedLevel[gridPointAt(i, j)]; };
  double v = 0;
  for (int n = 1; n <= NoBlocks; ++n) {
    const Block& block = Blocks[n];
    // The depth-averaged layer (block type 1) lies over block 1's columns
    // and has no bed of its own: counted, it doubled the grid's change.
    if (block.skipFlag != 0 || block.blockType == 1) continue;
    const int last = n == 1 && skipLastOfBlock1 ? block.iLast - 1 : block.iLast;
    for (int i = block.iFirst; i <= last; ++i)
      for (int j = block.jFirst; j <= block.jLast; ++j) v += columnVolume(i, j, raised);
  }
  return v;
}

double bedLevelChangeVolume() { return bedLevelChangeVolume(false); }

// The bed volume (m3) the books say the grid's bed changed by since the
// start: the bed-layer updates' change less the booked defects of the
// bed-change steps (the unplaced rest of a column, signed, and what the
// outflow-edge lowering took away).
double bookedBedVolume() {
  const double perVolume = 1000 * FSets.SedDensity * FSets.SolidFraction;
  return BedchangeVolume - (BedMoveDefMove + BedOutflowDefect) / perVolume;
}

// A share of the bed change (percent) beyond which the booked defects are
// more than the odd corner at its limit: a rule moved the grid's bed by an
// amount the flow did not move, and the log says which.
constexpr double kBookedDefectNotePercent = 10;

// Which rule moved what, when the booked defects exceed that share: the
// bed-change step's unplaced erosion and deposition (its corners at the
// non-erodible level or a limit of F 163) and the outflow-edge bed.
void writeBookedDefectsNote(double booked) {
  if (!(std::fabs(booked) > kBookedDefectNotePercent / 100 * std::fabs(BedchangeVolume)) || std::fabs(booked) <= 1e-6)
    return;
  const double perVolume = 1000 * FSets.SedDensity * FSets.SolidFraction;
  const double erosion = (BedMoveDefAbs - BedMoveDefMove) / 2 / perVolume;
  const double deposition = (BedMoveDefAbs + BedMoveDefMove) / 2 / perVolume;
  logWrite("The booked defects (%lg m3) exceed %g %% of the bed change (%lg m3): the grid's bed moved by rules, not "
           "by the transport. The bed-change step (F 255 %d) could not place %lg m3 of erosion and %lg m3 of "
           "deposition (its corners at the non-erodible level or at a limit of F 163); the outflow-edge bed (F 222 "
           "%d) took %lg m3 out of the bed (put back where negative)\n",
           booked, kBookedDefectNotePercent, BedchangeVolume, FSets.BedChangeMethod, erosion, deposition, FSets.EdgeBedOption,
           BedOutflowDefect / perVolume);
}

// In a chain a block's own balance counts the column it shares with its
// neighbour, whose corner levels each side moves from its own columns
// alone: only the chain's balance, each column once, can hold.
bool inSedimentChain() { return NoProcesses > 1 && MpiBlock >= 1 && !mpiFinished(); }

void writeBedBalance() {
  const BedBalance b = bedBalance(bedLevelChangeVolume(), bookedBedVolume());
  logWrite("Bed balance%s: grid %lf m3, books %lf m3 (bed change %lf m3, booked defects %lf m3), apart %lg m3 "
           "(%lg %%)\n",
           inSedimentChain() ? " of this block (its shared columns included; the end of the run gives the chain's, each column once)"
                             : "",
           b.grid, b.books, BedchangeVolume, BedchangeVolume - b.books, b.apart, b.percent);
  writeBookedDefectsNote(BedchangeVolume - b.books);
  if (b.parted && !inSedimentChain())
    logWrite("Warning: the grid's bed parts from the sediment books by %lg %% (%lg m3): the balance above does not "
             "hold on the grid\n",
             b.percent, b.apart);
}

void addBedLevelChanges() {
  double sum = 0;
  for (int b = FirstBedCell; b <= LastBedCell; ++b) sum += Bedmove[b] * Barea[b];
  BedchangeTotal += sum * 1000 * FSets.SedDensity * FSets.SolidFraction;
}

void subtractLayerThickness() {
  if (!BlayerDefect.allocated()) return;
  for (int b = FirstBedCell; b <= LastBedCell; ++b) {
    BlayerDefect[b] -= layerThickness(1, b) + layerThickness(0, b);
    BlayerDefect[b] += Bedmove[b];
  }
}

// The suspension a run starts with (a restart's con2res) is no defect: the
// balance counts its change, and the report says what it was.
void writeStartSuspension() {
  double total = 0;
  for (int g = 1; g <= GSets.NoSizes; ++g) total += SuspMassStart[g];
  if (total > 0) logWrite("Suspension at the start of the run: %lg kg (the Defect counts its change)\n", total);
}

// On a chain the last column of a process is also the first of the next
// one: its cells and bed count for the downstream process only.
bool sharesLastColumn() { return NoProcesses > 1 && MpiRank < NoProcesses - 1 && NoBlocks >= 1; }

double ownedSuspendedMass(int g) {
  return suspendedMass(g) - FSets.SedDensity * downstreamSharedVolume(g, FirstCell, LastCell) * 1000;
}

double ownedBedLayerMass(int g) {
  double mass = bedLayerMass(g);
  if (!sharesLastColumn()) return mass;
  const Block& first = Blocks[1];
  for (int j = first.jFirst; j <= first.jLast; ++j) {
    const int b = pointbed[first.iLast][j];
    if (b < FirstBedCell || b > LastBedCell) continue;
    double shared = 0;
    addBedCellMass(g, b, shared);
    mass -= shared;
  }
  return mass;
}

// Owned masses at the start of the run, for the chain's balance.
double OwnedSuspStart[MaxSizes + 1] = {0}, OwnedBedStart[MaxSizes + 1] = {0};

constexpr int kTagSharedColumn = 65;

// The largest difference between the two copies of a column that
// neighbouring processes share, relative to the largest concentration of
// the chain: each process sends its copy of its last column to the next
// one, which compares it cell by cell with its copy of its first column.
// Copies whose cell counts differ count as wholly apart (1).
double sharedColumnMismatch() {
  const int up = upstreamRank(), down = downstreamRank();
  const int nDown = down == MPI_PROC_NULL ? 0 : std::min(NoDownstreamCells, MaxInterfaceCells);
  const int nUp = up == MPI_PROC_NULL ? 0 : std::min(NoUpstreamCells, MaxInterfaceCells);
  std::vector<double> sent, got(static_cast<std::size_t>(std::max(1, nUp * GSets.NoSizes)), 0.0);
  for (int g = 1; g <= GSets.NoSizes; ++g)
    for (int k = 0; k < nDown; ++k) sent.push_back(conc[g][DownstreamCells[k]]);
  const int received = chainExchange(sent.data(), static_cast<int>(sent.size()), down, got.data(),
                                     static_cast<int>(got.size()), up, kTagSharedColumn, MPI_DOUBLE);
  double local[2] = {0, 0};  // the largest difference, the largest concentration
  if (up != MPI_PROC_NULL && received != nUp * GSets.NoSizes) local[0] = 1e30;
  for (int g = 1; g <= GSets.NoSizes && local[0] < 1e30; ++g) {
    const double* theirs = &got[static_cast<std::size_t>((g - 1) * nUp)];
    for (int k = 0; k < nUp; ++k) local[0] = std::max(local[0], std::fabs(theirs[k] - conc[g][UpstreamCells[k]]));
  }
  for (int g = 1; g <= GSets.NoSizes; ++g)
    for (int c = 1; c <= NoCells; ++c) local[1] = std::max(local[1], conc[g][c]);
  double chain[2] = {0, 0};
  MPI_Allreduce(local, chain, 2, MPI_DOUBLE, MPI_MAX, MPI_COMM_WORLD);
  return chain[0] >= 1e30 ? 1.0 : chain[0] / (chain[1] + 1e-30);
}

// A Defect above this share of the balance's terms (percent) is more than
// round-off: the usual cause is a flow that did not converge, whose water
// does not balance in every cell.
constexpr double kDefectWarningPercent = 0.1;

void warnDefect(int size, double percent) {
  logWrite("The Defect of size %d is %.3g %% of the balance's terms (above %.1f %%): the sand is not conserved. "
           "Check that every step's flow converged (the Iter line; the pressure-correction residual of this step "
           "is %.3g): more inner iterations (F 33), the multigrid solver (K 4 with F 168 and K 5) or a shorter step "
           "help\n",
           size, percent, kDefectWarningPercent, MaxResidual[4]);
}

// A block's table in a chain does not book the sand that crosses its joins
// with the neighbouring processes: its own Defect is that crossing, not a
// loss. Its log says so once; the chain's balance at the end of the run
// (each column once) is the one that warns.
bool NotedJoinOutflow = false;
void noteJoinOutflowOnce() {
  if (NotedJoinOutflow) return;
  NotedJoinOutflow = true;
  logWrite("Note: this block's table does not book the sand that crosses its joins with the neighbouring processes, "
           "so its Defect holds what crossed there; the balance of the chain, each column once, closes the run's "
           "log\n");
}

// The bed balance of the whole chain, each column once: the grid's bed
// change and the books of the bed layers (their owned mass change) less
// the booked defects, summed over the processes.
void writeChainBedBalance() {
  const double perVolume = 1000 * FSets.SedDensity * FSets.SolidFraction;
  double layers = 0;
  for (int g = 1; g <= GSets.NoSizes; ++g) layers += ownedBedLayerMass(g) - OwnedBedStart[g];
  double local[2] = {bedLevelChangeVolume(sharesLastColumn()),
                     (layers - BedMoveDefMove - BedOutflowDefect) / perVolume};
  double sum[2] = {0, 0};
  MPI_Allreduce(local, sum, 2, MPI_DOUBLE, MPI_SUM, MPI_COMM_WORLD);
  const BedBalance b = bedBalance(sum[0], sum[1]);
  logWrite("Bed balance of the chain (each column once): grid %lf m3, books %lf m3, apart %lg m3 (%lg %%)\n", b.grid,
           b.books, b.apart, b.percent);
  if (b.parted)
    logWrite("Warning: the chain's bed parts from its sediment books by %lg %% (%lg m3): the balance above does not "
             "hold on the grid\n",
             b.percent, b.apart);
}

// The balance of the whole chain at the end of the run, in every process's
// log: the inflow at the chain's inlet, the outflow at its outlet, and the
// suspension and bed of every column once. What crosses a join leaves one
// process and enters the next, so it is no term of it.
void writeChainBalance() {
  if (NoProcesses <= 1 || mpiFinished()) return;
  constexpr int kTerms = 5;
  std::vector<double> local(static_cast<std::size_t>(kTerms) * (GSets.NoSizes + 1), 0.0), sum(local.size(), 0.0);
  for (int g = 1; g <= GSets.NoSizes; ++g) {
    double* t = &local[static_cast<std::size_t>(kTerms) * g];
    t[0] = SedInflowSize[g] - SedJoinInflowSize[g];
    t[1] = SedOutflowSize[g];
    t[2] = OwnedSuspStart[g];
    t[3] = ownedSuspendedMass(g);
    t[4] = ownedBedLayerMass(g) - OwnedBedStart[g];
  }
  MPI_Allreduce(local.data(), sum.data(), static_cast<int>(local.size()), MPI_DOUBLE, MPI_SUM, MPI_COMM_WORLD);
  logWrite("Continuity of the chain of %d processes (each column once, the joins inside):\n", NoProcesses);
  logWrite("Size  Inflow (kg) Outflow    SuspStart  Suspension BedLayerCh Defect     Def,PST\n");
  for (int g = 1; g <= GSets.NoSizes; ++g) {
    const double* t = &sum[static_cast<std::size_t>(kTerms) * g];
    const SizeDefects d = sizeDefects(t[0], t[1], t[3] - t[2], t[4], t[4]);
    logWrite("  %2d %10lg %10lg %10lg %10lg %10lg %10lg %10lg\n", g, t[0], t[1], t[2], t[3], t[4], d.defect,
             d.percent);
    if (std::fabs(d.percent) > kDefectWarningPercent) warnDefect(g, d.percent);
  }
  logWrite("Shared columns: their two copies differ by at most %lg of the largest concentration\n",
           sharedColumnMismatch());
  writeChainBedBalance();
}

void writeContinuityTable(double bedVolume) {
  logWrite("Continuity: Bedchange %lf kg, Inflow %lf kg, Outflow %lf kg, Volume bed change %lf m3 (each since this "
           "run's start)\n",
           BedchangeTotal, SedInflowTotal, SedOutflowTotal, bedVolume - RunStartBedMovementVolume);
  logWrite("Defect from erosion under non-movable bed: %lf kg\n", ErosionDefect);
  logWrite("Bed outflow move defect: %lf kg\n", BedOutflowDefect);
  logWrite("Susp. volume change defect: %lg kg\n", SuspVolumeDefect);
  writeStartSuspension();
  logWrite("Size  Inflow (kg) Outflow  Suspension1 Suspension2 BedLayerCh  Bedchange  Defect     Defect2    Def,PST    "
           "Def2,PST\n");
  for (int g = 1; g <= GSets.NoSizes; ++g) {
    const double bedchange = FSets.SedDensity * BedchangeSize[g];
    const SizeDefects d =
        sizeDefects(SedInflowSize[g], SedOutflowSize[g], SuspMass2[g] - SuspMassStart[g], BedLayerChange[g], bedchange);
    logWrite("  %2d %10lg %10lg %10lg %10lg %10lg %10lg %10lg %10lg %10lg %10lg\n", g, SedInflowSize[g],
             SedOutflowSize[g], SuspMass1[g], SuspMass2[g], BedLayerChange[g], bedchange, d.defect, d.defect2,
             d.percent, d.percent2);
    if (GSets.NoSizes == 1 && FSets.SlopeFluxOption == kSlopeFluxSecondIteration && d.defect > 10)
      logWrite("Possible cause of continuity error: F 78 1. Try F 78 3 instead\n");
    if (std::fabs(d.percent) > kDefectWarningPercent) {
      if (!inSedimentChain())
        warnDefect(g, d.percent);
      else
        noteJoinOutflowOnce();
    }
  }
  writeBedBalance();
}

// The suspended volume of each size (m3) in the residual slots 6 + g, then
// the line of the step.
void writeBootimeLine() {
  for (int g = 1; g <= GSets.NoSizes; ++g) {
    double v = 0;
    for (int c = 1; c <= NoCells; ++c) v += conc[g][c] * Cvol[c];
    MaxResidual[6 + g] = v;
  }
  std::FILE* f = openOutputOrStop("bootime", OutputStart::Append);
  std::fprintf(f, "%d ", Iter);
  std::fprintf(f, "%d %d %d %d ", InnerIterUsed, NoCells, NoSurface, NoPoints);
  for (int e = 1; e <= GSets.NoSizes + 6; ++e) std::fprintf(f, "%22.16le ", MaxResidual[e]);
  std::fprintf(f, "\n");
  closeOutputOrStop(f, "bootime");
}

// Suspended transport (kg/s/m) of the column above bottom cell t.
double columnTransport(int t) {
  double sum = 0;
  forEachCellFrom(t, Ccellt, [&sum](int c) {
    double total = 0;
    for (int g = 1; g <= GSets.NoSizes; ++g) total += conc[g][c];
    sum += 2 * Ckdist[c] * std::sqrt(U[c] * U[c] + V[c] * V[c]) * total * 1000 * FSets.SedDensity;
  });
  return sum;
}

void writeBedCellTable() {
  logWrite("\n2D cell, 3D cell, Bedmove (m), 1/2 cell height (m), Bed shear (Pa), sediment transp. (kg/s/m)\n");
  for (int b = FirstBedCell; b <= LastBedCell; ++b) {
    const int t = Bcellt[b];
    if (t <= 0) continue;
    logWrite("%8d %8d %16lg %12lf %16lg %16lg\n", b, t, Bedmove[b], Ckdist[t], 300 * Ck[t], columnTransport(t));
  }
}

void writeSurfaceUpdateAdvice() {
  if (NoSurfaceUpdates > 0) logWrite("Surface updated %d times\n", NoSurfaceUpdates);
  if (NoSurfaceUpdateFailures <= 0) return;
  logWrite("Surface update failed %d times\n", NoSurfaceUpdateFailures);
  if (NoSurfaceUpdateFailures <= NoSurfaceUpdates / 10) return;
  logWrite("Advice for solving problem of too few surface updates: \n");
  logWrite("1. Increase the number of inner iterations for each time step: F 33 data set\n");
  logWrite("2. Decrease relaxation coefficients: K 3 data set\n");
  logWrite("3. Use multi-grid method: F 168 / K 5 data sets\n");
  logWrite("4. Increase the residual criteria for updates: F 224 data set\n");
  logWrite("5. Increase scaling parameters for k and epsilon: F 200 data set\n");
}

}  // namespace

double outflowLetOut(double broughtIn, double kept) { return broughtIn - kept; }

double bedLayerMass(int g) {
  double mass = 0;
  for (int b = FirstBedCell; b <= LastBedCell; ++b) addBedCellMass(g, b, mass);
  return mass;
}

// The sand of the cells, and where the sand is carried by columns that of
// the water the columns stored since the previous surface update.
double suspendedMass(int g) {
  const bool stores = carriesColumnSand();
  double mass = 0;
  for (int c = FirstCell; c <= LastCell; ++c)
    mass += FSets.SedDensity * conc[g][c] * (Cvol[c] + (stores ? storedCellWater(c) : 0.0)) * 1000;
  return mass;
}

BedBalance bedBalance(double grid, double books) {
  BedBalance b{grid, books, grid - books, 0, false};
  const double scale = std::fabs(books) > 0 ? std::fabs(books) : std::fabs(grid);
  b.percent = scale > 0 ? 100 * b.apart / scale : 0;
  b.parted = std::fabs(b.apart) > 0.001 * std::fabs(books) && std::fabs(b.apart) > 1e-6;
  return b;
}

SizeDefects sizeDefects(double inflow, double outflow, double suspended, double bedLayerChange,
                        double bedchangeMass) {
  SizeDefects d;
  d.defect = inflow - outflow - suspended - bedLayerChange;
  d.defect2 = inflow - outflow - suspended - bedchangeMass;
  const double common = 1e-10 + std::fabs(inflow) + std::fabs(outflow) + std::fabs(suspended);
  d.percent = 100 * d.defect / (common + std::fabs(bedLayerChange));
  d.percent2 = 100 * d.defect2 / (common + std::fabs(bedchangeMass));
  return d;
}

void takeBedLayerMassStart() {
  for (int g = 1; g <= GSets.NoSizes; ++g) {
    BedLayerMassStart[g] = bedLayerMass(g);
    OwnedBedStart[g] = ownedBedLayerMass(g);
    OwnedSuspStart[g] = ownedSuspendedMass(g);
  }
  RunStartBedMovementVolume = bedMovementVolume();
  RunStartBedLevel.clear();
  if (!GridZ.allocated()) return;
  RunStartBedLevel.resize(gridPointCount());
  for (int i = 0; i <= GSets.NoGridI + 1; ++i)
    for (int j = 0; j <= GSets.NoGridJ + 1; ++j) RunStartBedLevel[gridPointAt(i, j)] = GridZ[i][j][1];
}

void recordSuspendedMass() {
  for (int g = 1; g <= GSets.NoSizes; ++g) SuspMass1[g] = suspendedMass(g);
}

// The mass each outflow cell let out in the step, each cell once. Where the
// surface stores water the sediment equation keeps the sand of the water an
// outflow cell gains with the cell (its time term holds the water of the
// step's end), so that water's sand has not left.
void recordSedimentOutflow(const std::vector<double>& waterGain) {
  std::vector<char> booked(static_cast<std::size_t>(NoCells) + 1, 0);
  for (int c = 1; c < MaxDischargeGroups; ++c) {
    const DischargeGroup& group = DischargeGroups[c];
    if (group.groupKind == 1 || group.surfaceCount <= 0) continue;
    const int n = std::min<int>(group.surfaceCount, static_cast<int>(group.surfaceList.size()));
    for (int k = 0; k < n; ++k) {
      const int cell = cellBehind(group.surfaceList[k]);
      if (!isCell(cell) || booked[cell]) continue;
      booked[cell] = 1;
      for (int g = 1; g <= GSets.NoSizes; ++g) {
        const double kept = static_cast<std::size_t>(cell) < waterGain.size() ? waterGain[cell] : 0.0;
        const double out = outflowLetOut(outflowOfCell(cell, SSets.SedFallVelocity[g]), kept);
        const double m = out * conc[g][cell] * TimeStep * FSets.SedDensity;
        SedOutflowTotal += m;
        SedOutflowSize[g] += m;
      }
    }
  }
}

void recordSedimentContinuity() {
  if (FSets.FlagTSC == kSedimentBalance || FSets.FlagTSC == kSedimentPickUp) addBedLevelChanges();
  for (int g = 1; g <= GSets.NoSizes; ++g) {
    BedLayerChange[g] = bedLayerMass(g) - BedLayerMassStart[g];
    SuspMass2[g] = suspendedMass(g);
  }
  const double bedVolume = bedMovementVolume();
  subtractLayerThickness();
  if (FSets.DebugLetter == 'D' || FSets.DebugLetter == 'E') writeContinuityTable(bedVolume);
  if (FSets.DebugLetter == 'H') writeBootimeLine();
}

void reportSedimentRunEnd() {
  std::snprintf(StatusText, sizeof StatusText, "Sediment calculation finished");
  updateStatus();
  if (FSets.DebugLetter == 'D') writeBedCellTable();
  logWrite("Time: %lf seconds\n", Time);
  logWrite("Continuity: Bedchange %lg kg, Inflow %lg kg, Outflow %lg kg\n", BedchangeTotal, SedInflowTotal,
           SedOutflowTotal);
  logWrite("BedMoveDefAbs+Move: %lg %lg (kg)\n", BedMoveDefAbs, BedMoveDefMove);
  logWrite("Bed outflow move defect: %lf (kg)\n", BedOutflowDefect);
  logWrite("Susp. volume change defect: %lg (kg)\n", SuspVolumeDefect);
  writeChainBalance();
  writeSurfaceUpdateAdvice();
  for (int e = 0; e < 27; ++e)
    if (NoErrorsTrekant[e] > 0) logWrite("NoErrorsTrekant[%d]=%d\n", e, NoErrorsTrekant[e]);
  logWrite("Grid size: Cells: %d, Surfaces: %d, Points: %d\n", NoCells, NoSurface, NoPoints);
  // The end of the sediment run: a restart file that could not be written
  // (the writer has logged why) must not end as a normal run.
  if (writeCon2res() != 0) stopRun(-3, "Could not write con2res file \n");
  logWrite("Have written con2res file \n");
  logWrite("Total change in bed levels: %e qubic meters (since this run's start)\n", bedLevelChangeVolume());
  writeBedBalance();
  // The groups of the chain close its report, gathered at the same point on
  // every process.
  if (MpiBlock >= 1 && NoProcesses > 1) logGroupCarriage(chainGroupCarriages());
}

}  // namespace quelm
