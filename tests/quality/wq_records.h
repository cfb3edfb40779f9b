// Process records for the water-quality tests, entered as the Q data sets
// of the control file enter them.
#pragma once

#include <initializer_list>

#include "model/params.h"
#include "support/control_values.h"

namespace quelm::test {

inline void addProcessRecord(int component, int code, std::initializer_list<int> ints,
                             std::initializer_list<double> reals) {
  WQProcessRecord& r = QSets.WQProcess[QSets.NoWQProcesses++];
  r = WQProcessRecord{};
  r.component = component;
  r.code = code;
  int k = 0;
  for (int v : ints) r.intPar[k++] = v;
  k = 0;
  for (double v : reals) r.realPar[k++] = v;
}

}  // namespace quelm::test
