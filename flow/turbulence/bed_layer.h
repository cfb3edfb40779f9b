// The near-bed layer that the bed's wall law samples. Where a grid line has
// one point more than its neighbours, the columns around it get a bottom
// cell that lies on the bed at the other corners: a wedge a fraction of a
// layer thick. Its centre is no sound sample of the log law (its velocity
// and k follow the cell above more than the bed), and a column holding one
// took a quarter more bed shear than the same column in even layers. When
// the bed cell lies on the bed at a corner (the cell above reaches the bed
// there) and holds less than half the volume of the cell above, the law
// takes the two cells together as one layer: the wall distance of the pair's
// centre, their volume-weighted k, and the pair's friction shared by volume,
// so that the bed pulls on the pair's mean velocity as on one even bottom
// cell. Bottom layers made thin on purpose (even over the column) keep their
// own law.
#pragma once

namespace quelm::turbulence {

// A bed cell collapsed at a corner and holding less than this share of the
// volume of the cell above it is sampled with it.
constexpr double kThinBedCellShare = 0.5;
// A corner of a cell counts as collapsed when its height is below this share
// of the cell's greatest corner height.
constexpr double kCollapsedCornerShare = 0.01;

struct BedCellSample {
  double volume;  // cell volume
  double half;    // half extent across the bed (centre to bottom face)
  double k;       // turbulent kinetic energy
};

struct BedLayer {
  double y;           // wall distance of the layer's centre
  double k;           // volume-weighted k of the layer
  double bedShare;    // share of the friction taken by the bed cell
  double aboveShare;  // share taken by the cell above it
};

// `heights`: the bed cell's height at its four corners (top corner minus
// bottom corner).
inline bool isWedgeBedCell(const double (&heights)[4], double bedVolume, double aboveVolume) {
  double lowest = heights[0], highest = heights[0];
  for (double h : heights) lowest = h < lowest ? h : lowest, highest = h > highest ? h : highest;
  return highest > 0 && lowest < kCollapsedCornerShare * highest && aboveVolume > 0 &&
         bedVolume < kThinBedCellShare * aboveVolume;
}

// The layer of a thin bed cell and the cell above it.
inline BedLayer bedLayerOfPair(const BedCellSample& bed, const BedCellSample& above) {
  const double total = bed.volume + above.volume;
  BedLayer layer;
  layer.y = bed.half + above.half;
  layer.k = (bed.volume * bed.k + above.volume * above.k) / total;
  layer.bedShare = bed.volume / total;
  layer.aboveShare = above.volume / total;
  return layer;
}

}  // namespace quelm::turbulence
