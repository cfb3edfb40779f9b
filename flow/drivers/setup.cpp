// Preparation of a flow computation: the residual norms and the inflow
// turbulence, the working relaxation factors, the starting flow field, the
// initial temperature and component profiles and the cell roughness.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "common/constants.h"
#include "common/log.h"
#include "common/process.h"
#include "common/stop.h"
#include "common/threads.h"
#include "flow/flow.h"
#include "flow/discretisation/sources.h"
#include "flow/turbulence/turbulence.h"
#include "grid/column_walk.h"
#include "model/arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/run_values.h"
#include "model/state.h"

namespace quelm {

// A K 3 factor strictly inside (low, 2), else the band's lower end (also
// for a factor that is not a number): 0.001 for the velocities and the
// pressure, 0.01 for k and epsilon.
double relaxationFactor(int equation) {
  const double r = KSets.Relax[equation], low = equation <= 4 ? 0.001 : 0.01;
  return r > low && r < 2 ? r : low;
}

namespace {

// The inflow discharge and momentum scales and the inflow k and epsilon.
struct Estimates {
  double q = 10;   // discharge, kg/s
  double m = 0.1;  // momentum flux
  double k0 = FSets.ResidualNormK;
  double e0 = FSets.ResidualNormEps;
  bool inflowNorms = false;  // an inflow group set the k and epsilon norms
};

// Sums the areas of the listed surfaces of every group that carries a
// discharge.
void sumGroupAreas() {
  for (int g = 1; g < MaxDischargeGroups; ++g) {
    DischargeGroup& group = DischargeGroups[g];
    if (!(std::fabs(group.discharge) > 1e-20)) continue;
    const long listed = std::clamp<long>(group.surfaceCount, 0, static_cast<long>(group.surfaceList.size()));
    double area = 0;
    for (long m = 0; m < listed; ++m) {
      const int s = group.surfaceList[m];
      if (isSurface(s)) area += Fareas[s];
    }
    group.totalArea = area;
  }
}

// Whether this process computes one block of a chain of processes.
bool inChain() { return MpiBlock > 0 && NoProcesses > 1 && ChainLastColumn > 0; }

// The inflow areas of the groups: over the whole chain in a chain (summed
// when the interface lists were built), else this grid's.
std::array<double, MaxDischargeGroups> chainGroupAreas() {
  std::array<double, MaxDischargeGroups> areas{};
  const bool chain = inChain();
  for (int g = 1; g < MaxDischargeGroups; ++g) areas[g] = chain ? ChainGroupArea[g] : DischargeGroups[g].totalArea;
  return areas;
}

// Inflow turbulence of a group from its mean inflow speed u: k = 0.0025 u^2
// (a turbulence intensity of 4 %, at least 1e-6) and epsilon from a length
// scale of the inflow area, close to the developed flow of a channel.
void inflowTurbulence(double u, double area, double& k, double& eps) {
  k = 0.0025 * u * u;
  if (!(k > 1e-6)) k = 1e-6;
  eps = 0.8 * k * std::sqrt(k / (area + 1e-10));
}

// The same estimates in block mode and out of it, from the discharges and
// the chain's areas, so that a case computed as one block-mode process
// gives the answer of the plain run. Block mode needs group 1's discharge.
void estimateFromGroups(Estimates& e) {
  if (MpiBlock != 0 && !(DischargeGroups[1].discharge >= 1e-10)) {
    logWrite("Error in setting residual norms: flux = %lf. Use the F 237 data\n", DischargeGroups[1].discharge);
    stopRun(-1, "To set the discharge in group 1 to a reasonable value\n\n");
  }
  const std::array<double, MaxDischargeGroups> areas = chainGroupAreas();
  for (int g = 1; g < MaxDischargeGroups; ++g) {
    DischargeGroup& group = DischargeGroups[g];
    if (group.groupKind != 1 || !(std::fabs(group.discharge) > 1e-20)) continue;
    const double d = group.discharge, a = areas[g];
    e.q += d;
    const double u = kWaterVolumePerMass * d / (1e-5 + a);  // mean inflow speed, m/s
    e.m += d * u;
    if (FSets.ResidualNormMode == kResidualNormFromGroups) inflowTurbulence(u, a, e.k0, e.e0);
    group.kInflow = e.k0;
    group.epsInflow = e.e0;
    ResidualNorm[5] = e.q * e.k0;
    ResidualNorm[6] = e.q * e.e0;
    e.inflowNorms = true;
  }
}

// The area of the water surface: the top surfaces of the cells without a
// cell above; in a chain that of the whole chain (summed when the interface
// lists were built), so that each process's norms are those of one block
// covering the reach.
double waterSurfaceArea() {
  if (inChain()) return ChainWaterSurfaceArea;
  double area = 0;
  for (int c = 1; c <= NoCells; ++c)
    if (Ccellt[c] == 0) area += Fareas[Csurft[c]];
  return area;
}

// The force of a wind of `speed` on a water surface of `area` (N): the
// surface stress of the drag law of F 73 (addWindStress) over the area.
// It is the wind's share of the momentum norm, the imbalance a step or an
// iteration must bring down. The square of the speed times the water's
// density in its place, about 600 times the force, let a wind-driven step
// end after one inner iteration at a fifth of its set-up.
double windForceScale(double speed, double area) { return 0.0012 * windDragFactor(speed) * area; }

// The wall distance of the grid's first cell; in a chain that of the whole
// grid's (the first process's cell 1), so that every process starts a
// wind-driven run from the epsilon one process covering the reach starts
// from, not from its own first cell's.
double firstCellWallDistance() {
  if (inChain()) return ChainFirstCellWallDistance;
  return NoCells >= 1 ? Ckdist[1] : 0.0;
}

// The larger of the inflow's and the wind's k and epsilon norms: a light
// wind over a river has a surface layer far less turbulent than the
// inflow, and its norms alone fell below what a residual can be measured
// against (the run stopped as if the groups had no discharge).
void keepInflowNorms(bool groupsSet, double groupNormK, double groupNormEps) {
  if (!groupsSet) return;
  ResidualNorm[5] = std::max(ResidualNorm[5], groupNormK);
  ResidualNorm[6] = std::max(ResidualNorm[6], groupNormEps);
}

void estimateFromWind(Estimates& e) {
  const double w = FSets.Wind[0];
  const bool groupsSet = e.inflowNorms;
  const double groupNormK = ResidualNorm[5], groupNormEps = ResidualNorm[6];
  if (w > 1e-5) {
    const double force = windForceScale(w, waterSurfaceArea());
    e.m += force;
    e.q += 0.1 * force;
    if (FSets.ResidualNormMode == kResidualNormFromGroups) {
      // The turbulence of the wind's surface layer: k = u*^2 / sqrt(Cmu)
      // and the epsilon of the log layer, Cmu^0.75 k^1.5 / (kappa d), whose
      // eddy viscosity is kappa u* d at the first cell's wall distance d.
      e.k0 = 0.0033333 * 1.2 * 0.5 * 0.001 * std::pow(std::fabs(w), 2.5);
      e.e0 = 0.164317 * 2.5 * e.k0 * std::sqrt(e.k0) / (firstCellWallDistance() + 1e-20);
    }
    ResidualNorm[5] = e.q * e.k0;
    ResidualNorm[6] = e.q * e.e0;
    keepInflowNorms(groupsSet, groupNormK, groupNormEps);
  } else if (w > 1e-10) {
    const double area = waterSurfaceArea();
    e.m += 1e-4 * area;
    e.q += 1e-5 * area;
    if (FSets.ResidualNormMode == kResidualNormFromGroups) {
      e.k0 = 1.99998e-11;
      e.e0 = 90000 * e.k0 * e.k0;
    }
    ResidualNorm[5] = ResidualNorm[6] = 1e-4 * e.q;
    keepInflowNorms(groupsSet, groupNormK, groupNormEps);
  }
}

// The k-omega models carry omega where the others carry epsilon: the start
// value, the inflow value of every group and the residual norm of the
// second equation become omega = epsilon / (Cmu k) of the k-epsilon
// estimates (an epsilon taken as omega gave an eddy viscosity hundreds of
// times too large, and a plug flow).
void omegaEstimates(Estimates& e) {
  const double scale = omegaFromEpsilon(e.k0, 1.0);
  e.e0 *= scale;
  ResidualNorm[6] *= scale;
  for (int g = 1; g < MaxDischargeGroups; ++g) {
    DischargeGroup& group = DischargeGroups[g];
    if (group.kInflow > 0) group.epsInflow = omegaFromEpsilon(group.kInflow, group.epsInflow);
  }
}

void setRelaxationFactors() {
  RelaxVel = relaxationFactor(1);
  RelaxPres = relaxationFactor(4);
  RelaxK = relaxationFactor(5);
  RelaxEps = relaxationFactor(6);
  InvRelaxVel = 1 / RelaxVel;
}

void logSettings() {
  logWrite("Relaxation: %lf %lf %lf %lf\n", RelaxVel, RelaxPres, RelaxK, RelaxEps);
  if (FSets.NoThreads > 0 && FSets.DebugLetter == 'D') {
    std::string line = "OpenMP G 50";
    for (int n = 0; n < 10; ++n) line += " " + std::to_string(GSets.OmpSwitches[n]);
    logWrite("%s\n", line.c_str());
  }
}

// Adds (or assigns) the water weight above each cell centre, 9810 Pa per
// metre, walking down the column from its top cell.
void addColumnPressure(int top, bool add) {
  double d = 0;
  for (int c = top, steps = 0; isCell(c) && steps < NoCells; c = Ccellb[c], ++steps) {
    d += Ckdist[c];
    Pres[c] = add ? Pres[c] + kSpecificWeight * d : kSpecificWeight * d;
    d += Ckdist[c];
  }
}

// Hydrostatic pressure added in the columns of a yield block: the walk
// starts at every cell whose cell above lies before the block.
void addBlockPressure(int b) {
  const Block& block = Blocks[b];
  const int first = std::max(block.firstCell, 1), last = std::min(block.lastCell, NoCells);
  for (int c = first; c <= last; ++c)
    if (Ccellt[c] < block.firstCell) addColumnPressure(c, true);
}

// The start pressure where the W equation carries the weight of the water
// (never beside a yield block): the hydrostatic pressure, which balances
// the weight of the cells (without it the vertical velocity blows up at
// once). It is taken below the datum, so the piezometric pressure starts
// at zero everywhere, as the pressure of a run without the weight does, and
// the two runs take the same steps. Taken below each column's own top, the
// piezometric pressure would start tilted by the slope of a sloping fixed
// surface, a force that no flow under it balances: on a deep channel far
// larger than its friction, it diverged within a few iterations. The
// per-block methods that set the gravity option themselves (F 36 = 1,
// 11-17) read the top-cell pressure as the water's own level: they start
// from the pressure below each column's top.
void setHydrostaticStartPressure() {
  if (SurfaceMethodChoice.setsGravity) {
    for (int c = 1; c <= NoCells; ++c)
      if (Ccellt[c] == 0) addColumnPressure(c, false);
    return;
  }
  for (int c = 1; c <= NoCells; ++c) Pres[c] = -kSpecificWeight * Czcenter[c];
}

// The water level of the column whose bottom cell is b: the top of its top
// cell.
double columnLevel(int b) {
  int top = b;
  forEachCellFrom(b, Ccellt, [&top](int c) { top = c; });
  return Czcenter[top] + Ckdist[top];
}

// A transient run whose surface moves stores what each column gains as a
// level change and drives the flow by the pressure under those levels: a
// start from rest with the pressure of a level surface (0, or its
// hydrostatic part counted from 0 m with F 181) holds a surface that is not
// level where it was given, a step never moving. Such a start adds to every
// cell the weight of the water its column stands above the lowest column
// (the piezometric pressure of the given levels), and says so; a level
// surface starts as before.
void addPressureOfGivenLevels() {
  if (!isTransient() || !SurfaceMethodChoice.freeSurface || SurfaceMethodChoice.setsGravity) return;
  double low = HUGE_VAL, high = -HUGE_VAL;
  for (int b = 1; b <= NoCells; ++b)
    if (Ccellb[b] == 0) low = std::min(low, columnLevel(b)), high = std::max(high, columnLevel(b));
  if (!(high > low)) return;
  for (int b = 1; b <= NoCells; ++b) {
    if (Ccellb[b] != 0) continue;
    const double head = kSpecificWeight * (columnLevel(b) - low);
    forEachCellFrom(b, Ccellt, [head](int c) { Pres[c] += head; });
  }
  logWrite("Note: the water surface of the grid is not level (%.4f to %.4f m): the transient run starts from rest "
           "with the pressure of those levels, each column's hydrostatic pressure under its own surface\n",
           low, high);
}

void initialiseFlowField(const Estimates& e) {
  if (GSets.NoInitFlowValues == 0) {
    // In the thread parts: the first write to the arrays takes their memory
    // pages, and each part takes those of the cells it computes.
    forThreadParts(1, NoCells, FSets.NoThreads, [&e](int lo, int hi) {
      for (int c = lo; c <= hi; ++c) {
        U[c] = V[c] = W[c] = Pres[c] = CinvAp[c] = 0;
        conc[0][c] = 0;
        Ck[c] = e.k0;
        Ceps[c] = e.e0;
      }
    });
  }
  if (weightInVerticalMomentum()) setHydrostaticStartPressure();
  if (GSets.NoInitFlowValues == 0) addPressureOfGivenLevels();
  if (yieldLowerLayer() && Blocks[2].lowerLayerFlag > 0)
    addBlockPressure(2);
  else if (FSets.YieldBlockOption == kYieldViscosityBlock1)
    addBlockPressure(1);
  if (GSets.NoInitFlowValues > 0) {
    const InitFlowRec& r = GSets.InitFlowValues[std::min(GSets.NoInitFlowValues, MaxInitFlowValues)];
    for (int c = 1; c <= NoCells; ++c) {
      U[c] = r.u;
      V[c] = r.v;
      W[c] = r.w;
      Ck[c] = r.k;
      Ceps[c] = kOmegaModel(FSets.TurbulenceModel) ? omegaFromEpsilon(r.k, r.eps) : r.eps;
      CinvAp[c] = 0;
      conc[0][c] = 0;
      if (r.pressure > 0) Pres[c] = r.pressure;
    }
  }
}

// The value of a profile of n pairs (level, value), highest level first, at
// level z: linear between the two levels that bracket z; above the first
// level the first value, below the last level (or with a single pair) the
// last value.
double profileValue(const double (*pairs)[2], int n, double z) {
  for (int j = 1; j < n; ++j) {
    const double upper = pairs[j - 1][0], lower = pairs[j][0];
    if (lower <= z && z < upper) {
      const double w = (upper - z) / (upper - lower + 1e-20);
      return pairs[j][1] * w + pairs[j - 1][1] * (1 - w);
    }
  }
  return z >= pairs[0][0] ? pairs[0][1] : pairs[n - 1][1];
}

bool hasComponentRow(const Table2<double>& t, int c) { return t.allocated() && c >= 0 && c < static_cast<long>(t.rows()); }

// The start values of the temperature and the components, laid once in a
// run. A run that continues from the concentrations letter O read starts
// from those: a profile laid over them would throw the continued state away.
void applyTemperatureAndProfiles() {
  if (ComponentsRestarted || ComponentStartLaid) return;
  ComponentStartLaid = Ccomp.allocated();
  const bool temperature = FSets.TemperatureFlag == kTemperatureComponent && hasComponentRow(Ccomp, 0);
  if (temperature && FSets.TempInitMethod == kTempFromProfile && GSets.NoInitTempPoints > 0) {
    const int n = std::min(GSets.NoInitTempPoints, InitProfileSize);
    Row<double> t = Ccomp[0];
    for (int c = 1; c <= NoCells; ++c) t[c] = profileValue(GSets.InitTempProfile, n, Czcenter[c]);
  }
  const int profiles = std::min(GSets.NoInitConcProfiles, MaxInitConcProfiles);
  for (int p = 0; p < profiles; ++p) {
    const int component = GSets.InitConcVariable[p];
    if (!hasComponentRow(Ccomp, component))
      stopRun(1, "Input error for G 41 in control: component %d is not computed (F 50 gives %d components)\n",
              component, FSets.NoComponents);
    const int n = std::clamp(GSets.NoInitConcPoints[p], 1, InitProfileSize);
    const bool old = isTransient() && hasComponentRow(Ccomp_old, component);
    Row<double> value = Ccomp[component];
    for (int c = 1; c <= NoCells; ++c) {
      value[c] = profileValue(GSets.InitConcProfile[p], n, Czcenter[c]);
      if (old) Ccomp_old[component][c] = value[c];
    }
  }
  if (temperature && FSets.TempInitMethod == kTempBlockHalves) {
    Row<double> t = Ccomp[0];
    for (int b = 1; b <= std::min(NoBlocks, MaxBlocks - 1); ++b) {
      const Block& block = Blocks[b];
      const int half = block.firstCell + (block.lastCell - block.firstCell) / 2;
      for (int c = std::max(block.firstCell, 1); c <= std::min(block.lastCell, NoCells); ++c) t[c] = c <= half ? 10 : 20;
    }
  }
  if (temperature && FSets.TempInitMethod == kTempByDepth) {
    Row<double> t = Ccomp[0];
    for (int c = 1; c <= NoCells; ++c) t[c] = WSets.InitWaterLevel - Czcenter[c] <= 2 ? 20 : 10;
  }
}

// The first (bottom) cell of structured column (i, j), 0 when it has none.
int columnBottomCell(int i, int j) {
  if (!GridZ.allocated() || i >= static_cast<long>(GridZ.size0()) || j >= static_cast<long>(GridZ.size1())) return 0;
  const int c = static_cast<int>(GridZ[i][j][0]);
  return isCell(c) ? c : 0;
}

template <class T>
bool inGridTable(const Table2<T>& t, int i, int j) {
  return t.allocated() && i < static_cast<long>(t.rows()) && j < static_cast<long>(t.cols());
}

// The wet columns of the grid that are shallower than the roughness height
// ks, and the least depth among them.
struct ShallowColumns {
  int wet = 0, shallower = 0;
  double least = 0;
};

ShallowColumns columnsBelowRoughness(double ks) {
  ShallowColumns r;
  for (int i = 2; i <= GSets.NoGridI; ++i)
    for (int j = 2; j <= GSets.NoGridJ; ++j) {
      double depth = 0;
      forEachColumnCell(i, j, [&depth](int c) { depth += 2 * Ckdist[c]; });
      if (!(depth > 0)) continue;
      ++r.wet;
      if (depth >= ks) continue;
      r.least = r.shallower == 0 ? depth : std::min(r.least, depth);
      ++r.shallower;
    }
  return r;
}

// The wall law puts the bed cell's velocity on the logarithmic profile
// ln(30 z / ks): a roughness height above the water depth leaves the
// profile no room, and the flow solution then stalls with the turbulence
// residuals high. Said once, at the first flow computation, naming the data
// set that set ks and the Strickler coefficient that keeps ks within the
// least depth.
void noteRoughnessAboveDepth(double ks) {
  static bool said = false;
  if (said) return;
  const ShallowColumns shallow = columnsBelowRoughness(ks);
  if (shallow.shallower == 0) return;
  said = true;
  char source[160];
  if (FSets.RoughnessGiven >= 0)
    std::snprintf(source, sizeof source, "F 16 %g", FSets.RoughnessGiven);
  else
    std::snprintf(source, sizeof source, "(26 / M)^6 with the Strickler coefficient M = %g of W 1", WSets.StricklerCoef);
  logWrite("Warning: the roughness height of the wall law, ks = %.3g m (%s), exceeds the water depth of %d of the %d "
           "wet columns (the least %.3g m): the logarithmic profile of the bed cells has no room and the flow may not "
           "converge. A Strickler coefficient of at least %.3g in W 1 (or a smaller ks in F 16) keeps ks within %.3g "
           "m\n",
           ks, source, shallow.shallower, shallow.wet, shallow.least, 26 / std::pow(shallow.least, 1.0 / 6),
           shallow.least);
}

void applyRoughness() {
  double ks = Roughness >= 0 ? Roughness : std::pow(26 / WSets.StricklerCoef, 6);
  if (!(ks > 1e-5)) ks = 1e-5;
  Roughness = ks;
  for (int c = 1; c <= NoCells; ++c) Croughness[c] = ks;
  noteRoughnessAboveDepth(ks);

  if (FlowFieldReady != 0 && roughnessFromBedCells()) {
    const int last = std::min<long>(LastBedCell, static_cast<long>(Broughness.size()) - 1);
    for (int b = std::max(FirstBedCell, 1); b <= last; ++b) {
      if (!(Broughness[b] > 1e-10)) continue;
      forEachCellFrom(Bcellt[b], Ccellt, [b](int c) { Croughness[c] = Broughness[b]; });
    }
  }
  if (FSets.RoughnessOption == kRoughnessFromFile) {
    for (int i = 2; i <= GSets.NoGridI; ++i)
      for (int j = 2; j <= GSets.NoGridJ; ++j) {
        const int c = columnBottomCell(i, j);
        if (c == 0 || !inGridTable(GridRoughness, i, j)) continue;
        Croughness[c] = GridRoughness[i][j];
        Broughness[Cbed[c]] = GridRoughness[i][j];
      }
  }
  if (FSets.NoFlowLevels > 0 && CmgLinks.allocated()) {
    for (int i = 2; i <= GSets.NoGridI; ++i)
      for (int j = 2; j <= GSets.NoGridJ; ++j) {
        const int c = columnBottomCell(i, j);
        if (c == 0) continue;
        const int parent = CmgLinks[c][0];
        if (isCell(parent)) Croughness[parent] = Croughness[c];
      }
  }
  if (FSets.NoFlowLevels > 2 && CmgLinks.allocated() && CmgLinks.cols() >= 5) {
    const int b = NoBlocks - FSets.NoFlowLevels + 2;
    if (b >= 0 && b < MaxBlocks)
      for (int c = std::max(Blocks[b].firstCell, 1); c <= NoCells; ++c) {
        double sum = 0;
        for (int k = 1; k <= 4; ++k) {
          const int child = CmgLinks[c][k];
          if (isCell(child)) sum += Croughness[child];
        }
        Croughness[c] = 0.25 * sum;
      }
  }
}

// Clears the surface-pressure sampling sums of the columns of the 3D blocks.
void resetPressureSamples() {
  PresSampleIter = 0;
  for (int b = 1; b <= std::min(NoBlocks, MaxBlocks - 1); ++b) {
    const Block& block = Blocks[b];
    if (block.blockType != 0) continue;
    for (int i = std::max(block.iFirst, 0); i <= block.iLast; ++i)
      for (int j = std::max(block.jFirst, 0); j <= block.jLast; ++j) {
        if (inGridTable(GridPresSum, i, j)) GridPresSum[i][j] = GridPresSumIterPres[i][j] = 0;
        if (inGridTable(GridPresCount, i, j)) GridPresSumIter[i][j] = GridPresSumIter2[i][j] = GridPresCount[i][j] = 0;
      }
  }
}

}  // namespace

void setResidualNorms() {
  sumGroupAreas();
  Estimates e;
  estimateFromGroups(e);
  estimateFromWind(e);
  if (kOmegaModel(FSets.TurbulenceModel)) omegaEstimates(e);
  setRelaxationFactors();

  const bool fresh = FlowFieldReady == 0;
  if (fresh) {
    logSettings();
    initialiseFlowField(e);
  }

  if (FSets.ResidualNormMode == kResidualNormGiven) {
    e.m = FSets.ResidualNormMom;
    e.q = FSets.ResidualNormCont;
    ResidualNorm[5] = FSets.ResidualNormK;
    ResidualNorm[6] = FSets.ResidualNormEps;
  }
  ResidualNorm[1] = ResidualNorm[2] = ResidualNorm[3] = e.m;
  ResidualNorm[4] = e.q;

  Blocks[0].firstCell = 1;
  Blocks[0].lastCell = NoCells;

  if (fresh)
    for (int s = 1; s <= NoSurface; ++s) Fflux[s] = 0;

  applyTemperatureAndProfiles();
  applyRoughness();
  if (pressureSamplesSummed() && fresh) resetPressureSamples();
}

void layComponentStartValues() { applyTemperatureAndProfiles(); }

}  // namespace quelm
