// The value table's records of the F data sets 1 to 109: the run, the
// sediment formulas, turbulence, time steps, the free surface, the grid
// algorithms, stratification and the wet/dry limits.
#include "control/value_table_rows.h"

#include "model/params.h"
#include "control/values.h"

namespace quelm::control {

namespace {

// Shared by the rows of F 3, 5, 13, 19, 28, 31, 32, 35 and 39. writeReferenceRows capitalises the
// first letter and adds the full stop, so this text and those below begin small and end without
// one; a full stop here would be printed twice.
constexpr const char* kNoEffect = "read and not used by any part of the system";
// The singular form, for F 8 and F 9 with one value each. Their ranges still count: a value
// outside them is refused although nothing is computed from it.
constexpr const char* kNoneReads = "no computation reads it";
// The plural form, for F 25. Its five rows carry equal text, so writeReferenceRows finds sameWhat
// true and prints the sentence once for the data set instead of once per value.
constexpr const char* kNoneReadsThem = "no computation reads them";

// The row pairs this with the accepted text "any character", which makes rangeRefuses false: the
// reference then quotes no refusal line, and a letter not named here is still a valid value.
constexpr const char* kF1What =
    "switches extra log output and checks in the subsystems that test it: D detailed log lines and dumps (grid, "
    "interpolation, flow, surface, sediment), E further residual prints and the surface-update log \"rezizo-t\", "
    "P wall-clock timing lines, H extra time-series files of the sediment loop, A a grid-connectivity check before "
    "the flow solution, S and R further prints in the bed change and the boundary conditions; Q is a "
    "grid-generation letter that the flow solvers refuse to run with; N, the default, adds nothing";
// F 20 repeats the whole script, so `F 2 UWM` with `F 20 2` runs U, W, M, U, W, M. The row is of
// type Text: setDefault leaves its letters alone and writeTableDataSets skips it.
constexpr const char* kF2What =
    "the task script of the run: each letter is one task, run in the order written (see Task letters of F 2); "
    "write the letters right after one blank";
// rangeText returns this text as it stands in place of a range. The quoted log lines belong to the
// handler readRunChoice, so a change of wording there has to be repeated here by hand.
constexpr const char* kF2Accepted =
    "up to 20 characters, read as they stand up to the line end; a capital that is no task letter is refused "
    "with \"Error for F 2 in control: task letter X does not exist\", a lower-case letter among the letters "
    "with \"Error for F 2 in control: task letters are capitals, 'x' is not one\"";
// The three rows share this text, so it has to name the values it speaks of. It starts with a
// backtick, which toupper leaves unchanged, so the variable name keeps its spelling in the
// reference.
constexpr const char* kF4What =
    "`SedIterations` is the number of iterations of the sediment equations in each time step of the sediment and "
    "morphology loop; no computation reads `F4Real1` and `F4Real3`";
// The order of the phrases is the order of the three rows, which is the reading order. With the
// defaults 0.015, 1.5 and 0.3, an excess-shear ratio of 2 gives 0.015 x 2^1.5 = 0.042 before the
// grain-size factor.
constexpr const char* kF6What =
    "the coefficient, the exponent of the excess-shear ratio and the exponent of the dimensionless grain size of "
    "the reference concentration in the van Rijn routine";
// The letters are stored by the handler readRunOptions, which also sets values that belong to
// other data sets. Being of type Text, the field gets no default from setDefault and its reference
// entry shows the default as "none".
constexpr const char* kF7What =
    "up to eight option letters: B the bed-slope correction of the critical shear stress (as F 182), E the "
    "velocity correction of sink cells (not with F 206 threads); P and G, like other letters, have no effect on "
    "the computation; write the letters right after one blank";
// F and S cannot become option letters without giving up this test, since the reader takes them as
// the start of a following data set. As for F 2, the text stands in for a range and repeats the
// handler's log line.
constexpr const char* kF7Accepted =
    "up to eight characters up to the line end; F and S are refused (exit status -1) with \"Error for F 7 data "
    "set in control file\", since they mean the letters ran into the next data set";
// The set of letters stands twice, here with the formulas and in the row's accepted text with the
// refusal line. A new formula needs both, since no numeric range describes a Char field and
// neither text is derived from the other.
constexpr const char* kF10What =
    "the formula of the equilibrium bed concentration: R the van Rijn routine (with the F 6 and F 83 parameters), "
    "E the Engelund-Hansen total-load formula, I the Einstein bed-load formula, S the Shen and Hung formula, A the "
    "Ackers and White formula, Y the Yang stream-power formula, M the Meyer-Peter-Mueller bed-load formula";
// The two ranges differ (1 to 10, and at most 1), so the reference lists them by name. The default
// -0.047 has the magnitude 0.047 for the code that uses the magnitude, while its sign selects the
// fitted Shields curve in the van Rijn routine.
constexpr const char* kF11What =
    "the relative density of the sediment grains (mass of deposited sediment, Shields parameter) and the critical "
    "Shields parameter; the sediment code uses the magnitude of `ShieldsCritical`, and with a value of 0 or less, "
    "the default among them, the van Rijn routine takes the critical value from a fit of the Shields curve instead";
// The row's range is 0 to 5 with both ends included, so the table alone would let 0 through. The
// handler tests for a value above 0 beside the table, and this text is where the reference says
// so.
constexpr const char* kF12What = "no computation reads it; a value of 0 is refused as well";
// The two limits differ on purpose of use: 0.0005 passes the range and brings up the warning, yet
// is not added to the viscosity, because it is above 1e-20 but not above 0.001.
constexpr const char* kF14What =
    "above 0.001 it is added to the eddy viscosity and to the vertical eddy viscosity of every cell; after "
    "reading, the log says \"Warning: using artificial viscosity of ...\" when it is above 1e-20";
constexpr const char* kF15What =
    "the wall law of the wall functions: 0 the rough-wall law 2.5 ln(30 y / ks), with the wall distance y not "
    "taken below ks / 2: a cell thinner than its roughness, as a film at a wetting edge, counts as one "
    "roughness height deep in the momentum and k terms of the rough laws (0, 11, 19, the fully rough branch of "
    "8 and 9, F 305's per-face form and the fast solver F 170); 5 the smooth-wall law (linear "
    "below y+ = 11.63), 8 a transitional law between the two; 11 and 19 select further branches of the rough law and 9 of the "
    "transitional one; the other codes have no wall law, would leave the walls without friction and are refused; "
    "F 120 sets it to 1000. Every bed law (the rough 0, 11 and 19, the smooth 5, the transitional 8 "
    "and 9, in the per-face form of F 305 and in the fast solver F 170 too) takes a bed cell that lies on the bed at a corner and holds less "
    "than half the volume of the cell above it (the wedge of a column beside a grid line of one point more) "
    "together with that cell, as one layer in the momentum equations: the wall distance of the pair's centre, "
    "their volume-weighted k, the friction shared by volume";
// The default -2 is a marker that lies inside the accepted range, so the file can give it too.
// With a Strickler coefficient of 50 it becomes (26 / 50)^6 = 0.0198 m. The replacement waits
// until the grid is read, when W 1 is known.
constexpr const char* kF16What =
    "the bed roughness ks of the wall laws, the sediment formulas and the result header; it is also the roughness "
    "of the logarithmic inflow profile of F 202 (the later of F 16 and F 202 wins); a negative value is replaced "
    "by (26 / M) to the power 6, M being the Strickler coefficient of W 1, and a value below 1e-5 is raised to "
    "1e-5, when the grid is read and when the flow solvers set up their residual norms";
// The default 1e-20 lies below the accepted minimum 1e-10 and means "not given", hence
// noneByDefault on the row. A value such as 1e-9 is accepted but still leaves the computation
// steady. F 33 stores into the same variable, so both rows carry the same default.
constexpr const char* kF17What =
    "the time step; 1e-8 or less means a steady computation, a larger one a transient computation, which reads "
    "the time series and keeps the variables of the previous time step; F 33 sets the same value";
// The default 0 switches the source off and cannot be written in the file, since the range starts
// at 1e-4. The row therefore gives the example value 1, which lies above the limit 0.001 from
// which the source acts.
constexpr const char* kF18What =
    "above 0.001 the vertical momentum equation gets a downward source proportional to the total sediment "
    "concentration of each cell, its volume, `SedDensity` and this factor; values from 1e-4 to 0.001 have no "
    "effect";
// The lower bound 1 makes the driver run the task letters at least once. State left by one pass is
// what the next pass starts from as far as the tasks keep it, so this is a count of passes and not
// of iterations.
constexpr const char* kF20What = "the number of passes of the task driver over the F 2 task letters";
// Because the magnitude is used, the range -1 to 2 admits -1 as another way of writing 1, and 0
// removes the term. The upper end was set by the measured runs quoted in the text, so it should
// not be raised without repeating them.
constexpr const char* kF21What =
    "the factor of the pressure-weighted (Rhie-Chow) term of the face-flux interpolation; its magnitude is used. "
    "1 is the term consistent with the momentum equations; above 2 refused: the term then overshoots (on a "
    "straight channel of the recommended lines 2 converged, 5 did not and 10 and 20 diverged)";
// F 22 and F 25 store into the same F25Real1 and F25Real2. setTableDefaults runs through the rows
// in order and the last one to write a variable wins, so both data sets have to hold the same
// defaults, 0.35 and 2.0.
constexpr const char* kF22What = "the first two values of F 25, which no computation reads";
// The default 0 of `F23Real1` stays below the 1e-10 limit, so the line is not logged unless the
// file gives a value. The quoted line keeps the spelling of the log so that a search for it finds
// both.
constexpr const char* kF23What =
    "no computation reads them; the log says \"Using accellertated deposition routine\" after reading when "
    "`F23Real1` is above 1e-10";
// The percentages are differences from model 0: -14 % of 5.90 Pa/m is 5.07 Pa/m. The k-omega start
// keeps the k-epsilon viscosity, since 1000 k / (epsilon / (0.09 k)) = 1000 x 0.09 k^2 / epsilon.
// The row's range 0 to 20 admits every code; the refusals of 3, 15 and 16 depend on the grid or on
// F 170 and so cannot be expressed by the range.
constexpr const char* kF24What =
    "the turbulence model of the eddy viscosity. Measured on a straight channel 100 m x 10 m x 1 m (20 x 4 x 10 "
    "cells, slope 0.001, 10 m3/s, W 1 50, the recommended lines with k and epsilon relaxed 0.6), against "
    "-dp/dx 5.90 Pa/m of model 0: 0 the standard k-epsilon model (converged, u 0.71 m/s at the bed cell to 1.21 "
    "at the lid); 1 k-epsilon with Cmu 0.0845, C1 1.42 and the strain-dependent C2* = 1.68 + R, a negative C2* "
    "taken as a source (-1.1 %; on flat cells, 20 times as long as tall and more, it needs k and epsilon relaxed "
    "0.6); 2 k and epsilon transported without production and sinks (stalls); 3 k and epsilon from the wall laws "
    "in every cell, with half the cell's horizontal size as wall distance, the same at every height, for grids of "
    "one cell per column (-14 % on 20 x 4 x 1 cells); refused where a column holds more than one cell, since the "
    "eddy viscosity comes out uniform over the depth (on the 10 layers -15 % and a nearly uniform profile, 0.98 "
    "to 1.04 m/s); 4 a constant eddy viscosity F 34 plus F 72, "
    "which must be set to the channel's mixing (with the defaults the flow is laminar and stalls); 5 and 7 the "
    "wind-driven viscosity of F 52, for a wind-driven lake (without wind they are model 4: stall); 6 the constant "
    "viscosities of F 77 on the faces (with F 77 1 1, 0.001 m2/s: -68 %); 8 and 9 k-epsilon with a low-Reynolds "
    "damping of the vertical viscosity in columns of column Reynolds number below 3000, 10 to 13 with a "
    "depth-based vertical viscosity in shallow columns (8 to 11 equal model 0 here, 12 -3.7 %, 13 -6.1 %); 14 "
    "k-epsilon with k diffused 1.5 times (-1.2 %); 15 and 16 the k-omega model (eddy viscosity 1000 k/omega, "
    "omega fixed at the wall cells, start and inflow omega = epsilon / (0.09 k) of the k-epsilon estimates: "
    "+2.8 %, u 0.73 to 1.18 m/s; refused with the coupled solver F 170, which has no k-omega terms); 17 to 20 "
    "k-epsilon without the reduced epsilon diffusion (-1.5 %). On a second grid, a flat channel 80 m x 10 m x "
    "1 m of 80 x 10 x 8 cells of 1 m x 1 m x 0.125 m, 10 m3/s, W 1 50 and the same lines, against -dp/dx "
    "4.75 Pa/m of model 0 (converged in 236 outer iterations): 1 -1.7 % (with k and epsilon relaxed 0.9 it "
    "stalls, unconverged after 4 000), 12 and 13 equal model 0, 14 -1.5 %, 15 and 16 +5.6 %, 17 and 20 -2.0 %. "
    "The log says \"TurbulenceModel = ... (F 24)\" after reading";
// At the default 0.5, 1 m3 of grains makes 2 m3 of bed. The lower end 0.01 limits that growth to a
// factor of 100 and keeps the divisor away from 0.
constexpr const char* kF26What =
    "the solid volume fraction of deposited sediment: the bed volume of a sediment volume is that volume divided "
    "by it. A fraction is at most 1 (solid rock), and a deposit below 0.01 solid is no bed: 0 divided the volume by "
    "zero";
// The row accepts 0 to 10, but the log line follows from the data set being read and not from its
// value: `F 27 0` brings it up as well.
constexpr const char* kF27What =
    "no computation reads it; the log says \"Using SOU scheme for sediment calculations\" when the data set is "
    "read";
// Six rows carry this text and the same range, so the reference prints both once, the range as
// "each 0 to 6". The flags are counted from 0 as in the array, while the positions in the rows
// count from 1: flag 0 is the first number on the line.
constexpr const char* kF30What =
    "the sediment and morphology loop logs the six flags as \"Bed concentration flags: ...\"; flag 0 equal to 2 "
    "sets all values of bed layer 1 of every bed cell (its thickness and its size fractions) to 0 at the start "
    "of the loop; the other flags are only logged; each flag is tested as soon as it is read";
// Here the lower bound equals the default 1e-20, unlike F 17's 1e-10. `F 33 1e-20 10` therefore
// sets ten inner iterations and keeps the run steady. The count of values read has its own test
// because a missing second number would pass the range test with its old value.
constexpr const char* kF33What =
    "the time step (as F 17, with the lower bound 1e-20) and the number of inner iterations of each time step or "
    "outer iteration of the flow solvers and the water-quality step; after the range tests, fewer than two "
    "values are refused with \"Two numbers are required on F 33 data set\" (exit status -1)";
// With the defaults, the constant viscosity of the models 4 and 6 is 0 + 0.001, the `MinGamma` of
// F 72 alone, which is why those models need a value set here or there.
constexpr const char* kF34What =
    "added to the eddy viscosity of every cell, and the constant eddy viscosity of the models 4 and 6 (F 24) "
    "together with `MinGamma` (F 72)";
// The row accepts 0 to 200; the finer refusals depend on K 2, the layers of the grid and the time
// step, which are not settled while the line is read, so they wait for the start of the flow
// computation. The later of F 36 and F 181 wins because both write `GravityOption`.
constexpr const char* kF36What =
    "the free-surface method: 0 a pressure-based correction of the corner levels, 3 a shift, 4 and 8 a "
    "two-dimensional level equation, 5 and 6 a column volume balance, 7 and 9 a two-dimensional equation solved "
    "with line sweeps, 10 levels from the pressure, 50 an update of the unstructured grid points, 1 and 11 to 17 "
    "per-block methods; 1 and 11 to 17 also set `GravityOption` to 1 (as F 181; the later data set wins), 11 also "
    "sets F 157 to 30; with the surface update on (K 2) the flow computation refuses at its start 18 to 200 but "
    "50, 11 and 12 (their levels read what a solved step leaves over, and a tilted lake stays still), in a grid "
    "of one layer 13 to 17, and in a steady run 1, 3 without a time-series level, 5, 6, 11 to 17 and 50, and 2, 7, 8, 9 and 10 "
    "when a discharge group runs on a steep bed (normal depth below critical: they compute subcritical reaches "
    "only; 4 holds supercritical columns at their normal or critical depth) (see free-surface.md); 0 stores no "
    "water under the surface, so letter W refuses it before computing where the groups are given different "
    "discharges (by F 237, or by every entry of a timei series in the same sense) and neither F 85, an outflow "
    "rule (F 287), an outflow that follows the flow nor a chain lets the difference out";
// The tests against F 64, N and fracres are made after reading because those inputs may come later
// than the F 37 line. When the line itself is read, the value has to pass 0 to 3 and nothing else
// from the table.
constexpr const char* kF37What =
    "the transient sediment computation of the sediment and morphology loop: 1 bed change from the sediment "
    "balance of each bed cell, 2 from deposition minus pick-up, 3 with several bed layers, 0 none; after reading, "
    "1 or more is refused without an F 64 data set, and with more than one sediment size unless N data sets or a "
    "fracres file give the bed composition; the task driver refuses it together with the task letter W";
// With a norm of 100, 1000 cells and the factor 1, the threshold is 100 / 1000 = 0.1. The default
// 1e12 would give 1e11 there and so silences the prints, while the factor 0 leaves the fixed limit
// 0.01.
constexpr const char* kF38What =
    "the threshold above which the residual computation prints a cell's residual is the larger of 0.01 and the "
    "residual norm times this factor divided by the number of cells";
// One number serves as both switch and factor. It multiplies the Richardson number in the damping
// of F 82 as well, so raising it strengthens the density source and the damping together.
constexpr const char* kF40What =
    "above 0 switches buoyancy on: it multiplies the density source of the momentum equations and the Richardson "
    "number of the stratification damping";
// With a bed at 12 m, `F 41 3` puts the non-erodible level at 9 m, and with neither data set it
// lies at 2 m. The table default 0 is not that fallback of 10 m, so the stored value alone does
// not tell whether F 41 was given.
constexpr const char* kF41What =
    "when the grid reader uses no koomin file, the non-erodible level of every grid point is the bed level less "
    "this depth; F 41 and F 42 exclude each other, the later one decides; with neither, the bed level less 10 m";
// With a bed at 12 m, `F 42 5` gives 5 m and `F 42 15` gives 12 m, since the level is held at or
// below the bed. As with F 41, the default 0 is also a valid level, so it cannot serve as a mark
// for "not given".
constexpr const char* kF42What =
    "when the grid reader uses no koomin file, the non-erodible level of every grid point is this level, or its "
    "bed level where this level lies above the bed (the log counts those points); F 41 and F 42 exclude each "
    "other, the later one decides; with neither, the bed level less 10 m";
// The second row's default 1e10 lies above the 10000 limit, so leaving the value out means a
// search without limit. `GeoExactDistance` has to be 0 or more, while the radius has no range and
// cannot be refused.
constexpr const char* kF47What =
    "the bed interpolation from scattered bed points takes the level of a point closer than `GeoExactDistance` "
    "without interpolation, and searches the nearest points within `GeoSearchRadius` (above 10000 without "
    "limit); the second value may be left out";
// The range 0 to 100 does not separate codes that have a writer from those that do not, so an
// unassigned code passes the reader.
constexpr const char* kF48What =
    "one extra kind of result output of the result writer: 15 makes the result file binary (resultb, written and "
    "read back); other codes add interpolated-profile files, Tecplot plan and finite-element files, ParaView "
    "files or a point file";
// With `F 50 3` the components are 0 to 2 and their equations 8 to 10. handleM compares its
// variable number with the count in force when the M line is read, so F 50 has to stand before the
// M lines that name its components.
constexpr const char* kF50What =
    "the number of water-quality components, that is of concentration equations solved from equation number 8 "
    "on, of the M data sets and of the compres file; F 67 raises it";
// The Earth's Coriolis parameter at the poles, 2 Omega = 1.4584e-4 1/s,
// rounded up.
constexpr double kLargestCoriolis = 1.5e-4;
// At 45 degrees latitude f is 1.4584e-4 x 0.707 = 1.03e-4 1/s. The two sources have opposite
// signs, so they turn the flow without doing work on it. The factor 1000 is the water density; a
// changed sign in one equation would feed energy to the flow.
constexpr const char* kF51What =
    "switches the Coriolis source on: the flow solvers add 1000 f V times the cell volume to the U equation and "
    "-1000 f U times the volume to the V equation, f being this value; F 80 sets it too. f is 2 Omega "
    "sin(latitude), at most 1.4584e-4 1/s at the poles: a magnitude above 1.5e-4 is refused (2 diverged on a "
    "straight channel)";
// The three rows share this text. Each direction component may reach 2 by its range, but 1.5 and 1
// together make 2.5 and are refused by windDirectionsFit. A wind of 10 m/s starts with k = 2e-6 x
// 10^2.5 = 6.3e-4. The default speed 0 means no wind and lies below the accepted 1e-7.
constexpr const char* kF52What =
    "a speed above 1e-10 switches the wind stress at the water surface on, with the drag formula of F 73; the "
    "wind's force on the water surface (that stress times the surface) is added to the momentum residual norm and a "
    "tenth of it to the continuity norm, so that a step or an iteration ends when it balances the wind (a closed "
    "basin 1000 m long and 2 m deep under 10 m/s holds 99.3 % of its 77.97 Pa set-up after one step of 1 s with the "
    "default F 54, where a norm of the speed squared times the water's density, about 600 times the force, ended "
    "the step after one inner iteration at 12 %); a speed above 1e-5 starts a run without G 18 and F 200 from the "
    "turbulence of the wind's surface layer, k = 2e-6 speed^2.5 and the epsilon whose eddy viscosity is the log "
    "layer's 0.4 u* d at the first cell's wall distance d, which also set the norms of the k and epsilon residuals "
    "(a start of sqrt(k) / d for epsilon, an eddy viscosity 9 000 times smaller under 5 m/s, let a wind along a "
    "chain of blocks drive 12 times the discharge over the join, and the chain diverged); the speed can be changed "
    "by the time series (the norms keep this value's); the sum of the magnitudes of the two direction components is at most 2";
// The third row's default 0 lies outside its range, which starts at 1, so it is marked as none by
// default and given the example value 1. That is how the reference arrives at the line `F 53 100 0
// 1 1` quoted here; change the two together.
constexpr const char* kF53What =
    "above outer iteration 100 the flow solvers and the sediment loop write their residual and status lines every "
    "`PrintInterval` iterations, and a line of the timeo time-series file every `TimeoInterval` iterations; the "
    "second and third values are read and not used by any part of the system. All four values must be written and "
    "the third at least 1, so the defaults (100 0 0 1) are written `F 53 100 0 1 1`, and residual lines every 50 "
    "iterations `F 53 50 0 1 1`";
// With 0 the test cannot be met by a residual that is 0 or more, so a step runs the full number of
// inner iterations of F 33. The convergence report needs its separate limit 0.001 in that case, or
// every such step would be reported.
constexpr const char* kF54What =
    "in transient runs the inner iterations of a time step stop when the largest residual falls below it; a step "
    "that ends its inner iterations at or above it (0: above 0.001, the limit of a steady flow) is not converged: "
    "the log says so at the step, and at the end the count of such steps, in the log and on standard error";
// The codes 200 and 201 lie inside "1 and above" but are variants and not sweep counts. The
// default slope 1.0 is a gradient of 45 degrees, not an angle, and F 270 writes the same two
// values, so the later data set decides.
constexpr const char* kF56What =
    "a value n from 1 on makes the bed-change step slide over-steep bed slopes after each bed change, in n sweeps; "
    "200 and 201 select two other variants of the slide; `SandSlideSlope` is the critical bed slope as a "
    "gradient; F 270 sets both values too";
// Ten rows share this text while their ranges differ, so the reference prints the text once and
// the ranges by name. The range of `SurfacePointMethod` ends at 1 although 2 exists, because 2 is
// set through F 227 and not from this line.
constexpr const char* kF58What =
    "`SurfacePointMethod` 0 or 1 makes the update of the unstructured grid points of F 36 = 50 move each grid "
    "point by the mean level change of the water columns around it, weighted by their areas; F 227 can set 2, another interpolation; the "
    "other nine values are read and not used by any part of the system";
// The range 0 to 10 admits values that all behave as 0. The rule for F 110 joins two data sets, so
// it cannot be a range of this row and is tested beside the table.
constexpr const char* kF60What =
    "`RefLevelOption` 1 makes the van Rijn routine compute the reference level of the bed concentration from the "
    "grain size, the bed-form height and the depth, with the concentration-profile factor of F 110; other values "
    "take half the height of the bed cell; F 110 is refused unless it is 1; the second value is read and not "
    "used by any part of the system";
// With w = 0.25 the coefficients are scaled by 0.75 and the old values enter with 0.25 / 0.75 =
// 1/3. Since 0.75 x 1/3 = 0.25, the new and old neighbours get the shares 1 - w and w of the
// original coefficient.
constexpr const char* kF61What =
    "above 1e-8 the transient terms are time-weighted: the neighbour coefficients are scaled by 1 - w and the "
    "neighbour values of the previous time step enter with the weight w / (1 - w), also in the face fluxes";
// The row stays in the table so that the line is still read, range-tested (0 or 1) and listed in
// the reference. Removing it would make older control files fail or leave their number unread.
constexpr const char* kF62What =
    "Kept so that older control files still read: a transient flow run starts every time step of the component "
    "concentrations (the temperature among them) from the values the previous step ended with, the first from "
    "their start values, whatever this value, so that they keep their heat and mass";
// Equations 8 and 9 are the first two components of F 50. The schemes and the arrays depend on the
// same flag because the second-order stencil reaches to the second neighbour; one without the
// other would use coefficients that are not there.
constexpr const char* kF63What =
    "1 gives the equations 8 and 9 the second-order stencil (it sets their schemes to 1) and makes the "
    "allocation allocate the second-neighbour coefficient arrays";
// The range 0 to 500 covers the group 100 to 500 but also unused codes between. Code that walks up
// a column from its stored bottom cell has to check the algorithm first, because that layout does
// not hold for the ones listed here.
constexpr const char* kF64What =
    "the algorithm by which the grid generator sets the number and spacing of the cells in each water column; 9, "
    "14 and 15 make the allocation allocate extra arrays; with 3, 4, 8, 10, 11, 12, 13, 33, 38 and 100 to 500 the "
    "grid, surface and bed code does not walk up a water column from its stored bottom cell; 0 and 1 put every "
    "level of a grid line, the water surface included, on the G 3 levels, so the cells do not follow a surface "
    "that F 36 moves (the log warns), while 2 spreads a column's cells between its bed and its surface; F 37 is "
    "refused without F 64";
// The first row holds the refusal line, and writeReferenceRows takes a data set's own refusal from
// its first row, so it stands for all five values. The last two rows have no range: a value below
// 2 is raised instead of refused.
constexpr const char* kF65What =
    "the capacities of the cell, surface and point index spaces, of the nested-block boundary records and of the "
    "table of joined surface pairs: the allocation allocates with them, and the grid generator, the block joining "
    "and the grid reader refuse grids that exceed them; the last two are raised to 2 when below 2";
// With w = 0.25, a cell at 1.0 m/s inside a parent at 1.4 m/s becomes 0.75 + 0.35 = 1.1 m/s. With
// w = 1 the parent's value replaces the cell's own.
constexpr const char* kF66What =
    "above 1e-8 the flow solvers blend the velocities and the pressure correction of each nested-block cell with "
    "those of its parent cell, v = v (1 - w) + w v_parent";
// The order of the lines matters: `F 50 0` after `F 67 1` sets the count back to 0, while `F 50 3`
// before it stays at 3. Component 0 is the one taken, so other components of such a run are
// numbered from 1.
constexpr const char* kF67What =
    "1: component 0 is the water temperature (named \"Temperature\", `NoComponents` raised to 1 when below; a "
    "later F 50 sets it anew), and the temperature-driven density sources and initial temperature fields are "
    "used";
// The range 0 to 10 is a first test; which modes fit depends on the task letters of F 2 and on
// whether water is given, so letter S and letter W make their own tests. Code that indexes layers
// has to expect the appended 2D layer for 1 and for values above 2.
constexpr const char* kF68What =
    "the flow-solution mode: 0 the full three-dimensional solution, 1 the depth-averaged or hydrostatic solution "
    "and 3 the two-dimensional block for the task letter W; the sediment loop also knows 2 (no flow solved: the "
    "bed points move by the column changes without a grid update, the cells keep their starting bed; the sand "
    "moves on the flow the run starts with, so letter S refuses 2, and 5 to 10, which solve no flow there either, "
    "on water at rest, no flow read by letter R, where discharge groups are given water) and 4; 1 "
    "and every "
    "value above 2 make the grid generator append a depth-averaged 2D layer; 1 and 3 hold the three-dimensional "
    "columns to the layer's discharge and do not move the water surface (a moving-surface F 36 is logged as not "
    "applied); with 1 and 3 the flow computation of letter W does not stop at convergence: it runs every outer "
    "iteration of K 1 and says neither \"Solution converged\" nor that it stopped unconverged (a channel 60 m x 4 m "
    "of 30 x 4 x 4 cells had its residuals below 0.001 at iteration 8 and ran on to K 1), so give K 1 a limit near "
    "what the residual lines show it needs";
// The names F69Int2, F69Int3, F69Int5 and F69Int6 are what the reference prints; the code stores
// them in PressureDensityVariant, BedFaceCorrection, BoundaryPressureGradientOrder and
// DensityCorrectedFlux. WContinuityOption alone has a range (0 to 5), which is enough to make the
// reference add the refusal line for the data set.
constexpr const char* kF69What =
    "`DensitySourceMethod` the variant (1 or less, 2, 3) of the density source of the momentum equations with "
    "temperature and buoyancy; `F69Int2` above 9 zeroes the pressure term of the face flux on bed and top faces, "
    "and 3 selects another density-source loop; `F69Int3` 1 zeroes the pressure-correction term of the flux on "
    "bed faces and selects variants of the velocity correction; `WContinuityOption` 0 solves the W momentum "
    "equation, 1 to 5 skip it and take the vertical fluxes and W from continuity (any other value would skip it "
    "and leave W unsolved); 3 and 4 close each column's continuity at its bed and 5 at its surface; with the "
    "three-dimensional solver (F 68 0) 1 to 5 are refused under a fixed surface (F 36 0), where 3 to 5 diverged "
    "and 1 and 2 stalled; "
    "`F69Int5` non-zero selects the "
    "boundary-aware form of the pressure-gradient source of the fast solver; `F69Int6` non-zero takes the "
    "alternative face-flux interpolation also when F 113 is 0; `TempInitMethod` the initial temperature field "
    "with F 67 1: 0 interpolated from the G 40 level-value pairs, 1 10 and 20 degrees in the two halves of each "
    "block, 2 20 degrees within 2 m of a level and 10 elsewhere; fewer than seven values are refused with "
    "\"Error for F 69 in control\"";
// At y+ = 11.63 the viscous law u+ = y+ meets the logarithmic one, so the switch there keeps the
// wall velocity close to continuous. The range runs to 100, and the text names what 3 and 5 do.
constexpr const char* kF70What =
    "3 (and 5 in part of the wall functions) makes the wall laws use the viscous-sublayer form where y+ is below "
    "11.63; the boundary marking also uses it when it marks boundary surfaces as walls";
// This is the switch, while F 82 holds the exponents and coefficients and F 40 the factor that
// multiplies the Richardson number. With F 40 at its default 0 the damping base is 1 and the
// damping has no effect.
constexpr const char* kF71What =
    "above 0 the eddy viscosity and the diffusivities are damped in density-stratified flow by the "
    "Richardson-number functions of F 82; 3 selects a variant of that damping in the convection-diffusion "
    "coefficients";
// The default 0.001 is the dynamic viscosity of water in Pa s. Together with F 88 it bounds the
// viscosity from both sides, and setting it to 0 takes away the floor that keeps the diffusion
// coefficients positive.
constexpr const char* kF72What =
    "the viscosity added to the eddy viscosity of every cell, also the lower bound of the diffusion coefficients";
// The range 0 to 100 is wider than the three formulas described. The choice has no effect until F
// 52 gives a wind speed.
constexpr const char* kF73What =
    "the drag coefficient of the wind stress: 0 a piecewise formula with the threshold 5.6 m/s, 1 a quadratic law "
    "with the factor 1.1, 2 a piecewise formula with the thresholds 1 and 15 m/s";
// The order matters because the relaxation divides the diagonal coefficient: a transient term
// added before is relaxed with it, one added after keeps its full weight. The row accepts 0 to 2.
constexpr const char* kF74What =
    "the order of the transient term and the under-relaxation in the momentum equations: 0 the transient term "
    "before, 1 after the under-relaxation";
// At 20 degrees the formula gives 0.99820, and its maximum 0.9999726 lies at 4.03 degrees. The
// bars are written with a backslash because the text goes into a Markdown table cell, which a bare
// bar would end. The default 0 is also a valid temperature, so the value alone does not show
// whether the source is on.
constexpr const char* kF75What =
    "switches on a buoyancy source in the vertical momentum equation from the water density of each cell's "
    "temperature T, 0.9999726 (1 - 9.297173e-6 \\|T - 4.029325\\| to the power 1.894816), relative to the "
    "density at this temperature: the weight of the difference, 9810 N/m3 times the cell volume times the "
    "relative density at this temperature less rho(T), taken for each cell as the mean of its values at the "
    "faces to the cells below and above (each the mean of the two cells), which the vertical pressure "
    "differences of a still, stratified column balance";
// The powers share out one damping factor. With a damping of 0.16 and a split of 0.25 the
// diffusivity gets 0.63 and the eddy viscosity 0.25, whose product is 0.16 again. The default 0
// gives the whole damping to the eddy viscosity.
constexpr const char* kF76What =
    "the factors of the diffusion coefficient on faces that are not bed or top faces and on bed and top faces; "
    "the share of the stratification damping taken by the diffusivity: the diffusivity is multiplied by the "
    "damping to the power `DampingSplit`, the eddy viscosity by the damping to the power 1 - `DampingSplit`";
constexpr const char* kF77What =
    "with F 24 6, the eddy viscosity of faces that are not bed or top faces and of bed and top faces";
// The table default 0.6 reaches `SlopeFluxCoef` through setTableDefaults, before the file is read;
// it does not fill in a number missing from an F 78 line. The coefficient has no range, so the
// option is the value that can be refused by the table.
constexpr const char* kF78What =
    "the transverse bed-slope sediment flux of the sediment loop, which moves sand down a bed sloping across the "
    "flow and keeps the sediment balance: 1 with one size turns the velocity of the bottom cells down the slope "
    "while the sediment fluxes are built, with several sizes (or F 37 3) adds a lateral transfer between bottom "
    "cells from the second sediment iteration on; 3 the lateral transfer from the middle iteration on; 10 scales "
    "the turning to the mean grain size of the active layer and acts only with F 84 10 (without it a run with F "
    "78 10 is the same as one without F 78, and the log says so); `SlopeFluxCoef` is its coefficient, scaled by "
    "the square root of the ratio of critical to actual bed shear stress. The line needs both numbers (`F 78 3 "
    "0.6`): its default 0.6 holds only where the control file has no F 78";
constexpr const char* kF79What =
    "the number of per-bed-cell value arrays of the water-quality processes and the number of sediment sizes (as "
    "the fourth value of G 1; every per-size loop and array)";
// The first row shares its storage, default and bounds with F 51; a change to one has to be made
// in both. The second value is named F80Real2 in the reference and stored in CoriolisDamping.
constexpr const char* kF80What =
    "as F 51 (which sets the same `CoriolisParameter`); `F80Real2` is the coefficient of an extra diagonal term "
    "that the Coriolis source adds to the U and V equations: it acts as a drag of the flow, and above 0.5 is "
    "refused (1 diverged on a straight channel where 0.5 converged)";
// The default 200 gives arrays of 201 entries. The file's steps are counted against this capacity
// and do not enlarge it, so a longer series needs the data set.
constexpr const char* kF81What =
    "the capacity of the time-series arrays, `MaxTimeSteps` + 1 entries; a time-series file with more steps is "
    "refused";
// In reading order each pair is the exponent and then the coefficient. With a buoyancy factor of 1
// and Ri = 0.3 the defaults give (1 + 10 x 0.3)^-0.5 = 0.5 and (1 + 3.33 x 0.3)^-1.5 = 0.35.
// Exponents of at most 0 and coefficients of at least 0 keep the result at or below 1 in stable
// layers.
constexpr const char* kF82What =
    "the stratification damping (1 + `BuoyancyFactor` x coefficient x Ri) to the power of the exponent, Ri being "
    "the Richardson number: the first pair for the eddy viscosity, the second pair for the equations of k, "
    "epsilon and the concentrations";
// None of the four rows has a range, so rangeRefuses is false and the reference adds no refusal
// line by itself. The text therefore has to name the one refusal there is, that for missing
// values.
constexpr const char* kF83What =
    "the coefficient and the exponents of the excess-shear ratio, the dimensionless grain size and the grain "
    "diameter of the bed-load formula of the van Rijn routine (F 84); fewer than four values are refused with "
    "\"Error for F 83 in control\"";
// For option 3 with T = 1, s = 2.65 and d = 0.001 m the transport is 0.0053 x sqrt(1.65 x 9.81 x
// 1e-9) = 6.7e-7 m2/s. Dividing by the bottom cell's speed and height turns a transport per width
// into a concentration. The row has no upper limit, so an unlisted code passes the table.
constexpr const char* kF84What =
    "the load terms of the van Rijn routine: 0 the reference concentration only, 1 the bed load only, 2 both, 3 "
    "the bed-load transport 0.0053 T^2.2 sqrt((s - 1) g d^3) (T the excess-shear ratio) divided by the bottom "
    "cell's speed and height, 4 the coefficient of F 83 times T, 5 the bed-load transport excess^1.5 / (((s - "
    "1) / s)^(2/3) 2.5 g 1000 s) of the excess shear (Pa) divided by the bottom cell's speed and height; 10 "
    "computes no bed concentration (it stays as it was, 0 from the start, so nothing is picked up from the bed; "
    "the log says so) and turns the bottom velocities down the bed slope in the sediment loop as F 78 = 1 does "
    "with one size";
// With it set, neither a stop nor a log line tells of lost or gained water, so a run has to be
// judged by its residuals and discharges instead.
constexpr const char* kF85What = "non-zero: a continuity defect neither stops the flow solver nor is reported";
// `F 86 0.04` sets `DryDepthGiven` to 0.01 and `OneCellDepthGiven` to 0.04. The link is made by
// the handlers when a line is read: the table defaults 0.001, -0.001 and 0.01 do not follow it.
constexpr const char* kF86What =
    "cells whose height is below it count as dry in the wall laws, the sources and the corrections; the grid "
    "algorithms 6 and 10 use it as their dry threshold; it also sets the F 94 values: `DryDepthGiven` to 0.25 "
    "times it and `OneCellDepthGiven` to it";
// An exponent below 1 lets the cell count fall more slowly than the depth: half the depth raised
// to the default 0.6 is 0.66, where 1 would give 0.5.
constexpr const char* kF87What =
    "the exponent of the rule that gives the number of cells of a water column from its depth, in the grid "
    "generator and the groundwater-block generators";
// The default 1000 corresponds to 1 m2/s after division by the water density. It is the upper
// partner of `MinGamma`, and the two rows are tested separately, each against its own range.
constexpr const char* kF88What = "the upper limit of the eddy viscosity";
// A fraction cannot exceed 1, the upper end of the range, and the lower end 0.001 keeps it above
// 0. The default allows a corner to take half.
constexpr const char* kF89What =
    "the cap of the corner-level fractions of grid algorithm 10 and of the wet/dry edge adjustment";
// The options 2 to 6 depend on sediment data, so they change the roughness while a run goes on. F
// 103 set to 1 adds the bed forms to them; by itself it does not select an option here.
constexpr const char* kF90What =
    "the source of the bed roughness: 1 read per grid point from the bedrough file; 2 to 6 computed per bed cell "
    "from the grains and bed forms by the bed-concentration routines, 5 and 6 also modifying the bed shear stress";
// The default 0 for both indexes stands until the data set, the grid reader or the surface update
// supplies a column. The range has no upper end because the grid size is not part of this table.
constexpr const char* kF91What =
    "the grid indexes of the reference water column of the free-surface update; the grid reader and the surface "
    "update may set them too";
// F 95 changes this value from 0 to 2, so what is stored may differ from what an F 92 line gave;
// the order of the two lines matters.
constexpr const char* kF92What =
    "1 makes the wall laws treat the cells inside the roughness height specially; 2 and 3 select the "
    "roughness-layer drag of F 95, which no task of the run driver reaches";
// The presence of the line is the switch: `F 93 0` turns the averaging on just as `F 93 1` does.
// The stored number therefore cannot be used to find out whether it is on.
constexpr const char* kF93What =
    "the data set makes the flow solvers replace the pressure and the pressure correction by their column "
    "averages where the depth-averaged Froude number exceeds 1; the value itself is read and not used by any "
    "part of the system";
// For a largest column area of 100 m2 the automatic values are 0.1 x 10 = 1.0 m for one cell and
// 0.05 x 1.0 = 0.05 m for dry. A negative `DryDepthGiven` is the mark that asks for them, so the
// default -0.001 must stay below 0, and code that runs before the grid is built still sees that
// mark.
constexpr const char* kF94What =
    "`DryDepthGiven` is the water depth below which the grid generator makes a grid line dry (one grid point) and "
    "the least height of the water surface above the bed; in the flow it acts only on the cells of columns of one "
    "cell: the face flux of F 113 = 5 drops its pressure term between two such cells when the half height of "
    "one is below `DryDepthGiven`, and the correction of F 157 = 7 leaves out such a cell at the "
    "edge of the grid (a side without area) less than it high; in a grid whose lines are all deeper than it and "
    "whose columns hold several cells it changes nothing; a grid line with a water depth below `OneCellDepthGiven` gets one cell; while `DryDepthGiven` is below "
    "0, as with the default, the grid generator sets both before it builds the grid: `OneCellDepthGiven` 0.1 "
    "times the square root of the largest horizontal column area, `DryDepthGiven` 0.05 times that; the data set "
    "also sets F 86 to `OneCellDepthGiven`";
// The handler also writes F 92's `RoughnessLayerOption`, turning 0 into 2 but leaving another
// option as it is. Both coefficients must be 0 or more.
constexpr const char* kF95What =
    "the height factor and the drag coefficient of the roughness-layer drag of F 92 options 2 and 3, which no task "
    "of the run driver reaches; F 92 0 becomes 2";
// The marks come from the grid generator, so they describe the grid as last generated. A cell with
// fewer than two live neighbours has little to balance it, and the added diagonal term keeps its
// equation from running away.
constexpr const char* kF96What =
    "1 adds 1000 times the volume to the diagonal coefficient of the momentum and turbulence equations of every "
    "cell that the grid generator marked as having fewer than two live neighbours, which holds them nearly fixed";
// The default 0 means that the correction is on. To switch it off the file has to give a value
// other than 0 and 1, for instance 2.
constexpr const char* kF98What =
    "the additive line correction of the equation solver: 0 line corrections per block in j and in i, 1 one line "
    "correction across all blocks, other values none";
// The default 1 rebuilds the grid at each bed change. With a larger interval the cells lag behind
// the bed between two updates; the lower end 1 rules out 0, which is no interval.
constexpr const char* kF99What = "the bed-change step regenerates the grid every this many iterations";
// With `F 101 20 10 5 0` the smallest value of at least 1 is 5: the writer is called every 5
// iterations and writes a file at 20, 40 and so on. The rows use the array elements 1 to 4, so
// loops over them start at 1 and not at 0.
constexpr const char* kF101What =
    "the smallest of the four values that are at least 1 (1000000 when none is) is the interval at which the "
    "sediment loop calls the numbered grid-file writer; that writer writes a grid file numbered with the "
    "iteration when the iteration is also a multiple of the first value; the other three only enter the smallest; "
    "fewer than four values are refused with \"Error for F 101 in control\"";
// The thresholds come from F 94 and so may be the values the grid generator derived itself. The
// default 0 leaves the wet/dry edge as the water depth alone decides it.
constexpr const char* kF102What =
    "the wet/dry edge adjustment of the grid generator: 0 off; 1 and 4 with the threshold `DryDepthGiven` (F 94), "
    "3 with `OneCellDepthGiven`, 2 and other values with half of `DryDepthGiven`; 2 first raises every water "
    "surface to at least `DryDepthGiven` above the bed; 4 also moves corner points";
// Option 1 has an effect on the roughness together with F 90 options 2 to 6; the two data sets
// have to be set as a pair for the bed forms to reach the wall laws.
constexpr const char* kF103What =
    "the bed-form height of each bed cell: 2 relaxes it towards its equilibrium, 1 derives the roughness of F 90 "
    "options 2 to 6 from it";
// The value is a factor and not a mere switch: 2 on a cell of 3 m3 adds 6 to the diagonal
// coefficient. It concerns the momentum equations, whereas F 96 also acts on turbulence.
constexpr const char* kF104What =
    "non-zero: cells with no cell above or below and at most one lateral neighbour get the volume times the value "
    "added to the diagonal coefficient of the momentum equations";
// As the interval is also a divisor, the lower end 1 protects the division from 0. Changing it
// alters the size of the continuity source as well as how often the surface moves.
constexpr const char* kF105What =
    "the number of iterations between updates of the water surface by the F 36 methods; it also divides the "
    "surface change in the continuity source and, above 10000, selects a branch of the bed change";
// The range -1e5 to 1e5 contains 0, so the minimum magnitude 1e-10 is tested by activeLayerFits
// beside the table. The default -1 is thus a valid way of asking for the largest grain diameter.
constexpr const char* kF106What =
    "the thickness of the active bed layer; a value that is not above 0 makes the bed code use the largest grain "
    "diameter instead; its magnitude must be at least 1e-10. A time step picks up from a column at most what its "
    "active layer holds: where the log says \"Pick-up limited by the active layer\", the bed change depends on "
    "the step; give the layer at least the depth one step erodes (docs/sediment.md)";
// The defaults 1.23 and 0.78 are the cotangents of about 39 and 52 degrees; a linear interpolation
// halfway between them gives 1.005. `SlopeCotNeg` is also used by the bed-change step, so
// adjusting the shear correction changes the slope limit too.
constexpr const char* kF109What =
    "the bed-slope correction of the critical shear stress in the van Rijn routine with every F 182 option 1 to "
    "8: its cotangent factor is interpolated between `SlopeCotNeg` and `SlopeCotPos` by the cosine of the angle "
    "between the flow and the bed-slope direction, and `MinSlopeFactor` bounds the factor from below; with F 274 "
    "above 1 per-bed-cell values replace the three; the bed-change step also limits bed slopes with `SlopeCotNeg`";

// A short name that has to stay exactly equal to kNoLimit: rangeText and the range tests compare
// with ==, and another large number would be printed as a bound. With it, -kAny to 0 reads "at
// most 0", 1 to kAny "at least 1", and -kAny to kAny "any" without a refusal line.
constexpr double kAny = kNoLimit;

// Rules beside the table, in the handlers (control/fsets_1_159.cpp and
// control/fsets_50_109.cpp): the task letters of F 2 and the option letters
// of F 7 (readRunChoice, readRunOptions); F 12 above 0; F 33 needs both
// values; the magnitudes of F 51 and F 80 (coriolisFits), the wind
// directions of F 52 (windDirectionsFit) and F 106 (activeLayerFits);
// F 65's lower bounds and raised capacities (sizesFit); the values that a
// data set sets besides its own (F 7, F 16, F 36, F 41, F 42, F 51, F 63,
// F 64, F 67, F 75, F 80, F 86, F 93, F 94, F 95, F 101).
constexpr ValueField kFields[] = {
    acceptedAs(charField('F', 1, 1, "DebugLetter", FSets.DebugLetter, 'N', kF1What), "any character"),
    handledText('F', 2, 1, "RunChoice", kF2Accepted, "UWM", kF2What),
    realField('F', 3, 1, "F3Real1", FSets.F3Real1, 0, -kAny, kAny, "", kNoEffect),
    realField('F', 4, 1, "F4Real1", FSets.F4Real1, 0.5, -kAny, kAny, "", kF4What),
    intField('F', 4, 2, "SedIterations", FSets.SedIterations, 50, -kAny, kAny, "", kF4What),
    realField('F', 4, 3, "F4Real3", FSets.F4Real3, 0.01, -kAny, kAny, "", kF4What),
    realField('F', 5, 1, "SlopeCorrAngle", FSets.SlopeCorrAngle, 1.0, -kAny, kAny, "", kNoEffect),
    realField('F', 6, 1, "BedConcCoef", FSets.BedConcCoef, 0.015, -kAny, kAny, "", kF6What),
    realField('F', 6, 2, "BedConcExpShear", FSets.BedConcExpShear, 1.5, -kAny, kAny, "", kF6What),
    realField('F', 6, 3, "BedConcExpGrain", FSets.BedConcExpGrain, 0.3, -kAny, kAny, "", kF6What),
    handledText('F', 7, 1, "RunOptions", kF7Accepted, "B", kF7What),
    realField('F', 8, 1, "F8Real1", FSets.F8Real1, 0.1, 0, 1, "", kNoneReads),
    realField('F', 9, 1, "F9Real1", FSets.F9Real1, 1.0, 0.1, 10, "", kNoneReads),
    acceptedAs(charField('F', 10, 1, "SedimentFormula", FSets.SedimentFormula, 'R', kF10What),
              "one of the letters R, E, M, Y, S, A and I; otherwise \"Error for F 10 in control\""),
    realField('F', 11, 1, "SedDensity", FSets.SedDensity, 2.65, 1, 10, "", kF11What),
    realField('F', 11, 2, "ShieldsCritical", FSets.ShieldsCritical, -0.047, -kAny, 1, "", kF11What),
    realField('F', 12, 1, "F12Real1", FSets.F12Real1, 1.0, 0, 5, "", kF12What),
    realField('F', 13, 1, "F13Real1", FSets.F13Real1, 0, 0, 5, "", kNoEffect),
    realField('F', 14, 1, "ArtViscosity", FSets.ArtViscosity, 0, 0, 5e10, "", kF14What),
    intField('F', 15, 1, "WallLawType", FSets.WallLawType, 0, 0, 20, "", kF15What),
    realField('F', 16, 1, "RoughnessGiven", FSets.RoughnessGiven, -2.0, -3, 10, "m", kF16What),
    exampleOf(noneByDefault(realField('F', 17, 1, "TimeStepGiven", FSets.TimeStepGiven, 1e-20, 1e-10, kAny, "s", kF17What)),
                   "10"),
    exampleOf(noneByDefault(
        realField('F', 18, 1, "ConcBuoyancyFactor", FSets.ConcBuoyancyFactor, 0, 1e-4, 100, "", kF18What)), "1"),
    realField('F', 19, 1, "F19Real1", FSets.F19Real1, 0, 0, 10, "", kNoEffect),
    intField('F', 20, 1, "NoRunRepetitions", FSets.NoRunRepetitions, 1, 1, kAny, "", kF20What),
    realField('F', 21, 1, "RhieChowRelaxGiven", FSets.RhieChowRelaxGiven, 1.0, -1, 2, "", kF21What),
    realField('F', 22, 1, "F25Real1", FSets.F25Real1, 0.35, 0.001, 1, "", kF22What),
    realField('F', 22, 2, "F25Real2", FSets.F25Real2, 2.0, -1, 10, "", kF22What),
    realField('F', 23, 1, "F23Real1", FSets.F23Real1, 0, 0, 1, "", kF23What),
    realField('F', 23, 2, "F23Real2", FSets.F23Real2, 0, 0, kAny, "", kF23What),
    intField('F', 24, 1, "TurbulenceModel", FSets.TurbulenceModel, 0, 0, 20, "", kF24What),
    realField('F', 25, 1, "F25Real1", FSets.F25Real1, 0.35, 0.001, 1, "", kNoneReadsThem),
    realField('F', 25, 2, "F25Real2", FSets.F25Real2, 2.0, -1, 10, "", kNoneReadsThem),
    realField('F', 25, 3, "F25Real3", FSets.F25Real3, 0.5, 0.001, 1, "", kNoneReadsThem),
    realField('F', 25, 4, "F25Real4", FSets.F25Real4, 0.8, 0.001, 1, "", kNoneReadsThem),
    intField('F', 25, 5, "F25Int5", FSets.F25Int5, 5, 0, 7, "", kNoneReadsThem),
    realField('F', 26, 1, "SolidFraction", FSets.SolidFraction, 0.5, 0.01, 1, "", kF26What),
    intField('F', 27, 1, "F27Int1", FSets.F27Int1, 0, 0, 10, "", kF27What),
    intField('F', 28, 1, "F28Int1", FSets.F28Int1, 0, 0, 1, "", kNoEffect),
    intField('F', 28, 2, "F28Int2", FSets.F28Int2, 0, 0, kAny, "", kNoEffect),
    intField('F', 28, 3, "F28Int3", FSets.F28Int3, 0, 0, kAny, "", kNoEffect),
    realField('F', 28, 4, "F28Real4", FSets.F28Real4, 0, 0, 100, "", kNoEffect),
    intField('F', 30, 1, "BedConcFlags[0]", FSets.BedConcFlags[0], 0, 0, 6, "", kF30What),
    intField('F', 30, 2, "BedConcFlags[1]", FSets.BedConcFlags[1], 0, 0, 6, "", kF30What),
    intField('F', 30, 3, "BedConcFlags[2]", FSets.BedConcFlags[2], 0, 0, 6, "", kF30What),
    intField('F', 30, 4, "BedConcFlags[3]", FSets.BedConcFlags[3], 0, 0, 6, "", kF30What),
    intField('F', 30, 5, "BedConcFlags[4]", FSets.BedConcFlags[4], 0, 0, 6, "", kF30What),
    intField('F', 30, 6, "BedConcFlags[5]", FSets.BedConcFlags[5], 0, 0, 6, "", kF30What),
    realField('F', 31, 1, "F31Real1", FSets.F31Real1, 0, 0, 10, "", kNoEffect),
    realField('F', 31, 2, "F31Real2", FSets.F31Real2, 0, 0, 10, "", kNoEffect),
    realField('F', 32, 1, "F32Real1", FSets.F32Real1, 0, 0, 1000, "", kNoEffect),
    realField('F', 33, 1, "TimeStepGiven", FSets.TimeStepGiven, 1e-20, 1e-20, kAny, "s", kF33What),
    intField('F', 33, 2, "InnerIterMax", FSets.InnerIterMax, 1, 0, kAny, "", kF33What),
    realField('F', 34, 1, "ArtEddyVisc", FSets.ArtEddyVisc, 0, 0, kAny, "", kF34What),
    realField('F', 35, 1, "F35Real1", FSets.F35Real1, 0, 0, 1, "", kNoEffect),
    intField('F', 36, 1, "FreeSurfaceOption", FSets.FreeSurfaceOption, 0, 0, 200, "", kF36What),
    intField('F', 37, 1, "FlagTSC", FSets.FlagTSC, 0, 0, 3, "", kF37What),
    realField('F', 38, 1, "ResPrintFactor", FSets.ResPrintFactor, 1e12, 0, kAny, "", kF38What),
    realField('F', 39, 1, "F39Real1", FSets.F39Real1, 0, 0, kAny, "", kNoEffect),
    realField('F', 40, 1, "BuoyancyFactor", FSets.BuoyancyFactor, 0, 0, 10, "", kF40What),
    realField('F', 41, 1, "FixedBedDepth", FSets.FixedBedDepth, 0, 0, 1e4, "m", kF41What),
    realField('F', 42, 1, "FixedBedLevel", FSets.FixedBedLevel, 0, -1e4, 1e4, "m", kF42What),
    realField('F', 47, 1, "GeoExactDistance", FSets.GeoExactDistance, 0.05, 0, kAny, "m", kF47What),
    realField('F', 47, 2, "GeoSearchRadius", FSets.GeoSearchRadius, 1e10, -kAny, kAny, "m", kF47What),
    intField('F', 48, 1, "OutputOptionGiven", FSets.OutputOptionGiven, 0, 0, 100, "", kF48What),
    intField('F', 50, 1, "NoComponents", FSets.NoComponents, 0, 0, 10, "", kF50What),
    realField('F', 51, 1, "CoriolisParameter", FSets.CoriolisParameter, 0, -kLargestCoriolis, kLargestCoriolis, "1/s",
              kF51What),
    exampleOf(noneByDefault(realField('F', 52, 1, "Wind[0] (speed)", FSets.Wind[0], 0, 1e-7, 1000, "m/s", kF52What)), "5"),
    realField('F', 52, 2, "Wind[1] (direction)", FSets.Wind[1], 0, -2, 2, "", kF52What),
    realField('F', 52, 3, "Wind[2] (direction)", FSets.Wind[2], 0, -2, 2, "", kF52What),
    intField('F', 53, 1, "PrintInterval", FSets.PrintInterval, 100, 1, kAny, "", kF53What),
    intField('F', 53, 2, "F53Int2", FSets.F53Int2, 0, -kAny, kAny, "", kF53What),
    exampleOf(noneByDefault(intField('F', 53, 3, "F53Int3", FSets.F53Int3, 0, 1, kAny, "", kF53What)), "1"),
    intField('F', 53, 4, "TimeoInterval", FSets.TimeoInterval, 1, 1, kAny, "", kF53What),
    realField('F', 54, 1, "TransientConvergence", FSets.TransientConvergence, 0.002, 0, kAny, "", kF54What),
    intField('F', 56, 1, "SandSlideOption", FSets.SandSlideOption, 0, 0, kAny, "", kF56What),
    realField('F', 56, 2, "SandSlideSlope", FSets.SandSlideSlope, 1.0, 0.01, 50, "", kF56What),
    intField('F', 58, 1, "F58Int1", FSets.F58Int1, 0, 0, 1, "", kF58What),
    intField('F', 58, 2, "F58Int2", FSets.F58Int2, 0, 0, 1, "", kF58What),
    intField('F', 58, 3, "F58Int3", FSets.F58Int3, 0, 0, 1, "", kF58What),
    intField('F', 58, 4, "SurfacePointMethod", FSets.SurfacePointMethod, 1, 0, 1, "", kF58What),
    realField('F', 58, 5, "F58Real5", FSets.F58Real5, 0, 0, kAny, "", kF58What),
    realField('F', 58, 6, "F58Real6", FSets.F58Real6, 0, 0, 5, "", kF58What),
    realField('F', 58, 7, "F58Real7", FSets.F58Real7, 0, 0, 5, "", kF58What),
    realField('F', 58, 8, "F58Real8", FSets.F58Real8, 0, -0.0001, 5, "", kF58What),
    realField('F', 58, 9, "F58Real9", FSets.F58Real9, 0, -0.0001, 5, "", kF58What),
    realField('F', 58, 10, "F58Real10", FSets.F58Real10, 0, 0, kAny, "", kF58What),
    intField('F', 60, 1, "RefLevelOption", FSets.RefLevelOption, 0, 0, 10, "", kF60What),
    intField('F', 60, 2, "F60Int2", FSets.F60Int2, 0, 0, 10, "", kF60What),
    realField('F', 61, 1, "TimeWeight", FSets.TimeWeight, 0, 0, 1, "", kF61What),
    intField('F', 62, 1, "TransientComponentsFlag", FSets.TransientComponentsFlag, 0, 0, 1, "", kF62What),
    intField('F', 63, 1, "ConcSecondOrderFlag", FSets.ConcSecondOrderFlag, 0, 0, 10, "", kF63What),
    intField('F', 64, 1, "GridAlgorithm", FSets.GridAlgorithm, 0, 0, 500, "", kF64What),
    refusedWith(intField('F', 65, 1, "MaxCeller", FSets.MaxCeller, 50000, 1, kAny, "", kF65What),
                "\"Error for F 65 in control: too low numbers\""),
    intField('F', 65, 2, "MaxFlater", FSets.MaxFlater, 80000, 6, kAny, "", kF65What),
    intField('F', 65, 3, "MaxPoints", FSets.MaxPoints, 50000, 6, kAny, "", kF65What),
    intField('F', 65, 4, "MaxNestBoundSurf", FSets.MaxNestBoundSurf, 10000, -kAny, kAny, "", kF65What),
    intField('F', 65, 5, "MaxConnSurfaces", FSets.MaxConnSurfaces, 1000, -kAny, kAny, "", kF65What),
    realField('F', 66, 1, "ParentBlendWeight", FSets.ParentBlendWeight, 0, 0, 1, "", kF66What),
    intField('F', 67, 1, "TemperatureFlag", FSets.TemperatureFlag, 0, 0, 1, "", kF67What),
    intField('F', 68, 1, "Hydrostatic", FSets.Hydrostatic, 0, 0, 10, "", kF68What),
    intField('F', 69, 1, "DensitySourceMethod", FSets.DensitySourceMethod, 0, -kAny, kAny, "", kF69What),
    intField('F', 69, 2, "F69Int2", FSets.PressureDensityVariant, 0, -kAny, kAny, "", kF69What),
    intField('F', 69, 3, "F69Int3", FSets.BedFaceCorrection, 0, -kAny, kAny, "", kF69What),
    intField('F', 69, 4, "WContinuityOption", FSets.WContinuityOption, 0, 0, 5, "", kF69What),
    intField('F', 69, 5, "F69Int5", FSets.BoundaryPressureGradientOrder, 0, -kAny, kAny, "", kF69What),
    intField('F', 69, 6, "F69Int6", FSets.DensityCorrectedFlux, 0, -kAny, kAny, "", kF69What),
    intField('F', 69, 7, "TempInitMethod", FSets.TempInitMethod, 0, -kAny, kAny, "", kF69What),
    intField('F', 70, 1, "WallSublayerOption", FSets.WallSublayerOption, 0, 0, 100, "", kF70What),
    intField('F', 71, 1, "TurbDensFlag", FSets.TurbDensFlag, 0, 0, 100, "", kF71What),
    realField('F', 72, 1, "MinGamma", FSets.MinGamma, 0.001, 0, 100, "", kF72What),
    intField('F', 73, 1, "WindDragFormula", FSets.WindDragFormula, 0, 0, 100, "", kF73What),
    intField('F', 74, 1, "TransientAfterRelaxFlag", FSets.TransientAfterRelaxFlag, 0, 0, 2, "", kF74What),
    realField('F', 75, 1, "RefTemperature", FSets.RefTemperature, 0, -0.5, 40, "degrees C", kF75What),
    realField('F', 76, 1, "DiffFactorHoriz", FSets.DiffFactorHoriz, 1.0, 0, 1000, "", kF76What),
    realField('F', 76, 2, "DiffFactorVert", FSets.DiffFactorVert, 1.0, 0, 1000, "", kF76What),
    realField('F', 76, 3, "DampingSplit", FSets.DampingSplit, 0, 0, 1, "", kF76What),
    realField('F', 77, 1, "ConstViscHoriz", FSets.ConstViscHoriz, 1.0, 0, kAny, "", kF77What),
    realField('F', 77, 2, "ConstViscVert", FSets.ConstViscVert, 1.0, 0, kAny, "", kF77What),
    intField('F', 78, 1, "SlopeFluxOption", FSets.SlopeFluxOption, 0, 0, kAny, "", kF78What),
    realField('F', 78, 2, "SlopeFluxCoef", FSets.SlopeFluxCoef, 0.6, -kAny, kAny, "", kF78What),
    intField('F', 79, 1, "NoBedWQArrays", FSets.NoBedWQArrays, 0, 0, 10, "", kF79What),
    intField('F', 79, 2, "NoSizes", GSets.NoSizes, 1, 0, 50, "", kF79What),
    realField('F', 80, 1, "CoriolisParameter", FSets.CoriolisParameter, 0, -kLargestCoriolis, kLargestCoriolis, "1/s",
              kF80What),
    realField('F', 80, 2, "F80Real2", FSets.CoriolisDamping, 0, 0, 0.5, "", kF80What),
    intField('F', 81, 1, "MaxTimeSteps", FSets.MaxTimeSteps, 200, 1, kAny, "", kF81What),
    realField('F', 82, 1, "DampExpVisc", FSets.DampExpVisc, -0.5, -kAny, 0, "", kF82What),
    realField('F', 82, 2, "DampCoefVisc", FSets.DampCoefVisc, 10, 0, kAny, "", kF82What),
    realField('F', 82, 3, "DampExpDiff", FSets.DampExpDiff, -1.5, -kAny, 0, "", kF82What),
    realField('F', 82, 4, "DampCoefDiff", FSets.DampCoefDiff, 3.33, 0, kAny, "", kF82What),
    realField('F', 83, 1, "BedLoadCoef", FSets.BedLoadCoef, 0.053, -kAny, kAny, "", kF83What),
    realField('F', 83, 2, "BedLoadExpShear", FSets.BedLoadExpShear, 2.1, -kAny, kAny, "", kF83What),
    realField('F', 83, 3, "BedLoadExpGrain", FSets.BedLoadExpGrain, 0.3, -kAny, kAny, "", kF83What),
    realField('F', 83, 4, "BedLoadExpDiam", FSets.BedLoadExpDiam, 1.5, -kAny, kAny, "", kF83What),
    intField('F', 84, 1, "BedLoadOption", FSets.BedLoadOption, 0, 0, kAny, "", kF84What),
    intField('F', 85, 1, "IgnoreContinuityError", FSets.IgnoreContinuityError, 0, 0, kAny, "", kF85What),
    realField('F', 86, 1, "MinWaterDepth", FSets.MinWaterDepth, 0.001, 0, 10, "m", kF86What),
    realField('F', 87, 1, "CellCountExponent", FSets.CellCountExponent, 0.6, 0, 10, "", kF87What),
    realField('F', 88, 1, "MaxGamma", FSets.MaxGamma, 1000, 0, kAny, "", kF88What),
    realField('F', 89, 1, "MaxCornerFraction", FSets.MaxCornerFraction, 0.5, 0.001, 1, "", kF89What),
    intField('F', 90, 1, "RoughnessOption", FSets.RoughnessOption, 0, 0, 10, "", kF90What),
    intField('F', 91, 1, "iPresGiven", FSets.iPresGiven, 0, 0, kAny, "", kF91What),
    intField('F', 91, 2, "jPresGiven", FSets.jPresGiven, 0, 0, kAny, "", kF91What),
    intField('F', 92, 1, "RoughnessLayerOption", FSets.RoughnessLayerOption, 0, 0, kAny, "", kF92What),
    realField('F', 93, 1, "F93Real1", FSets.F93Real1, 1.0, 0, 1000, "", kF93What),
    realField('F', 94, 1, "DryDepthGiven", FSets.DryDepthGiven, -0.001, -kAny, kAny, "m", kF94What),
    realField('F', 94, 2, "OneCellDepthGiven", FSets.OneCellDepthGiven, 0.01, 0, kAny, "m", kF94What),
    realField('F', 95, 1, "RoughnessLayerFactor", FSets.RoughnessLayerFactor, 0.5, 0, kAny, "", kF95What),
    realField('F', 95, 2, "RoughnessDragCoef", FSets.RoughnessDragCoef, 0.2, 0, kAny, "", kF95What),
    intField('F', 96, 1, "FixedCellFlag", FSets.FixedCellFlag, 0, 0, kAny, "", kF96What),
    intField('F', 98, 1, "BlockCorrectionMode", FSets.BlockCorrectionMode, 0, 0, kAny, "", kF98What),
    intField('F', 99, 1, "GridUpdateInterval", FSets.GridUpdateInterval, 1, 1, kAny, "", kF99What),
    intField('F', 101, 1, "F101Intervals[1]", FSets.F101Intervals[1], 0, -kAny, kAny, "", kF101What),
    intField('F', 101, 2, "F101Intervals[2]", FSets.F101Intervals[2], 0, -kAny, kAny, "", kF101What),
    intField('F', 101, 3, "F101Intervals[3]", FSets.F101Intervals[3], 0, -kAny, kAny, "", kF101What),
    intField('F', 101, 4, "F101Intervals[4]", FSets.F101Intervals[4], 0, -kAny, kAny, "", kF101What),
    intField('F', 102, 1, "WetDryEdgeMode", FSets.WetDryEdgeMode, 0, 0, kAny, "", kF102What),
    intField('F', 103, 1, "BedFormOption", FSets.BedFormOption, 0, 0, kAny, "", kF103What),
    intField('F', 104, 1, "IsolatedCellDamping", FSets.IsolatedCellDamping, 0, 0, kAny, "", kF104What),
    intField('F', 105, 1, "SurfaceMethodInterval", FSets.SurfaceMethodInterval, 10, 1, kAny, "", kF105What),
    realField('F', 106, 1, "ActiveLayerThickness", FSets.ActiveLayerThickness, -1.0, -1e5, 1e5, "m", kF106What),
    realField('F', 109, 1, "SlopeCotNeg", FSets.SlopeCotNeg, 1.23, 0, kAny, "", kF109What),
    realField('F', 109, 2, "SlopeCotPos", FSets.SlopeCotPos, 0.78, 0, kAny, "", kF109What),
    realField('F', 109, 3, "MinSlopeFactor", FSets.MinSlopeFactor, 0.2, 0, 1, "", kF109What),
};

}  // namespace

// The refusal format is filled with the letter and number, in that order, giving for example
// "Error for F 15 in control". The F 110 to 337 rows form a second group, so setTableDefaults('F')
// covers rows with that letter in both groups, while setGroupDefaults takes this one alone.
// kGroups takes this object's address from another source file, which needs external linkage, so a
// constexpr definition here depends on an earlier extern declaration.
constexpr ValueGroup kValueGroupF1{"F1", 'F', kFields, "Error for %c %d in control"};

}  // namespace quelm::control
