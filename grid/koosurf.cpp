// The koosurf file of the last block, the F 94 depth thresholds from the
// largest water column, the point-in-outline tests and the arc fit of the
// W 6 points.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/log.h"
#include "common/replace_file.h"
#include "grid/grid.h"
#include "model/cell_arrays.h"
#include "model/params.h"
#include "model/records.h"
#include "model/structured_arrays.h"
#include "model/surface_arrays.h"
#include "model/survey_points.h"

namespace quelm {

// Writes the corner rows of the last block to koosurf, derives two depth thresholds from the
// largest column area, tests points against outlines, and bends part of a grid line into an arc.
// These tasks run independently of each other. The outline tests all rest on the sign of edgeSide,
// so the order in which corners are passed decides their result. The thresholds read m_armap,
// which has to hold the areas beforehand, and the arc fit overwrites GridX and GridY in place.
void writeKoosurfRow(std::FILE* f, int rowI, int i, int j) {
  std::fprintf(f, "%d %d %lf %lf %lf %lf\n", rowI, j, GridX[i][j], GridY[i][j], GridZ[i][j][1], GridZ[i][j][GSets.NoGridK]);
}

void writeKoosurf() {
  FILE* f = openReplacementOrStop("koosurf");
  // With NoBlocks outside this range no rows are written, but the replacement is still committed.
  if (NoBlocks >= 1 && NoBlocks < MaxBlocks) {
    const Block& b = Blocks[NoBlocks];
    // Starting one below iFirst and jFirst includes the near edge of the first cells: iFirst = 2
    // and iLast = 4 give rows for i = 1 to 4.
    for (int i = b.iFirst - 1; i <= b.iLast; ++i)
      for (int j = b.jFirst - 1; j <= b.jLast; ++j) writeKoosurfRow(f, i, i, j);
  }
  commitReplacementOrStop(f);
}

// Positive when P lies left of the direction from a to b, negative on the right, zero on the line.
// With a = (0,0), b = (1,0) and P = (0,1) it gives 1.
double edgeSide(double xP, double yP, double xa, double ya, double xb, double yb) {
  return (yP - ya) * (xb - xa) - (yb - ya) * (xP - xa);
}

// Needs the corners in clockwise order; counter-clockwise corners give 0 for every point, and so
// does a point on an edge.
int isPointInTriangle(double xP, double yP, double x1, double y1, double x2, double y2, double x3, double y3) {
  return edgeSide(xP, yP, x1, y1, x2, y2) < 0 && edgeSide(xP, yP, x2, y2, x3, y3) < 0 &&
         edgeSide(xP, yP, x3, y3, x1, y1) < 0;
}

int isPointInQuadrilateral(double xP, double yP, double x1, double y1, double x2, double y2, double x3, double y3,
                           double x4, double y4) {
  return edgeSide(xP, yP, x1, y1, x2, y2) < 0 && edgeSide(xP, yP, x2, y2, x3, y3) < 0 &&
         edgeSide(xP, yP, x3, y3, x4, y4) < 0 && edgeSide(xP, yP, x4, y4, x1, y1) < 0;
}

// Unlike the two tests above, this one needs counter-clockwise corners. A point on an edge counts
// as outside, and so does a coordinate that is not a number, because the comparison is negated.
int isPointInBedCell(int point, int cell) {
  const double x = GeoX[point], y = GeoY[point];
  const int p[4] = {Cpoint1[cell], Cpoint2[cell], Cpoint3[cell], Cpoint4[cell]};
  for (int e = 0; e < 4; ++e) {
    const int a = p[e], b = p[(e + 1) % 4];
    if (!(edgeSide(x, y, Px[a], Py[a], Px[b], Py[b]) > 0)) return 0;
  }
  return 1;
}

double largestColumnArea() {
  double largest = 0;
  if (!m_armap.allocated()) return largest;
  for (int b = 1; b <= NoBlocks; ++b) {
    const Block& k = Blocks[b];
    if (k.skipFlag != 0) continue;
    for (int i = k.iFirst; i <= k.iLast; ++i)
      for (int j = k.jFirst; j <= k.jLast; ++j) largest = std::max(largest, m_armap[i][j]);
  }
  return largest;
}

// An area of 400 gives 0.1 * 20 = 2, from which computeF94Parameters sets DryDepth to 0.1.
double automaticOneCellDepth(double largestArea) { return 0.1 * std::sqrt(std::max(largestArea, 0.0)); }

void computeF94Parameters() {
  OneCellDepth = automaticOneCellDepth(largestColumnArea());
  DryDepth = 0.05 * OneCellDepth;
  if (FSets.DebugLetter == 'D') logWrite("Computed F 94 parameters to %lf %lf\n", DryDepth, OneCellDepth);
}

namespace {

struct Circle {
  double x = 0, y = 0, radius = 0;
  bool exists = false;
};

// The circle through three points; none when they are collinear or two
// coincide.
Circle circleThrough(double ax, double ay, double bx, double by, double cx, double cy) {
  Circle c;
  // Four times the signed area of the triangle, hence near zero for points almost in line.
  const double d = 2 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
  const double extent = std::max({std::fabs(bx - ax), std::fabs(by - ay), std::fabs(cx - ax), std::fabs(cy - ay)});
  // Scaling by the squared extent makes the test independent of the triangle's size; three equal
  // points give 0 > 0 and are refused too.
  if (!(std::fabs(d) > 1e-12 * extent * extent)) return c;
  const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
  c.x = (a2 * (by - cy) + b2 * (cy - ay) + c2 * (ay - by)) / d;
  c.y = (a2 * (cx - bx) + b2 * (ax - cx) + c2 * (bx - ax)) / d;
  c.radius = std::hypot(ax - c.x, ay - c.y);
  c.exists = std::isfinite(c.x) && std::isfinite(c.y) && c.radius > 0;
  return c;
}

}  // namespace

void fitArcToNoMovePoints() {
  const int n = NoMovePointCount;
  if (n < 3 || n >= NoMovePointSize) return;
  const int i = NoMovePointI[n];
  if (NoMovePointI[n - 1] != i || NoMovePointI[n - 2] != i) return;
  // A is the last point entered and C the third last; B between them only helps to fix the circle.
  const int jA = NoMovePointJ[n], jB = NoMovePointJ[n - 1], jC = NoMovePointJ[n - 2];
  if (i < 0 || i > GSets.NoGridI + 1) return;
  for (const int j : {jA, jB, jC})
    if (j < 0 || j > GSets.NoGridJ + 1) return;
  const double ax = GridX[i][jA], ay = GridY[i][jA], cx = GridX[i][jC], cy = GridY[i][jC];
  const Circle circle = circleThrough(ax, ay, GridX[i][jB], GridY[i][jB], cx, cy);
  // Equal j values would make the step below divide by zero.
  if (!circle.exists || jA == jC) return;
  // The angle the chord from C to A subtends at the centre, cut into equal
  // steps over the j intervals, turning from C towards A.
  const double r2 = circle.radius * circle.radius;
  const double chord2 = (ax - cx) * (ax - cx) + (ay - cy) * (ay - cy);
  // Law of cosines; the clamp keeps round-off from pushing the argument outside the range of acos
  // when the chord is close to a diameter.
  const double angle = std::acos(std::clamp((2 * r2 - chord2) / (2 * r2), -1.0, 1.0));
  const double turn = (cx - circle.x) * (ay - circle.y) - (cy - circle.y) * (ax - circle.x);
  // The signed divisor lets jA lie on either side of jC: a quarter turn from jC = 2 to jA = 6
  // gives steps of 22.5 degrees, and j = jA would land on A.
  const double step = (turn >= 0 ? angle : -angle) / (jA - jC);
  const double start = std::atan2(cy - circle.y, cx - circle.x);
  // The end points keep their coordinates; B is moved as well if its j lies between them.
  for (int j = std::min(jA, jC) + 1; j < std::max(jA, jC); ++j) {
    const double at = start + step * (j - jC);
    GridX[i][j] = circle.x + circle.radius * std::cos(at);
    GridY[i][j] = circle.y + circle.radius * std::sin(at);
  }
}

}  // namespace quelm
