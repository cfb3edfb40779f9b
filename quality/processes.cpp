// The process terms of the Q records that the component sources evaluate
// themselves: fluxes through the water surface and from the bed, volume
// sources and growth limited by other components, settling and rising,
// erosion, exchange towards a surface value, a second-order reaction, and
// the iterated exchange with the bed.
#include <algorithm>
#include <cmath>

#include "common/constants.h"
#include "model/arrays.h"
#include "model/bed_arrays.h"
#include "model/cell_arrays.h"
#include "model/params.h"
#include "model/state.h"
#include "quality/process_terms.h"
#include "quality/quality.h"

namespace quelm {

namespace {

// Where a cell term of a code acts, and over which measure: the top surface
// area of surface cells or the volume of bottom cells or of every cell.
enum class Where { None, Surface, Bottom, All };

Where whereCode(int code) {
  switch (code) {
    case 1001: case 1002: case 1003: case 1004: case 1012:
      return Where::Surface;
    case 2001: case 2002: case 2003: case 2004:
      return Where::Bottom;
    case 1: case 2: case 3: case 4: case 120: case 230: case 340:
      return Where::All;
    default:  // code 5 (exchange through the bottom surface) adds nothing
      return Where::None;
  }
}

bool applies(Where where, int cell) {
  switch (where) {
    case Where::Surface: return Ccellt[cell] == 0;
    case Where::Bottom: return Ccellb[cell] == 0;
    case Where::All: return true;
    case Where::None: return false;
  }
  return false;
}

// The concentrations of a cell that a term reads: its own component's and
// those of the record's components index1..index3.
struct CellConc {
  double c, c1, c2, c3;
};

CellConc cellConc(const WQProcessRecord& record, int cell) {
  auto other = [&](int k) {
    const int comp = record.intPar[k];
    return comp >= 0 && comp < FSets.NoComponents ? concentration(comp, cell) : 0.0;
  };
  return {concentration(record.component, cell), other(0), other(1), other(2)};
}

// The term of a surface, bottom or volume code per unit of its measure (per
// m2 of top surface or per m3 of water), p = p1.., `passTime` = N dt.
double cellTermDensity(int code, const double* p, const CellConc& k, double passTime) {
  const double p1 = p[0];
  switch (code) {
    case 1001: case 2001: return p1;
    case 1002: return -p1 * k.c;
    case 1012: case 2002: return p1 * k.c1;
    case 1003: case 2003: case 3: return p1 * k.c1 * k.c2;
    case 1004: case 2004: case 4: return std::max(p1 * k.c1 * k.c2, k.c2);
    case 1: return std::pow(1 - std::fabs(p1), passTime - 1) * p1;
    case 2: return std::pow(1 - std::fabs(p1), passTime - 1) * p1 * k.c1;
    case 120: return p1 * k.c * monod(k.c1, p[1]);
    case 230: return p1 * k.c * std::min(monod(k.c1, p[1]), monod(k.c2, p[2]));
    case 340: return p1 * k.c * std::min({monod(k.c1, p[1]), monod(k.c2, p[2]), monod(k.c3, p[3])});
    default: return 0;
  }
}

// Which of index1 and index2 name the record's own component.
struct OwnIndices {
  bool first, second;
};

// The rate r of a term that is r times the component's own concentration
// (per second, or m/s through the water surface): the loss of code 1002,
// growth limited by other components, and the terms proportional to other
// components where one of them is the component itself (the other's
// concentration taken from the last solve). 0 for a term of another form.
double ownConcentrationRate(int code, const double* p, const CellConc& k, OwnIndices own, double passTime) {
  const double p1 = p[0];
  switch (code) {
    case 1002: return -p1;
    case 1012: case 2002: return own.first ? p1 : 0;
    case 2: return own.first ? std::pow(1 - std::fabs(p1), passTime - 1) * p1 : 0;
    case 1003: case 2003: case 3: return own.first ? p1 * k.c2 : own.second ? p1 * k.c1 : 0;
    case 120: return p1 * monod(k.c1, p[1]);
    case 230: return p1 * std::min(monod(k.c1, p[1]), monod(k.c2, p[2]));
    case 340: return p1 * std::min({monod(k.c1, p[1]), monod(k.c2, p[2]), monod(k.c3, p[3])});
    default: return 0;
  }
}

// A term that removes the component in proportion to its own concentration
// goes into the diagonal; any other loss (a constant one, or one driven by
// other components) is limited to what the cell holds; gains stay explicit.
void addCellTerms(const WQProcessRecord& record) {
  const Where where = whereCode(record.code);
  if (where == Where::None) return;
  const double passTime = FSets.InnerIterMax * TimeStep;
  const OwnIndices own{record.intPar[0] == record.component, record.intPar[1] == record.component};
  for (int cell = FirstCell; cell <= LastCell; ++cell) {
    if (!applies(where, cell)) continue;
    const double measure = where == Where::Surface ? topArea(cell) : Cvol[cell];
    const CellConc k = cellConc(record, cell);
    const double rate = ownConcentrationRate(record.code, record.realPar, k, own, passTime);
    if (rate < 0) {
      addOwnSink(record, cell, -rate * measure * kWaterDensity);
      continue;
    }
    addLimitedTerm(record, cell, cellTermDensity(record.code, record.realPar, k, passTime) * measure * kWaterDensity);
  }
}

// --- Codes evaluated after the light and growth table ----------------------------

// Erosion from the bed where the bed shear stress 300 k of the bottom cell
// exceeds the critical p1; a negative p2 takes out no more than the cell
// holds.
void addErosion(const WQProcessRecord& record) {
  const double* p = record.realPar;
  for (int cell = FirstCell; cell <= LastCell; ++cell) {
    if (Ccellb[cell] != 0) continue;
    const double excess = 300 * Ck[cell] - p[0];
    if (excess <= 0) continue;
    addLimitedTerm(record, cell, std::pow(excess, p[2]) * p[1] * bottomArea(cell) * kWaterDensity);
  }
}

// Share C1 / (C + p1) of the component that moves with code 123 (the part
// C1 C / (C + p1) of it), from the last solve's C; 0 where no part moves.
double movingShare(double c, double c1, double p1) {
  const double share = c1 / (std::max(c, 0.0) + p1);
  return std::isfinite(share) ? std::max(share, 0.0) : 0.0;
}

// Vertical transfer of the part C1 C / (C + p1) at velocity p1: the
// component itself moves, upwind and implicitly, at p1 times its moving
// share, so a cell never gives more than it holds.
void addPartTransfer(const WQProcessRecord& record) {
  const double velocity = record.realPar[0];
  for (int cell = FirstCell; cell <= LastCell; ++cell) {
    const CellConc k = cellConc(record, cell);
    transferOwnVertically(record, cell, velocity * movingShare(k.c, k.c1, velocity));
  }
}

// Exchange through the water surface towards p1, with an exchange velocity
// (m/s) of p2 times the cell's eddy viscosity. The part that goes with the
// cell's own concentration is in its diagonal, so the surface value is
// approached and never overshot, whatever the step.
void addSurfaceExchange(const WQProcessRecord& record) {
  const double* p = record.realPar;
  for (int cell = FirstCell; cell <= LastCell; ++cell) {
    if (Ccellt[cell] != 0) continue;
    const double exchange = Cgamma[cell] * p[1] * topArea(cell) * kWaterDensity;
    if (exchange > 0) {
      addOwnSink(record, cell, exchange);
      addTerm(record, cell, p[0] * exchange);
      continue;
    }
    const double c = concentration(record.component, cell);
    addLimitedTerm(record, cell, (p[0] - c) * exchange);
  }
}

// Settling (p1 < 0) or rising (p1 > 0) of the component at velocity p1.
void addSettling(const WQProcessRecord& record) {
  const double velocity = record.realPar[0];
  for (int cell = FirstCell; cell <= LastCell; ++cell) transferOwnVertically(record, cell, velocity);
}

// Exchange with the bed, iterated per water column; the running values carry
// over from column to column and from record to record within one call.
void addBedExchange(const WQProcessRecord& record, double& ra, double& rb) {
  const int* k = record.intPar;
  const double* p = record.realPar;
  for (int b = 1; b <= NoBedCells; ++b) {
    const int m = Bcellt[b];
    if (m < FirstCell || m > LastCell || m == 0) continue;
    const BedExchangeState kept{BWQArrays[k[1]][b], BWQArrays[k[2]][b], BWQArrays[k[3]][b]};
    const BedExchangeResult out =
        bedExchange(p, kept, concentration(record.component, m), concentration(k[0], m), ra, rb);
    if (!out.finite) {
      // The column keeps its state and gives nothing; the log says so.
      logTermLeftOut(record);
      ra = rb = 0;
      continue;
    }
    BWQArrays[k[1]][b] = out.state.a;
    BWQArrays[k[2]][b] = out.state.b;
    BWQArrays[k[3]][b] = out.state.s;
    addLimitedTerm(record, m, -out.flux * p[1] * bottomArea(m) * kWaterDensity);
  }
}

}  // namespace

// A reaction that removes the component (p1 C1 < 0) is in the diagonal at
// the rate -p1 C1 kd per second, so that a reach standing in time stands at
// the balance of that rate whatever the step. With itself (index1 = c) the
// loss p1 kd C^2 is taken about the last solve's C: twice its rate in the
// diagonal and the rest as a source, which converges fast and keeps C
// between 0 and what the cell held. A reaction that makes the component
// stays an explicit source.
void addSecondOrderReaction(const WQProcessRecord& record) {
  const double dt = TimeStep;
  const bool withItself = record.intPar[0] == record.component;
  for (int cell = FirstCell; cell <= LastCell; ++cell) {
    const CellConc k = cellConc(record, cell);
    const double mass = Cvol[cell] * kWaterDensity;
    const double ownRate = record.realPar[0] * k.c1 * kRatePerDay;  // per second
    if (ownRate < 0 && withItself && k.c > 0) {
      addOwnSink(record, cell, -2 * ownRate * mass);
      addTerm(record, cell, -ownRate * k.c * mass);
      continue;
    }
    if (ownRate < 0) {
      addOwnSink(record, cell, -ownRate * mass);
      continue;
    }
    addTerm(record, cell, stepGrowth(record.realPar[0] * k.c * k.c1, dt) * mass / dt);
  }
}

void addCellProcessTerms(int c) {
  forEachRecord(c, [](const WQProcessRecord& record) { addCellTerms(record); });
}

void addProcessTermsOfCode(int c, int code) {
  // The running values of the bed exchange start at 0 in each call.
  double ra = 0, rb = 0;
  forEachRecord(c, [&](const WQProcessRecord& record) {
    if (record.code != code) return;
    switch (code) {
      case 2030: addErosion(record); break;
      case 123: addPartTransfer(record); break;
      case 1102: addSurfaceExchange(record); break;
      case 122: addSecondOrderReaction(record); break;
      case 11: addSettling(record); break;
      case 2149: addBedExchange(record, ra, rb); break;
      default: break;
    }
  });
}

}  // namespace quelm
