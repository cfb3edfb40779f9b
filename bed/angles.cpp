// Angles between a flow direction and the bed, shared by the bed-change
// steps, the sand slide, the bed smoothing and the bed-concentration
// formulas. The small constants keep a zero vector from dividing by zero:
// it gives a cosine of 0 and an angle of 0.
#include <cmath>

#include "bed/bed.h"
#include "model/bed_arrays.h"
#include "model/option_codes.h"
#include "model/params.h"

namespace quelm {

double computeCosAngle2D(double a, double b, double c, double e) {
  return (a * c + b * e) / (std::sqrt((a * a + b * b) * (c * c + e * e)) + 1e-20);
}

double computeAngleToPlane(double a, double b, double c, double e, double f) {
  // N = (a, b, c) x (e, f, 0) lies in the plane, at right angles to (e, f).
  const double nx = -c * f;
  const double ny = c * e;
  const double nz = a * f - b * e;
  const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
  // A rounding step could put the quotient a hair above 1, outside asin.
  return std::asin(std::fmin(std::fabs(nz / (length + 1e-20)), 1.0));
}

ReposeValues reposeValuesAt(int bed) {
  if (bedAnglesRead() && bed >= 1 && static_cast<std::size_t>(bed) < BSlopeCotNeg.size())
    return {BSlopeCotNeg[bed], BSlopeCotPos[bed], BMinSlopeFactor[bed]};
  return {FSets.SlopeCotNeg, FSets.SlopeCotPos, FSets.MinSlopeFactor};
}

}  // namespace quelm
