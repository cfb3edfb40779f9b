// The value table's records of the F data sets 110 to 337: sediment,
// free-surface, grid, solver and output options of the later data sets.
#include "control/value_table_rows.h"

#include "model/params.h"
#include "control/values.h"

namespace quelm::control {

namespace {

// Builds, at compile time, a table with one record per value of the F data sets 110 to 337, tying
// a data set number and a position on its line to a name, a storage place, a default, a range, a
// unit and a text. Three wrappers add the letter F; some records then pass through noneByDefault,
// conditional or acceptedAs, which mark a special default, a value read in one mode, or an extra
// rule. The table is constant and the variables are not, so records can refer to members of FSets
// and GSets but hold no run-time value. Rules between values belong to the handlers. The group at
// the end exports the table.
constexpr double kLow = -kNoLimit;
// kLow and kHigh mark an open side of a range. The pair kLow, kHigh bounds neither side, as for
// BedSmoothCoef of F 144; 0, kHigh keeps out negative values, as for NoExtrapolationSweeps of F
// 147; 2, 50 closes both, as for NoBedLayers of F 134. Changing either constant changes every
// record that uses it, so a limit for one value belongs in its own record.
constexpr double kHigh = kNoLimit;

// Makes the record of an integer value that has a variable. The variable comes as a non-const int
// reference, so a double member does not compile here, and in a constexpr table it must have
// static storage. Default and limits are doubles, which hold any 32-bit int exactly. They stand
// side by side as default, lowest, highest, and a swap compiles without complaint: F 134 has 2, 2,
// 50, a default of 2 in a range of 2 to 50.
constexpr ValueField fInt(int number, int position, const char* name, int& v, double def, double lo, double hi,
                          const char* unit, const char* what) {
  // The letter is fixed here, so a record made by this wrapper cannot disagree with the 'F' of the
  // group at the end. The other arguments pass on in unchanged order.
  return intField('F', number, position, name, v, def, lo, hi, unit, what);
}
// Makes the record of a real value that has a variable. A non-const double reference does not bind
// to an int member, so choosing the wrong wrapper shows as a compile error. Integer literals given
// as default or limit convert exactly, but a quotient must be written with doubles: F 172's
// default exponent is 7.0 / 3.0, as 7 / 3 would be 2.
constexpr ValueField fReal(int number, int position, const char* name, double& v, double def, double lo, double hi,
                           const char* unit, const char* what) {
  // As in fInt, only the letter is added. Positions count from 1 and follow the order of the
  // values on the input line, so a record's position must stay the same when its member is renamed
  // or moved.
  return realField('F', number, position, name, v, def, lo, hi, unit, what);
}
// Makes the record of a value that has no variable in the table, so its type must be passed: there
// is no reference to take it from. Two kinds of value use it. Some are read and dropped, such as F
// 177. Others are an index or a value stored at an indexed place, such as n and Cohesion[n] of F
// 131, where the place is known only once the line has been read.
constexpr ValueField fUnstored(int number, int position, const char* name, ValueType type, double def, double lo,
                               double hi, const char* unit, const char* what) {
  // No variable is handed on, so nothing can be stored through this record. Where the value
  // matters, as with GroupDischargeInput[g] of F 237, the handler of the data set has to store it;
  // changing the record changes the stated range, default or text, not the place of storage.
  return unstoredField('F', number, position, name, type, def, lo, hi, unit, what);
}
// Needed for fUnstored only, since fInt and fReal settle the type by the function called. The
// indices n, g, p and b use it, and so do integer values that are stored by index, such as
// jPresMPI[p] of F 318.
constexpr ValueType kI = ValueType::Int;
// The counterpart for real values without a variable. F 213 shows both: its first value is
// recorded with kI and its second with kR, though neither is used.
constexpr ValueType kR = ValueType::Real;

// A value with this text still occupies its position on the line. F 150 shows why such a record
// must stay: its first value is unused and its second is KappaConstFlag, so without the first
// record the flag would seem to be value 1. Some of these values keep a variable, such as
// F125Int1, others have none, such as F 177.
constexpr const char* kUnused = "read and not used by any computation";

// Texts shared by the fields of one data set.
constexpr const char* kProfileWhat =
    "the van Rijn routine moves the reference concentration to the cell centre by a factor whose exponent is "
    "capped at MaxProfileExponent and which lies between MinProfileFactor and 1; refused unless F 60 is 1 before "
    "it in the file";
// Shared by the four values of F 130. Their default 0 lies below the lowest accepted 2, so the
// records go through noneByDefault: no window is asked for by leaving the data set out, not by
// writing zeros. Columns start at 2 because column i lies between grid lines i - 1 and i; with 41
// lines they run from 2 to 41, and i1 = i2 = 2 is a window one column wide. The upper limit
// depends on the G 1 sizes, known only while reading, so the records leave it open.
constexpr const char* kNestWhat =
    "the window of columns i1 to i2 and j1 to j2 of the parent block (column i lies between grid lines i - 1 "
    "and i) in which the grid generator builds a nested block; 0, the default, builds none; refused unless 2 <= i1 <= i2 <= NoGridI and 2 <= j1 <= j2 <= "
    "NoGridJ (the G 1 sizes read so far); in a chain of blocks (F 308) i1 and i2 count the whole grid's columns, "
    "as G 13 does, and the one process whose own columns hold the window with its ring of one column builds it "
    "(a ring that reaches a column two processes share is refused at reading, and so is a chain without letter U or with letter A)";
// Each F 131 line carries one index and one cohesion, so several sizes need several lines. The
// range of the index ends at MaxCohesionIndex while this text spells out 20; the two must be
// changed together. A cohesion of 0 passes the range and counts as none, being below the threshold
// 1e-10. For example, 0.5 N/m2 on a size whose critical shear stress is 0.2 N/m2 raises that to
// 0.7 N/m2.
constexpr const char* kCohesionWhat =
    "the cohesion of sediment size n (1 to 20): above 1e-10 it is added to the critical bed shear stress of that "
    "size, and no sediment of that size is taken up where it exceeds the bed shear stress; each refusal has a "
    "line of its own (index, negative cohesion)";
// Shared by MinUplus and MinUplus2, both 1.0 by default with a lowest accepted value of 0. A lower
// limit acts where the computed u+ is smaller: with the default, 0.3 is taken as 1.0 and 5 stays
// 5. Raising a limit therefore alters the wall law in slow or very shallow wall cells first and
// leaves the fast ones as they were.
constexpr const char* kUplusWhat =
    "the lower limits of u+ in the rough-wall law and in the other wall-law branches; each value has a refusal "
    "line of its own";
// Shared by the option and the coefficient of F 144. The option selects both what is smoothed, bed
// levels or near-bed shear stress, and when, so moving from 3 to 4 changes the quantity and not
// just the strength. The clash with F 255 cannot be a range: it joins two data sets that may come
// in either order, so it can be judged only when both have been read.
constexpr const char* kBedSmoothWhat =
    "smoothing of the bed levels between neighbouring bed columns with the coefficient BedSmoothCoef: 1, 3 and 6 "
    "after the bed change, 5 before it; 2 and 4 smooth the near-bed shear stress instead; refused after reading "
    "together with F 255";
// Shared by the two values of F 149, the vertical factor first. Both default to 1.0, which leaves
// the viscosity as the turbulence model gives it. They act independently: 1.0 2.0 doubles the
// horizontal viscosity and keeps the vertical one. The range starts at 0, which takes the eddy
// part away in that direction.
constexpr const char* kViscFactorWhat = "multipliers of the vertical and of the horizontal eddy viscosity";
// Shared by the option and the weight of F 154. With weight 0.2, a level of 10.00 m and a
// neighbour mean of 10.10 m, the new level is 0.2 x 10.10 + 0.8 x 10.00 = 10.02 m. The default
// weight 0 returns the old level, so in that formula an option without a weight smooths nothing.
// Weights from 0 to 1 keep the result between the level and the mean; the range itself is open on
// both sides.
constexpr const char* kSurfaceSmoothWhat =
    "smoothing of the water levels after the free-surface update: options up to 2, and 4, select the stencil, "
    "level = weight x mean of the four neighbours + (1 - weight) x level; 1 also in the unstructured update; 5 "
    "adds the weight to the coefficient factor of the level equation";
// Shared by the option and the exponent of F 169. Take the sizes of the text and an exponent of
// -0.5. With 2, the 0.2 mm size gets (0.2 / 0.39)^-0.5 = 1.40 and the 2 mm size (2 / 0.39)^-0.5 =
// 0.44. With 4, S1 and S2 add up to the sum of the fractions, 1; the 2 mm size has S2 = 0.79 and
// S1 = 0.21, which gives 0.51, and the 0.2 mm size gets 1.35. An exponent of 0 makes each factor
// 1.
constexpr const char* kHidingWhat =
    "hiding and exposure of the critical shear stress per grain size in the van Rijn routine, with two sizes or "
    "more: 2 multiplies the critical shear of a size of diameter d_i by (d_i / d50) to the power HidingExponent, "
    "d50 the median diameter of the active layer (not its mean diameter d_m: with 2, 0.5 and 0.2 mm at the "
    "fractions 0.2, 0.3 and 0.5, d50 is 0.39 mm and d_m 0.65 mm); 4 by (S2 / S1) to the power HidingExponent, S1 the sum "
    "over the sizes j of f_j d_j / (d_i + d_j) and S2 that of f_j d_i / (d_i + d_j); other values none. For "
    "hiding (the finer sizes harder to move, the coarser easier) the exponent must be negative; without it (its "
    "default 0) 2 and 4 change nothing, and the log says so";
constexpr const char* kBedFormWhat =
    "a factor from the bed-form height of each bed cell on the equilibrium bed concentration: 1, 2 and 3 select "
    "three forms, capped at F172Real1 and raised to the power F172Real2; 0 none";
// Shared by the option and the coefficient of F 176. Both default to 0, and the coefficient scales
// the term, so choosing a form is not enough: the second value must be given for the side walls to
// slow the flow. The ranges are open, so the list 1 to 4 stands in this text alone and has to
// follow the solver if a form is added.
constexpr const char* kSideFrictionWhat =
    "above 0 the convection-diffusion coefficients get a side-wall friction term with the coefficient "
    "SideFrictionCoeff; 1 to 4 select its form";
// Shared by the two values of F 179. The first defaults to 1, so the summation pass runs in a file
// without this data set, and switching it off takes an explicit 0. The added 1e-4 keeps the
// reciprocal finite: a column quantity of 0 gets the weight 10000. Here the name shown to the user
// and the member differ, F179Int1 against SurfaceDirectionalWeights, so a search for one does not
// find the uses of the other.
constexpr const char* kF179What =
    "free-surface methods 1 and 11 to 17: F179Int1 1 runs a summation pass over each column before the level "
    "change; F179Int2 1 weights by the reciprocal of a column quantity plus 1e-4";
// Shared by the two values of F 185. A large source fixes a cell value because it outweighs the
// neighbours: with 1e30 added to the centre coefficient and 1e30 x 3 to the source, a neighbour
// contribution of 50 vanishes beside them and the solution is 3. F185Real1 divides, so it acts
// inversely: taking 0.215 in place of the default 0.43 doubles what it divides.
constexpr const char* kF185What =
    "wall laws: 1 fixes the values in the wall cells through a large source term, in which F185Real1 is a divisor";
// Shared by the three values of F 201, with the defaults 1, 4 and 1. A size of 0 would describe an
// empty table, so each range starts at 1, and the number of variables is the one with a fixed
// upper limit, 5. The agreement with the counts in the file is no matter for a range, since that
// file is a separate input, read when F 115 is above 0.
constexpr const char* kVegWhat =
    "the sizes of the vegetation table: variables per level (1 to 5), vertical levels and time steps of the "
    "vegetation file, whose own counts must agree";
constexpr const char* kInflowProfileWhat =
    "above 0 the inflow velocities of the groups with a given discharge get a logarithmic profile, proportional "
    "to log(30 z / InflowRoughness) with z the height above the bed; 2 follows the cells of each column from the "
    "bottom up; F 16 also sets InflowRoughness, the later data set wins. Beside an inflow file the profile is "
    "added to the file's velocities in the momentum equations and alone spreads the inflow's mass (the log says "
    "so): give one or the other";
// Shared by the five values of F 214. F214Real1 is subtracted in degrees, so an angle of 20 with 5
// given enters as 15. The scaling of option 2 is neutral at 30 degrees: an angle of magnitude 15
// halves the factor and 45 makes it 1.5 times as large. The four real values default to 0, so the
// option on its own brings in no coefficient.
constexpr const char* kF214What =
    "above 0 the van Rijn routine applies a bed-slope factor from the bed-slope angle less F214Real1 degrees and "
    "the coefficients F214Real2 to F214Real4; 2 also scales it by the magnitude of the angle divided by 30";
// Shared by the two values of F 215. With F215Real1 = 0.5 and an angle of 30 degrees, option 1
// gives 1 + 0.5 x 0.5 = 1.25 and option 2 gives 1 + 0.866 x 0.5 = 1.43. They differ most at an
// angle of 0, where 1 leaves the factor unchanged and 2 multiplies it by 1.5. The default
// coefficient 0 makes both equal to 1.
constexpr const char* kF215What =
    "the van Rijn routine multiplies the bed-slope factor by 1 + magnitude of sin(angle) x F215Real1 (1) or of "
    "cos(angle) x F215Real1 (2)";
// Shared by the two values of F 216. An angle of 35 degrees with F216Real1 = 5 enters as tan 30 =
// 0.58; an angle of 3 gives tan(-2) = -0.035, so the tangent changes sign below the given angle.
// The division by 30 makes the scaling of 2 and 5 neutral at 30 degrees and weakens the term below
// it; the other values above 0 leave the term unscaled.
constexpr const char* kF216What =
    "above 0 the van Rijn routine adds a bed-slope term with the tangent of the bed-slope angle less F216Real1 "
    "degrees; 2 and 5 scale it by the magnitude of the angle divided by 30";
// Shared by the three values of F 217. For a tangent of 0.5, a rate of 0.001, a time step of 10 s,
// an area of 4 m2 and a volume of 2 m3 the term is 0.5 x 0.001 x 10 x 4 / 2 = 0.01. It grows with
// the time step and with thinner cells, so a rate fitted on one grid or step does not carry over
// unchanged. The default rate 0 makes the product 0.
constexpr const char* kF217What =
    "1 or more adds the term tan(angle; F217Real2 degrees) x F217Real1 x time step x area / volume in the van Rijn "
    "routine";
// Shared by the two values of F 218. The comparison is with BugtrapIter + 1, so a dump in outer
// iteration 5 needs the value 4, and 0 gives the first iteration. The default -10 would ask for
// iteration -9, which a count going upwards from a first iteration does not meet. That is why the
// default can stay inside the open range and needs no separate switch.
constexpr const char* kBugtrapWhat =
    "the flow solvers dump the equation values of cell cellno when the outer iteration equals BugtrapIter + 1 (the "
    "default never matches); a missing cell number is taken as 0";
// Shared by the two values of F 225. The scaling comes first, so the offset is in the units of the
// grid: a coordinate of 10 ft with 0.3048 and 100 becomes 3.048 + 100 = 103.048 m, not (10 + 100)
// x 0.3048 = 33.528 m. The same pair applies to x, y and z alike, so raising the bed by the offset
// also shifts the points in plan. The defaults 1 and 0 leave the points as they were.
constexpr const char* kGeoWhat =
    "each coordinate x, y, z of the scattered bed points of geodata is multiplied by GeoScale, then GeoOffset is "
    "added";
// Shared by the three values of F 232. The first is a magnitude, so the default 1 allows the
// classes -1, 0 and 1, and 2 widens that to -2 to 2. The values sit on one line by position, so
// the threshold cannot be given without the two integers before it. With a grid algorithm other
// than F 64 9 the three have no effect on the classes.
constexpr const char* kSlopeClassWhat =
    "grid generator with F 64 9: the largest magnitude of the slope classes of the columns, a switch of the class "
    "rule, and the slope threshold of the classes";
constexpr const char* kYieldBlockWhat =
    "yield block: 1 gives every cell of block 1 the eddy viscosity YieldBlockViscosity, in the units of the "
    "eddy viscosity of the cells (kg/(m s), 1000 times the kinematic: 10 for 0.01 m2/s); above 1 the grid "
    "generator adds block 2 beside block 1, which gets it, with the yield ratio shear / (pressure x YieldFriction "
    "+ YieldCohesion), a flow of letter W or S with F 236 above 1 is refused at reading (see F 289); YieldFriction is also the friction factor of the slope-stability and sand-slide functions";
// Shared by the index and the discharge of F 237; one line serves one group. The default -1 lies
// below the lowest accepted 1e-20 and marks a group without an entry, hence noneByDefault: only
// entries above 0 are handed to the unstruc groups. The index ends at MaxDischargeGroups - 1
// because groups count from 1. This text writes the limit out as 9, so it must follow a change of
// that constant.
constexpr const char* kGroupDischargeWhat =
    "the discharge of group g (1 to 9), given to every group of the unstruc file with an entry above 0; a "
    "discharge below 1e-20 has a refusal line of its own";
// Shared by the option and the level of F 238. The default level -2e4 equals the lowest accepted
// value, so the limit cannot be raised without moving the default too. The level serves options 1
// and 2, while 3, 4 and 5 take theirs from the parent blocks; since a short data set is refused, a
// line with 3 still needs a second value.
constexpr const char* kNestedLevelWhat =
    "nested blocks: 1 sets their water surface to NestedLevel in the grid generator, 2 their bed; 3 and 5 set "
    "their levels from the parent blocks in the free-surface update, 4 matches their pressure; a short data set "
    "has a refusal line of its own";
// Shared by the two counts of F 239. The default of 50 rounds means 200 line sweeps, as each round
// goes in four directions. A line sweep carries a change along a whole line at once, while a point
// sweep hands it from cell to cell, which is why the point count, 350, is larger. The step at 9 is
// a choice of method and not just of effort: with F 168 above 0, 9 starts the multigrid and 10
// does not.
constexpr const char* kSurfaceSweepsWhat =
    "the solver of the 2D level equation of the free surface: rounds of line sweeps in four directions (its modes "
    "8 and 41), and point Gauss-Seidel sweeps over the bed cells (mode 4; 9 or fewer with F 168 above 0 first run "
    "the 2D multigrid)";
// Shared by the two values of F 244. FlaggedCellRelax weighs the previous value, the reverse of
// the usual relaxation factor: with 0.2, a previous value of 2 and a new one of 4 the result is
// 0.4 + 3.2 = 3.6. A value of 0 takes the new one and 1 holds the old one. The range 0 to 1 keeps
// the result between the two. The option 10 it needs may come from F 235 or from the first value
// of F 245.
constexpr const char* kFlaggedWhat =
    "with F 235 10 the variable of every flagged cell becomes FlaggedCellRelax x its previous value + (1 - "
    "FlaggedCellRelax) x the new one; F244Real2 is the weight of the surface values on triangular surfaces";
// Shared by the three values of F 245. The first record names the same member as F 235 does, so
// the table holds two records for one variable: whichever line is read later decides, and both
// records must keep the same default, 0. The third value has no variable but its record holds
// position 3. Changing the meaning of a variant number under F 235 changes it here as well.
constexpr const char* kF245What =
    "sets F235Int1 as F 235 does, without its warning; F245Int2 is a switch of the wet and dry point adjustment of "
    "the grid generator; the third value is not used";
// Shared by the four values of F 246, three integers and then a length in metres.
// SupercriticalDepthMode takes its variants from -1 downwards, so its range must stay open below
// 0. The first mode is 1 by default, so the treatment of negative values is on without the data
// set. LevelCorrLimit bounds one correction: with the default, a computed change of 0.25 m is held
// to 0.1 m, and a larger true change takes several corrections.
constexpr const char* kDepthLimitWhat =
    "the 2D level-correction equation of the free surface: DepthLimitMode 1 treats negative values only, 2 all; "
    "CriticalDiagonalMode 1 to 3 and SupercriticalDepthMode -1 to -7 select variants of the correction terms; "
    "LevelCorrLimit bounds the level correction of the free-surface methods 7 and 8; a short data set has a "
    "refusal line of its own";
// Shared by the two values of F 247, whose ranges are closed on both sides. With the defaults,
// Lame's lambda is E nu / ((1 + nu)(1 - 2 nu)) = 9.3e7 and mu is E / (2 (1 + nu)) = 2.3e7 N/m2.
// The confined modulus of F 259 4 is then 1.39e8 against 7.7e7 for E / (1 - nu^2). Lambda grows
// without bound as nu nears 0.5, so small changes of the ratio matter much near the upper end.
constexpr const char* kElasticWhat =
    "the elastic modulus and the Poisson ratio of the linear-elastic stress computation of task letter N with "
    "F 248 1";
// Shared by the option and the relaxation of F 261. Dividing the centre coefficient by 1 -
// NestCouplingRelax strengthens the hold of the old value: the default 0.5 doubles the coefficient
// and 0.8 makes it five times as large, while 1 would divide by 0. That limit concerns options 11
// to 15, so it depends on the first value and is checked by the handler; the record itself keeps
// an open upper end.
constexpr const char* kNestCouplingWhat =
    "coupling of nested blocks to their parents: 1 to 9 transfer sources after the momentum solve (3 after the "
    "turbulence solve, 2 and 12 in the sediment solve), 11 to 19 a second variant, 4 a loop in the surface update, "
    "10 and 18 special cases, above 100 a debug dump; NestCouplingRelax relaxes the child-to-parent transfer (the "
    "centre coefficient is divided by 1 - NestCouplingRelax, so options 11 to 15 need it below 1); 16 and 18 with "
    "F 206 warn of incorrect residuals";
// Shared by the two values of F 262. The demand on the grid comes from the second block being laid
// out beside the first in j: if block 1 has the j columns 2 to 11, G 1 must give at least 2 x 11 -
// 2 + 3 = 23 j lines. Widening block 1 by one column thus costs two lines. Values above 1 still
// switch on the arrays and the block, but task letter G accepts 1 only.
constexpr const char* kGroundwaterWhat =
    "above 0 switches the groundwater computation on (its arrays, the groundwater block beside block 1, level "
    "forces in the slope-stability and seepage functions and the surface update); task letter G computes it only "
    "with 1 (with another value, or without F 262, letter G ends the run with -1) and logs the range of the levels, "
    "which no result file holds; the groundwater block takes the j lines "
    "beyond block 1, so G 1's j lines must reach 2 x block 1's last j column - its first + 3; "
    "GroundwaterConductance is the coefficient of the cells above the groundwater level";
// Shared by the index and the type of F 263. Type 0 is a real choice, fixed values, so it cannot
// also stand for a group without an entry; the default is therefore -1, just below the range, and
// the record goes through noneByDefault. The test for an entry must stay "0 or more": with "above
// 0", as F 237 uses for discharges, a requested type 0 would be passed over.
constexpr const char* kBoundaryTypeWhat =
    "the boundary type t of discharge group g (1 to 9), given to every group of the unstruc file with an entry of 0 "
    "or more: 0 fixed values, 1 zero gradient";
// Shared by the three values of F 266. With SeepageResistance 2, a per-cell value of 100, a weight
// of 1000 and the default factor 0.65 the force must exceed 200 + 650 = 850 before the corners are
// levelled. The default resistance 0 leaves the weight as the only hold, so 650 is then enough.
// The switch belongs to the column-wise bed change, hence the clash with F 255, which selects
// other methods and may be read before or after.
constexpr const char* kSeepageWhat =
    "1 makes the column-wise bed change level the four bed corners of a column when the seepage force exceeds the "
    "resistance (SeepageResistance times a per-bed-cell value) by more than SeepageFailureFactor times the weight; "
    "refused after reading together with F 255";
// Shared by the two values of F 269, which go to the elements 10 and 11 of OmpSwitches in that
// order. Both default to 1, so these two loops stay serial in a threaded run until the data set
// says otherwise. The test is for exactly 1: 0 and 2 both hand the loop to the threads. A line
// must give both values, even to change one: 1 0 threads the parent-cell search alone.
constexpr const char* kSerialWhat =
    "with threads (F 206 above 0), 1 runs serially and any other value on the threads: element 10 the "
    "interpolation of the discharge-group records, element 11 the search of parent cells of nested blocks; "
    "exactly one value has a refusal line of its own";
// Shared by the three values of F 270. SandSlideSlope2 is the second value and SandSlideSlope the
// third, against the order of their names. Both are tangents: 1.0 is 45 degrees, and the limits
// 0.01 and 70 are about 0.6 and 89 degrees, so 30 passes the range and means a slope of 88
// degrees. The second value's default 0 lies below its range, hence noneByDefault.
constexpr const char* kSandSlideWhat =
    "above 0 the bed change slides over-steep bed slopes (the value is the number of sweeps; 200 and 201 select "
    "two further modes), with the critical slope (a tangent) interpolated between SandSlideSlope and "
    "SandSlideSlope2 by the local slope direction; F 56 sets SandSlideOption and SandSlideSlope too, the later data "
    "set wins";
// Shared by the two constants of F 275. The default C2 of 1.92 lets k fall as t to the power -1 /
// 0.92 = -1.09. At the lowest accepted value, 1, the exponent has no value: epsilon / k then stays
// constant and k falls exponentially instead. The production of epsilon scales with C1 and its
// sink with C2, so changing one shifts the balance that the defaults 1.44 and 1.92 keep between
// them.
constexpr const char* kKEpsWhat =
    "the constants C1 and C2 of the k-epsilon model in the production and sink of epsilon; C2 below 1 is "
    "refused: the sink of epsilon is then too weak for turbulence left to itself to decay (k falls as t to the "
    "power -1 / (C2 - 1)), and 1.44 0 diverged on a straight channel where 1.44 1 converged";
// Shared by the two values of F 281. The Froude number is the speed over the root of g times
// depth: 1 m/s over 1 m of water gives 0.32. The diagnosis and the viscosity are separate steps,
// so a first value of 3 still computes depth and Froude number but adds no term. The default
// factor 1.0 adds the term unscaled, and 0 removes it while keeping the option.
constexpr const char* kF281What =
    "above 0 the sediment loop computes depth and Froude number per bed cell; 1 and 2 add a bed-cell viscosity "
    "term scaled by F281Real1 to the eddy viscosity";
constexpr const char* kOutflowWhat =
    "the outflow discharge of the groups: 2 the mass balance, 3 and 7 the larger of balance and given discharge, "
    "4 the smaller, 5 and 6 the balance bounded by OutflowMinFactor and OutflowMaxFactor times the given "
    "discharge (only 6 reads the two factors, which must hold 0 <= minimum <= maximum; 5 keeps those of an "
    "earlier F 287 6); above 0 the surface update also measures the change of the water volume";
// Shared by the four values of F 289. The third has no variable, but its record keeps
// BlockDampOption at position 4, and as a short data set is refused, a line that wants damping 2
// alone reads 0 0 0 2. The values reach into different parts of the program: the first and the
// fourth depend on F 236, the second on the groundwater block of F 262. Changing the block options
// therefore means checking F 236 and F 262 with it.
constexpr const char* kYieldWhat =
    "with F 236 above 1, YieldMethod 0 to 3 selects one of four computations of the yield ratio and 4 the sand "
    "slide at the first inner iteration (4 also on the groundwater block of F 262, whose interface levels "
    "need F 236 or F 248 above 0: without them a flow of letter W or S is refused at reading, -1); a flow of "
    "letter W or S with F 236 above 1 is refused at reading (-1), "
    "whatever YieldMethod: the ratio would read the block's flow pressure, which leaves out the water above the "
    "block (0.086 of tan(slope) / tan(friction) on a slope of 0.1 under 1 m of water), and the flow of the block "
    "does not converge; GroundwaterBlockVariant 0 builds the block beside block 1 with the "
    "groundwater-block generator, other values with its alternative; the third value is not used; with F 236 "
    "above 0, BlockDampOption 1 to 6 select the damping of the velocities in the yield block; a short data set "
    "has a refusal line of its own";
constexpr const char* kF290What =
    "above 1e-10 the eddy viscosity of the momentum equations is multiplied by F290Real1 times a ratio of two "
    "bed-cell quantities wherever that product is below 1; the second value is not used";
// Shared by the three values of F 291. For a plane bed cell the area ratio is 1 / cos of the
// slope, so 1.1 marks cells steeper than about 25 degrees. SteepBedCorrDivisor is an integer
// although it divides: 1 halves the velocity correction, 4 leaves an eighth of it, and a divisor
// between whole numbers cannot be given. Its default 0 leaves the correction alone and is not used
// as a divisor.
constexpr const char* kSteepBedWhat =
    "steep-bed cells (bed-cell area above 1.1 times the horizontal area of the bottom surface) in the flow solver: "
    "SteepBedRelaxOption 1 and 2 relax the solved variable with its previous value; SteepBedSourceOption 1 to 3 "
    "select source treatments in the momentum equations; SteepBedCorrDivisor above 0 halves the velocity "
    "correction and divides it by this value; a warning says they mostly need F 206 0";
// The smallest normalisation of a residual the solvers divide by.
constexpr double kLowestResidualNorm = 1e-10;
// Shared by the two values of F 292. A cell of 40 m3 holds 4e4 kg, which over 1e-20 s is the 4e24
// of the text and over the lowest accepted 1e-6 s is 4e10. A smaller step thus holds a cell more
// firmly to its old value, and a larger one damps less. The default 0 lies below the range and
// could not be divided by, hence noneByDefault: a step has to be given with an option above 0.
constexpr const char* kPseudoTimeWhat =
    "the transient term adds a pseudo-time term with the step PseudoTimeStep: 1 in all cells, 2 in flagged cells, "
    "3 in all cells from the third iteration on. The term is the cell's water mass over the step: a step below "
    "1e-6 s is refused (1e-20 s made a centre coefficient of 4e24, beyond what the solvers take)";
// Shared by the three values of F 298. The levels are elevations and not depths, so the range is
// open downwards for grids below the datum. Their upper limit 2e20 was set apart from kHigh and
// has to stay above the default 1e20, or the default would fall outside its own range. With the
// defaults no corner reaches either level, so the comparison comes out alike on every surface.
constexpr const char* kFoamWhat =
    "the OpenFOAM case writer: FoamBoundaryMode 1 and 2 select variants, and the two levels are elevations with "
    "which it compares the first corner of surfaces (the defaults lie above any grid)";
// Shared by the two switches of F 314, whose range of 0 to 1 admits no further modes. They work
// independently, so 0 1 makes group 2 without group 1. In a chain the first and the last process
// each see one end of the reach; a run with one process is both first and last and can make both
// groups. The group numbers are fixed, so other groups in the same unstruc file need to allow for
// 1 and 2.
constexpr const char* kAutoGroupWhat =
    "when the unstruc file is read, 1 in the first value makes discharge group 1 from the cells of the first i line "
    "of block 1 (first MPI process), 1 in the second group 2 from the last i line (last MPI process)";
// Shared by the index and the column of F 317; each process needs its own line. The index is the
// MPI rank + 1, so rank 0 reads entry 1. The default 0 asks for the average but lies below the
// lowest accepted 1, hence noneByDefault: the average is chosen by leaving the line out, not by
// writing 0. The limit 98 stands both here and in the record.
constexpr const char* kPresRefWhat =
    "the free-surface update and the pressure limitation of process p (MPI rank + 1, 1 to 98) take the pressure "
    "reference from column j of the first i line of block 1; 0 averages over that line";
// Shared by the index and the column of F 318. It is laid out like F 317, with one line per
// process and rank 0 at entry 1, but a process without an entry behaves differently: here 0 means
// the deepest column of the reference line, there an average over the line. The two must not share
// one default rule, and giving a column in one leaves the other as it was.
constexpr const char* kJPresWhat =
    "the j index of the reference water column of process p (1 to 98) in the free-surface update; 0 takes the "
    "deepest column on the reference i line";
// Shared by the two switches of F 322, which belong to different update routes. The first needs
// free-surface method 9, the second the modular surface update that F 323 above 0 selects; outside
// its route a switch has nothing to act on. Both stand on one line, so turning on the second alone
// is written as 0 1.
constexpr const char* kConveyanceWhat =
    "1 in the first value adds a further source term with free-surface method 9; 1 in the second adds a surface "
    "momentum term before the level equation of the modular surface update";
// Shared by the two values of F 326, which are independent although they stand on one line: the
// first concerns the block chosen by G 25, the second the groundwater block under task letter D.
// The second can be reached only by giving the first as well. Its default 1.0 is neutral for a
// factor, while the first defaults to 0 iterations.
constexpr const char* kBlockIterWhat =
    "IterMaxBlock is the number of outer iterations of the flow solver on the block selected by G 25; "
    "GroundwaterBlockTimeStep is a factor of the flow computation on the groundwater block (task letter D)";
// Shared by the two values of F 330. The first value multiplies the depth and the second is the
// constant part: with 500 and 1000, an area of 2 m2 and a soil depth of 3 m the added force is 2 x
// (1000 + 500 x 3) = 5000 N. So the first is a force per m3 and the second one per m2. The second
// may be negative, down to -1e8, and then lowers the resistance; the defaults 0 add nothing.
constexpr const char* kSlideResistanceWhat =
    "the slope-stability computation adds area x (second value + first value x soil depth) to the resisting force";
constexpr const char* kBlockDischargeWhat =
    "the discharge q of group g (1 to 9) of MPI block b (1 to 99, at most the number of processes); needs an "
    "F 308 before it; each refusal has a line of its own";

// Output switches of the result writer, by position of F 329.
constexpr const char* kWriteWhat[20] = {
    ("1 writes the file result at every result write; the list ends at the first value outside 0 to 99 (dropped) "
     "or after 20 values, and F 329 is never refused"),
    "1 writes the bed file bedres.t (when the grid has bed cells)",
    "1 writes the Tecplot plan tecplot2.dat",
    "1 writes a Tecplot plan per block tecplot2_nB.dat",
    "1 writes the Tecplot 3D file tecplfe.dat",
    "1 writes the ParaView 3D file ParaView3U.vtk",
    "1 writes the ParaView plan ParaView2.vtk",
    "1 writes a ParaView plan per block ParaView2_nB.vtk",
    "1 writes TuploPkt.dat",
    "1 writes beddata.sim",
    "the kind of the profiles of interpol, as F 48 and F 309 give it",
    "1 writes dromek",
    "1 writes habitat",
    "1 writes the fraction of sloping area to rezizo.spe",
    "1 writes a discharge check to rezizo.spe",
    "output switch 15",
    "output switch 16",
    "output switch 17",
    "output switch 18",
    "output switch 19",
};

// Makes one record of F 329 from a zero-based element p; the position on the line is p + 1.
// QUELM_WRITE_FIELD(10, 0) gives position 11 with the name WriteFileFlag[10] and the text
// kWriteWhat[10]. A macro is needed because #p turns the argument into text, which joins the
// neighbouring literals at compile time; p must be a plain number, as a named constant would show
// its name. An element beyond the 20 texts does not compile. Elements 0 and 1 default to 1, the
// others to 0.
#define QUELM_WRITE_FIELD(p, def) \
  fInt(329, (p) + 1, "WriteFileFlag[" #p "]", FSets.WriteFileFlag[p], def, 0, 99, "", kWriteWhat[p])

// Rules beside the table, in the handlers (control/fsets_110_159.cpp,
// control/fsets_160_337.cpp): F 110 needs F 60 1 before it; F 130's window
// lies within the G 1 sizes in order; F 131, F 237, F 263, F 317, F 318 and
// F 337 store at the place their first values name; F 131, F 132, F 139,
// F 159, F 237, F 238, F 242, F 246, F 256, F 269, F 287, F 289 and F 337
// have refusal lines of their own; F 200 reads two more values in mode 2 and
// F 287 two in mode 6, where the maximum factor is at least the minimum;
// F 206 limits the thread count to the runtime's; F 218's second value may be
// missing; F 235 warns about F 206; F 237 refuses a discharge of 0; F 260
// needs F 37 2 or 3; F 261 needs a relaxation below 1 for the options 11 to
// 15; F 293 starts the residual file; F 298 marks an OpenFOAM case; F 308
// stores the MPI rank + 1; F 329 reads up to 20 switches and stops at the
// first outside 0 to 99; F 337 needs F 308.
constexpr ValueField kFields[] = {
    // F 110 to 159.
    fReal(110, 1, "MaxProfileExponent", FSets.MaxProfileExponent, 2.0, 0, kHigh, "", kProfileWhat),
    fReal(110, 2, "MinProfileFactor", FSets.MinProfileFactor, 0.01, 0, 1, "", kProfileWhat),
    fInt(111, 1, "SedFormulaHookFlag", FSets.SedFormulaHookFlag, 0, 0, 1, "",
         "1 makes the sediment loop call an empty routine in place of the bed-concentration formula"),
    fInt(112, 1, "InitialRegridFlag", FSets.InitialRegridFlag, 0, 0, 100, "",
         "1 regenerates the grid and its geometry from the water level of the koordina file at the start"),
    fInt(113, 1, "FluxSchemeGiven", FSets.FluxSchemeGiven, 0, 0, 100, "",
         "the variant of the face-flux interpolation, 1 to 8 (4 limits the correction to 0.2 of the flux); the "
         "convergence check switches it between 0 and 7 when it resets a diverging solution, and the given value "
         "is restored when the flow solvers end; above 8 (and 0 with F 69's sixth value below 0) only with F 69's "
         "sixth value above 0, the density-corrected interpolation: without it no face flux would be computed "
         "from the velocities and the converged flow would depend on the relaxation (0.39 or 1.57 m/s in one "
         "cell of a channel), so the run is refused when the control file has been read"),
    fInt(114, 1, "PressureGradientScheme", FSets.PressureGradientScheme, 0, 0, 100, "",
         "the variant of the pressure-gradient source, 3 to 7 (5 and 6 are set for the two blocks of a coupled "
         "pair); 20 fills the bottom-cell neighbours of cells without a side neighbour; with the weight of the "
         "water in the vertical momentum (F 181 1 to 3) the forces take the piezometric pressure, and 8 is "
         "refused when the flow computation starts"),
    fInt(115, 1, "VegetationOption", FSets.VegetationOption, 0, 0, 500, "",
         "above 0 the vegetation file is read and vegetation drag and porosity enter the momentum equations, each "
         "component's drag with the cell's speed: 1 in the centre coefficient, 2 as a source and not in the W "
         "equation (a drag that outweighs the flow's coefficients stalls it where 1 converges)"),
    fInt(116, 1, "Surface2DLLOption", FSets.Surface2DLLOption, 0, 0, kHigh, "",
         "1 to 9 make the free-surface update use the two-dimensional level method; 2, 3 and 4 change its "
         "coefficients"),
    fInt(120, 1, "F120Int1", FSets.F120Int1, 0, 0, kHigh, "",
         "any accepted value sets the wall-law form of F 15 to 1000, for which none of the F 15 forms applies (a "
         "later F 15 sets it anew); the value itself is not used"),
    fInt(121, 1, "SkipTurbSourcesFlag", FSets.SkipTurbSourcesFlag, 0, 0, kHigh, "",
         "above 0 the sources of k and epsilon leave out production and sink; the vertical eddy viscosity still "
         "follows the horizontal one: kept at its value when the run began, it made a run continued from its "
         "results take another one than the run it continued"),
    fInt(125, 1, "F125Int1", FSets.F125Int1, 0, 0, kHigh, "", kUnused),
    fInt(126, 1, "SkipZoneFluxFlag", FSets.SkipZoneFluxFlag, 0, 0, kHigh, "",
         "above 0 no fluxes are added through the nested-block boundary records, and the geometry marks the "
         "blocks of nesting level 1 in place of the donor search"),
    fInt(128, 1, "PressureAfterSurfaceOption", FSets.PressureAfterSurfaceOption, 0, kLow, kHigh, "",
         "after the free-surface update: -1 sets all pressures to 0; 2 raises the pressure of columns with "
         "supercritical flow to a minimum; 1 sets the pressures to 0 at every iteration of the sediment loop"),
    fInt(129, 1, "GeoInterpMethod", FSets.GeoInterpMethod, 0, 0, kHigh, "",
         "bed interpolation from scattered bed points: 0 inverse-distance weights of the nearest point in each of "
         "four quadrants, 1 linear between pairs of them"),
    noneByDefault(fInt(130, 1, "NestI1", FSets.NestI1, 0, 2, kHigh, "", kNestWhat)),
    noneByDefault(fInt(130, 2, "NestI2", FSets.NestI2, 0, 2, kHigh, "", kNestWhat)),
    noneByDefault(fInt(130, 3, "NestJ1", FSets.NestJ1, 0, 2, kHigh, "", kNestWhat)),
    noneByDefault(fInt(130, 4, "NestJ2", FSets.NestJ2, 0, 2, kHigh, "", kNestWhat)),
    fUnstored(131, 1, "n", kI, 1, 1, MaxCohesionIndex, "", kCohesionWhat),
    fUnstored(131, 2, "Cohesion[n]", kR, 0, 0, kHigh, "N/m2", kCohesionWhat),
    fReal(132, 1, "LimitFroude", FSets.LimitFroude, 0, 0, kHigh, "",
          "above 0.5 the free-surface and bed routines use the depth (u^2 + v^2) / (LimitFroude^2 x 9.81) of this "
          "Froude number; a negative value has a refusal line of its own"),
    fInt(134, 1, "NoBedLayers", FSets.NoBedLayers, 2, 2, 50, "",
         "the number of bed layers; the bedres file takes the layout of several layers"),
    fInt(135, 1, "SurfaceSlopeForceFlag", FSets.SurfaceSlopeForceFlag, 0, 0, kHigh, "",
         "above 0 the U and V equations of every cell get a force from the slope of the water surface above it"),
    fReal(136, 1, "EdgeSlope", FSets.EdgeSlope, 0, 0, kHigh, "",
          "above 1e-20 the pressure of edge cells of one-cell columns is set from the neighbour's pressure and "
          "this slope"),
    fInt(137, 1, "MultiNeighbourFlagGiven", FSets.MultiNeighbourFlagGiven, 0, 0, kHigh, "",
         "above 0 neighbouring columns may have different numbers of cells, so that a cell may have several "
         "neighbours on one side"),
    fReal(138, 1, "MinKinen", FSets.MinKinen, 1e-20, 0, kHigh, "m2/s2",
          "the lower limit of the turbulent kinetic energy after each solution of k and in the wall laws"),
    fReal(139, 1, "MinUplus", FSets.MinUplus, 1.0, 0, kHigh, "", kUplusWhat),
    fReal(139, 2, "MinUplus2", FSets.MinUplus2, 1.0, 0, kHigh, "", kUplusWhat),
    fInt(140, 1, "F140Int1", FSets.F140Int1, 0, 0, kHigh, "", kUnused),
    fReal(141, 1, "F141Real1", FSets.F141Real1, 0, 0, kHigh, "", kUnused),
    fInt(143, 1, "SurfacePresAveraging", FSets.SurfacePresAveraging, 0, 0, kHigh, "",
         "1 or more sums the top-cell pressure of each column between two free-surface updates, which then use "
         "the mean (2, or fewer than two samples) or a least-squares line through the samples"),
    fInt(144, 1, "BedSmoothOption", FSets.BedSmoothOption, 0, 0, kHigh, "", kBedSmoothWhat),
    fReal(144, 2, "BedSmoothCoef", FSets.BedSmoothCoef, 0, kLow, kHigh, "", kBedSmoothWhat),
    fInt(147, 1, "NoExtrapolationSweeps", FSets.NoExtrapolationSweeps, 20, 0, kHigh, "",
         "the number of sweeps that fill new water columns of a regenerated grid from their neighbours"),
    fInt(147, 2, "RegridInterpMethod", FSets.RegridInterpMethod, 2, kLow, kHigh, "",
         "the copy of the old grid kept for the interpolation: 0 the cell-centre heights, 2 the half heights, 1 "
         "none"),
    fInt(147, 3, "ExtrapolationOption", FSets.ExtrapolationOption, 1, kLow, kHigh, "",
         "the filling of new columns: 2 all variables, otherwise the pressure-based filling (0 also adds a hint "
         "to the extrapolation report)"),
    fReal(147, 4, "NewCellVelFactor", FSets.NewCellVelFactor, 0.2, 0, kHigh, "",
          "factor on the velocities of the filled cells"),
    fReal(147, 5, "NewCellKFactor", FSets.NewCellKFactor, 1.0, 0, kHigh, "", "factor on k of the filled cells"),
    fReal(147, 6, "NewCellEpsFactor", FSets.NewCellEpsFactor, 1.0, 0, kHigh, "",
          "factor on epsilon of the filled cells"),
    noneByDefault(fReal(148, 1, "MaxSurfaceSlope", FSets.MaxSurfaceSlope, -0.1, 0, kHigh, "",
                       "above 0 the free-surface routines limit the level of a grid point to the level of its "
                       "neighbour plus this slope times the horizontal distance; the default switches the limit "
                       "off")),
    fReal(149, 1, "ViscVertFactor", FSets.ViscVertFactor, 1.0, 0, kHigh, "", kViscFactorWhat),
    fReal(149, 2, "ViscHorizFactor", FSets.ViscHorizFactor, 1.0, 0, kHigh, "", kViscFactorWhat),
    fInt(150, 1, "F150Int1", FSets.F150Int1, 0, 0, kHigh, "", kUnused),
    fInt(150, 2, "KappaConstFlag", FSets.KappaConstFlag, 0, 0, kHigh, "",
         "non-zero keeps the von Karman constant 0.4 near the bed in place of 0.4 / (1 + 2.5 c) with the sediment "
         "concentration c"),
    fInt(152, 1, "NoFlowLevels", FSets.NoFlowLevels, 0, 0, 10, "",
         "1 or more runs the multi-level flow solution of task letter W and the sediment loop on that many grid "
         "levels, rebuilt after each bed change. It refuses F 168 above 0 (the solvers' multigrid levels would "
         "take over its level links) and a moving steady surface (F 36 with K 2 1), naming them. With the plain "
         "coupling (F 168 0, K 3 0.8 0.8 0.8 0.3 0.8 0.8) a straight channel of 40 x 10 x 10 cells converged in 9 "
         "cycles with F 152 2 (7.6 s) and 10 with F 152 3 (9.1 s), where F 152 0 had not converged in 3000 "
         "iterations (9.2 s); the recommended lines without levels converged in 0.5 s, to the same field"),
    fInt(153, 1, "ResFieldFlag", FSets.ResFieldFlag, 1, 0, 10, "",
         "1 keeps per-cell residual fields of U, V, W, the pressure correction, k and epsilon for the divergence "
         "report"),
    fInt(154, 1, "SurfaceSmoothingOption", FSets.SurfaceSmoothingOption, 0, 0, kHigh, "", kSurfaceSmoothWhat),
    fReal(154, 2, "SurfaceSmoothingWeight", FSets.SurfaceSmoothingWeight, 0, kLow, kHigh, "",
          kSurfaceSmoothWhat),
    fInt(156, 1, "PauseFlagGiven", FSets.PauseFlagGiven, 0, 0, kHigh, "",
         "a pause point (1 and 2 around grid building, 3 and 4 around the corrections, 5 and 6 around the "
         "interpolation onto a changed grid, 11 the surface update, 12 the sediment loop; 100, 101 and 103 move "
         "it): the log gets the line \"PauseFlag = n\" there and the run goes on; 0 none"),
    fInt(157, 1, "F157Int1", FSets.VelocityCorrectionVariant, 0, 0, kHigh, "",
         "a variant of the velocity and pressure correction of the flow solver; F 36 11 sets it to 30"),
    fInt(159, 1, "F159Int1", FSets.FixedColumnSweeps, 1, 0, kHigh, "",
         "1 runs 30 sweeps of the removal of isolated water columns in the grid generator"),
    fInt(159, 2, "F159Int2", FSets.DryLineVariant, 0, 0, kHigh, "",
         "variants of the correction of dry grid lines and of the removal of isolated columns"),
    fInt(159, 3, "F159Int3", FSets.StandingColumnClip, 0, 0, kHigh, "", "1 runs an extra pass of the dry-line correction"),
    fInt(159, 4, "F159Int4", FSets.ColumnSettling, 1, 0, kHigh, "",
         "1 repeats the removal of isolated columns until the cell count stops changing, 2 runs a further pass of "
         "the dry-line correction; the sand slide reads it too"),
    fInt(159, 5, "F159Int5", FSets.CornerLevelRule, 0, 0, kHigh, "",
         "1 to 5 select the distribution of the corner levels in the grid algorithms of the F 64 8 family; 1 and 5 "
         "also add passes; a refusal names the defaults \"1 0 0 1 0\""),

    // F 160 to 219.
    fInt(160, 1, "ErosionAvailOption", FSets.ErosionAvailOption, 0, 0, kHigh, "",
         "non-zero limits the pick-up from each bed cell by the sediment available in its 3 x 3 neighbourhood, "
         "weighted 4 for the centre, 2 for the sides and 1 for the corners"),
    fReal(162, 1, "MinColumnDepth", FSets.MinColumnDepth, 0, kLow, kHigh, "m",
          "the least mean depth for a water column to keep its cells with F 64 13 (twice the value with F 64 112)"),
    fInt(163, 1, "F163Int1", FSets.CornerLimitOption, 0, kLow, kHigh, "",
         "limits of the bed move at the four corners of a column: 2 none; 1 limits a rise by the water depth; a "
         "lowering is limited by the height above the non-erodible level unless the value is 2"),
    fInt(164, 1, "SolverMethod", FSets.SolverMethod, 0, kLow, kHigh, "",
         "linear solver: 20 and below the point-iterative sweeps; above 20 the general linear-system solver and "
         "its numbered methods (27 to 33 among them)"),
    fInt(165, 1, "F165Int1", FSets.CellsNumberedDownwards, 0, kLow, kHigh, "",
         "the order of the cell numbers of a block: 0 with the j lines ascending, other values descending"),
    fInt(166, 1, "SurfaceRegridFlag", FSets.SurfaceRegridFlag, 0, kLow, kHigh, "",
         "in transient sediment runs the grid is regenerated after a surface update only with 1 (always in steady "
         "runs and in MPI block mode)"),
    fInt(168, 1, "NoMultigridLevels", FSets.NoMultigridLevels, 0, kLow, kHigh, "",
         "the number of multigrid levels; above 0 the K 5 solver choices 10 to 12 become active"),
    fInt(169, 1, "HidingOption", FSets.HidingOption, 0, kLow, kHigh, "", kHidingWhat),
    fReal(169, 2, "HidingExponent", FSets.HidingExponent, 0, kLow, kHigh, "", kHidingWhat),
    fInt(170, 1, "FastSolverFlag", FSets.FastSolverFlag, 0, kLow, kHigh, "",
         "1 or more: task letter W and the sediment loop use the fast flow solver; 1 without threads the coupled "
         "five-variable equation solver; it moves no level of the per-block surface methods (F 36 1, 11 to 19) nor "
         "of the kinematic levels (F 36 50), which a run under it whose surface moves refuses at its start; it "
         "applies no consistent coupling (F 171 1), so the recommended K 3 lines' unrelaxed pressure correction "
         "diverges under it: under a fixed surface the same line with the pressure correction relaxed 0.3 "
         "converges (K 3 0.9 0.9 0.9 0.3 0.9 0.9 on examples/channel in 56 outer iterations, the default "
         "relaxation in 153), under a moving surface the default relaxation did better (the backwater example: "
         "331 outer iterations, 576 with K 3 0.9 0.9 0.9 0.3 0.6 0.6)"),
    fInt(171, 1, "CouplingOption", FSets.CouplingOption, 0, 0, 5, "",
         "pressure-velocity coupling: 0 the plain SIMPLE loop, 1 to 5 five variants; 1, the consistent coupling, "
         "uses 1 / (Ap - sum of the neighbour coefficients) and pressure relaxation 1 (K 3), the recommended "
         "setting for steady channels with the multigrid step of the pressure correction (performance.md, "
         "\"Recommended settings\"); that pressure relaxation is for 1 alone: 0 and 3 add the relaxed "
         "correction to the pressure and diverge with 1 (the option sweep's channel converges with K 3 0.7 0.7 "
         "0.7 0.3 0.7 0.7); 2, 4 and 5 take the pressure from their pressure equation, solved for the change of "
         "the pressure with the sweeps of K 4 (the default 2 suffice); 2 (the SIMPLE corrections after the momentum "
         "step) and 5 (the velocities from the pressure alone, no momentum solution) take the change whole, and "
         "converge on the option sweep's channel with K 3 0.7 0.7 0.7 0.3 0.7 0.7 and with K 3 0.9 0.9 0.9 1 0.9 "
         "0.9 to the field of 1; 4 corrects no velocities, so its pressure takes K 3's pressure relaxation: it "
         "converges there with 0.3 under velocity relaxations of 0.5 to 0.9, diverges with 1 and with 0.5 under "
         "0.8 or 0.9, and its divergence message names the factor; under a moving surface (F 36 5) the three "
         "hold the water of the option sweep's flood wave and surveyed bend (validation.md)"),
    fInt(172, 1, "F172Int1", FSets.DepthRatioShear, 0, 0, kHigh, "", kBedFormWhat),
    fReal(172, 2, "F172Real1", FSets.DepthRatioCap, 2.0, kLow, kHigh, "", kBedFormWhat),
    fReal(172, 3, "F172Real2", FSets.DepthRatioExponent, 7.0 / 3.0, kLow, kHigh, "", kBedFormWhat),
    fInt(174, 1, "CyclicInterval", FSets.CyclicInterval, 0, kLow, kHigh, "",
         "1 or more: cyclic inflow, the inflow profiles of velocity, k and epsilon are taken from the downstream "
         "cross-section of block 1 (in a chain of processes, of the last process's block: the reach's end) every "
         "that many iterations (or from the side file cyclic, which is read); with 1 the "
         "inflow's mass is spread over its faces by area, with 2 or more by the cyclic velocity profile as well; a "
         "profile taken where the cross-section carries no flow yet (a start from rest) lets the inflow in evenly "
         "until the next take; the profile held is written beside each result (result.cyclic) and a run continued "
         "from them goes on with it"),
    fReal(175, 1, "SurfaceRelaxation", FSets.SurfaceRelaxation, 0.1, kLow, kHigh, "",
          "relaxation of the vertical move of the water surface in the free-surface methods 1 and 11 to 17"),
    fInt(176, 1, "SideFrictionOption", FSets.SideFrictionOption, 0, kLow, kHigh, "", kSideFrictionWhat),
    fReal(176, 2, "SideFrictionCoeff", FSets.SideFrictionCoeff, 0, kLow, kHigh, "", kSideFrictionWhat),
    fUnstored(177, 1, "F177Int1", kI, 0, kLow, kHigh, "", kUnused),
    fInt(178, 1, "F178Int1", FSets.SurfaceLimiterOption, 0, kLow, kHigh, "",
         "1 to 4 select a pass over the columns after the level change of the free-surface methods 1 and 11 to 17"),
    fInt(179, 1, "F179Int1", FSets.SurfaceDirectionalWeights, 1, kLow, kHigh, "", kF179What),
    fInt(179, 2, "F179Int2", FSets.SurfaceFroudeWeighting, 0, kLow, kHigh, "", kF179What),
    fInt(180, 1, "F180Int1", FSets.OutflowGroupSpread, 0, kLow, kHigh, "",
         "continuity source: 1 and 3 select two treatments of the inflow groups"),
    fInt(181, 1, "GravityOption", FSets.GravityOption, 0, kLow, kHigh, "",
         "1 to 3 put the weight of the water into the vertical momentum (hydrostatic start pressure, piezometric "
         "pressure forces; a one-cell column carries no weight); non-zero also stops the shift of the pressure to "
         "the reference cell; F 36 1 or 11 to 17 set it to 1, the later data set wins"),
    fInt(182, 1, "SlopeCorrectionOption", FSets.SlopeCorrectionOption, 0, kLow, kHigh, "",
         "bed-slope correction of the critical shear stress with the F 109 constants: 1 to 8 in four pairs, the "
         "odd value at every bed cell, the even one where its condition holds; the F 7 letter B sets 1"),
    fInt(183, 1, "F183Int1", FSets.F183Int1, 0, kLow, kHigh, "",
         "1 to 99 write the pressure-correction coefficients to a debug file (1 once); non-zero stops the shift "
         "of the pressure to the reference cell; 2 also skips a dry-line pass of the grid generator; 99 (and 1 "
         "once a cell is dumped) stops the flow computation at its next convergence check, for debugging: the "
         "log says so and the run ends with status 1, its flow not converged"),
    fInt(184, 1, "F184Int1", FSets.BoundedCorrectionArea, 0, kLow, kHigh, "",
         "1 bounds the face area of the pressure-correction coefficients from below by 0.05 times the vertical "
         "areas of the two cells"),
    fInt(185, 1, "F185Int1", FSets.WallCellValuesFixed, 0, kLow, kHigh, "", kF185What),
    fReal(185, 2, "F185Real1", FSets.SurfaceEpsilonDivisor, 0.43, kLow, kHigh, "", kF185What),
    fInt(186, 1, "VerticalTdmaFlag", FSets.VerticalTdmaFlag, 0, kLow, kHigh, "",
         "1 adds vertical tridiagonal sweeps to the flow solver"),
    fInt(187, 1, "BoundaryLevelOption", FSets.BoundaryLevelOption, 0, kLow, kHigh, "",
         "levels of boundary grid points in the free-surface update: 1 copies wet levels to dry neighbours, above "
         "1 sets them over that many cells next to the G 62 group, -1 uses the F 250 group"),
    fInt(188, 1, "SedimentBlock", FSets.SedimentBlock, 0, kLow, kHigh, "",
         "cells of the sediment computation: 0 all, -1 all active blocks (the nested blocks, or every block of a grid "
         "without one), n block n only; a block the grid does "
         "not have is refused when the sediment computation starts"),
    fReal(191, 1, "BlockMatchTolerance", FSets.BlockMatchTolerance, 1e-5, kLow, kHigh, "m",
          "the largest coordinate difference at which two block edges are taken as one when blocks are joined"),
    fReal(192, 1, "DepthScaleFactor", FSets.DepthScaleFactor, 1.0, kLow, kHigh, "",
          "the cell count of a column is scaled by depth x value / greatest depth in the grid generators"),
    fReal(193, 1, "MinSurfaceArea", FSets.MinSurfaceArea, 1e-8, kLow, kHigh, "m2",
          "the geometry closes every surface whose area is below this value"),
    fInt(198, 1, "SandSlideFlag", FSets.SandSlideFlag, 0, kLow, kHigh, "",
         "above 0 the bed change slides over-steep bed slopes after each bed change"),
    noneByDefault(fInt(200, 1, "ResidualNormMode", FSets.ResidualNormMode, 0, 1, kHigh, "",
                      "the residual normalisation of the flow solver: 0 (the default) derives k and epsilon at the "
                      "inflow and the normalisation from the group discharges; 1 takes the inflow k and epsilon "
                      "from the next two values; 2 also reads two more values and takes all four as the "
                      "normalisation of the k, epsilon, momentum and continuity residuals; modes above 2 read nothing "
                      "more; the residuals are divided by the normalisations, so a value below 1e-10 is refused (0 "
                      "stopped the run as 'residual not set')")),
    fReal(200, 2, "ResidualNormK", FSets.ResidualNormK, 1e-4, kLowestResidualNorm, kHigh, "",
          "k at the inflow (mode 1) or the normalisation of its residual (mode 2)"),
    fReal(200, 3, "ResidualNormEps", FSets.ResidualNormEps, 1e-4, kLowestResidualNorm, kHigh, "",
          "epsilon at the inflow (mode 1) or the normalisation of its residual (mode 2)"),
    conditional(fReal(200, 4, "ResidualNormMom", FSets.ResidualNormMom, 0.001, kLowestResidualNorm, kHigh, "",
                      "mode 2 only: the normalisation of the momentum residuals")),
    conditional(fReal(200, 5, "ResidualNormCont", FSets.ResidualNormCont, 0.001, kLowestResidualNorm, kHigh,
                      "",
                      "mode 2 only: the normalisation of the continuity residual")),
    fInt(201, 1, "NoVegVariables", FSets.NoVegVariables, 1, 1, 5, "", kVegWhat),
    fInt(201, 2, "NoVegLevels", FSets.NoVegLevels, 4, 1, kHigh, "", kVegWhat),
    fInt(201, 3, "NoVegTimeSteps", FSets.NoVegTimeSteps, 1, 1, kHigh, "", kVegWhat),
    fInt(202, 1, "InflowProfileOption", FSets.InflowProfileOption, 0, 0, kHigh, "", kInflowProfileWhat),
    fReal(202, 2, "InflowRoughness", FSets.InflowRoughness, 0, 0, kHigh, "m", kInflowProfileWhat),
    fInt(203, 1, "F203Int1", FSets.BlockedFaceLimit, 0, kLow, kHigh, "",
         "1, 2, 3 select treatments of the pressure at faces next to blocked-out cells; 4 a pass over them in the "
         "flux computation"),
    fReal(204, 1, "F204Real1", FSets.BedNormalAveragingDistance, 0, kLow, kHigh, "m",
          "from 1e-7 up the van Rijn routine averages its near-bed value over the cells within this distance from "
          "the bed"),
    fInt(205, 1, "ErosionFactorOption", FSets.ErosionFactorOption, 0, kLow, kHigh, "",
         "erosion factor of the bed change: 1.0 for 1, 0.5 for 2, 0.1 for 3; 1 to 10 also select branches for "
         "lowered columns; they shape where within a column its change goes, each column still moving by its "
         "whole change; 1 to 4 by the corners' bed levels as the step began (4: the highest corner takes nearly all "
         "of an erosion, the lowest of a deposition, the others what it cannot), corners within a grain of the "
         "finest size counting as level, a level column spreading as with 0; refused after reading together with "
         "F 255"),
    fInt(206, 1, "NoThreads", FSets.NoThreads, 0, kLow, kHigh, "",
         "the number of threads of every parallel loop and of the parts of the cell and surface ranges, at most "
         "what the runtime offers (logged); 0 and below run the loops serially on one thread"),
    fInt(208, 1, "SecondOrderTimeFlag", FSets.SecondOrderTimeFlag, 0, kLow, kHigh, "",
         "above 0 transient runs take the second-order backward time derivative of U, V, W, k and epsilon, (3 u - "
         "4 u_n + u_n-1) / (2 dt), its error falling as dt squared once the steps converge (a closed basin 200 m x "
         "10 m x 2 m under a wind of 10 m/s from rest, 4 x 1 columns of 10 layers, u after 20 s at dt 1, 0.5 and "
         "0.25 s: differences falling 3.7 times in the top cell and 4.0 times in the bed cell, 2.0 times without "
         "it; the flat cells need the recommended solver settings of performance.md for the steps to converge); "
         "the first time step of a run, a step after the grid renumbered its cells, and the components take the "
         "first-order term. A transient run whose surface moves (K 2 with a free-surface method of F 36) is "
         "refused with it (-1, the reason in the log): the surface moves by a first-order step of each time step "
         "whatever the flow's time term, so a seiche stays first order (its differences fell 1.61 and 1.89 "
         "times); it serves under a fixed surface"),
    fReal(209, 1, "FixedMaxDepth", FSets.FixedMaxDepth, -1.0, kLow, kHigh, "m",
          "above 0 it replaces the greatest depth of the grid in the cell-count rule of the grid generator (in a "
          "chain, where every block otherwise counts against the greatest depth of the whole grid, give every "
          "process the same value)"),
    fUnstored(210, 1, "F210Int1", kI, 0, kLow, kHigh, "", kUnused),
    fInt(212, 1, "DiagnosticOption", FSets.DiagnosticOption, 0, 0, kHigh, "",
         "one extra output: 8 the fraction of sloping bed area and 9 a discharge check in rezizo.spe, 12 the file "
         "cellvol with the cells per level"),
    fUnstored(213, 1, "F213Int1", kI, 0, 0, kHigh, "", kUnused),
    fUnstored(213, 2, "F213Real2", kR, 0, kLow, kHigh, "", kUnused),
    fInt(214, 1, "F214Int1", FSets.BankShear, 0, 0, kHigh, "", kF214What),
    fReal(214, 2, "F214Real1", FSets.BankShearAngle, 0, kLow, kHigh, "degrees", kF214What),
    fReal(214, 3, "F214Real2", FSets.BankSlopeShear, 0, kLow, kHigh, "", kF214What),
    fReal(214, 4, "F214Real3", FSets.BankSpeedShear, 0, kLow, kHigh, "", kF214What),
    fReal(214, 5, "F214Real4", FSets.BankSpeedConc, 0, kLow, kHigh, "", kF214What),
    fInt(215, 1, "F215Int1", FSets.BankTurnShear, 0, 0, kHigh, "", kF215What),
    fReal(215, 2, "F215Real1", FSets.BankTurnShearCoef, 0, kLow, kHigh, "", kF215What),
    fInt(216, 1, "F216Int1", FSets.BankAddition, 0, 0, kHigh, "", kF216What),
    fReal(216, 2, "F216Real1", FSets.BankAdditionAngle, 0, kLow, kHigh, "degrees", kF216What),
    fInt(217, 1, "F217Int1", FSets.BankStepAddition, 0, 0, kHigh, "", kF217What),
    fReal(217, 2, "F217Real1", FSets.BankStepAdditionRate, 0, kLow, kHigh, "", kF217What),
    fReal(217, 3, "F217Real2", FSets.BankStepAdditionAngle, 0, kLow, kHigh, "degrees", kF217What),
    fInt(218, 1, "BugtrapIter", FSets.BugtrapIter, -10, kLow, kHigh, "", kBugtrapWhat),
    fInt(218, 2, "cellno", FSets.cellno, 0, kLow, kHigh, "", kBugtrapWhat),
    fInt(219, 1, "MaxFlush", FSets.MaxFlush, 0, kLow, kHigh, "",
         "how many times the convergence check may reset the variables to their saved values when the residual "
         "exceeds 5e8 and grows"),

    // F 220 to 279.
    fInt(221, 1, "ConvergeTransientFlag", FSets.ConvergeTransientFlag, 0, kLow, kHigh, "",
         "1 lets a transient flow computation stop as converged when the largest normalised residual falls below "
         "0.001"),
    fInt(222, 1, "EdgeBedOption", FSets.EdgeBedOption, 1, kLow, kHigh, "",
         "the bed at the open edges of outflow columns after a bed change: 1 takes back from the outlet side of an "
         "outflow column (the side the outflow group's faces pass, its bank corners included; a bank side is no "
         "part of it) the rise the step's bed change gave it (never below the level it had when "
         "the step began nor below the non-erodible level), 2 resets that side and 3 the whole outflow column to "
         "the bed level the grid was read with, in every F 37 mode; what they move is booked in the bed outflow "
         "defect; 0 none"),
    fInt(223, 1, "CoefficientCheck", FSets.CoefficientCheck, 0, kLow, kHigh, "",
         "1 checks the neighbour coefficients for negative values, 2 also the second-order coefficients"),
    fReal(224, 1, "SurfaceUpdateResidual", FSets.SurfaceUpdateResidual, 100, kLow, kHigh, "",
          "free-surface methods 2 to 10 but 6 update the surface only when the largest residual is below this; a "
          "negative value waits for a continuity residual below 0.001; a transient run says in its log at each time "
          "step whose update it skips; a transient run of F 36 = 5, whose pressure correction stores each step's "
          "water, updates below 1e6 as F 36 = 6 does"),
    fReal(225, 1, "GeoScale", FSets.GeoScale, 1.0, kLow, kHigh, "", kGeoWhat),
    fReal(225, 2, "GeoOffset", FSets.GeoOffset, 0, kLow, kHigh, "m", kGeoWhat),
    fInt(226, 1, "F226Int1", FSets.WaterSurfaceFluxPass, 0, kLow, kHigh, "",
         "1 runs the surface-velocity pass of the flux computation that free-surface method 50 runs; a steady "
         "run refuses it, as no time step turns the water it passes into a level, and so does a transient run "
         "under F 36 = 1, 2, 4, 7, 8 or 10, whose levels follow the top cells' pressures and keep none of it"),
    fInt(227, 1, "SurfacePointMethod", FSets.SurfacePointMethod, 1, kLow, kHigh, "",
                       "unstructured surface update (method 50): 1 a grid point's level moves by the mean of the "
                       "changes of the columns around it weighted by their areas, 2 a weighted interpolation by the "
                       "flow and its Froude number, shifted so that the corners keep the water the columns gained; "
                       "a value above 2 moves no grid point, and a transient run under method 50 refuses it; F 58 "
                       "sets it too"),
    fInt(229, 1, "WettingFrontOption", FSets.WettingFrontOption, 0, kLow, kHigh, "",
         "1 and 2 advance the wetting front in the free-surface update by one of two variants"),
    fInt(230, 1, "F230Int1", FSets.SteepSurfacePass, 0, kLow, kHigh, "",
         "1 runs a pass of the geometry over surfaces whose vertical area component is below 0.01"),
    fInt(231, 1, "CellCountSmoothFlag", FSets.CellCountSmoothFlag, 0, kLow, kHigh, "",
         "1: with F 64 3, 4 or 33 the cell counts of the columns are smoothed with their neighbours"),
    fInt(232, 1, "MaxSlopeClass", FSets.MaxSlopeClass, 1, kLow, kHigh, "", kSlopeClassWhat),
    fInt(232, 2, "F232Int2", FSets.StepFaceCleanUp, 0, kLow, kHigh, "", kSlopeClassWhat),
    fReal(232, 3, "SlopeClassThreshold", FSets.SlopeClassThreshold, 0, kLow, kHigh, "", kSlopeClassWhat),
    fInt(233, 1, "ColumnPressureOption", FSets.ColumnPressureOption, 0, kLow, kHigh, "",
         "1 to 7 select the pressure term of the level-correction equation; 6 and 7 use the mean pressure of each "
         "column"),
    fInt(234, 1, "F234Int1", FSets.HydrostaticOutflow, 0, kLow, kHigh, "",
         "with F 181 above 0, 1 and 2 select loops over the discharge groups in the continuity source"),
    fInt(235, 1, "F235Int1", FSets.TriangleVariant, 0, kLow, kHigh, "",
         "numbered special variants: 1, 5 and 21 of the transient term; 2, 3, 4 and 22 extra geometry passes; 7 "
         "halves the pressure-correction sources; 8 to 23 parallel paths of the flow solver; 10 to 13 local "
         "relaxation and flux variants (10 with F 244); 15 a point copy in the wet and dry point adjustment; 24 "
         "averages the eddy viscosity with its previous value; values other than 1, 5, 10 and 21 warn about F 206"),
    fInt(236, 1, "YieldBlockOption", FSets.YieldBlockOption, 0, kLow, kHigh, "", kYieldBlockWhat),
    fReal(236, 2, "YieldBlockViscosity", FSets.YieldBlockViscosity, 0, kLow, kHigh, "kg/(m s)", kYieldBlockWhat),
    fReal(236, 3, "YieldCohesion", FSets.YieldCohesion, 0, kLow, kHigh, "N/m2", kYieldBlockWhat),
    fReal(236, 4, "YieldFriction", FSets.YieldFriction, 0.8, kLow, kHigh, "", kYieldBlockWhat),
    fUnstored(237, 1, "g", kI, 1, 1, MaxDischargeGroups - 1, "", kGroupDischargeWhat),
    noneByDefault(fUnstored(237, 2, "GroupDischargeInput[g]", kR, -1, 1e-20, kHigh, "m3/s", kGroupDischargeWhat)),
    fInt(238, 1, "NestedLevelOption", FSets.NestedLevelOption, 0, 0, kHigh, "", kNestedLevelWhat),
    fReal(238, 2, "NestedLevel", FSets.NestedLevel, -2e4, -2e4, kHigh, "m", kNestedLevelWhat),
    fInt(239, 1, "SurfaceLineSweeps", FSets.SurfaceLineSweeps, 50, 0, kHigh, "", kSurfaceSweepsWhat),
    fInt(239, 2, "SurfacePointSweeps", FSets.SurfacePointSweeps, 350, 0, kHigh, "", kSurfaceSweepsWhat),
    fInt(241, 1, "NestedTopNoBoundary", FSets.NestedTopNoBoundary, 0, 0, kHigh, "",
         "1 leaves the top surfaces of nested blocks out of the nested-block boundary surfaces; above 0 also an "
         "extra geometry pass over block 1"),
    fInt(242, 1, "BedCornerIterMax", FSets.BedCornerIterMax, 100, 1, kHigh, "",
         "the largest number of rounds in which the bed change passes the part of a column's move beyond a corner "
         "limit on to the other corners; a missing value and one below 1 have refusal lines of their own"),
    fReal(244, 1, "FlaggedCellRelax", FSets.FlaggedCellRelax, 0.5, 0, 1, "", kFlaggedWhat),
    fReal(244, 2, "F244Real2", FSets.TriangleFluxRelaxation, 0.8, 0, 1, "", kFlaggedWhat),
    fInt(245, 1, "F235Int1", FSets.TriangleVariant, 0, kLow, kHigh, "", kF245What),
    fInt(245, 2, "F245Int2", FSets.FreeCornerToNearerLine, 0, kLow, kHigh, "", kF245What),
    fUnstored(245, 3, "F245Int3", kI, 0, kLow, kHigh, "", kF245What),
    fInt(246, 1, "DepthLimitMode", FSets.DepthLimitMode, 1, kLow, kHigh, "", kDepthLimitWhat),
    fInt(246, 2, "CriticalDiagonalMode", FSets.CriticalDiagonalMode, 0, kLow, kHigh, "", kDepthLimitWhat),
    fInt(246, 3, "SupercriticalDepthMode", FSets.SupercriticalDepthMode, 0, kLow, kHigh, "", kDepthLimitWhat),
    fReal(246, 4, "LevelCorrLimit", FSets.LevelCorrLimit, 0.1, kLow, kHigh, "m", kDepthLimitWhat),
    fReal(247, 1, "ElasticModulus", FSets.ElasticModulus, 6.5e7, 1e7, 5e8, "N/m2", kElasticWhat),
    fReal(247, 2, "PoissonRatio", FSets.PoissonRatio, 0.4, 0, 0.5, "", kElasticWhat),
    fInt(248, 1, "SlopeStabilityMethod", FSets.SlopeStabilityMethod, 0, kLow, kHigh, "",
         "task letter N: 1 the linear-elastic stresses, 2 the sand slide"),
    fInt(249, 1, "F249Int1", FSets.NonErodibleLevelLowered, 0, kLow, kHigh, "",
         "0 lets the unstruc reader set level values from the grid lines; other values skip that"),
    fInt(250, 1, "SurfaceRefGroup2", GSets.SurfaceRefGroup2, 0, 0, kHigh, "",
         "the discharge group whose surfaces give the reference of the water level (mean pressure, boundaries of "
         "the 2D level equations, F 187 -1); the fourth value of G 62 sets it too"),
    fInt(251, 1, "ShieldsCurveOption", FSets.ShieldsCurveOption, 0, 0, kHigh, "",
         "the fit of the Shields curve in the van Rijn routine, used where F 11's critical Shields parameter is "
         "at or below 0: 0 the default, 1, 2 and 3 alternatives. Every fit is taken at the grain Reynolds number "
         "of the flow, u* d / nu with u* from the bed shear of the computed flow, not at the critical one: the "
         "higher the shear, the lower the value (for 0.1 mm sand, fit 0 gives 0.046 under 1 Pa and 0.037 under "
         "4 Pa, where its value at the critical grain Reynolds number is 0.086); a fixed positive value in F 11 "
         "does not depend on the flow"),
    fReal(252, 1, "F252Real1", FSets.OutflowVelocityWeight, 0.9, 0, kHigh, "",
          "the weight that mixes a split by area and a split by velocity in the outflow bed coefficient and the "
          "continuity source"),
    fInt(253, 1, "BedCellExchangeFlag", FSets.BedCellExchangeFlag, 0, 0, kHigh, "",
         "1 makes the sediment equation solver give every bed cell an exchange source (serial)"),
    fReal(254, 1, "SurfaceBlendWeight", FSets.SurfaceBlendWeight, 0.5, kLow, kHigh, "",
          "free-surface method 17: the weight that blends the flux form and the kinematic form of the level change"),
    fInt(255, 1, "BedChangeMethod", FSets.BedChangeMethod, 0, 0, kHigh, "",
         "the bed change of the sediment loop: 0 column-wise, 1 ordered per column, 3 point-based, others move the "
         "bed points as 0 does but without a grid update (the cells keep their starting bed, as with F 68 2); 1 "
         "and above are refused after reading with F 144, F 205 or F 266"),
    fReal(256, 1, "MaxBedConc", FSets.MaxBedConc, 0.1, 0, kHigh, "",
          "the upper limit of the equilibrium bed concentration of the van Rijn routine; a missing value has a "
          "refusal line of its own"),
    fInt(257, 1, "DebugDumpFlagGiven", FSets.DebugDumpFlagGiven, 0, 0, kHigh, "",
         "above 0 the cell debug dump of the flow solver, after which result.csh and unstruc.dbg are written in "
         "place of the result files"),
    fInt(258, 1, "SkipPressureSolve", FSets.SkipPressureSolve, 0, 0, kHigh, "",
         "non-zero skips the solution of the pressure-correction equation and the face-pair block of the "
         "correction"),
    fInt(259, 1, "F259Int1", FSets.ElasticForm, 9, 0, kHigh, "",
         "the variant of the stress computation of task letter N: 9 (the default) the normal and shear stiffness "
         "of the cells, 5 the shear modulus over the horizontal area (softer: a larger settlement), 4 the form 9 "
         "coefficients, the vertical ones with the confined modulus lambda + 2 mu in place of E / (1 - nu^2), "
         "with the stresses of Lame's law (lambda + 2 mu times the strain along a stress, lambda "
         "times the strain across it: a body held sideways carries its weight, and nu / (1 - nu) of it across), "
         "any other value the form 9 coefficients with the "
         "shear-modulus stresses; letter N refuses 2, whose coefficients come from a stress flux that a body at "
         "rest does not have, and ends a run whose displacements exceed the body's height (form 4 with a Poisson "
         "ratio of 0.4 does)"),
    fUnstored(260, 1, "F260Int1", kI, 0, 0, kHigh, "",
              "not used; 1 or more logs that it needs F 37 2 or 3 before it"),
    fInt(261, 1, "NestCouplingOption", FSets.NestCouplingOption, 0, 0, kHigh, "", kNestCouplingWhat),
    fReal(261, 2, "NestCouplingRelax", FSets.NestCouplingRelax, 0.5, 0, kHigh, "", kNestCouplingWhat),
    fInt(262, 1, "GroundwaterOption", FSets.GroundwaterOption, 0, 0, kHigh, "", kGroundwaterWhat),
    fReal(262, 2, "GroundwaterConductance", FSets.GroundwaterConductance, 0.01, 0, kHigh, "",
          kGroundwaterWhat),
    fUnstored(263, 1, "g", kI, 1, 1, MaxDischargeGroups - 1, "", kBoundaryTypeWhat),
    noneByDefault(fUnstored(263, 2, "GroupBoundaryTypeInput[g]", kI, -1, 0, kHigh, "", kBoundaryTypeWhat)),
    fInt(264, 1, "PorosityOption", FSets.PorosityOption, 0, kLow, kHigh, "",
         "-1 computes the solid fraction of each bed layer from the spread of its grain sizes; other values keep "
         "F 26"),
    fReal(265, 1, "DxxFraction", FSets.DxxFraction, 0.5, 0.001, 0.999, "",
          "the fraction of the grain-size distribution shown as the grain-size output D<nn> of the plot writers, "
          "nn being 100 x the value"),
    fInt(266, 1, "SeepageFailureFlag", FSets.SeepageFailureFlag, 0, 0, kHigh, "", kSeepageWhat),
    fReal(266, 2, "SeepageFailureFactor", FSets.SeepageFailureFactor, 0.65, 0, kHigh, "", kSeepageWhat),
    fReal(266, 3, "SeepageResistance", FSets.SeepageResistance, 0, 0, kHigh, "", kSeepageWhat),
    fUnstored(267, 1, "F267Int1", kI, 0, 0, kHigh, "", kUnused),
    fInt(268, 1, "PlotBlock", FSets.PlotBlock, 0, 0, kHigh, "",
         "the blocks of the plot files: the Tecplot plan takes block n above 1; the ParaView plan with 1 the last "
         "nested block; the Tecplot 3D file all blocks with 0, those not nested with 1, the nested ones with 2"),
    fInt(269, 1, "OmpSwitches[10]", GSets.OmpSwitches[10], 1, 0, kHigh, "", kSerialWhat),
    fInt(269, 2, "OmpSwitches[11]", GSets.OmpSwitches[11], 1, 0, kHigh, "", kSerialWhat),
    fInt(270, 1, "SandSlideOption", FSets.SandSlideOption, 0, 0, kHigh, "", kSandSlideWhat),
    noneByDefault(fReal(270, 2, "SandSlideSlope2", FSets.SandSlideSlope2, 0, 0.01, 70, "", kSandSlideWhat)),
    fReal(270, 3, "SandSlideSlope", FSets.SandSlideSlope, 1.0, 0.01, 70, "", kSandSlideWhat),
    fInt(271, 1, "BedChangeContinuity", FSets.BedChangeContinuity, 0, 0, kHigh, "",
         "above 0 the rate of the bed change enters the continuity source and the surface update; 1 and 2 select "
         "variants of the pressure correction, 3 and 4 store the surface solution; 1 and 2 in a sediment run "
         "need a moving surface (F 36 above 0, or F 85 1): under a fixed one the flow stopped on the bed change "
         "as its continuity defect, so they are refused there; they are refused with F 36 50 in a transient "
         "run too, whose levels already move by the water each column gains: their own level change would be "
         "counted on top of it (the flood wave kept 99.21 of its 100 m3)"),
    fInt(272, 1, "ProductionForm", FSets.ProductionForm, 0, 0, kHigh, "",
         "the form of the velocity gradients in the production term of the turbulence model"),
    fInt(273, 1, "F273Int1", FSets.SideWallShear, 0, 0, kHigh, "",
         "1, 4 and 5 select variants of the wall shear at side walls"),
    fInt(274, 1, "BedAngleFileFlagGiven", FSets.BedAngleFileFlagGiven, 0, 0, kHigh, "",
         "above 0 the unstruc reader reads the file bedangle of per-bed-cell slope constants; above 1 they replace "
         "the F 109 constants in the van Rijn routine and the sand slide"),
    fReal(275, 1, "KEpsC1", FSets.KEpsC1, 1.44, 0, kHigh, "", kKEpsWhat),
    fReal(275, 2, "KEpsC2", FSets.KEpsC2, 1.92, 1, kHigh, "", kKEpsWhat),
    fInt(276, 1, "F276Int1", FSets.UnstrucGroupLevels, 1, 0, kHigh, "",
         "1 selects how the unstruc reader sets a per-cell level value"),
    fInt(277, 1, "F277Int1", FSets.BedLayerDefectKept, 0, 0, kHigh, "",
         "above 0 the sediment loop combines a per-bed-cell value with the size fractions of the top bed layer"),
    fInt(278, 1, "FaceFactorVariant", FSets.FaceFactorVariant, 0, 0, kHigh, "",
         "with free-surface method 7, 0 to 7 select the coefficient factor of the level equation"),
    fInt(279, 1, "F279Int1", FSets.BedShearFromNeighbours, 0, 0, kHigh, "",
         "in the van Rijn routine 1 bounds a cell's turbulence by the cell above, 2 takes neighbour values where "
         "the bottom surface is much smaller than the bed cell, 3 a further variant"),

    // F 280 to 337.
    fInt(280, 1, "ZoneOutflowBalance", FSets.ZoneOutflowBalance, 0, 0, kHigh, "",
         "0, 1 and 2 select how the fluxes through zone interfaces are balanced in the pressure correction"),
    fInt(281, 1, "F281Int1", FSets.BedFormViscosity, 0, 0, kHigh, "", kF281What),
    fReal(281, 2, "F281Real1", FSets.BedFormViscosityFactor, 1.0, 0, kHigh, "", kF281What),
    fInt(282, 1, "F282Int1", FSets.SurfaceSolutionUpwind, 0, 0, kHigh, "",
         "non-zero applies the level solution of the free-surface update with its upwind variant"),
    fInt(283, 1, "SupercriticalFaceDamping", FSets.SupercriticalFaceDamping, 0, 0, kHigh, "",
         "1 adds a term for columns of more than one cell to the 2D level-correction equation"),
    fInt(284, 1, "F284Int1", FSets.BedCellStorage, 0, 0, kHigh, "",
         "in transient runs with a free surface 1, 2 and 3 select storage terms in the continuity source"),
    fUnstored(285, 1, "F285Int1", kI, 0, 0, kHigh, "", kUnused),
    fUnstored(285, 2, "F285Int2", kI, 0, 0, kHigh, "", kUnused),
    fInt(287, 1, "OutflowMode", FSets.OutflowMode, 0, 0, kHigh, "", kOutflowWhat),
    conditional(fReal(287, 2, "OutflowMinFactor", FSets.OutflowMinFactor, 0.5, 0, kHigh, "", kOutflowWhat)),
    conditional(fReal(287, 3, "OutflowMaxFactor", FSets.OutflowMaxFactor, 2.0, 0, kHigh, "", kOutflowWhat)),
    fInt(289, 1, "YieldMethod", FSets.YieldMethod, 0, 0, kHigh, "", kYieldWhat),
    fInt(289, 2, "GroundwaterBlockVariant", FSets.GroundwaterBlockVariant, 0, 0, kHigh, "", kYieldWhat),
    fUnstored(289, 3, "F289Int3", kI, 0, 0, kHigh, "", kYieldWhat),
    fInt(289, 4, "BlockDampOption", FSets.BlockDampOption, 0, 0, kHigh, "", kYieldWhat),
    fReal(290, 1, "F290Real1", FSets.BedFormVerticalFactor, 0, 0, kHigh, "", kF290What),
    fUnstored(290, 2, "F290Real2", kR, 0, 0, kHigh, "", kF290What),
    fInt(291, 1, "SteepBedRelaxOption", FSets.SteepBedRelaxOption, 0, 0, kHigh, "", kSteepBedWhat),
    fInt(291, 2, "SteepBedSourceOption", FSets.SteepBedSourceOption, 0, 0, kHigh, "", kSteepBedWhat),
    fInt(291, 3, "SteepBedCorrDivisor", FSets.SteepBedCorrDivisor, 0, 0, kHigh, "", kSteepBedWhat),
    fInt(292, 1, "PseudoTimeOption", FSets.PseudoTimeOption, 0, 0, kHigh, "", kPseudoTimeWhat),
    noneByDefault(fReal(292, 2, "PseudoTimeStep", FSets.PseudoTimeStep, 0, 1e-6, kHigh, "s", kPseudoTimeWhat)),
    fInt(293, 1, "ResidualFileFlag", FSets.ResidualFileFlag, 0, 0, kHigh, "",
         "1 appends a line of residuals per iteration to the file vexlin, which every accepted F 293 starts anew "
         "with its header line; a vexlin that cannot be created ends the run with -3"),
    fInt(294, 1, "NoInspaceSteps", FSets.NoInspaceSteps, 0, 0, kHigh, "",
         "the number of time steps of the T and C data sets of the inspace file; 0 allows only its B data sets"),
    fReal(295, 1, "BedRoughFactor", FSets.BedRoughFactor, 1.0, 0, kHigh, "",
          "task letter K: the roughness of a bed cell is the mean distance of its bed points from the bed plane "
          "times this factor"),
    fInt(296, 1, "F296Int1", FSets.SurfaceStorageSource, 0, 0, kHigh, "",
         "with a free surface, the pressure-correction sources: 1 halves them, 2 and 3 add depth and time-step "
         "terms to cells without a cell below, 4 a further variant"),
    fInt(297, 1, "UnstrucFormat", FSets.UnstrucFormat, 3, 2, 4, "",
         "the version of the unstruc file the grid writer produces (the first number of its header); 4 leaves out "
         "the point list"),
    fInt(298, 1, "FoamBoundaryMode", FSets.FoamBoundaryMode, 0, 0, kHigh, "", kFoamWhat),
    fReal(298, 2, "FoamInletLevel", FSets.FoamInletLevel, 1e20, kLow, 2e20, "m", kFoamWhat),
    fReal(298, 3, "FoamOutletLevel", FSets.FoamOutletLevel, 1e20, kLow, 2e20, "m", kFoamWhat),
    fInt(299, 1, "CollapseThinCells", FSets.CollapseThinCells, 0, 0, kHigh, "",
         "above 0 a top corner is put onto the bottom corner below it where the cell is thinner than 1e-8 m"),
    // 0 passes the range and is refused by its reader: every residual exceeds it.
    acceptedAs(fReal(301, 1, "DivergenceLimit", FSets.DivergenceLimit, 1e10, 0, kHigh, "",
                     "the flow solvers stop as diverged when the largest normalised residual exceeds this value; "
                     "the residuals of a flow's first iterations lie far above 1, so a small limit stops it there, "
                     "and the reason of the stop then names F 301; 0, which every residual exceeds, would stop "
                     "every flow at its first iteration and is refused (for no limit give a large value)"),
               "above 0; otherwise \"Error for F 301 in control\""),
    fUnstored(303, 1, "F303Int1", kI, 0, 0, kHigh, "", kUnused),
    fInt(304, 1, "BedFluxLimit", FSets.BedFluxLimit, 0, 0, kHigh, "",
         "above 0 the exchange with the bed is limited by the cell concentration, above 1 also by the equilibrium "
         "bed concentration"),
    fInt(305, 1, "WallLawsOutblockedOnly", FSets.WallLawsOutblockedOnly, 0, 0, kHigh, "",
         "1 applies the wall laws only at cells next to blocked-out cells"),
    fInt(306, 1, "SkipFracres", FSets.SkipFracres, 0, 0, kHigh, "",
         "above 0 the fracres file is not read and the bed layers are taken as they stand (as letter R read them "
         "from bedres): a sediment run of several sizes continued from its files needs it, else the start-up fills "
         "the layers again from the N data sets, which the log and the standard error then say"),
    fUnstored(308, 1, "F308Int1", kI, 0, 0, kHigh, "",
         "switches MPI block mode on: the value read is not kept, each process handles the block of its MPI rank + "
         "1 and names its files (and the fracres file it reads) with .mpi and that number; F 337 needs it"),
    fInt(309, 1, "InterresOption", FSets.InterresOption, 0, 0, kHigh, "",
         "above 0 the result writer calls the profile writer; 101 adds the variable-list header and profile"),
    fInt(310, 1, "ThicknessCheckOption", FSets.ThicknessCheckOption, 0, 0, kHigh, "",
         "0 stops the sediment loop when bed-layer and grid thickness differ by more than 10 %; 1 and 2 correct the "
         "layers, 2 also after a read fracres file or F 306"),
    fInt(311, 1, "Layer2DFlag", FSets.Layer2DFlag, 0, 0, kHigh, "",
         "1 builds the depth-averaged layer over the columns of block 1, which task letter L needs: a channel reach "
         "fed 0.066 m2/s per metre of width through its west edge, leaving at the normal depth of its bed slope "
         "(the critical depth over a flat end) through its east edge"),
    fInt(312, 1, "F312Int1", FSets.ReversedFlowWallDistance, 0, 0, kHigh, "",
         "above 0 the wall laws add a term from the east and south neighbours of wall cells"),
    fInt(313, 1, "MpiLevelExchangeGiven", FSets.MpiLevelExchangeGiven, 0, 0, kHigh, "",
         "above 0 the unstruc reader exchanges the levels of the first and last i lines with the neighbouring "
         "processes; with F 1 D, above 4 and 5 log cross-section values and boundary lists"),
    fInt(314, 1, "AutoFirstLineGroup", FSets.AutoFirstLineGroup, 0, 0, 1, "", kAutoGroupWhat),
    fInt(314, 2, "AutoLastLineGroup", FSets.AutoLastLineGroup, 0, 0, 1, "", kAutoGroupWhat),
    fInt(315, 1, "ShrinkIRangeFlag", FSets.ShrinkIRangeFlag, 0, 0, kHigh, "",
         "1 shrinks the i range of every block by one at both ends in the wet and dry point adjustment"),
    fInt(316, 1, "BlockCouplingMode", FSets.BlockCouplingMode, 0, 0, kHigh, "",
         "coupling of block interfaces: 1 and 2 terms in the momentum sources, 3 the exchange after the pressure "
         "solution, 4, 5 and 6 add 1e-6, 0.001 and 1 to the centre coefficient of the pressure correction in every "
         "cell, of one block too, which damps the correction and slows the flow's convergence (on a sand case of "
         "three outer iterations per step 6 left the pressure-correction residual at 0.3 to 0.8, against 2e-3, and "
         "0.05 % of the sand unplaced), 7 and 8 cut the upstream fluxes of high pressure, 8 also limiting the "
         "pressure to the reference; the pressures of the two blocks are "
         "compared at one level, so 2 and 3 vanish where the blocks agree and a chain gives one block's flow, "
         "while 1 adds to the interface cells a thousandth of the pressure force across the join, which one "
         "block does not have (a chain of a straight channel then parts from one block by 4e-6 of the largest "
         "speed)"),
    fUnstored(317, 1, "p", kI, 1, 1, 98, "", kPresRefWhat),
    noneByDefault(fUnstored(317, 2, "PresRefJ[p]", kI, 0, 1, kHigh, "", kPresRefWhat)),
    fUnstored(318, 1, "p", kI, 1, 1, 98, "", kJPresWhat),
    noneByDefault(fUnstored(318, 2, "jPresMPI[p]", kI, 0, 1, kHigh, "", kJPresWhat)),
    fInt(319, 1, "MpiSideExchangeFlag", FSets.MpiSideExchangeFlag, 0, 0, kHigh, "",
         "above 0 the grid generator of the F 64 8 family exchanges the point counts of block sides with the "
         "neighbouring processes; 2 also logs them"),
    fInt(320, 1, "InflowCopyOption", FSets.InflowCopyOption, 0, 0, kHigh, "",
         "above 0 the van Rijn routine first copies k from the interior to the inflow cells, two cells in with 2 "
         "and 12"),
    fUnstored(321, 1, "F321Int1", kI, 0, 0, kHigh, "", kUnused),
    fInt(322, 1, "ConveyanceStorageFlag", FSets.ConveyanceStorageFlag, 0, 0, kHigh, "", kConveyanceWhat),
    fInt(322, 2, "ConveyanceAdvectionFlag", FSets.ConveyanceAdvectionFlag, 0, 0, kHigh, "", kConveyanceWhat),
    fInt(323, 1, "ModularSurfaceUpdate", FSets.ModularSurfaceUpdate, 0, 0, kHigh, "",
         "above 0 the free-surface update uses its modular variant"),
    fInt(324, 1, "F324Int1", FSets.F324Int1, 0, 0, kHigh, "",
         "1 and 2 select two forms of the added normal-stress term"),
    fInt(325, 1, "F325Int1", FSets.SlideSurfaceOption, 0, 0, kHigh, "",
         "above 0 the free-surface methods 1 and 11 to 17 move only the columns of a slide and keep the current "
         "level as the previous one"),
    fInt(326, 1, "IterMaxBlock", FSets.IterMaxBlock, 0, 0, kHigh, "", kBlockIterWhat),
    fReal(326, 2, "GroundwaterBlockTimeStep", FSets.GroundwaterBlockTimeStep, 1.0, 0, kHigh, "",
          kBlockIterWhat),
    fInt(327, 1, "InvApAverageFlag", FSets.InvApAverageFlag, 0, 0, kHigh, "",
         "1 averages the inverse centre coefficient over columns with very thin bottom cells"),
    fInt(328, 1, "ModularSolverFlag", FSets.ModularSolverFlag, 0, 0, kHigh, "",
         "1 makes task letter W and the sediment loop use the modular flow solver, before F 170"),
    QUELM_WRITE_FIELD(0, 1), QUELM_WRITE_FIELD(1, 1), QUELM_WRITE_FIELD(2, 0), QUELM_WRITE_FIELD(3, 0),
    QUELM_WRITE_FIELD(4, 0), QUELM_WRITE_FIELD(5, 0), QUELM_WRITE_FIELD(6, 0), QUELM_WRITE_FIELD(7, 0),
    QUELM_WRITE_FIELD(8, 0), QUELM_WRITE_FIELD(9, 0), QUELM_WRITE_FIELD(10, 0), QUELM_WRITE_FIELD(11, 0),
    QUELM_WRITE_FIELD(12, 0), QUELM_WRITE_FIELD(13, 0), QUELM_WRITE_FIELD(14, 0), QUELM_WRITE_FIELD(15, 0),
    QUELM_WRITE_FIELD(16, 0), QUELM_WRITE_FIELD(17, 0), QUELM_WRITE_FIELD(18, 0), QUELM_WRITE_FIELD(19, 0),
    fReal(330, 1, "SlideResistance[0]", FSets.SlideResistance[0], 0, 0, 1e8, "", kSlideResistanceWhat),
    fReal(330, 2, "SlideResistance[1]", FSets.SlideResistance[1], 0, -1e8, 1e8, "", kSlideResistanceWhat),
    fUnstored(337, 1, "b", kI, 1, 1, BlockGroupRows - 1, "", kBlockDischargeWhat),
    fUnstored(337, 2, "g", kI, 1, 1, MaxDischargeGroups - 1, "", kBlockDischargeWhat),
    fUnstored(337, 3, "BlockGroupDischarge[b][g]", kR, 0, 0, kHigh, "m3/s", kBlockDischargeWhat),
};
#undef QUELM_WRITE_FIELD

}  // namespace

// Stands outside the unnamed namespace, so the table is reached through this group and not through
// kFields. The letter here has to agree with the one the wrappers put into the records. The
// message takes a character and then an integer, in that order: 'F' and 144 give "Error for F 144
// in control", the form that the text of F 301 spells out. A data set added to kFields beyond 337
// or before 110 would also call for a new label and name.
constexpr ValueGroup kValueGroupF110to337{"F110-337", 'F', kFields, "Error for %c %d in control"};

}  // namespace quelm::control
