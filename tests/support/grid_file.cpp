/*
 * Builds the text of a one-block grid in memory and shifts such a text along x. Both functions
 * write a column line as cell, bed, water, x and y, and the second finds the lines to move by that
 * shape alone.
 */
#include "support/grid_file.h"

#include <cstdio>
#include <sstream>

namespace quelm::test {

std::string regeneratedGridFile(int ni, int nj, int nk, const std::function<GridLine(int i, int j)>& line) {
  const int cells = ni * nj * nk;
  const int surfaces = (ni + 1) * nj * nk + ni * (nj + 1) * nk + ni * nj * (nk + 1);
  const int points = (ni + 1) * (nj + 1) * (nk + 1);
  std::ostringstream out;
  out << "4 " << cells << " " << surfaces << " 1 0 0 0 " << points << "\n";
  out << "2 " << ni + 1 << " 2 " << nj + 1 << " 0 1 0 0 0 0 1 " << cells << " 1 " << surfaces << " 1 " << points
      << " 0 0.000000 0.000000\n";
  for (int g = 0; g < 9; ++g) out << "1 0 0 1 151 0 0 0.000000 0.000000\n\n";
  for (int l = 0; l < 10; ++l) out << "0 0 0.000000 \n";
  for (int i = 0; i <= ni; ++i)
    for (int j = 0; j <= nj; ++j) {
      // Lines with i or j at 0 have no column behind them and get 0. With ni = 2 and nk = 4, line
      // (1, 2) gives (1 * 2 + 0) * 4 + 1 = 9.
      const int cell = (i == 0 || j == 0) ? 0 : ((j - 1) * ni + (i - 1)) * nk + 1;
      const GridLine g = line(i, j);
      char text[200];
      std::snprintf(text, sizeof text, "%d %f %f %f %f \n", cell, g.bed, g.water, g.x, g.y);
      out << text;
    }
  return out.str();
}

std::string movedAlongX(const std::string& grid, double dx) {
  std::istringstream in(grid);
  std::string moved;
  for (std::string line; std::getline(in, line);) {
    int cell = 0;
    double bed = 0, water = 0, x = 0, y = 0;
    char rest = 0;
    // The trailing %c catches a sixth item, so only lines of exactly five numbers are moved;
    // header, group and blank lines are copied.
    if (std::sscanf(line.c_str(), "%d %lf %lf %lf %lf %c", &cell, &bed, &water, &x, &y, &rest) != 5) {
      moved += line + "\n";
      continue;
    }
    char text[200];
    std::snprintf(text, sizeof text, "%d %f %f %f %f \n", cell, bed, water, x + dx, y);
    moved += text;
  }
  return moved;
}

}  // namespace quelm::test
