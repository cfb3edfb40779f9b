// What every discharge group carries through its faces at the end of a flow
// computation, and whether each carries the discharge it is given. A group
// whose face list names faces of another grid (a list not found again after
// the grid changed) leaves the flow without its inflow or outflow while the
// residuals fall as usual, so a small residual alone does not make a flow
// right.
#include <mpi.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "common/constants.h"
#include "common/log.h"
#include "common/mpi_chain.h"
#include "flow/flow.h"
#include "model/arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/run_values.h"
#include "model/state.h"
#include "common/process.h"

namespace quelm {

bool dischargeImposed(const DischargeGroup& d) {
  if (d.groupKind == 1 || !SurfaceMethodChoice.outflowSurfaces) return true;
  return FSets.OutflowGroupSpread != kOutflowByCellVelocity && FSets.OutflowGroupSpread != kOutflowByDepth;
}

namespace {

bool multiNeighbourSum(int s) { return multiNeighbourGrid() && FmultiNb.allocated() && FmultiNb[s] != 0; }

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
  // grid; positive fluxes run from Fcell1 to Fcell2). The own side surface
  // of a top cell beside a deeper column (F 137) holds the sum of the
  // surfaces of the cells it faces there, which are counted themselves.
  double out = 0;
  for (int s = 1; s <= NoSurface; ++s) {
    if (groupFace[s] || multiNeighbourSum(s)) continue;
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

namespace {

// What the groups carried over the latest time step of a transient run,
// taken before the step's surface update regenerated the grid, and the
// time at the end of that step.
struct StepCarriages {
  bool held = false;
  double time = 0;
  std::vector<GroupCarriage> groups;
};
StepCarriages LastStep;

// What group g lets into the grid through its faces (kg/s, negative out of
// it): its term on the cells of its faces and any flux of the faces
// themselves. Under a moving surface the cells beside the faces store part
// of it, so what they pass on to the rest of the grid is not what the faces
// carry.
double enteringThroughFaces(int g) {
  const DischargeGroup& d = DischargeGroups[g];
  double in = groupTermOnCells(g);
  const long n = std::clamp<long>(d.surfaceCount, 0, static_cast<long>(d.surfaceList.size()));
  for (long m = 0; m < n; ++m) {
    const int s = d.surfaceList[m];
    if (!isSurface(s)) continue;
    if (Fcell1[s] == 0 && isCell(Fcell2[s])) in += Fflux[s];
    else if (Fcell2[s] == 0 && isCell(Fcell1[s])) in -= Fflux[s];
  }
  return in;
}

void recordStep() {
  LastStep.held = true;
  LastStep.time = Time;
  LastStep.groups.clear();
  for (int g = 1; g < MaxDischargeGroups; ++g) {
    if (!(GroupDischarge[g] > 1e-8)) continue;
    GroupCarriage r = measureGroup(g);
    const double in = enteringThroughFaces(g) / kWaterDensity;
    r.through = r.inflow ? in : -in;
    LastStep.groups.push_back(r);
  }
}

// The carriages the end of a flow computation reports: in a transient run
// those of its last step, else what passes now.
std::vector<GroupCarriage> reportedCarriages() {
  return isTransient() && LastStep.held ? LastStep.groups : groupCarriages();
}

}  // namespace

void forgetGroupCarriagesOfStep() { LastStep = StepCarriages{}; }

void recordGroupCarriagesBeforeSurfaceMove() {
  if (isTransient()) recordStep();
}

void recordGroupCarriagesOfStep() {
  if (isTransient() && !(LastStep.held && LastStep.time == Time)) recordStep();
}

bool groupsCarryTheirDischarge() {
  if (MpiBlock != 0 || NoProcesses > 1) return true;
  for (const GroupCarriage& r : groupCarriages())
    if (!carriesItsDischarge(r)) return false;
  return true;
}

namespace {

bool inBlockChain() { return MpiBlock != 0 && NoProcesses > 1 && !mpiFinished(); }

// What one process knows of group g, in fixed slots so that every process
// sends the same count.
enum Field { Present, Given, Faces, Stray, Through, Inflow, Imposed, FieldCount };

void putCarriage(double* slot, const GroupCarriage& r) {
  slot[Present] = 1;
  slot[Given] = r.given;
  slot[Faces] = static_cast<double>(r.faces);
  slot[Stray] = static_cast<double>(r.strayFaces);
  slot[Through] = r.through;
  slot[Inflow] = r.inflow ? 1 : 0;
  slot[Imposed] = r.imposed ? 1 : 0;
}

// Group g over the chain from every process's slots (`all`, process by
// process); false when no process gives it a discharge.
bool combineCarriage(int g, const std::vector<double>& all, GroupCarriage& r) {
  r = GroupCarriage{};
  r.group = g;
  bool present = false, held = false;
  double largestGiven = 0;
  for (int p = 0; p < NoProcesses; ++p) {
    const double* slot = &all[(static_cast<std::size_t>(p) * MaxDischargeGroups + g) * FieldCount];
    if (slot[Present] == 0) continue;
    present = true;
    largestGiven = std::max(largestGiven, slot[Given]);
    if (slot[Faces] == 0 && slot[Stray] == 0) continue;
    // Each block spreads the discharge it gives the group over its own
    // faces, so the chain's group is given the sum.
    if (!held) r.inflow = slot[Inflow] != 0;
    held = true;
    r.given += slot[Given];
    r.faces += static_cast<long>(slot[Faces]);
    r.strayFaces += static_cast<long>(slot[Stray]);
    r.through += slot[Through];
    r.imposed = r.imposed && slot[Imposed] != 0;
    appendFormat(r.processes, "%s%d", r.processes.empty() ? "" : ", ", p + 1);
  }
  if (!held) r.given = largestGiven;
  return present;
}

}  // namespace

std::vector<GroupCarriage> chainGroupCarriages() {
  if (!inBlockChain()) return reportedCarriages();
  std::vector<double> mine(static_cast<std::size_t>(MaxDischargeGroups) * FieldCount, 0.0);
  for (const GroupCarriage& r : reportedCarriages()) putCarriage(&mine[static_cast<std::size_t>(r.group) * FieldCount], r);
  std::vector<double> all(mine.size() * static_cast<std::size_t>(NoProcesses), 0.0);
  MPI_Allgather(mine.data(), static_cast<int>(mine.size()), MPI_DOUBLE, all.data(), static_cast<int>(mine.size()),
                MPI_DOUBLE, MPI_COMM_WORLD);
  std::vector<GroupCarriage> chain;
  for (int g = 1; g < MaxDischargeGroups; ++g)
    if (GroupCarriage r; combineCarriage(g, all, r)) chain.push_back(r);
  return chain;
}

bool groupsCarryTheirDischarge(const std::vector<GroupCarriage>& carriages) {
  if (MpiBlock == 0 && NoProcesses > 1) return true;
  for (const GroupCarriage& r : carriages)
    if (!carriesItsDischarge(r)) return false;
  return true;
}

std::string groupBalanceText() {
  double in = 0, out = 0;
  std::string ins, outs, elsewhere;
  bool outflowFollows = false;
  const bool blockChain = inBlockChain();
  for (int g = 1; g < MaxDischargeGroups; ++g) {
    const DischargeGroup& d = DischargeGroups[g];
    const bool inflow = d.groupKind == 1;
    // A block of a chain names the chain's groups that lie on other blocks
    // as given, and passes their water on through its joins.
    if (blockChain && d.surfaceCount <= 0 && d.discharge > 1e-8) {
      appendFormat(elsewhere, "%sgroup %d (%s, %g l/s given)", elsewhere.empty() ? "" : ", ", g,
                   inflow ? "inflow" : "outflow", d.discharge);
      continue;
    }
    if (d.surfaceCount <= 0 || !(GroupDischarge[g] > 1e-8)) continue;
    outflowFollows |= !dischargeImposed(d);
    (inflow ? in : out) += GroupDischarge[g];
    std::string& list = inflow ? ins : outs;
    appendFormat(list, "%sgroup %d: %g l/s", list.empty() ? "" : ", ", g, GroupDischarge[g]);
  }
  const char* noInflow = blockChain ? "no inflow group on this block" : "no inflow group";
  const char* noOutflow = blockChain ? "no outflow group on this block" : "no outflow group";
  std::string text;
  appendFormat(text, "The discharge groups %sbring %g l/s in (%s) and take %g l/s out (%s)",
               blockChain ? "of this block " : "", in, ins.empty() ? noInflow : ins.c_str(), out,
               outs.empty() ? noOutflow : outs.c_str());
  if (!elsewhere.empty())
    text += "; the chain's groups on other blocks, whose water this block passes on through its joins: " + elsewhere;
  // A process of a chain passes water on through its joins; one block or
  // the whole grid must let out what enters.
  const bool apart = std::fabs(in - out) > 1e-6 * std::max(in, out);
  if (apart && !outflowFollows && NoProcesses <= 1)
    appendFormat(text,
                 ": the %g l/s between them has nowhere to go under a fixed surface; give the groups equal "
                 "discharges (F 237) or let the surface move (F 36)",
                 std::fabs(in - out));
  return text + "\n";
}

namespace {

// A group whose faces carry other than it is given is flagged with the
// share, converged or not: within the tolerance of a converged run too, so
// that a run stopped at its iteration limit shows how far off each group is.
std::string carriageNote(const GroupCarriage& r) {
  if (r.strayFaces > 0) return ", some of its faces are not on the grid's boundary";
  if (!r.imposed) return " (its outflow follows the flow)";
  if (!carriesItsDischarge(r)) return ", not what it is given";
  const double share = r.given > 0 ? (r.through - r.given) / r.given : 0;
  if (isTransient() || std::fabs(share) < kGroupDischargeNoted) return "";
  char note[96];
  std::snprintf(note, sizeof note, ", %.2f %% %s what it is given", 100 * std::fabs(share),
                share < 0 ? "below" : "above");
  return note;
}

}  // namespace

void logGroupCarriage(const std::vector<GroupCarriage>& chain) {
  const bool blockChain = inBlockChain();
  // A block of a chain lists only the groups whose faces it holds: a group
  // on another block passes nothing through this one.
  for (const GroupCarriage& r : reportedCarriages()) {
    if (blockChain && r.faces == 0 && r.strayFaces == 0) continue;
    logWrite("Discharge group %d (%s): given %.4f m3/s, through its %ld faces %.4f m3/s%s\n", r.group,
             r.inflow ? "inflow" : "outflow", r.given, r.faces, r.through, carriageNote(r).c_str());
  }
  if (isTransient() && LastStep.held && !LastStep.groups.empty())
    logWrite("In a transient run the groups' figures are those of the last time step, to %g s, before its surface "
             "update: what the faces let into the grid (inflow) or out of it (outflow)\n",
             LastStep.time);
  if (!blockChain) return;
  logWrite("Discharge groups of the chain of %d processes:\n", NoProcesses);
  for (const GroupCarriage& r : chain) {
    if (r.processes.empty())
      logWrite("Chain discharge group %d: given %.4f m3/s, but no block of the chain holds a face of it\n", r.group,
               r.given);
    else
      logWrite("Chain discharge group %d (%s) on process %s: given %.4f m3/s, through its %ld faces %.4f m3/s%s\n",
               r.group, r.inflow ? "inflow" : "outflow", r.processes.c_str(), r.given, r.faces, r.through,
               carriageNote(r).c_str());
  }
}

}  // namespace quelm
