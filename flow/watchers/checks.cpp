// Diagnostic aids of the flow solvers, each switched on by a control value:
// the check of the momentum neighbour coefficients, the check of the grid's
// cell-surface-point links, the dumps of chosen cells to the process log, and
// the fatal report of a momentum centre coefficient out of range.
#include <omp.h>

#include <cerrno>
#include <cstring>

#include <cmath>
#include <cstdio>

#include "common/log.h"
#include "common/mpi_chain.h"
#include "common/stop.h"
#include "flow/flow.h"
#include "grid/column_walk.h"
#include "model/arrays.h"
#include "model/bed_arrays.h"
#include "model/flow_state.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/state.h"

namespace quelm {

namespace {

// The value of the variable being solved in a cell; 0 when Cf views no array.
double cfAt(int cell) { return cell >= 0 && static_cast<std::size_t>(cell) < Cf.size() ? Cf[cell] : 0.0; }

// An optional per-cell array's value, 0 when the array does not exist.
template <class T>
T valueOr0(const Vec1<T>& a, int i) {
  return a.allocated() ? a[i] : T{};
}

// Lines 2 to 5 of a cell dump: the equation, the flow values, the neighbours
// and their coefficients.
void logEquationOfCell(int l) {
  logWrite("Cf = %lf, Cap = %lf, Csource = %lf\n", cfAt(l), Cap[l], Csource[l]);
  logWrite("Velocities: %lf %lf %lf, Diffusion, k, epsilon: %lf %le %le, Volume: %lf\n", U[l], V[l], W[l], Cgamma[l],
           Ck[l], Ceps[l], Cvol[l]);
  logWrite("Neigbours id: wsentb: %d %d %d %d %d %d\n", Ccellw[l], Ccells[l], Ccelle[l], Ccelln[l], Ccellt[l],
           Ccellb[l]);
  logWrite("Neigbours anb: wsentb: %le %le %le %le %le %le\n", Caw[l], Cas[l], Cae[l], Can[l], Cat[l], Cab[l]);
}

void logAreasAndFluxes(int l) {
  logWrite("Neigbours areas: wsen: %le %le %le %le\n", Fareas[Csurfw[l]], Fareas[Csurfs[l]], Fareas[Csurfe[l]],
           Fareas[Csurfn[l]]);
  logWrite("Neigbours fluxes: wsentb: %le %le %le %le %le %le\n", Fflux[Csurfw[l]], Fflux[Csurfs[l]],
           Fflux[Csurfe[l]], Fflux[Csurfn[l]], Fflux[Csurft[l]], Fflux[Csurfb[l]]);
}

// One grid-check message to the shared log. Returns false when the shared
// log cannot be opened; that is noted in the process log.
bool reportGridError(int code, int cell) {
  if (appendToFile("rezizo", "Error %d in grid for cell %d\n", code, cell)) return true;
  logWrite("Error, cannot open file 'rezizo' (%s): grid check of cell %d not written\n", std::strerror(errno), cell);
  return false;
}

}  // namespace

void initCoefficientsForCheck(int first, int last) {
  for (int c = first; c <= last; ++c) {
    Cat[c] = -10;
    Cab[c] = -10;
    Caw[c] = -10;
    Cae[c] = -10;
    Cas[c] = -10;
    Can[c] = -10;
  }
  if (!secondOrderStencil(1) || FSets.CoefficientCheck != kCoefficientCheckSecondOrder || !Catt.allocated()) return;
  for (int c = first; c <= last; ++c) {
    Catt[c] = -10;
    Cabb[c] = -10;
    Caww[c] = -10;
    Caee[c] = -10;
    Cass[c] = -10;
    Cann[c] = -10;
  }
}

void checkCoefficients() {
  if (FSets.CoefficientCheck != kFlowSwitchOn) return;
  for (int c = FirstCell; c <= LastCell; ++c) {
    if (Cab[c] < -0.01) logWrite("Error in setting coefficients: Cab[%d] = %lf for Iter = %d\n", c, Cab[c], Iter);
    if (Cat[c] < -0.01) logWrite("Error in setting coefficients: Cat[%d] = %lf for Iter = %d\n", c, Cat[c], Iter);
    if (Cas[c] < -0.01) logWrite("Error in setting coefficients: Cas[%d] = %lf for Iter = %d\n", c, Cas[c], Iter);
    if (Cae[c] < -0.01) logWrite("Error in setting coefficients: Cae[%d] = %lf for Iter = %d\n", c, Cae[c], Iter);
    if (Caw[c] < -0.01) logWrite("Error in setting coefficients: Caw[%d] = %lf for Iter = %d\n", c, Caw[c], Iter);
    if (Can[c] < -0.01) logWrite("Error in setting coefficients: Can[%d] = %lf for Iter = %d\n", c, Can[c], Iter);
  }
}

void checkGridConnectivity() {
  for (int c = FirstCell; c <= LastCell; ++c) {
    // Each neighbour must name the cell back on the opposite side (or have
    // no such neighbour).
    const int backLinks[6] = {Ccelln[Ccells[c]], Ccells[Ccelln[c]], Ccelle[Ccellw[c]],
                              Ccellw[Ccelle[c]], Ccellt[Ccellb[c]], Ccellb[Ccellt[c]]};
    // The cell is the first cell of its east, north and top surfaces and the
    // second cell of its west, south and bottom surfaces.
    const int ownLinks[6] = {Fcell1[Csurfe[c]], Fcell1[Csurfn[c]], Fcell1[Csurft[c]],
                             Fcell2[Csurfw[c]], Fcell2[Csurfs[c]], Fcell2[Csurfb[c]]};
    // Each surface lists its corners in a fixed order of the cell's corners.
    const int surfaces[6] = {Csurfe[c], Csurfs[c], Csurfw[c], Csurfn[c], Csurfb[c], Csurft[c]};
    const int corners[6][4] = {
        {Cpoint2[c], Cpoint3[c], Cpoint7[c], Cpoint6[c]}, {Cpoint1[c], Cpoint5[c], Cpoint6[c], Cpoint2[c]},
        {Cpoint1[c], Cpoint4[c], Cpoint8[c], Cpoint5[c]}, {Cpoint4[c], Cpoint8[c], Cpoint7[c], Cpoint3[c]},
        {Cpoint1[c], Cpoint2[c], Cpoint3[c], Cpoint4[c]}, {Cpoint5[c], Cpoint6[c], Cpoint7[c], Cpoint8[c]}};

    int code = 0;
    for (int link : backLinks) {
      ++code;
      if (link != c && link != 0 && !reportGridError(code, c)) return;
    }
    for (int link : ownLinks) {
      ++code;
      if (link != c && !reportGridError(code, c)) return;
    }
    for (int s = 0; s < 6; ++s) {
      const int f = surfaces[s];
      const int points[4] = {Fpoint1[f], Fpoint2[f], Fpoint3[f], Fpoint4[f]};
      for (int n = 0; n < 4; ++n) {
        ++code;
        if (points[n] != corners[s][n] && !reportGridError(code, c)) return;
      }
    }
  }
}

void writeBugtrap(int innerIter) {
  const int l = FSets.cellno;
  if (!isCell(l)) {
    logWrite("Bugtrap cell %d (F 218) is not a cell of the grid 1..%d: no dump\n", l, NoCells);
    return;
  }
  logWrite("Bugtrap, values for Iter = %d, cellno = %d, Equation = %d, InnerIter = %d\n", Iter, l, Equation,
           innerIter);
  logEquationOfCell(l);
  logWrite("Neigbour surfaces id: %d %d %d %d %d %d\n", Csurfw[l], Csurfs[l], Csurfe[l], Csurfn[l], Csurft[l],
           Csurfb[l]);
  logWrite("Neigbour surfaces neighbours id 1: %d %d %d %d %d %d\n", Fcell1[Csurfw[l]], Fcell1[Csurfs[l]],
           Fcell1[Csurfe[l]], Fcell1[Csurfn[l]], Fcell1[Csurft[l]], Fcell1[Csurfb[l]]);
  logWrite("Neigbour surfaces neighbours id 2: %d %d %d %d %d %d\n", Fcell2[Csurfw[l]], Fcell2[Csurfs[l]],
           Fcell2[Csurfe[l]], Fcell2[Csurfn[l]], Fcell2[Csurft[l]], Fcell2[Csurfb[l]]);
  logAreasAndFluxes(l);
  logWrite("invAp: lwsentb: %lf %lf %lf %lf %lf %lf %lf\n", CinvAp[l], CinvAp[Ccellw[l]], CinvAp[Ccells[l]],
           CinvAp[Ccelle[l]], CinvAp[Ccelln[l]], CinvAp[Ccellt[l]], CinvAp[Ccellb[l]]);
}

void writePressureCorrectionDebug() {
  for (int l = FirstCell; l <= LastCell; ++l) {
    if (!(std::fabs(cfAt(l)) > 100000 || Cap[l] < 0.001)) continue;
    logWrite("Debug, Pressure-correction, l=%d\n", l);
    logEquationOfCell(l);
    logAreasAndFluxes(l);
    logWrite("Neigbours+l invAp: lwsentb: %lf %lf %lf %lf %lf %lf %lf\n", CinvAp[l], CinvAp[Ccellw[l]],
             CinvAp[Ccells[l]], CinvAp[Ccelle[l]], CinvAp[Ccelln[l]], CinvAp[Ccellt[l]], CinvAp[Ccellb[l]]);
    // A one-time dump: the next convergence check stops the run.
    if (PressureDebugDump == kPressureDebugOnce) PressureDebugDump = kPressureDebugStop;
  }
}

void writeBugtrapTriangle(int cell, int innerIter) {
  const int l = cell;
  if (!isCell(l)) return;
  logWrite("\nBugtrap - trekant, Iter = %d, InnerIter = %d, Cellno = %d\n", Iter, innerIter, l);
  logWrite("Cpres_res: %lf, MaxResidual[4]: %lf, Ctrekant: %d\n", valueOr0(Cpres_res, l), MaxResidual[4],
           Ctrekant[l]);
  logWrite("Croughness: %lf\n", Croughness[l]);
  logWrite("Geometry: Cdistances: %lf %lf %lf\n", Cidist[l], Cjdist[l], Ckdist[l]);
  logWrite("Geometry: Careas: %lf %lf %lf\n", Careax[l], Careay[l], Careaz[l]);
  const int s = Csurfs[l], e = Csurfe[l], n = Csurfn[l], w = Csurfw[l], b = Csurfb[l], t = Csurft[l];
  logWrite("Geometry: Fflagflow (senwbt): %d %d %d %d %d %d\n", Fflagflow[s], Fflagflow[e], Fflagflow[n],
           Fflagflow[w], Fflagflow[b], Fflagflow[t]);
  logWrite("Geometry: Fareas: %lf %lf %lf %lf %lf %lf\n", Fareas[s], Fareas[e], Fareas[n], Fareas[w], Fareas[b],
           Fareas[t]);
  logWrite("Surface fluxes: %lf %lf %lf %lf %lf %lf\n", Fflux[s], Fflux[e], Fflux[n], Fflux[w], Fflux[b], Fflux[t]);
  logWrite("Surface vec_x: %lf %lf %lf %lf %lf %lf\n", FvecX[s], FvecX[e], FvecX[n], FvecX[w], FvecX[b], FvecX[t]);
  logWrite("Surface vec_y: %lf %lf %lf %lf %lf %lf\n", FvecY[s], FvecY[e], FvecY[n], FvecY[w], FvecY[b], FvecY[t]);
  logWrite("Surface vec_z: %lf %lf %lf %lf %lf %lf\n", FvecZ[s], FvecZ[e], FvecZ[n], FvecZ[w], FvecZ[b], FvecZ[t]);
  const int ce = Ccelle[l], cn = Ccelln[l], cw = Ccellw[l], cs = Ccells[l];
  logWrite("Pressures(penws): %lf %lf %lf %lf %lf\n", Pres[l], Pres[ce], Pres[cn], Pres[cw], Pres[cs]);
  logWrite("Velocities,x: %lf %lf %lf %lf %lf\n", U[l], U[ce], U[cn], U[cw], U[cs]);
  logWrite("Velocities,y: %lf %lf %lf %lf %lf\n", V[l], V[ce], V[cn], V[cw], V[cs]);
  logWrite("Velocities,z: %lf %lf %lf %lf %lf\n", W[l], W[ce], W[cn], W[cw], W[cs]);
  logWrite("Cpres_res: %lf %lf %lf %lf %lf\n", valueOr0(Cpres_res, l), valueOr0(Cpres_res, ce),
           valueOr0(Cpres_res, cn), valueOr0(Cpres_res, cw), valueOr0(Cpres_res, cs));
  logWrite("CinvAp: %lf %lf %lf %lf %lf\n", CinvAp[l], CinvAp[ce], CinvAp[cn], CinvAp[cw], CinvAp[cs]);
}

void reportBadCap(int cell) {
  // Threads of a parallel momentum loop may find bad coefficients at once:
  // one of them reports and ends the process.
#pragma omp critical(quelm_report_bad_cap)
  {
    const int l = cell;
    logWrite("Error 2, Cap(%d) = %e\n", l, Cap[l]);
    logWrite("Velocities: %e %e %e\n", U[l], V[l], W[l]);
    logWrite("Volume = %e, Ckdist = %e\n", Cvol[l], Ckdist[l]);

    const int t = Ccellt[l], b = Ccellb[l], e = Ccelle[l], n = Ccelln[l], w = Ccellw[l], s = Ccells[l];
    const int ft = Csurft[l], fb = Csurfb[l], fe = Csurfe[l], fn = Csurfn[l], fw = Csurfw[l], fs = Csurfs[l];
    logWrite("Neighbour indexes: %d %d %d %d %d %d\n", t, b, e, n, w, s);
    logWrite("Ftype1: %d %d %d %d %d %d\n", Ftype1[ft], Ftype1[fb], Ftype1[fe], Ftype1[fn], Ftype1[fw], Ftype1[fs]);
    logWrite("Ftype2: %d %d %d %d %d %d\n", Ftype2[ft], Ftype2[fb], Ftype2[fe], Ftype2[fn], Ftype2[fw], Ftype2[fs]);
    logWrite("Neighbour anb: %e %e %e %e %e %e\n", Cat[l], Cab[l], Cae[l], Can[l], Caw[l], Cas[l]);
    logWrite("Neighbour anbb: %e %e %e %e %e %e\n", valueOr0(Catt, l), valueOr0(Cabb, l), valueOr0(Caee, l),
             valueOr0(Cann, l), valueOr0(Caww, l), valueOr0(Cass, l));
    logWrite("Cidist, l+nb: %e %e %e %e %e %e %e\n", Cidist[l], Cidist[t], Cidist[b], Cidist[e], Cidist[n],
             Cidist[w], Cidist[s]);
    logWrite("Cjdist, l+nb: %e %e %e %e %e %e %e\n", Cjdist[l], Cjdist[t], Cjdist[b], Cjdist[e], Cjdist[n],
             Cjdist[w], Cjdist[s]);
    logWrite("Side fluxes (tbenws): %e %e %e %e %e %e\n", Fflux[ft], Fflux[fb], Fflux[fe], Fflux[fn], Fflux[fw],
             Fflux[fs]);
    logWrite("Side-side fluxes (tbenws): %e %e %e %e %e %e\n", Fflux[Csurft[t]], Fflux[Csurfb[b]], Fflux[Csurfe[e]],
             Fflux[Csurfn[n]], Fflux[Csurfw[w]], Fflux[Csurfs[s]]);
    logWrite("Side areas (tbenws): %e %e %e %e %e %e\n", Fareas[ft], Fareas[fb], Fareas[fe], Fareas[fn], Fareas[fw],
             Fareas[fs]);
    logWrite("Gammas: l+anbb: %e %e %e %e %e %e %e\n", Cgamma[l], CgammaVert[t], CgammaVert[b], Cgamma[e], Cgamma[n],
             Cgamma[w], Cgamma[s]);

    // The column of the cell, walked down and up; a broken link cannot make
    // the walks endless.
    const int bottom = bottomCellOf(l), top = topCellOf(l);
    logWrite("Bed level: %e\n", Czcenter[bottom] - Ckdist[bottom]);
    const int bedCell = Cbed[bottom];
    if (bedCell > 0 && Bkooi.allocated() && static_cast<std::size_t>(bedCell) < Bkooi.size())
      logWrite("b = %d, i = %d, j = %d\n", bedCell, Bkooi[bedCell], Bkooj[bedCell]);
    logWrite("Water level: %e\n", Czcenter[top] + Ckdist[top]);

    std::snprintf(StatusText, sizeof StatusText, "Error, Cap(%d) = %e\n", l, Cap[l]);
    ErrorFlag = 1;
    updateStatus();
    // The error stop ends the whole chain, so no partner waits for this one.
    stopRun(-1);
  }
  __builtin_unreachable();
}

}  // namespace quelm
