// The value table's records of the K data sets: iterations and the solver
// settings per equation.
#include "control/value_table_rows.h"

#include "model/params.h"
#include "control/values.h"

namespace quelm::control {

namespace {

// Ties each value of the data sets K 1 to K 6 to its variable in KSets, with the default, the
// accepted range and the text that explains it. K 3 to K 6 hold one value per equation, so
// QUELM_EQUATION_FIELDS turns one line into six records, in which position n goes with element n
// of the variable and element n - 1 of the defaults. kValueGroupK then hands the records on
// together with their letter and refusal message.
constexpr const char* kRelaxWhat =
    "under-relaxation factor of the equation in the flow solvers: the solvers divide the equation's centre "
    "coefficient by it or move the pressure by that share of its correction. Below 0.01 refused: an equation "
    "hardly moves (0.001 diverged within three outer iterations, 0 gave an infinite coefficient and a run of NaN); "
    "above 1 refused: an over-relaxation diverged on a straight channel within 8 outer iterations (U, V and W at "
    "1.5, the pressure correction, k or epsilon at 1.9), and the solvers took 2 and more as 0.001";
// The factors accepted: an equation moves by at least a hundredth of its
// change in an iteration, and by no more than all of it.
constexpr double kLowestRelax = 0.01;
// At 1 the centre coefficient stays as it is; at 0.8 a coefficient of 10 becomes 12.5. Both limits
// apply to all six equations and are repeated in words in kRelaxWhat, so change them together.
constexpr double kHighestRelax = 1;
// The K 4 default of 5 for the pressure correction thus means 15 sweeps, and the upper limit of
// 200 means 600.
constexpr const char* kSweepsWhat = "the equation solver makes three times this many sweeps for the equation";
// Codes 10 to 12 follow the timing of 1 to 3, so 11 is a multigrid solution in the first inner
// iteration. They depend on F 168 as well, so K 5 alone does not switch them on.
constexpr const char* kChoiceWhat =
    "extra solver step: 1, 2 and 3 a block correction in every inner iteration, in the first inner iteration, "
    "or in the first inner iteration of the first outer iteration; 10, 11 and 12 a multigrid solution at the "
    "same moments when F 168 is above 0";
// The range of K 6 runs to 100, so 18 to 100 are accepted and act as 0. A line "K 6 14 14 14 0 0
// 0" puts van Leer on U, V and W and leaves the other equations on the power law.
constexpr const char* kSchemeWhat =
    "discretisation scheme: 0 power law, 1 second-order upwind with neighbour-of-neighbour coefficients, "
    "10 to 17 a limiter of a deferred higher-order correction added to the scheme of 0 (10 QUICK, 11 "
    "third-order upwind, 12 SMART, 13 H-QUICK, 14 van Leer, 15 superbee, 16 minmod, 17 second-order upwind); 18 "
    "and above add no correction, so they give the results of 0 (the power law), not a first-order upwind "
    "scheme of their own. Measured on a "
    "straight channel of near-square cells (20 x 10 x 10 cells of 1 m x 1 m x 0.1 m, 10 m3/s, the recommended "
    "lines): on U, V and W alone, relaxed 0.9, 1, 10, 11 and 13 to 17 converged within 1 % of -dp/dx of the "
    "power law and 12 stalled; on U, V, W, k and epsilon every scheme but 18 diverged within 5 outer iterations "
    "with k and epsilon relaxed 0.9, while relaxed 0.6 10, 11, 14, 15 and 16 converged (within 1.1 %) and 1, "
    "12, 13 and 17 did not. On a second channel (80 x 10 x 8 cells of 1 m x 1 m x 0.125 m, 10 m3/s, the "
    "recommended lines with k and epsilon relaxed 0.6) 0 converged in 181 outer iterations and 14 and 16 on U, V "
    "and W in 184, while 15 on U, V and W stalled (largest residual 3.4e-2). The log warns at the start of a "
    "run whose K 6 and K 3 are among those that failed";

// Equations 1..6 of the K 3 to K 6 tables: U, V, W, pressure correction, k,
// epsilon.
#define QUELM_EQUATION_FIELDS(maker, number, array, name, defaults, lo, hi, unit, what)            \
  maker('K', number, 1, name "[1] (U)", array[1], defaults[0], lo, hi, unit, what),                  \
      maker('K', number, 2, name "[2] (V)", array[2], defaults[1], lo, hi, unit, what),              \
      maker('K', number, 3, name "[3] (W)", array[3], defaults[2], lo, hi, unit, what),              \
      maker('K', number, 4, name "[4] (pressure correction)", array[4], defaults[3], lo, hi, unit, what), \
      maker('K', number, 5, name "[5] (k)", array[5], defaults[4], lo, hi, unit, what),              \
      maker('K', number, 6, name "[6] (epsilon)", array[6], defaults[5], lo, hi, unit, what)

// Counted from 0 here but from 1 in KSets.Relax: the 0.2 at index 3 belongs to Relax[4], the
// pressure correction. Each entry must lie within kLowestRelax and kHighestRelax.
constexpr double kRelaxDefaults[6] = {0.8, 0.8, 0.8, 0.2, 0.5, 0.5};
// Held as double because the macro serves real and integer fields alike; the entries must stay
// whole numbers.
constexpr double kSweepsDefaults[6] = {1, 1, 1, 5, 1, 1};
// Shared by K 5 and K 6: a changed entry would alter both the extra solver step and the scheme of
// that equation.
constexpr double kZeroDefaults[6] = {0, 0, 0, 0, 0, 0};

// Rules beside the table, in the K handler: K 1 with fewer than one
// iteration is refused when the task letters hold W (checked after reading);
// K 3 names how many factors a short data set gave.
constexpr ValueField kFields[] = {
    intField('K', 1, 1, "iterGlobalMax", KSets.iterGlobalMax, 40000, 0, kNoLimit, "",
             "the number of outer iterations or time steps of the flow solvers, the sediment loop, the "
             "water-quality computation and the stress computation; below 1 refused when F 2 holds the letter W"),
    intField('K', 1, 2, "SurfaceRefInterval", KSets.SurfaceRefInterval, 50000, -kNoLimit, kNoLimit, "",
             "the 3D flow solvers call the free-surface update every this many iterations, when a reference "
             "cell is set (G 6), the residual is below SurfaceRefResidual, F 36 is 0 and SurfaceUpdateFlag is 1"),
    intField('K', 2, 1, "K2Int1", KSets.K2Int1, 0, 0, 1, "", "no computation reads it; written back"),
    intField('K', 2, 2, "SurfaceUpdateFlag", KSets.SurfaceUpdateFlag, 1, 0, 1, "",
             "1: the flow solvers call the free-surface updates in their iterations"),
    QUELM_EQUATION_FIELDS(realField, 3, KSets.Relax, "Relax", kRelaxDefaults, kLowestRelax, kHighestRelax, "",
                          kRelaxWhat),
    QUELM_EQUATION_FIELDS(intField, 4, KSets.SolverSweeps, "SolverSweeps", kSweepsDefaults, 0, 200, "",
                          kSweepsWhat),
    QUELM_EQUATION_FIELDS(intField, 5, KSets.SolverChoice, "SolverChoice", kZeroDefaults, 0, 20, "",
                          kChoiceWhat),
    QUELM_EQUATION_FIELDS(intField, 6, KSets.SchemeFlagGiven, "SchemeFlagGiven", kZeroDefaults, 0, 100, "",
                          kSchemeWhat),
};
#undef QUELM_EQUATION_FIELDS

}  // namespace

// The placeholders take the letter and then the set number, as in "Input error for K 3 in
// control".
constexpr ValueGroup kValueGroupK{"K", 'K', kFields, "Input error for %c %d in control"};

}  // namespace quelm::control
