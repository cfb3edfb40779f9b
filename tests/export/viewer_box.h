// One block of box-shaped columns in a small data model, with its geometry
// and bed cells, for the tests of the viewer files.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "grid/column_walk.h"
#include "grid/grid.h"
#include "model/arrays.h"
#include "model/params.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "support/box_grid.h"
#include "support/run_case.h"
#include "support/control_values.h"

namespace quelm::test {

// Blocks of box-shaped columns, numbered in the order given, in a new small
// data model of G 1 size gridI x gridJ x gridK, with geometry and bed cells.
inline void buildViewerBlocks(std::initializer_list<BoxBlock> blocks, int gridI, int gridJ, int gridK) {
  SmallModel m;
  m.gridI = gridI;
  m.gridJ = gridJ;
  m.gridK = gridK;
  allocateSmallModel(m);
  pointbed.reset();
  pointbed.allocate(GSets.NoGridI + 2L, GSets.NoGridJ + 2L);
  for (const BoxBlock& b : blocks) ASSERT_TRUE(buildBox(b));
  metric();
  setComputationRange();
  updateGridIndexes();
}

// nI x nJ columns of nK cells dz high from z = 0, columns 1 m x 1 m from
// grid line (1, 1); G 1 is gridI x gridJ with nK + 1 levels, so that the top
// level is the water surface.
inline void buildViewerBox(int nI, int nJ, int nK, double dz = 1, int gridI = 12, int gridJ = 8) {
  BoxBlock b;
  b.nI = nI;
  b.nJ = nJ;
  b.nK = nK;
  b.dz = dz;
  buildViewerBlocks({b}, gridI, gridJ, nK + 1);
}

// The cells that have point p as a corner, found from the corners alone.
inline std::vector<int> cellsAtPoint(int p) {
  std::vector<int> cells;
  for (int c = 1; c <= NoCells; ++c)
    for (const Vec1<int>* corner : {&Cpoint1, &Cpoint2, &Cpoint3, &Cpoint4, &Cpoint5, &Cpoint6, &Cpoint7, &Cpoint8})
      if ((*corner)[c] == p) {
        cells.push_back(c);
        break;
      }
  return cells;
}

// The first point at (x, y, z); 0 when there is none.
inline int pointAt(double x, double y, double z) {
  for (int p = 1; p <= NoPoints; ++p)
    if (Px[p] == x && Py[p] == y && Pz[p] == z) return p;
  return 0;
}

// Removes every file of the case directory but the process log.
inline void removeCaseFiles(const CaseDir& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    if (entry.path().filename() != "rezizo.mpi1") std::filesystem::remove(entry.path());
}

// Creates, in the working directory, the files numbered 0 .. count - 1 of the
// family of `file`, whose number is the five digits before its extension.
inline void createNumberedFiles(const std::string& file, int count) {
  const size_t digits = file.rfind('.') - 5;
  for (int n = 0; n < count; ++n) {
    char number[16];
    std::snprintf(number, sizeof number, "%05d", n);
    std::FILE* f = std::fopen((file.substr(0, digits) + number + file.substr(digits + 5)).c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
}

// A case of the file-name tests: the case directory emptied, P 10, P 15 and
// F 308 set, and the first `existing` numbered files of the family of
// `file` in place.
inline void prepareNameCase(const CaseDir& dir, int resultInterval, int debugIter, int mpiBlock,
                            const std::string& file, int existing) {
  removeCaseFiles(dir);
  PSets.ResultInterval = resultInterval;
  PSets.DebugResultIter = debugIter;
  MpiBlock = mpiBlock;
  createNumberedFiles(file, existing);
}

}  // namespace quelm::test
