// The process terms of the Q records other than the surface heat exchange.
#include "common/log.h"
#include "quality/quality.h"

namespace quelm {

namespace {
constexpr const char* kProcessRecords = "water-quality process records (Q data sets other than 1060)";
}

void addCellProcessTerms(int) { logNotBuiltOnce(kProcessRecords); }

void addWaterQualityProcesses() { logNotBuiltOnce(kProcessRecords); }

void addProcessTermsOfCode(int, int) { logNotBuiltOnce(kProcessRecords); }

}  // namespace quelm
