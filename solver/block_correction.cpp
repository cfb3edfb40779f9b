/*
 * The block correction step only passes its name to the log and computes nothing here.
 */
#include "common/log.h"
#include "solver/solver.h"

namespace quelm {

void applyBlockCorrection() { logNotBuiltOnce("applyBlockCorrection (block correction)"); }

}  // namespace quelm
