// The water account of a transient run whose surface moves: the water the
// reach gains, measured from the grid's own levels, against the water the
// discharge groups bring in less what they take out. A surface method that
// does not keep the water loses or makes it without a word otherwise; the
// account is logged at every numbered result write and at the end, and a
// run whose two figures part by more than its limit warns once; a run with a
// nested window under the surface's storage stops when they part by more
// than 0.1 % of what came in. Every solver that moves a surface in time
// keeps it, and so does the sediment loop. Internal to flow/ and the
// sediment loop, which closes it.
#pragma once

#include "model/params_named.h"

namespace quelm {

// The account warns beyond the larger of these shares of the water the
// groups brought in net and of the reach's water at the start: a loss that
// is small against the reach may be large against what came in (a wave of
// 84 m3 into a reach of 540 m3 lost 5.82 m3 unwarned under a limit of 1 %
// of the reach).
inline constexpr double kWaterAccountInflowShare = 0.01;
inline constexpr double kWaterAccountReachShare = 0.001;

// The water of the reach (m3) from the corner levels: over every water
// column of the blocks, its plan area times the mean depth of its four
// corners (0 for a dry column). On a chain of blocks the chain's water, each
// shared column counted once.
double reachWaterFromLevels();

// Whether the water gained (m3) and the water that came in net (m3) part by
// more than kWaterAccountInflowShare of the water that came in or
// kWaterAccountReachShare of the reach's water at the start (m3), whichever
// is larger.
bool waterAccountOff(double gained, double cameIn, double reachWater);
// That limit (m3).
double waterAccountLimit(double cameIn, double reachWater);

// What the warning of an account that parted advises a run that uses
// `method`: another method that keeps the water, or, to a run that already
// uses the column volume balance, where that balance does not hold.
const char* waterAccountRemedy(SurfaceMethod method);

// Starts the account when a flow computation starts (nothing outside a
// transient run with the surface moving).
void startWaterAccount();

// After the surface update of a time step: adds the step's discharges and,
// when the step moved the levels or its update was due, measures the water, stops a nested
// window's run that lost or made water, warns once when the account is off;
// logs the account when `logged` (a numbered result write is due).
void accountWaterOfStep(bool logged);

// The account at the end of the transient run.
void logWaterAccountAtEnd();

// The account at the end of the sediment loop, after its last bed change:
// the water from the levels with the volume the bed rose by since the start
// (which the groups did not bring), measured again when the last step
// measured it. The loop's steps are flow solutions of their own; the
// account of the first goes on through the others.
void closeSedimentWaterAccount();

}  // namespace quelm
