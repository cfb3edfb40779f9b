// The face test of blockMesh's block reader, in the order of its operations
// so that the rounding is the same.
#include "export/block_check.h"

#include <cmath>
#include <set>

namespace quelm {

namespace {

// blockMesh's smallest area that has a direction.
constexpr double FoamSmall = 1e-15;

FoamPoint operator+(const FoamPoint& a, const FoamPoint& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
FoamPoint operator-(const FoamPoint& a, const FoamPoint& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
FoamPoint operator*(double s, const FoamPoint& a) { return {s * a[0], s * a[1], s * a[2]}; }
FoamPoint divided(const FoamPoint& a, double s) { return {a[0] / s, a[1] / s, a[2] / s}; }
FoamPoint cross(const FoamPoint& a, const FoamPoint& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const FoamPoint& a, const FoamPoint& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double length(const FoamPoint& a) { return std::sqrt(dot(a, a)); }

using FacePoints = std::array<FoamPoint, 4>;

FoamPoint averagePoint(const FacePoints& p) {
  FoamPoint c{0, 0, 0};
  for (const FoamPoint& q : p) c = c + q;
  return divided(c, 4);
}

// The area vector of a face of four points: the sum of the triangles from
// each edge to the mean of the points, the mean last.
FoamPoint areaNormal(const FacePoints& p) {
  const FoamPoint centre = averagePoint(p);
  FoamPoint n{0, 0, 0};
  for (int i = 0; i < 4; ++i) n = n + 0.5 * cross(p[(i + 1) % 4] - p[i], centre - p[i]);
  return n;
}

// The centre of a face: the centres of those triangles weighted by their
// areas, or the mean of the points for a face without area.
FoamPoint faceCentre(const FacePoints& p) {
  const FoamPoint centre = averagePoint(p);
  double sumA = 0;
  FoamPoint sumAc{0, 0, 0};
  for (int i = 0; i < 4; ++i) {
    const FoamPoint& next = p[(i + 1) % 4];
    const FoamPoint ttc = p[i] + next + centre;
    const double ta = length(cross(p[i] - centre, next - centre));
    sumA += ta;
    sumAc = sumAc + ta * ttc;
  }
  return sumA > 1e-300 ? divided(sumAc, 3.0 * sumA) : centre;
}

}  // namespace

FoamPoint faceAreaVector(const std::array<FoamPoint, 4>& points) { return areaNormal(points); }

int inwardFace(const BlockCorners& corners) {
  FoamPoint blockCentre{0, 0, 0};
  for (const FoamPoint& q : corners) blockCentre = blockCentre + q;
  blockCentre = divided(blockCentre, 8);
  int outward = 0, firstInward = -1;
  for (int f = 0; f < 6; ++f) {
    const FacePoints p{corners[HexFaces[f][0]], corners[HexFaces[f][1]], corners[HexFaces[f][2]],
                       corners[HexFaces[f][3]]};
    const FoamPoint n = areaNormal(p);
    if (length(n) <= FoamSmall) {
      ++outward;
      continue;
    }
    // blockMesh asks for a positive product. A product within the rounding
    // of the centres, which are computed here as blockMesh computes them
    // but not necessarily bit for bit, counts as inward too.
    const FoamPoint out = faceCentre(p) - blockCentre;
    if (dot(out, n) > 1e-9 * length(out) * length(n))
      ++outward;
    else if (firstInward < 0)
      firstInward = f;
  }
  return outward == 0 ? -1 : firstInward;
}

const std::vector<CornerOrder>& hexRotations() {
  static const std::vector<CornerOrder> rotations = [] {
    // Corner k of the unit hexahedron at (x, y, z), each -1 or 1.
    const int at[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                          {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    const auto cornerAt = [&](int x, int y, int z) {
      for (int k = 0; k < 8; ++k)
        if (at[k][0] == x && at[k][1] == y && at[k][2] == z) return k;
      return -1;
    };
    // Quarter turns about the vertical and about the first axis.
    const auto turnZ = [&](int k) { return cornerAt(-at[k][1], at[k][0], at[k][2]); };
    const auto turnX = [&](int k) { return cornerAt(at[k][0], -at[k][2], at[k][1]); };
    std::vector<CornerOrder> found{{0, 1, 2, 3, 4, 5, 6, 7}};
    std::set<CornerOrder> seen(found.begin(), found.end());
    for (std::size_t i = 0; i < found.size(); ++i)
      for (int generator = 0; generator < 2; ++generator) {
        CornerOrder next;
        for (int k = 0; k < 8; ++k) next[k] = found[i][generator == 0 ? turnZ(k) : turnX(k)];
        if (seen.insert(next).second) found.push_back(next);
      }
    return found;
  }();
  return rotations;
}

}  // namespace quelm
