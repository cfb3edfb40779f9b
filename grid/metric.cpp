// Cell and surface geometry of the unstructured grid: direction vectors,
// half extents, centres, volumes and areas of the cells; areas, normals,
// side codes, far cells, distances and flow flags of the surfaces. Ends with
// the optional level histogram "cellvol" and the interface lists towards the
// neighbouring processes.
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "common/input_file.h"
#include "common/log.h"
#include "common/stop.h"
#include "common/survey_file.h"
#include "common/threads.h"
#include "grid/column_walk.h"
#include "grid/grid.h"
#include "model/arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "common/output_file.h"

namespace quelm {

namespace {

struct Vec3 {
  double x, y, z;
};

Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double length(Vec3 a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

Vec3 point(int p) { return {Px[p], Py[p], Pz[p]}; }

Vec1<int>& cpoint(int corner) {
  Vec1<int>* a[9] = {nullptr, &Cpoint1, &Cpoint2, &Cpoint3, &Cpoint4, &Cpoint5, &Cpoint6, &Cpoint7, &Cpoint8};
  return *a[corner];
}

// Corner order of the diagnostic point lists: each bottom corner followed by
// the top corner above it.
constexpr int kPairedCorners[8] = {1, 5, 2, 6, 3, 7, 4, 8};

// --- Step 1: cells ------------------------------------------------------------

// Columns must stand vertical: the mean horizontal lean of the vertical
// edges may not exceed 1e-7 m per metre of the cell's width, and 1e-7 m for
// cells of a metre or less. A fixed 1e-7 m would refuse sound grids in
// geo-referenced coordinates, whose corners carry round-off of that size.
double skewTolerance(int c) { return 1e-7 * std::max({1.0, 2 * Cidist[c], 2 * Cjdist[c]}); }

[[noreturn]] void stopZeroVolume(int c) {
  logWrite("In metric, Error for cell %d, zero volume: %lf\n ", c, Cvol[c]);
  const int bed = Cbed[c];
  logWrite("Bed cell %d\n", bed);
  if (Bkooi.allocated() && Bkooj.allocated() && bed >= 0 && static_cast<std::size_t>(bed) < Bkooi.size())
    logWrite("Cell indexes: i=%d, j=%d\n", Bkooi[bed], Bkooj[bed]);
  logWrite("Iter = %d\n", Iter);
  logWrite("idist,jdist,kdist = %lf %lf %lf\n", Cidist[c], Cjdist[c], Ckdist[c]);
  logWrite("Careax = %lf, Careay = %lf, Careaz = %lf\n", Careax[c], Careay[c], Careaz[c]);
  const Vec1<double>* coordinate[3] = {&Px, &Py, &Pz};
  const char* format[3] = {"Coordinates: x: %lf %lf %lf %lf\n", "Coordinates: y: %lf %lf %lf %lf\n",
                           "Coordinates: z: %lf %lf %lf %lf\n"};
  for (int axis = 0; axis < 3; ++axis) {
    const Vec1<double>& v = *coordinate[axis];
    for (int first : {1, 5})
      logWrite(format[axis], v[cpoint(first)[c]], v[cpoint(first + 1)[c]], v[cpoint(first + 2)[c]],
               v[cpoint(first + 3)[c]]);
  }
  stopRun(-1);
}

[[noreturn]] void stopSkewed(int c) {
  logWrite("In metric, Error for cell %d, skewed in horizontal direction\n", c);
  logWrite("Iter = %d\n", Iter);
  logWrite("Cdxdk,Cdydk = %lf %lf\n", Cdxdk[c], Cdydk[c]);
  logWrite("Both these numbers should have very small values\n");
  logWrite("This error may be due to too large numbers in the geometry data\n");
  logWrite("A correction is to use a local coordinate system,\n");
  logWrite("with origo close to the work area\n");
  logWrite("Another cause of the error may be incorrect data in the input files\n");
  logWrite("Then check that pairs of coordinates below are identical:\n");
  logWrite("Coordinates: x and y values for the eight corners of the cell: \n");
  for (int corner : kPairedCorners) {
    const int p = cpoint(corner)[c];
    logWrite("Point %d: %lf %lf\n", corner, Px[p], Py[p]);
  }
  logWrite("Indexes for pointers to cells: \n");
  for (int corner = 1; corner <= 8; ++corner) logWrite("Point %d: %d\n", corner, cpoint(corner)[c]);
  if (Cbed.allocated()) {
    const int bottom = bottomCellOf(c);
    const int bed = Cbed[bottom];
    if (bed >= 0 && static_cast<std::size_t>(bed) < Bkooi.size() && static_cast<std::size_t>(bed) < Bkooj.size())
      logWrite("Grid indexes: (%d,%d)\n", Bkooi[bed], Bkooj[bed]);
  }
  logWrite("Neighbour cells: \n");
  logWrite("North: %d, South: %d, East: %d, West: %d, Top: %d, Bottom: %d\n", Ccelln[c], Ccells[c], Ccelle[c],
           Ccellw[c], Ccellt[c], Ccellb[c]);
  stopRun(-1);
}

[[noreturn]] void stopUpsideDown(int c) {
  logWrite("In metric, Error for cell %d, negative vertical direction\n", c);
  logWrite("Iter = %d\n", Iter);
  logWrite("Cdzdk = %le\n", Cdzdk[c]);
  logWrite("Ccellb = %d\n", Ccellb[c]);
  const int above = isCell(Ccellt[c]) ? Ccellt[c] : 0;
  logWrite("Ckdist[Ccellt[ll]] = %le\n", Ckdist[above]);
  for (int corner : kPairedCorners) {
    const int p = cpoint(corner)[c];
    logWrite("Point %d: %lf %lf %le\n", corner, Px[p], Py[p], Pz[p]);
  }
  stopRun(-1);
}

// The geometry of cell c from its corners; checkCellShape tests it.
void cellGeometry(int c) {
  Vec3 p[9];
  for (int corner = 1; corner <= 8; ++corner) p[corner] = point(cpoint(corner)[c]);
  const Vec3 si = (p[2] + p[3] + p[6] + p[7]) - (p[1] + p[4] + p[5] + p[8]);
  const Vec3 sj = (p[3] + p[4] + p[7] + p[8]) - (p[1] + p[2] + p[5] + p[6]);
  const Vec3 sk = (p[5] + p[6] + p[7] + p[8]) - (p[1] + p[2] + p[3] + p[4]);
  Cdxdi[c] = 0.25 * si.x, Cdydi[c] = 0.25 * si.y, Cdzdi[c] = 0.25 * si.z;
  Cdxdj[c] = 0.25 * sj.x, Cdydj[c] = 0.25 * sj.y, Cdzdj[c] = 0.25 * sj.z;
  Cdxdk[c] = 0.25 * sk.x, Cdydk[c] = 0.25 * sk.y, Cdzdk[c] = 0.25 * sk.z;
  Cidist[c] = 0.125 * length(si);
  Cjdist[c] = 0.125 * length(sj);
  Ckdist[c] = 0.125 * length(sk);
  Vec3 sum{0, 0, 0};
  for (int corner = 1; corner <= 8; ++corner) sum = sum + p[corner];
  Cxcenter[c] = 0.125 * sum.x;
  Cycenter[c] = 0.125 * sum.y;
  Czcenter[c] = 0.125 * sum.z;
  Careaz[c] = 0.5 * ((p[1].x - p[3].x) * (p[2].y - p[4].y) - (p[2].x - p[4].x) * (p[1].y - p[3].y));
  Cvol[c] = 2 * Ckdist[c] * Careaz[c];
  Careay[c] = 2 * Ckdist[c] * std::sqrt(Cdxdi[c] * Cdxdi[c] + Cdydi[c] * Cdydi[c]);
  Careax[c] = 2 * Ckdist[c] * std::sqrt(Cdxdj[c] * Cdxdj[c] + Cdydj[c] * Cdydj[c]);
}

// Stops the run on a cell without volume, skewed or upside down.
void checkCellShape(int c) {
  // A volume that is not a number (a corner that is not one) is no volume.
  if (!(Cvol[c] >= 1e-30)) stopZeroVolume(c);
  const double tolerance = skewTolerance(c);
  if (std::fabs(Cdxdk[c]) > tolerance || std::fabs(Cdydk[c]) > tolerance) stopSkewed(c);
  if (Cdzdk[c] < 0) stopUpsideDown(c);
}

// --- Step 2: surfaces -----------------------------------------------------------

// Side code, far cell and distance of surface f seen from cell c; code 0
// when f is none of c's surfaces. The last matching side wins.
void sideOf(int f, int c, int& type, int& far, double& dist) {
  type = 0;
  far = 0;
  dist = 0;
  if (!isCell(c)) return;
  if (Csurfs[c] == f) type = 1, far = Ccelln[c], dist = Cjdist[c];
  if (Csurfe[c] == f) type = 2, far = Ccellw[c], dist = Cidist[c];
  if (Csurfn[c] == f) type = 3, far = Ccells[c], dist = Cjdist[c];
  if (Csurfw[c] == f) type = 4, far = Ccelle[c], dist = Cidist[c];
  if (Csurfb[c] == f) type = 5, far = Ccellt[c], dist = Ckdist[c];
  if (Csurft[c] == f) type = 6, far = Ccellb[c], dist = Ckdist[c];
}

void surfaceGeometry(int f) {
  const Vec3 a = point(Fpoint1[f]) - point(Fpoint3[f]);
  const Vec3 b = point(Fpoint2[f]) - point(Fpoint4[f]);
  const Vec3 n{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  const double size = length(n);
  Fareas[f] = 0.5 * size;
  Fareax[f] = 0.5 * n.x, Fareay[f] = 0.5 * n.y, Fareaz[f] = 0.5 * n.z;
  FvecX[f] = n.x / (size + 1e-20), FvecY[f] = n.y / (size + 1e-20), FvecZ[f] = n.z / (size + 1e-20);
  sideOf(f, Fcell1[f], Ftype1[f], Fcell1far[f], Fdist1[f]);
  sideOf(f, Fcell2[f], Ftype2[f], Fcell2far[f], Fdist2[f]);
}

// --- Step 3: triangular cells ------------------------------------------------

void triangularCells() {
  const int option = FSets.TriangleVariant;
  if (option != kTriangleSideAreasDoubled && option != kTriangleVolumeDoubled && option != kTriangleSideAreasHalved &&
      option != kTriangleLargestSideAreas)
    return;
  for (int c = 1; c <= NoCells; ++c) {
    if (Ctrekant[c] == 0) continue;
    if (option == kTriangleSideAreasDoubled || option == kTriangleSideAreasHalved) {
      const double factor = option == kTriangleSideAreasDoubled ? 2.0 : 0.5;
      const std::pair<Vec1<int>*, Vec1<int>*> sides[4] = {
          {&Ccelle, &Csurfe}, {&Ccelln, &Csurfn}, {&Ccells, &Csurfs}, {&Ccellw, &Csurfw}};
      for (auto [neighbour, surface] : sides)
        if ((*neighbour)[c] > 0 && isSurface((*surface)[c])) Fareas[(*surface)[c]] *= factor;
    } else if (option == kTriangleVolumeDoubled) {
      Cvol[c] *= 2;
    } else {
      Careax[c] = std::max(Fareas[Csurfe[c]], Fareas[Csurfw[c]]);
      Careay[c] = std::max(Fareas[Csurfs[c]], Fareas[Csurfn[c]]);
    }
  }
}

// --- Step 4: several neighbours on one side ----------------------------------

// Entry m of cell t's neighbour list. The cells of one list are consecutive
// (one column counted upwards), so the first entry and the count describe it.
int listed(Table2<int>& list, int t, int m) { return list[t][0] + m; }

// Entries outside the grid are left alone.
void multiNeighbourSurfaces() {
  if (!multiNeighbourGrid()) return;
  for (int t = 1; t <= NoCells; ++t) {
    for (int m = 0; m < CcelleNo[t]; ++m) {
      const int n = listed(CcelleList, t, m);
      if (!isCell(n) || !isSurface(Csurfw[n])) continue;
      const int w = Csurfw[n];
      Fcell1[w] = t, Fdist1[w] = Cidist[t], Fcell1far[w] = Ccellw[t], Ftype1[w] = 2;
    }
    if (CcelleNo[t] > 0 && isCell(Ccelle[t]) && isSurface(Csurfw[Ccelle[t]]))
      Fdist2[Csurfw[Ccelle[t]]] = Cidist[Ccelle[t]];

    for (int m = 0; m < CcellwNo[t]; ++m) {
      const int n = listed(CcellwList, t, m);
      if (!isCell(n) || !isSurface(Csurfe[n])) continue;
      const int e = Csurfe[n];
      Fcell2[e] = t, Fdist2[e] = Cidist[t], Fcell2far[e] = Ccelle[t], Ftype2[e] = 4;
    }
    if (CcellwNo[t] > 0 && isCell(Ccellw[t]) && isSurface(Csurfe[Ccellw[t]]))
      Fdist1[Csurfe[Ccellw[t]]] = Cidist[Ccellw[t]];

    for (int m = 0; m < CcellnNo[t]; ++m) {
      const int n = listed(CcellnList, t, m);
      if (!isCell(n) || !isSurface(Csurfs[n])) continue;
      const int s = Csurfs[n];
      Fcell1[s] = t, Fdist1[s] = Cjdist[t], Fcell1far[s] = Ccells[t], Ftype1[s] = 3;
    }
    if (CcellnNo[t] > 0 && isCell(Ccelln[t]) && isSurface(Csurfs[Ccelln[t]]))
      Fdist2[Csurfs[Ccelln[t]]] = Cjdist[Ccelln[t]];

    for (int m = 0; m < CcellsNo[t]; ++m) {
      const int n = listed(CcellsList, t, m);
      if (!isCell(n) || !isSurface(Csurfn[n])) continue;
      const int s = Csurfn[n];
      Fcell2[s] = t, Fdist2[s] = Cjdist[t], Fcell2far[s] = Ccelln[t], Ftype2[s] = 1;
    }
    if (CcellsNo[t] > 0 && isCell(Ccells[t]) && isSurface(Csurfn[Ccells[t]]))
      Fdist1[Csurfn[Ccells[t]]] = Cjdist[Ccells[t]];
  }
}

// --- Step 5: sloping side faces ---------------------------------------------

void slopingSideFaces() {
  if (FSets.SteepSurfacePass != kGridSwitchOn) return;
  for (int f = 1; f <= NoSurface; ++f) {
    const int c1 = Fcell1[f], c2 = Fcell2[f];
    if (FvecZ[f] >= 0.01 || !isCell(c1) || !isCell(c2)) continue;
    const double w = 0.5 * (FvecZ[Csurft[c1]] + FvecZ[Csurft[c2]]);
    const double v = std::sqrt(std::max(0.0, 1 - w * w));
    const double size = std::sqrt(FvecX[f] * FvecX[f] + FvecY[f] * FvecY[f] + v * v);
    if (size <= 0) continue;
    FvecX[f] /= size, FvecY[f] /= size, FvecZ[f] = v / size;
    Fareax[f] = FvecX[f] * Fareas[f], Fareay[f] = FvecY[f] * Fareas[f], Fareaz[f] = FvecZ[f] * Fareas[f];
  }
}

// --- Step 6: joined surfaces --------------------------------------------------

void joinedSurfaces() {
  const int last = std::min<long>(NoConnSurfaces, static_cast<long>(ConnSurfPair.rows()) - 1);
  struct View {
    int type, far;
    double dist;
  };
  auto own = [](int f) {
    return Ftype1[f] != 0 ? View{Ftype1[f], Fcell1far[f], Fdist1[f]} : View{Ftype2[f], Fcell2far[f], Fdist2[f]};
  };
  auto lend = [](int f, const View& v) {
    if (Ftype1[f] != 0)
      Ftype2[f] = v.type, Fcell2far[f] = v.far, Fdist2[f] = v.dist;
    else
      Ftype1[f] = v.type, Fcell1far[f] = v.far, Fdist1[f] = v.dist;
  };
  for (int p = 1; p <= last; ++p) {
    const int t = ConnSurfPair[p][0], o = ConnSurfPair[p][1];
    if (!isSurface(t) || !isSurface(o)) continue;
    const View viewT = own(t), viewO = own(o);
    lend(t, viewO);
    lend(o, viewT);
  }
}

// --- Step 7: flow flags and signs ----------------------------------------------

int flowFlag(int f) {
  const int opt = FSets.WallSublayerOption;
  if (Fcell1[f] > 0 && Fcell2[f] > 0) return 1;
  const bool waterSurface = Ftype1[f] == 6 && Fcell2[f] == 0;
  if (opt == 5) return waterSurface ? -1 : 0;
  if (waterSurface && opt != 4) return 0;
  if (Ftype2[f] == 5 && Fcell1[f] == 0) return -1;
  if (Fareas[f] < FSets.MinSurfaceArea) return 0;
  if (opt == 0 || opt == 3 || opt == 4) return -1;
  if (opt == 1 && Ftype1[f] == 0 && Ftype2[f] == 5) return -1;
  return 0;
}

void flowFlagsAndSigns() {
  for (int f = 1; f <= NoSurface; ++f) {
    Fflagflow[f] = flowFlag(f);
    const int t2 = Ftype2[f];
    Fsign[f] = (t2 == 1 || t2 == 4 || t2 == 5) ? 1 : -1;
  }
}

// --- Step 8: process interfaces -----------------------------------------------

void processInterfaceFaces() {
  if (MpiBlock <= 0 || NoBlocks < 1) return;
  const Block& b = Blocks[1];
  const std::pair<int, Vec1<int>*> lines[2] = {{b.iFirst, &Csurfw}, {b.iLast, &Csurfe}};
  for (int j = b.jFirst; j <= b.jLast; ++j) {
    for (auto [i, surface] : lines) {
      forEachColumnCell(i, j, [side = surface](int c) {
        const int f = (*side)[c];
        if (isSurface(f) && Fflagflow[f] == -1) Fflagflow[f] = 0;
      });
    }
  }
}

// --- Step 9: closing small surfaces ---------------------------------------------

void closeSmallSurfaces() {
  if (FSets.CornerLevelRule != kSmallSurfacesClosed) return;
  Vec1<int>* side[5] = {nullptr, &Ccells, &Ccelle, &Ccelln, &Ccellw};
  for (int f = 1; f <= NoSurface; ++f) {
    const int c1 = Fcell1[f], c2 = Fcell2[f];
    if (Fareas[f] >= FSets.MinSurfaceArea || !isCell(c1) || !isCell(c2)) continue;
    if (Ftype1[f] >= 1 && Ftype1[f] <= 4) (*side[Ftype1[f]])[c1] = 0;
    if (Ftype2[f] >= 1 && Ftype2[f] <= 4) (*side[Ftype2[f]])[c2] = 0;
  }
}

// --- Step 10: nested-block boundaries -------------------------------------------

// A boundary record's surface that the generator joined to a coarse cell
// takes its flow from the donors alone: it keeps only its nested cell. The
// coarse cell's own surface of the joint (its partner) carries the record's
// flux to the coarse cell; it keeps both cells but sets no coefficient of
// the nested cell, so that neither cell's coefficients depend on which of
// the two surfaces is visited last.
void detachRecord(int f, int nested) {
  if (Fcell1[f] == nested) Fcell2[f] = 0, Ftype2[f] = 0;
  if (Fcell2[f] == nested) Fcell1[f] = 0, Ftype1[f] = 0;
}

// The coarse surface joined to each record's surface, by record; 0 = none.
std::vector<int> partnerOfRecord;

void detachCoarsePartners(const std::vector<int>& recordOf) {
  const int last = std::min<long>(NoConnSurfaces, static_cast<long>(ConnSurfPair.rows()) - 1);
  for (int p = 1; p <= last; ++p) {
    const int t = ConnSurfPair[p][0], o = ConnSurfPair[p][1];
    if (!isSurface(t) || !isSurface(o)) continue;
    for (auto [record, coarse] : {std::pair{t, o}, std::pair{o, t}}) {
      const int r = recordOf[record];
      if (r == 0 || recordOf[coarse] != 0) continue;
      const int nested = NestBoundCell[r];
      if (Fcell1[coarse] != nested && Fcell2[coarse] != nested) continue;
      if (Fcell1[coarse] == nested) Ftype1[coarse] = 0;
      if (Fcell2[coarse] == nested) Ftype2[coarse] = 0;
      partnerOfRecord[r] = coarse;
    }
  }
}

void nestedBoundaryFaces() {
  const long last = std::min<long>(NoNestBoundSurf, static_cast<long>(NestBoundSurf.size()) - 1);
  partnerOfRecord.assign(static_cast<std::size_t>(std::max(last, 0L)) + 1, 0);
  if (last < 1) return;
  std::vector<int> recordOf(static_cast<std::size_t>(NoSurface) + 1, 0);
  for (long r = 1; r <= last; ++r) {
    const int f = NestBoundSurf[r], b = NestBoundBlock[r];
    if (!isSurface(f)) continue;
    const bool bottom = Ftype1[f] == 5 || Ftype2[f] == 5;
    const bool keepsWall = bottom && b >= 0 && b < MaxBlocks && Blocks[b].zLevelFlag == 1;
    if (keepsWall) continue;
    Fflagflow[f] = 0;
    if (isCell(NestBoundCell[r])) recordOf[f] = static_cast<int>(r);
  }
  detachCoarsePartners(recordOf);
  for (int f = 1; f <= NoSurface; ++f)
    if (recordOf[f] != 0) detachRecord(f, NestBoundCell[recordOf[f]]);
}

// --- Step 11: discharge groups --------------------------------------------------

// Cells from c down to the bottom of its column, c included.
int levelInColumn(int c) {
  int level = 1;
  while (isCell(Ccellb[c]) && level < NoCells) c = Ccellb[c], ++level;
  return level;
}

}  // namespace

void markWallCells() {
  if (!Cwallcell.allocated() || !Fflagflow.allocated()) return;
  auto wall = [](int f) { return f > 0 && Fflagflow[f] == -1; };
  for (int c = 1; c <= NoCells; ++c)
    Cwallcell[c] = wall(Csurfe[c]) || wall(Csurfw[c]) || wall(Csurfs[c]) || wall(Csurfn[c]) || wall(Csurft[c]) ||
                   wall(Csurfb[c]);
}

void markGroupFaces() {
  if (!Fflagflow.allocated()) return;
  const bool levels = FSets.CyclicInterval > 0 || InflowMaxI > 0;
  for (int g = 1; g < MaxDischargeGroups; ++g) {
    DischargeGroup& group = DischargeGroups[g];
    const long count = std::min<long>(group.surfaceCount, static_cast<long>(group.surfaceList.size()));
    for (long m = 0; m < count; ++m)
      if (isSurface(group.surfaceList[m])) Fflagflow[group.surfaceList[m]] = 0;
    if (!levels || group.groupKind != 1) continue;
    const long withLevel = std::min<long>(count, static_cast<long>(group.surfaceLevel.size()));
    for (long m = 0; m < withLevel; ++m) {
      const int f = group.surfaceList[m];
      if (!isSurface(f)) continue;
      const int c = Fcell1[f] != 0 ? Fcell1[f] : Fcell2[f];
      if (isCell(c)) group.surfaceLevel[m] = levelInColumn(c);
    }
  }
  markWallCells();
}

namespace {

// --- Step 13: parent cells -------------------------------------------------------

bool parentSearchWanted() {
  return FSets.ParentBlendWeight > 1e-8 ||
         (gridSwitchSet(FSets.NestCouplingOption) && FSets.NestCouplingOption != kNestCouplingWithoutSearch) ||
         FSets.NestedLevelOption == kNestedPressureMatched;
}

// --- Step 14: level distribution ------------------------------------------------

constexpr int kBins = 101;

// Bin of a level; -1 for a level outside the grid's range, which is left out
// of the counts.
int binOf(double z, double zmin, double dz) {
  if (!(dz > 0)) return -1;
  const double position = 1e-6 + (z - zmin) / dz;
  if (!(position >= 0 && position < kBins)) return -1;
  return static_cast<int>(position);
}

void writeBins(FILE* f, const long (&count)[kBins], double zmin, double dz) {
  for (int k = 0; k < kBins; ++k) std::fprintf(f, "%lf %lf\n", k * dz + zmin, static_cast<double>(count[k]));
}


void writeLevelDistribution() {
  if (FSets.DiagnosticOption != kDiagnosticCellLevels) return;
  FILE* out = openOutputOrStop("cellvol", OutputStart::Anew);
  double zmin = 10000, zmax = -100000;
  for (int c = 1; c <= NoCells; ++c) {
    zmin = std::min(zmin, Czcenter[c] - Ckdist[c]);
    zmax = std::max(zmax, Czcenter[c]);
  }
  const double dz = (zmax - zmin) / 100;
  long count[kBins] = {0};
  for (int c = 1; c <= NoCells; ++c) {
    if (Ccellb[c] != 0) continue;
    const int k = binOf(Czcenter[c] - Ckdist[c], zmin, dz);
    if (k >= 0) ++count[k];
  }
  writeBins(out, count, zmin, dz);
  closeOutputOrStop(out, "cellvol");

  FILE* geodata = openOptionalInputFile("geodata");
  if (!geodata) return;
  std::fill(std::begin(count), std::end(count), 0L);
  long used = 0;
  walkSurveyPoints(geodata, FSets.GeoScale, FSets.GeoOffset, [&](double, double, double z) {
    if (const int k = binOf(z, zmin, dz); k >= 0) {
      ++count[k];
      ++used;
    }
    return true;
  });
  std::fclose(geodata);
  out = openOutputOrStop("cellvol", OutputStart::Append);
  std::fprintf(out, "No. points used in geodata file: %ld\n", used);
  writeBins(out, count, zmin, dz);
  closeOutputOrStop(out, "cellvol");
}

}  // namespace

int nestedPartnerSurface(long record) {
  if (record < 1 || record >= static_cast<long>(partnerOfRecord.size())) return 0;
  const int f = partnerOfRecord[record];
  return isSurface(f) ? f : 0;
}

namespace {
std::atomic<long> GeometryStamp{0};
}  // namespace

long geometryStamp() { return GeometryStamp.load(std::memory_order_acquire); }
void geometryChanged() { GeometryStamp.fetch_add(1, std::memory_order_acq_rel); }

void metric() {
  // Each cell and each surface from its own corners, in thread parts; the
  // cells are then checked in order on this thread, so the first bad cell
  // stops the run as in one pass.
  const int parts = FSets.NoThreads > 0 ? FSets.NoThreads : 1;
  forThreadParts(1, NoCells, parts, [](int lo, int hi) {
    for (int c = lo; c <= hi; ++c) cellGeometry(c);
  });
  for (int c = 1; c <= NoCells; ++c) checkCellShape(c);
  forThreadParts(1, NoSurface, parts, [](int lo, int hi) {
    for (int f = lo; f <= hi; ++f) surfaceGeometry(f);
  });
  triangularCells();
  multiNeighbourSurfaces();
  slopingSideFaces();
  OmpTimes[kTimeMetricGeometry] = omp_get_wtime();
  joinedSurfaces();
  flowFlagsAndSigns();
  processInterfaceFaces();
  closeSmallSurfaces();
  nestedBoundaryFaces();
  markGroupFaces();
  OmpTimes[kTimeMetricFaces] = omp_get_wtime();
  findNestedDonors();
  OmpTimes[kTimeMetricDonors] = omp_get_wtime();
  for (int c = 1; c <= NoCells; ++c) CnestParent[c] = 0;
  if (parentSearchWanted()) findParentCells();
  OmpTimes[kTimeMetricParents] = omp_get_wtime();
  writeLevelDistribution();
  buildInterfaceLists();
  geometryChanged();
}

}  // namespace quelm
