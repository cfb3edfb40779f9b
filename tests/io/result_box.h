// A small grid with a flow field and a bed for the result, restart and
// profile tests: one block of 3 x 2 columns of 3 cells, 2 m by 1 m by 0.5 m,
// bed at z = 10, water surface at z = 11.5.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "grid/grid.h"
#include "io/io.h"
#include "io/restart.h"
#include "model/arrays.h"
#include "model/grid_records.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "support/box_grid.h"
#include "support/run_case.h"

namespace quelm::test {

inline BoxBlock resultBox() { return restartBox(); }

// Builds the restart box (or another block of three levels) into a new
// small model of G 1 size gridI x gridJ x 4.
inline void buildResultBox(int gridI = 12, int gridJ = 12, const BoxBlock& b = resultBox()) {
  ASSERT_TRUE(buildRestartBox(gridI, gridJ, b));
}

// A flow field with many significant digits, different in every cell,
// surface and variable.
inline void fillFlowField() {
  for (int c = 0; c <= NoCells; ++c) {
    U[c] = 1.0 / 3 + 0.0123456789 * c;
    V[c] = -0.2718281828 * c / 7;
    W[c] = 1e-3 * c / 3;
    Pres[c] = 98.765432109 * c;
    Ck[c] = 1e-4 * (c + 1) / 3;
    Ceps[c] = 2e-5 * (c + 2) / 7;
  }
  for (int s = 0; s <= NoSurface; ++s) Fflux[s] = 12.3456789012 * s / 11 - 40;
}

// A test in a directory of its own name, so that a death test's child
// process finds the same one.
class InCaseDir : public ::testing::Test {
 protected:
  static std::string testName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "-" + info->name();
  }
  std::string log() const { return dir_.read("rezizo.mpi1"); }
  // A result read holds its time for the next transient flow, which these
  // cases never run, and opens a restart set: the next case of the process
  // starts without them.
  void TearDown() override {
    ResultFileTime = -1;
    forgetRestartSet();
  }

  CaseDir dir_{testName()};
  InDir in_{dir_};
};

}  // namespace quelm::test
