// Residuals of the coupled five-variable system of the fast flow solver:
// for each of U, V, W, k and epsilon the sum over the cells of |r / Ap|, the
// change one point-Jacobi step would make, normalised by the equation's
// ResidualNorm.
#include <cmath>

#include "common/log.h"
#include "common/stop.h"
#include "flow/flow.h"
#include "model/arrays.h"
#include "model/cell_arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/state.h"

namespace quelm {

namespace {

// The equation numbers of the five coupled slots.
constexpr int SlotEquation[5] = {1, 2, 3, 5, 6};
// A slot whose centre coefficient is this or more holds a fixed value.
constexpr double FixedInverse = 1e-14;

Vec1<double>* residualField(int slot) {
  Vec1<double>* const fields[5] = {&Cu_res, &Cv_res, &Cw_res, &Ck_res, &Ceps_res};
  return fields[slot]->allocated() ? fields[slot] : nullptr;
}

void checkNorms() {
  for (int e = 1; e <= 6; ++e)
    if (!(ResidualNorm[e] >= 1e-10))
      stopRun(-1,
              "Error, residual not set for equation no. %d\n"
              "This error often occurs when the inflow discharge is not set\n\n%s",
              e, missingDischargeAdvice().c_str());
}

void checkTables() {
  const long need = static_cast<long>(LastCell) + 1;
  const bool ok = CfVar.rows() >= 5 && CinvApVar.rows() >= 5 && CsourceVar.rows() >= 5 &&
                  static_cast<long>(CfVar.cols()) > need && static_cast<long>(CinvApVar.cols()) > need &&
                  static_cast<long>(CsourceVar.cols()) > need && FirstCell >= 1;
  if (!ok)
    stopRun(-1, "computeResidualCoupled: the tables of the coupled variables do not hold cells %d to %d\n", FirstCell,
            LastCell);
}

double neighbourSum(const Row<double>& x, int p, bool second) {
  double r = Cae[p] * x[Ccelle[p]] + Caw[p] * x[Ccellw[p]] + Can[p] * x[Ccelln[p]] + Cas[p] * x[Ccells[p]] +
             Cat[p] * x[Ccellt[p]] + Cab[p] * x[Ccellb[p]];
  if (second)
    r += Caee[p] * x[Ccelle[Ccelle[p]]] + Caww[p] * x[Ccellw[Ccellw[p]]] + Cann[p] * x[Ccelln[Ccelln[p]]] +
         Cass[p] * x[Ccells[Ccells[p]]] + Catt[p] * x[Ccellt[Ccellt[p]]] + Cabb[p] * x[Ccellb[Ccellb[p]]];
  return r;
}

}  // namespace

void computeResidualCoupled() {
  checkNorms();
  double sums[5] = {0, 0, 0, 0, 0};
  if (FirstCell <= LastCell) {
    checkTables();
    const bool second = secondOrderStencil(Equation) && Caee.allocated();
    Vec1<double>* fields[5];
    for (int v = 0; v < 5; ++v) fields[v] = FSets.ResFieldFlag == kResidualFieldsKept ? residualField(v) : nullptr;
    for (int p = FirstCell; p <= LastCell; ++p) {
      for (int v = 0; v < 5; ++v) {
        const double inv = CinvApVar[v][p];
        if (!(inv > FixedInverse)) continue;
        const Row<double> x = CfVar[v];
        const double r = neighbourSum(x, p, second) + CsourceVar[v][p] - x[p] / inv;
        const double d = r * inv;
        sums[v] += std::fabs(d);
        if (fields[v]) (*fields[v])[p] = d;
      }
    }
  }
  for (int v = 0; v < 5; ++v) MaxResidual[SlotEquation[v]] = sums[v] / ResidualNorm[SlotEquation[v]];
}

}  // namespace quelm
