// Damping of the flow in the lower-layer block where its material has not
// yielded, by BlockDampOption (F 289 fourth value), from the yield state
// that the yield methods leave. The flow solvers call it after their
// velocity corrections; it writes only the velocities of the block's cells.
#include <algorithm>

#include "bed/bed.h"
#include "bed/yield.h"
#include "model/arrays.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"

namespace quelm {

namespace yield {

double dampingFactor(int rule, const DampedCell& cell) {
  // The scaling rules take the ratio as a share of yielding between 0
  // (stable) and 1 (yielding).
  const auto share = [](double r) { return std::clamp(r, 0.0, 1.0); };
  switch (rule) {
    case kStopUncounted: return cell.count < 1 ? 0 : 1;
    case kStopNegativeRatio: return cell.ratio < 0 ? 0 : 1;
    case kStopBelowOne: return cell.ratio < 1 ? 0 : 1;
    case kScaleByRatio: return share(cell.ratio);
    case kScaleByNeighbours: {
      const double s = share(std::min(cell.ratio, cell.lowestAround));
      return s * s * s * s;
    }
    case kStopBelowInterface: return cell.belowInterface ? 0 : 1;
    default: return 1;
  }
}

}  // namespace yield

namespace {

// Block 1 when it is flagged as the lower layer, else block 2 when it is;
// 0 for none.
int lowerLayerBlock() {
  if (NoBlocks >= 1 && Blocks[1].lowerLayerFlag >= 1) return 1;
  if (NoBlocks >= 2 && Blocks[2].lowerLayerFlag >= 1) return 2;
  return 0;
}

// Whether the yield state the rule reads exists.
bool stateKept(int rule) {
  switch (rule) {
    case yield::kStopUncounted: return Cyieldcount.allocated();
    case yield::kStopBelowInterface: return Byieldlevel.allocated() && Cbed.allocated();
    default: return Cyield.allocated();
  }
}

// The lowest ratio of the cells around c that rule 5 reads: the upstream
// neighbour along i by the sign of the mass flux through c's west face (none
// without flux) and both neighbours along j. 1 where none is lower.
double lowestRatioAround(int c) {
  const int west = Csurfw[c];
  const double flux = west > 0 ? Fflux[west] : 0;
  double lowest = 1;
  const auto take = [&lowest](int n) {
    if (n != 0) lowest = std::min(lowest, Cyield[n]);
  };
  if (flux < 0) take(Ccelle[c]);
  if (flux > 0) take(Ccellw[c]);
  take(Ccells[c]);
  take(Ccelln[c]);
  return lowest;
}

yield::DampedCell dampedCell(int rule, int c) {
  yield::DampedCell cell;
  switch (rule) {
    case yield::kStopUncounted: cell.count = Cyieldcount[c]; break;
    case yield::kStopBelowInterface: {
      const int r = Cbed[c];
      cell.belowInterface = r > 0 && static_cast<std::size_t>(r) < Byieldlevel.size() && Czcenter[c] < Byieldlevel[r];
      break;
    }
    case yield::kScaleByNeighbours:
      cell.ratio = Cyield[c];
      cell.lowestAround = lowestRatioAround(c);
      break;
    default: cell.ratio = Cyield[c]; break;
  }
  return cell;
}

}  // namespace

void dampBlockVelocities() {
  const int rule = FSets.BlockDampOption;
  const int block = lowerLayerBlock();
  if (block == 0 || rule < yield::kStopUncounted || rule > yield::kStopBelowInterface || !stateKept(rule)) return;
  const Block& b = Blocks[block];
  const int last = std::min(b.lastCell, NoCells);
  for (int c = std::max(b.firstCell, 1); c <= last; ++c) {
    const double f = yield::dampingFactor(rule, dampedCell(rule, c));
    if (f == 1) continue;
    if (f == 0) {
      U[c] = V[c] = W[c] = 0;
    } else {
      U[c] *= f;
      V[c] *= f;
      W[c] *= f;
    }
  }
}

}  // namespace quelm
