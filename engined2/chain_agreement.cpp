/*
 * Turns the control values that fix the course of a run into a list, flattens that list to plain
 * doubles, gathers the doubles of the whole chain with one MPI call and stops the run where a
 * process departs from process 1. The list keeps the layout: the flat arrays carry no markers, so
 * the comparison and the message text both find an entry by counting the values before it. The
 * values come from the global control settings, which must have been read before the check starts.
 */
#include "engined2/chain_agreement.h"

#include <mpi.h>

#include <cstdio>

#include "common/log.h"
#include "common/process.h"
#include "common/stop.h"
#include "control/control.h"
#include "model/params.h"
#include "model/state.h"

namespace quelm {

// Each entry must hold the same number of values in every process, whatever the control file says,
// because the gathering and the offsets rely on one common length. The order matters too: when
// several values differ, the earliest entry is the one reported.
std::vector<ChainValue> chainValues() {
  std::vector<double> letters;
  // The cast keeps character codes from 0 to 255 where char is signed; 'U' is stored as 85.
  for (int p = 0; p < TaskPositions; ++p) letters.push_back(static_cast<unsigned char>(FSets.RunChoice[p]));
  const auto one = [](double v) { return std::vector<double>{v}; };
  // Block mode is reduced to 1 or 0 because MpiBlock itself is the block number, which differs
  // from process to process.
  return {
      {"F 2", "the task letters", letters, true},
      {"F 20", "the repetitions of the task letters", one(FSets.NoRunRepetitions)},
      {"F 308", "MPI block mode", one(MpiBlock > 0 ? 1 : 0)},
      {"K 1", "the iterations or time steps and the reference interval", {double(KSets.iterGlobalMax), double(KSets.SurfaceRefInterval)}},
      {"F 17 / F 33", "the time step", one(FSets.TimeStepGiven)},
      {"F 33", "the inner iterations", one(FSets.InnerIterMax)},
      {"F 24", "the turbulence model", one(FSets.TurbulenceModel)},
      {"F 171", "the pressure-velocity coupling", one(FSets.CouplingOption)},
      {"F 316", "the pressure coupling of the blocks", one(FSets.BlockCouplingMode)},
      {"F 328", "the modular flow solver", one(FSets.ModularSolverFlag)},
      {"F 170", "the coupled flow solver", one(FSets.FastSolverFlag)},
      {"F 68", "the depth-averaged or hydrostatic flow", one(FSets.Hydrostatic)},
      {"F 152", "the flow levels", one(FSets.NoFlowLevels)},
      {"F 36", "the free-surface method", one(FSets.FreeSurfaceOption)},
      {"F 105", "the free-surface update interval", one(FSets.SurfaceMethodInterval)},
      {"F 37", "the sediment computation", one(FSets.FlagTSC)},
      // The join concentrations are exchanged in every sediment iteration.
      {"F 4", "the sediment iterations", one(FSets.SedIterations)},
      {"G 1 / F 79", "the number of sediment sizes", one(GSets.NoSizes)},
      {"F 50 / F 67", "the number of water-quality components", one(FSets.NoComponents)},
      {"F 99", "the bed and grid update interval", one(FSets.GridUpdateInterval)},
      {"F 255", "the bed-change method", one(FSets.BedChangeMethod)},
      {"F 64", "the grid algorithm", one(FSets.GridAlgorithm)},
      {"F 313", "the level exchange along the chain", one(FSets.MpiLevelExchangeGiven)},
      {"F 236", "the lower-layer block", one(FSets.YieldBlockOption)},
      {"F 262", "the groundwater computation", one(FSets.GroundwaterOption)},
      {"F 326", "the iterations of the groundwater block", one(FSets.IterMaxBlock)},
  };
}

// An entry starts at the sum of the sizes before it: K 1, at index 3, starts at TaskPositions + 2,
// after the letters and two single values.
std::vector<double> flattenChainValues(const std::vector<ChainValue>& list) {
  std::vector<double> flat;
  for (const ChainValue& v : list) flat.insert(flat.end(), v.values.begin(), v.values.end());
  return flat;
}

// Only the sizes in `list` are used, not its values. A position beyond the end of either array
// counts as a difference and is not read.
int firstChainDifference(const std::vector<ChainValue>& list, const std::vector<double>& a,
                         const std::vector<double>& b) {
  // Runs on across the entries while k restarts in each, so a difference in the second value of K
  // 1 still returns 3, the index of the entry.
  size_t at = 0;
  for (size_t e = 0; e < list.size(); ++e) {
    for (size_t k = 0; k < list[e].values.size(); ++k, ++at)
      // Values are compared as read: a time step of 0.1 in one file and 0.10
      // in another is the same double.
      if (at >= a.size() || at >= b.size() || a[at] != b[at]) return static_cast<int>(e);
  }
  return -1;
}

// `entry` must be a valid index of `list`; the -1 that means agreement must not be passed in.
std::string chainValueText(const std::vector<ChainValue>& list, int entry, const std::vector<double>& flat) {
  size_t at = 0;
  for (int e = 0; e < entry; ++e) at += list[e].values.size();
  const ChainValue& v = list[entry];
  std::string text;
  if (v.letters) {
    // Position 0 is the character right after the number, normally a blank.
    for (size_t k = 0; k < v.values.size() && at + k < flat.size(); ++k) {
      const int c = static_cast<int>(flat[at + k]);
      // Codes outside 33 to 126 become blanks, so letters keep their spacing and no control
      // character reaches the log. Blanks are then trimmed at the ends only.
      text += c >= 33 && c <= 126 ? static_cast<char>(c) : ' ';
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    while (!text.empty() && text.front() == ' ') text.erase(text.begin());
    return "\"" + text + "\"";
  }
  for (size_t k = 0; k < v.values.size() && at + k < flat.size(); ++k) {
    char number[40];
    std::snprintf(number, sizeof number, "%s%.10g", k ? " " : "", flat[at + k]);
    text += number;
  }
  return text;
}

// The gathering is collective: every process of the chain has to make this call, or the others
// wait in it.
void checkChainAgreement() {
  if (NoProcesses <= 1) return;
  const std::vector<ChainValue> list = chainValues();
  const std::vector<double> mine = flattenChainValues(list);
  const int n = static_cast<int>(mine.size());
  // Widened before multiplying, so the product is not formed in int.
  std::vector<double> all(static_cast<size_t>(n) * NoProcesses);
  // The values of rank p land at p * n to p * n + n - 1; with n = 50, rank 2 fills 100 to 149.
  MPI_Allgather(mine.data(), n, MPI_DOUBLE, all.data(), n, MPI_DOUBLE, MPI_COMM_WORLD);
  const std::vector<double> first(all.begin(), all.begin() + n);
  // Every process sees every process's values, so each finds the same first
  // difference (the earliest entry in which a process differs from process
  // 1, the lowest such process) and logs it before the chain ends.
  int entry = -1, process = 0;
  // The strict comparison keeps the lower rank on a tie: if rank 1 differs first at entry 5 and
  // ranks 2 and 3 at entry 3, the result is entry 3 and rank 2, logged as process 3.
  for (int p = 1; p < NoProcesses; ++p) {
    const std::vector<double> other(all.begin() + static_cast<long>(p) * n, all.begin() + static_cast<long>(p + 1) * n);
    const int e = firstChainDifference(list, first, other);
    if (e >= 0 && (entry < 0 || e < entry)) entry = e, process = p;
  }
  if (entry < 0) return;
  const std::vector<double> other(all.begin() + static_cast<long>(process) * n,
                                  all.begin() + static_cast<long>(process + 1) * n);
  stopRun(-1,
          "Error: the processes of the chain read different control files: %s (%s) is %s on process 1 and %s on "
          "process %d.\nEvery process must read the same values of the data sets that fix the course of the run; "
          "nothing has been computed\n",
          list[entry].dataSet, list[entry].meaning, chainValueText(list, entry, first).c_str(),
          chainValueText(list, entry, other).c_str(), process + 1);
}

}  // namespace quelm
