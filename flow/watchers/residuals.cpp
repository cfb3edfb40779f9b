// Residual sums of the flow equations: how far Cf is from satisfying the
// cell equations of the current Equation, normalised by ResidualNorm, with
// the per-cell residual fields and the reports of large cell residuals.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "common/log.h"
#include "common/stop.h"
#include "common/threads.h"
#include "flow/discretisation/surface_storage.h"
#include "flow/flow.h"
#include "model/arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/run_values.h"
#include "model/state.h"

namespace quelm {

namespace {

// As appendFormat, for a format chosen at run time.
void appendfv(std::string& text, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  appendFormatV(text, fmt, args);
  va_end(args);
}

// The residual field of equations 1..6, or null.
Vec1<double>* residualField(int equation) {
  Vec1<double>* const fields[7] = {nullptr, &Cu_res, &Cv_res, &Cw_res, &Cpres_res, &Ck_res, &Ceps_res};
  if (equation < 1 || equation > 6 || !fields[equation]->allocated()) return nullptr;
  return fields[equation];
}

void checkCall(const char* name, int first, int last) {
  if (Equation < 1 || Equation >= EquationTableSize)
    stopRun(-1, "%s: equation number %d has no residual norm (1..%d)\n", name, Equation, EquationTableSize - 1);
  const long capacity = static_cast<long>(Cap.size()) - 2;
  if (first <= last && (first < 1 || last > capacity))
    stopRun(-1, "%s: cells %d to %d lie outside the cell arrays (1 to %ld)\n", name, first, last, capacity);
  if (Cf.data() == nullptr) stopRun(-1, "%s: no variable is set for equation %d\n", name, Equation);
}

bool secondOrderForm() { return secondOrderStencil(Equation) && Caee.allocated(); }
bool listForm() { return multiNeighbourGrid() && CcelleNo.allocated() && CaeList.allocated(); }

double firstOrderResidual(int i) {
  return Cae[i] * Cf[Ccelle[i]] + Caw[i] * Cf[Ccellw[i]] + Can[i] * Cf[Ccelln[i]] + Cas[i] * Cf[Ccells[i]] +
         Cat[i] * Cf[Ccellt[i]] + Cab[i] * Cf[Ccellb[i]] + Csource[i] - Cap[i] * Cf[i];
}

double secondNeighbourTerms(int i) {
  return Caee[i] * Cf[Ccelle[Ccelle[i]]] + Caww[i] * Cf[Ccellw[Ccellw[i]]] + Cann[i] * Cf[Ccelln[Ccelln[i]]] +
         Cass[i] * Cf[Ccells[Ccells[i]]] + Catt[i] * Cf[Ccellt[Ccellt[i]]] + Cabb[i] * Cf[Ccellb[Ccellb[i]]];
}

// One horizontal side of a cell on a grid with neighbour lists.
struct ListSide {
  Vec1<double>* a;
  Vec1<double>* aa;
  Vec1<int>* next;  // the neighbour on this side
  Vec1<int>* count;
  Table2<int>* cells;  // element 0 the first facing cell; the others follow it
  Table2<double>* list;
  Table2<double>* list2;
};

const ListSide* listSides() {
  static const ListSide sides[4] = {
      {&Cae, &Caee, &Ccelle, &CcelleNo, &CcelleList, &CaeList, &CaeeList},
      {&Caw, &Caww, &Ccellw, &CcellwNo, &CcellwList, &CawList, &CawwList},
      {&Cas, &Cass, &Ccells, &CcellsNo, &CcellsList, &CasList, &CassList},
      {&Can, &Cann, &Ccelln, &CcellnNo, &CcellnList, &CanList, &CannList},
  };
  return sides;
}

// The residual on a grid with neighbour lists: a listed side contributes
// each facing cell with its own coefficient (and, in second order, the
// facing cell's next cell on that side); the other sides as usual.
double listResidual(int i, bool second) {
  double r = Cab[i] * Cf[Ccellb[i]] + Cat[i] * Cf[Ccellt[i]] + Csource[i] - Cap[i] * Cf[i];
  if (second) r += Catt[i] * Cf[Ccellt[Ccellt[i]]] + Cabb[i] * Cf[Ccellb[Ccellb[i]]];
  const ListSide* sides = listSides();
  for (int d = 0; d < 4; ++d) {
    const ListSide& side = sides[d];
    const Vec1<int>& next = *side.next;
    const int n = std::min<long>((*side.count)[i], static_cast<long>(side.list->cols()));
    if (n <= 0) {
      r += (*side.a)[i] * Cf[next[i]];
      if (second) r += (*side.aa)[i] * Cf[next[next[i]]];
      continue;
    }
    const int first = (*side.cells)[i][0];
    const bool secondList = second && side.list2->allocated();
    for (int k = 0; k < n; ++k) {
      const int nb = first + k;
      if (!isCell(nb)) continue;
      r += (*side.list)[i][k] * Cf[nb];
      if (secondList) r += (*side.list2)[i][k] * Cf[next[nb]];
    }
  }
  return r;
}

// The report of one cell with a large residual, as one log entry; with
// DebugLetter E it dumps the cell's neighbourhood.
void reportCell(int i, double r, bool second) {
  std::string text;
  appendFormat(text, "Large residual for f(%d,%d) : %lg, value: %lf\n", i, Equation, std::fabs(r), Cf[i]);
  if (FSets.DebugLetter == 'E') {
    const bool pressure = Equation == 4;
    const int w = Ccellw[i], e = Ccelle[i], n = Ccelln[i], s = Ccells[i], b = Ccellb[i], t = Ccellt[i];
    const int seven[7] = {i, w, e, n, s, b, t};
    const int cells = pressure ? 5 : 7;
    auto line = [&](const char* label, const Vec1<double>& a) {
      text += label;
      for (int m = 0; m < cells; ++m) appendFormat(text, m == 0 ? "%lg" : " %lg", a[seven[m]]);
      text += "\n";
    };
    appendFormat(text, "Source, ap, anb = %lg %lg %lg %lg %lg %lg %lg %lg\n", Csource[i], Cap[i], Caw[i], Cae[i], Can[i],
            Cas[i], Cat[i], Cab[i]);
    if (second)
      appendFormat(text, "anbb = %lg %lg %lg %lg %lg %lg\n", Caww[i], Caee[i], Cann[i], Cass[i], Catt[i], Cabb[i]);
    appendFormat(text, "Vol, Ckdist, areas: %lg %lg %lg %lg %lg %lg\n", Cvol[i], Ckdist[i], Fareas[Csurfw[i]],
            Fareas[Csurfe[i]], Fareas[Csurfn[i]], Fareas[Csurfs[i]]);
    line("InvAp: ", CinvAp);
    appendFormat(text, "Fluxes: %lg %lg %lg %lg %lg %lg\n", Fflux[Csurfw[i]], Fflux[Csurfe[i]], Fflux[Csurfn[i]],
            Fflux[Csurfs[i]], Fflux[Csurfb[i]], Fflux[Csurft[i]]);
    line("X-velocities: ", U);
    line("Y-velocities: ", V);
    line("Z-velocities: ", W);
    line("kinen: ", Ck);
    line("epsilon: ", Ceps);
    if (second)
      appendFormat(text, "epsilon,nbb: %lg %lg %lg %lg %lg %lg\n", Ceps[Ccellw[w]], Ceps[Ccelle[e]], Ceps[Ccelln[n]],
              Ceps[Ccells[s]], Ceps[Ccellb[b]], Ceps[Ccellt[t]]);
    line("gamma: ", Cgamma);
    if (!pressure) line("Pressure: ", Pres);
    appendFormat(text, "TurbDensFlag: %d, TurbulenceModel %d, MinGamma %lg, ArtEddyVisc %lg\n", FSets.TurbDensFlag,
            FSets.TurbulenceModel, FSets.MinGamma, FSets.ArtEddyVisc);
    static const char* const formats[5] = {
        "Eps-data central: %d %d %d %d %d %d %lg %lg %lg %lg\n", "Eps-data west: %d %d %d %d %d %d %lg %lg %lg %lg\n",
        "Eps-data east: %d %d %d %d %d %d %lg %lg %lg %lg\n", "Eps-data north: %d %d %d %d %d %d %lg %lg %lg %lg\n",
        "Eps-data south: %d %d %d %d %d %d %lg %lg %lg %lg\n"};
    const int five[5] = {i, w, e, n, s};
    for (int m = 0; m < 5; ++m) {
      const int c = five[m];
      appendfv(text, formats[m], Fflagflow[Csurfw[c]],
              Fflagflow[Csurfe[c]], Fflagflow[Csurfn[c]], Fflagflow[Csurfs[c]], Fflagflow[Csurft[c]],
              Fflagflow[Csurfb[c]], Cidist[c], Cjdist[c], Ckdist[c], conc[0][c]);
    }
    text += "\n";
  }
  logWrite("%s", text.c_str());
}

// Under the top-cell rule (F 36 = 13 to 19) the pressure correction holds a
// top cell over another cell at the value extrapolated from below, so what
// that cell does not balance passes the water surface, and the surface
// update moves the level by it. In a time step its continuity residual is
// left out, as a fixed value is for the other equations: counted, it
// follows the surface's speed and no step of a moving surface could
// converge. A steady run keeps it: there it is the surface still moving.
bool surfacePassingCell(int c) {
  return SurfaceMethodChoice.topCellRule && isTransient() && Ccellt[c] == 0 && isCell(Ccellb[c]);
}

// The sum of the absolute cell residuals of first..last; writes the
// residual field of the equation and reports large cell residuals.
double residualSum(int first, int last) {
  double threshold = ResidualNorm[Equation] * FSets.ResPrintFactor / NoCells;
  if (!(threshold > 0.01)) threshold = 0.01;
  const bool fieldOn = FSets.ResFieldFlag == kResidualFieldsKept;
  Vec1<double>* field = fieldOn ? residualField(Equation) : nullptr;
  double sum = 0;

  if (Equation == 4) {
    for (int i = first; i <= last; ++i) {
      const double r = surfacePassingCell(i) ? 0.0 : Csource[i];
      sum += std::fabs(r);
      if (field)
        (*field)[i] = r;
      else if (!fieldOn && std::fabs(r) > threshold)
        reportCell(i, r, false);
    }
    return sum;
  }

  const bool second = secondOrderForm();
  const bool lists = listForm();
  const bool reports = !fieldOn && !multiNeighbourGrid();
  for (int i = first; i <= last; ++i) {
    if (!(Cap[i] < 1e15)) continue;  // a fixed value (or a centre coefficient that is no number)
    double r;
    if (lists)
      r = listResidual(i, second);
    else
      r = second ? firstOrderResidual(i) + secondNeighbourTerms(i) : firstOrderResidual(i);
    sum += std::fabs(r);
    if (field) (*field)[i] = r / Cap[i];
    if (reports && (std::fabs(r) > threshold || std::fabs(r) > 10000)) reportCell(i, r, second);
  }
  return sum;
}

// ResidualNorm of the current equation; ends the process when it is not set.
// The part form may run on several threads at once: one of them ends it.
double residualNorm(bool part) {
  const double norm = ResidualNorm[Equation];
  if (norm >= 1e-10) return norm;
#pragma omp critical(quelm_residual_stop)
  {
    // The whole report in one message, so that the standard error gets it
    // too, ending with the groups that lack their discharge.
    const std::string advice = missingDischargeAdvice();
    if (part)
      stopRun(-1, "Error residual not set\nThis error often occurs when the inflow discharge is not set\n\n%s",
              advice.c_str());
    stopRun(-1,
            "Error, residual not set for Equation no. %d\n"
            "This error often occur when inflow discharges are not set.\n\n%s",
            Equation, advice.c_str());
  }
  return norm;  // not reached
}

}  // namespace

double continuityResidualSum(double absoluteSum, double groupBalance, bool surfaceTakesWater) {
  return surfaceTakesWater ? absoluteSum : std::fabs(absoluteSum - groupBalance);
}

void computeResidual(int first, int last) {
  checkCall("computeResidual", first, last);
  double sum = residualSum(first, last);
  if (Equation == 4 && FSets.ResFieldFlag == kResidualFieldsKept)
    sum = continuityResidualSum(sum, GroupDischargeBalance,
                                surfaceStorageInPressureCorrection() || openSurfaceInPressureCorrection());
  MaxResidual[Equation] += sum / residualNorm(false);
}

double computeResidualPart(int first, int last) {
  checkCall("computeResidualPart", first, last);
  const double sum = residualSum(first, last);
  return sum / residualNorm(true);
}

void computeResidualInParts(int first, int last) {
  checkCall("computeResidualPart", first, last);
  residualNorm(true);
  const int parts = FSets.NoThreads > 1 ? FSets.NoThreads : 1;
  double total = 0;
#pragma omp parallel
  {
    double mine = 0;
#pragma omp for schedule(static)
    for (int part = 0; part < parts; ++part) {
      int lo, hi;
      threadPart(first, last, part, parts, lo, hi);
      mine += computeResidualPart(lo, hi);
    }
    atomicAdd(total, mine);
  }
  MaxResidual[Equation] = total;
}

std::string missingDischargeAdvice() {
  std::string text;
  for (int g = 1; g < MaxDischargeGroups; ++g) {
    const DischargeGroup& group = DischargeGroups[g];
    if (group.groupKind != 1 || group.surfaceCount <= 0 || std::fabs(group.discharge) > 1e-20) continue;
    char line[300];
    std::snprintf(line, sizeof line,
                  "Discharge group %d, an inflow group of %d faces, lacks its discharge: give it with F 237 %d Q, "
                  "Q the discharge in m3/s\n",
                  g, group.surfaceCount, g);
    text += line;
  }
  if (text.empty())
    text = "No inflow group has faces in the grid and a discharge: make the groups with F 314 (F 314 1 1: inflow "
           "at the first cross-section, outflow at the last) or the group lists of the grid file, and give their "
           "discharges with F 237\n";
  return text;
}

}  // namespace quelm
