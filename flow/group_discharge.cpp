// What every discharge group carries through its faces at the end of a flow
// computation, and whether each carries the discharge it is given. A group
// whose face list names faces of another grid (a list not found again after
// the grid changed) leaves the flow without its inflow or outflow while the
// residuals fall as usual, so a small residual alone does not make a flow
// right.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "common/constants.h"
#include "common/log.h"
#include "flow/flow.h"
#include "model/arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/run_values.h"
#include "model/state.h"

namespace quelm {

namespace {

bool isSurface(int s) { return s >= 1 && s <= NoSurface; }

// An outflow group whose outflow follows the cell velocities or the depths
// (F 36 with its outflow surfaces and F 180) passes what the flow brings,
// not a discharge of its own.
bool dischargeImposed(const DischargeGroup& d) {
  if (d.groupKind == 1 || !SurfaceMethodChoice.outflowSurfaces) return true;
  return OutflowGroupSpread != kOutflowByCellVelocity && OutflowGroupSpread != kOutflowByDepth;
}

GroupCarriage measureGroup(int g) {
  const DischargeGroup& d = DischargeGroups[g];
  GroupCarriage r;
  r.group = g;
  r.inflow = d.groupKind == 1;
  r.imposed = dischargeImposed(d);
  r.given = GroupDischarge[g] / kWaterDensity;
  const long n = std::clamp<long>(d.surfaceCount, 0, static_cast<long>(d.surfaceList.size()));
  r.faces = n;
  std::vector<char> groupFace(static_cast<std::size_t>(NoSurface) + 1, 0), besideFace(static_cast<std::size_t>(NoCells) + 1, 0);
  for (long m = 0; m < n; ++m) {
    const int s = d.surfaceList[m];
    const int c1 = isSurface(s) ? Fcell1[s] : -1, c2 = isSurface(s) ? Fcell2[s] : -1;
    const int c = c1 == 0 ? c2 : c2 == 0 ? c1 : 0;
    if (!isSurface(s) || !isCell(c)) {
      ++r.strayFaces;
      continue;
    }
    groupFace[s] = 1;
    besideFace[c] = 1;
  }
  // A converged flow passes on what enters the cells beside the group's
  // faces through their other faces (kg/s out of them into the rest of the
  // grid; positive fluxes run from Fcell1 to Fcell2).
  double out = 0;
  for (int s = 1; s <= NoSurface; ++s) {
    if (groupFace[s]) continue;
    const int c1 = Fcell1[s], c2 = Fcell2[s];
    if (isCell(c1) && besideFace[c1]) out += Fflux[s];
    if (isCell(c2) && besideFace[c2]) out -= Fflux[s];
  }
  r.through = (r.inflow ? out : -out) / kWaterDensity;
  return r;
}

}  // namespace

bool carriesItsDischarge(const GroupCarriage& r) {
  if (r.faces == 0 || r.strayFaces > 0) return false;
  // In a transient run the water stored under a moving surface and a
  // discharge that follows a time series part what enters from what leaves.
  if (!r.imposed || isTransient()) return true;
  return std::fabs(r.through - r.given) <= kGroupDischargeTolerance * r.given;
}

std::vector<GroupCarriage> groupCarriages() {
  std::vector<GroupCarriage> all;
  for (int g = 1; g < MaxDischargeGroups; ++g)
    if (GroupDischarge[g] > 1e-8) all.push_back(measureGroup(g));
  return all;
}

bool groupsCarryTheirDischarge() {
  if (MpiBlock != 0 || NoProcesses > 1) return true;
  for (const GroupCarriage& r : groupCarriages())
    if (!carriesItsDischarge(r)) return false;
  return true;
}

void logGroupCarriage() {
  for (const GroupCarriage& r : groupCarriages()) {
    logWrite("Discharge group %d (%s): given %.4f m3/s, through its %ld faces %.4f m3/s%s\n", r.group,
             r.inflow ? "inflow" : "outflow", r.given, r.faces, r.through,
             r.strayFaces > 0   ? ", some of its faces are not on the grid's boundary"
             : !r.imposed       ? " (its outflow follows the flow)"
             : carriesItsDischarge(r) ? ""
                                      : ", not what it is given");
  }
}

}  // namespace quelm
