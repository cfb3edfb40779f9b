// The k and epsilon equations of one inner iteration, and the transport of
// the water-quality components.
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/constants.h"
#include "common/stop.h"
#include "common/threads.h"
#include "flow/discretisation/boundary.h"
#include "flow/discretisation/discretisation.h"
#include "flow/flow.h"
#include "flow/hooks.h"
#include "flow/discretisation/sources.h"
#include "flow/steps/steps.h"
#include "flow/turbulence/epsilon_k.h"
#include "flow/turbulence/turbulence.h"
#include "io/io.h"
#include "model/arrays.h"
#include "model/cell_arrays.h"
#include "model/flow_state.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "solver/solver.h"

namespace quelm {

namespace {

// Relaxation of k or epsilon on first..last; without relaxHeld the cells that
// a wall law holds (Cap >= 1e20) keep their equation.
void relaxTurbulence(int first, int last, double relax, Vec1<double>& phi, bool relaxHeld) {
  for (int c = first; c <= last; ++c) {
    if (!relaxHeld && Cap[c] >= 1e20) continue;
    Cap[c] = Cap[c] / relax;
    Csource[c] += Cap[c] * (1.0 - relax) * phi[c];
  }
}

// Eddy viscosity, production and sinks, wall laws and the neighbour
// coefficients of k or epsilon.
void prepareTurbulence(int equation, bool parallel, StrainRate strain) {
  const bool kEquation = equation == 5;
  prepareTurbulenceCells(equation, parallel, strain);
  if (kEquation) {
    Cidist[0] = 0;
    Cjdist[0] = 0;
    Fflux[0] = 0;
  }
  // The parallel form of k takes its coefficients from the k routine, in
  // thread parts unless G 50 value 0 asks for one call over the whole range;
  // the serial form and epsilon use the general one.
  if (kEquation && parallel && GSets.OmpSwitches[kOmpKCoefficients] != kOmpThreads) coefficient1(FirstSurface, LastSurface);
  else if (kEquation && parallel) coefficient1InParts(FirstSurface, LastSurface);
  else assembleCoefficients(parallel, false);
}

// Transient term, neighbour sum, relaxation and residual of k or epsilon.
void finishTurbulence(Vec1<double>& phi, double relax, bool onlyFree) {
  if (Equation == 5 && FSets.NestCouplingOption == kNestSecondTransferTurbulence) {
    Cf = viewOf(phi);
    coupleNestedSourcesF261();
  }
  finishTurbulenceEquation(phi, TurbulenceFinish{relax, !onlyFree, false});
}

// Multigrid (only for solver choice 10) and the block-correction rule of k
// and epsilon.
void multigridAndBlockCorrectionTurbulence(int f) {
  const int choice = KSets.SolverChoice[Equation];
  if (FSets.NoMultigridLevels > 0 && choice == 10) solveMultigrid();
  if (choice == 1 || (choice == 2 && f == 1) || (choice == 3 && f == 1 && Iter == 1)) applyBlockCorrection();
}

// Raises phi to `floor` wherever it is not above it, over the current range.
// Each cell on its own and one comparison per cell: cheaper on this thread
// than waking the threads for it.
void floorValues(Vec1<double>& phi, double floor) {
  for (int c = FirstCell; c <= LastCell; ++c)
    if (phi[c] <= floor) phi[c] = floor;
}

// k of the cells as the iteration found it, before its k equation was
// solved, and the loan of it to the epsilon equation: while lent, Ck holds
// epsilonEquationK of it and the k just solved (epsilon_k.h says why), and
// the solved k comes back at restore. A kept k serves one epsilon equation;
// without a new one the epsilon equation takes Ck as it is. The modular
// and depth-averaged solvers' k and epsilon steps keep and lend it the same
// way (keepKOfIterationStart).
class KOfIterationStart {
 public:
  void keep() {
    const long last = cellsInUse();
    held_.assign(Ck.data(), Ck.data() + last + 1);
    fresh_ = true;
  }
  void lend() {
    solved_.clear();
    if (!fresh_) return;
    fresh_ = false;
    const long n = std::min<long>(static_cast<long>(held_.size()), cellsInUse() + 1);
    solved_.assign(Ck.data(), Ck.data() + n);
    for (long c = 0; c < n; ++c) Ck[c] = epsilonEquationK(held_[c], solved_[c]);
  }
  void restore() {
    std::copy(solved_.begin(), solved_.end(), Ck.data());
    solved_.clear();
  }

 private:
  static long cellsInUse() { return std::min<long>(std::max(NoCells, LastCell), static_cast<long>(Ck.size()) - 1); }
  std::vector<double> held_, solved_;
  bool fresh_ = false;
};

KOfIterationStart& startK() {
  static KOfIterationStart held;
  return held;
}

}  // namespace

void keepKOfIterationStart() { startK().keep(); }

void epsilonOnKeptK(bool on) {
  if (on) startK().lend();
  else startK().restore();
}

void prepareTurbulenceCells(int equation, bool parallel, StrainRate strain) {
  overCells(parallel, [equation, strain](int lo, int hi) {
    computeEddyViscosity(lo, hi);
    zeroNeighbourCoefficients(lo, hi, equation);
    computeTurbProduction(lo, hi, strain);
    applyWallLaws(lo, hi);
  });
}

void addTurbulenceSources(int equation, int boundaryStamp) {
  boundary();
  if (boundaryStamp >= 0) stamp(boundaryStamp);
  optionalSources(equation);
  fixDeadEndCells(FirstCell, LastCell);
  if (FSets.Wind[0] > 1e-10) addWindStress(equation);
  if (deferredCorrectionScheme(equation)) addHigherOrderCorrection(FirstSurface, LastSurface);
}

void finishTurbulenceEquation(Vec1<double>& phi, const TurbulenceFinish& finish) {
  const bool parallel = FSets.NoThreads > 0 && GSets.OmpSwitches[kOmpTurbulenceFinish] == kOmpThreads;
  Cf = viewOf(phi);
  overCellsMeasured(parallel, [&phi, &finish](int lo, int hi) {
    if (isTransient()) addTransientTerm(lo, hi);
    addNeighbourSum(lo, hi, finish.listsOnce);
    relaxTurbulence(lo, hi, finish.relax, phi, finish.relaxHeldCells);
  });
}

void turbulenceStep(int f) {
  // k
  Equation = 5;
  pointOldValues(Ck_old, Ck_old2);
  U[0] = V[0] = W[0] = 0;
  stamp(kTimeTurbulenceBegin);
  // The velocities stay the same through k and epsilon: the strain part of
  // the production is computed for k and kept for epsilon.
  prepareTurbulence(5, parallelForm(GSets.OmpSwitches[5]), StrainRate::ComputeAndKeep);
  stamp(kTimeKPrepared);
  addTurbulenceSources(5, -1);
  stamp(kTimeKSources);
  finishTurbulence(Ck, RelaxK, false);
  stamp(kTimeKFinished);
  multigridAndBlockCorrectionTurbulence(f);
  stamp(kTimeKCorrected);
  keepKOfIterationStart();
  solveEquation();
  stamp(kTimeKSolved);
  if (FSets.NestCouplingOption == kNestSourcesAfterTurbulence) coupleNestedSources();
  bugtrapRule(f);
  floorValues(Ck, FSets.MinKinen);
  stamp(kTimeKFloored);

  // epsilon
  Equation = 6;
  pointOldValues(Ceps_old, Ceps_old2);
  epsilonOnKeptK(true);
  prepareTurbulence(6, parallelForm(GSets.OmpSwitches[6]), StrainRate::Reuse);
  epsilonOnKeptK(false);
  addTurbulenceSources(6, -1);
  finishTurbulence(Ceps, RelaxEps, true);
  multigridAndBlockCorrectionTurbulence(f);
  if (FSets.VerticalTdmaFlag == kFlowSwitchOn) solveVerticalTDMA();
  else solveEquation();
  floorValues(Ceps, 1e-16);
  bugtrapRule(f);
  stamp(kTimeTurbulenceDone);
}

void componentStep(int f) {
  FirstCell = 1;
  LastCell = NoCells;
  FirstSurface = 1;
  LastSurface = NoSurface;
  if (NoNestBoundSurf > 0 && CnestParent.allocated()) {
    for (int c = 1; c <= NoCells; ++c) {
      const int p = CnestParent[c];
      if (p == 0) continue;
      U[c] = U[p], V[c] = V[p], W[c] = W[p], Ck[c] = Ck[p], Ceps[c] = Ceps[p], Pres[c] = Pres[p];
      if (Cgamma.allocated()) Cgamma[c] = Cgamma[p];
    }
  }
  flowHooks().solveComponentsInFlow();
  if (FSets.FlagTSC == kSedimentSteady && numberedOutputOn() && f == FSets.InnerIterMax && multipleOf(Iter, PSets.NumberedOutput))
    if (writeCompres() > 0) stopRun(-3);
}

}  // namespace quelm
