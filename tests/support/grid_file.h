// Grid files written by tests: a version-4 unstruc text of one block whose
// grid is generated again when it is read.
#pragma once

#include <functional>
#include <string>

namespace quelm::test {

// Bed level, water level and plan position of one grid line.
struct GridLine {
  double bed, water, x, y;
};

// The unstruc text of one block of ni x nj columns (nk cells each in the
// header counts; the reader regenerates the cells), no discharge groups and
// no connections, with grid line (i, j), i = 0..ni, j = 0..nj, given by
// line(i, j).
std::string regeneratedGridFile(int ni, int nj, int nk, const std::function<GridLine(int i, int j)>& line);

// The version-3 or -4 unstruc text `grid` moved `dx` m along x (its column
// lines: first cell, bed, water, x, y): a block of a chain placed where the
// previous one ends.
std::string movedAlongX(const std::string& grid, double dx);

}  // namespace quelm::test
