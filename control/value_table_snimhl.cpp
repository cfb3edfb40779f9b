// The value table's records of the S, N, I, M, H and L data sets: sediment
// sizes, bed fractions, inflow concentrations, point lists and a value list.
// The number of S, N, I, M and H is an index; each has one entry for all
// numbers.
#include "control/value_table_rows.h"

#include "model/params.h"
#include "control/values.h"

namespace quelm::control {

namespace {

// Rules beside the table, in the handlers (control/sets_qsnimhl.cpp): the
// index ranges (S: 1 to one more than G 1's sizes; N: distribution 0 to 19,
// size 1 to 49; I: 0 to G 1's sizes; M: group 1 to 9, variable up to the
// larger of F 50's components less 1 and G 1's sizes; H: list 0 to 14), S's
// coarsest size first, M's running column number, and the counts of H and L
// followed by that many values.
constexpr ValueField kSizeFields[] = {
    refusedWith(exampleOf(indexedBy(noneByDefault(listedReal('S', 1, 1, "SedDiameter[j]", 0, 1e-6, 4, "m",
                                               "the diameter of sediment size j (1 to one more than the sizes of "
                                               "G 1, at most 50), coarsest size first: not above the diameter of "
                                               "size j-1; "
                                               "used in the bed-concentration formulas, the critical shear and the "
                                               "bed layers; written back to \"control.new\" when above 1e-9; "
                                               "from 1e-6 m (clay) to 4 m (boulders), the sizes sediment "
                                               "has: 0 has no grain")),
                                    "j"),
                          "0.002"),
                "\"Input error for S in control in second or third float for i=%d\" (a size number out of range: "
                "\"Input error for S in control: incorrect first integer\"; a finer size before a coarser one: "
                "\"Input error for S %d in control file: The coarsest sediment sizes have to be given first\")"),
    exampleOf(indexedBy(listedReal('S', 1, 2, "SedFallVelocity[j]", 0, 0, 1e6, "m/s",
                                   "the fall velocity of size j, in the settling and deposition terms of the "
                                   "sediment equations"),
                        "j"),
              "0.2"),
};

// The two records work as a pair: position 1 names the size i that position 2 fills, so neither
// has a fixed address and both are unstored. The default 0 of the size lies below its range of 1
// to 49 and so can mean "not given", while 0 is a real fraction and the second record is not
// marked that way. The range bounds one fraction at a time: for two sizes, 0.6 and 0.3 both lie
// within 0 to 1, yet their sum of 0.9 misses the required 1 by far more than 1e-4.
constexpr ValueField kFractionFields[] = {
    refusedWith(exampleOf(indexedBy(noneByDefault(listedInt('N', 0, 1, "i", 0, 1, 49, "",
                                                            "the size number of the fraction, one N data set per "
                                                            "size (N 0 size fraction; a size that is not an "
                                                            "integer, as when the fractions of all sizes stand on "
                                                            "one line, is refused naming that form); only "
                                                            "distribution d = 0 is used (a larger d is logged and "
                                                            "stored)")),
                                    "d"),
                          "1"),
                "\"Input error for N data set in control file, size %d, fraction %lf\""),
    exampleOf(indexedBy(listedReal('N', 0, 2, "GrainDistrib[d][i]", 0, 0, 1, "",
                                   "the fraction of size i in the bed: the bed layers start with it when an N data "
                                   "set is given, and the sediment loop starts from it; the fractions of sizes 1 "
                                   "to G 1's sizes must sum to 1 within 1e-4; sediment runs without N data sets "
                                   "need a fracres file"),
                        "d"),
              "0.6"),
};

// One record is enough, since the size comes from the number of the data set and not from a value
// on the line: the example gives size 1 the concentration 0.001. Both range ends are the no-limit
// value, so a negative or very large number is not refused for its size. The default 0 lies inside
// that range and is therefore an ordinary value.
constexpr ValueField kInflowIFields[] = {
    refusedWith(exampleOf(indexedBy(listedReal('I', 1, 1, "SedInflowConcI[j]", 0, -kNoLimit, kNoLimit, "",
                                               "no computation reads it (a warning says so: the timei file or M "
                                               "data sets give inflow concentrations); size j is 0 to the sizes "
                                               "of G 1; written back to \"control.new\""),
                                    "j"),
                          "0.001"),
                "\"Input error for I in control\""),
};

// The number of the data set is the group g and position 1 is the variable k, so the example puts
// 10 on variable 0 of group 1. Variables count from 0, hence the upper end MaxInflowVariables - 1
// and a default of 0 that is a valid variable. That end is a constant of the program; the limit of
// a given run comes from its input: with 4 components on F 50 and 2 sizes on G 1, the larger of 3
// and 2 makes 3 the last variable.
constexpr ValueField kInflowMFields[] = {
    refusedWith(exampleOf(indexedBy(listedInt('M', 1, 1, "k", 0, 0, MaxInflowVariables - 1, "",
                                              "the variable: a water-quality component (below the count of F 50) "
                                              "or a sediment size (up to G 1's sizes) of discharge group g (1 to "
                                              "9)"),
                                    "g"),
                          "0"),
                "\"Error for M %d data set\" and \"First integer must be between 1 and 9\" (a variable out of range: "
                "\"Error for M %d %d data set\" and \"Second integer less than zero, or larger than what is given "
                "on F 50 data set\"; no value: \"Error for M %d %d data set\")"),
    exampleOf(indexedBy(listedReal('M', 1, 2, "GroupInflowConc[g].value[k]", 0, -kNoLimit, kNoLimit, "",
                                   "the inflow concentration of variable k at the inflow faces of group g; with a "
                                   "time series each M data set's running number selects the concentration column "
                                   "of group g and variable k instead, and a component of a group without an M "
                                   "data set gets no "
                                   "inflow term; sediment takes its inflow from the M data sets when there are any, "
                                   "from the time series otherwise, and a sediment run may not have both"),
                        "g"),
              "10"),
};

// Position 1 is read once and positions 2 to 4 describe one point, so the four examples together
// form a list with a single point: value 0.5 and codes 2 and 2. Raising the example count means
// giving more points as well. The count is open downwards, because 0 or less is a valid way to
// give no points, and its default of 0 needs no "none" mark. The refusal text spells out 20 while
// the range uses MaxHPoints, so a change of that constant must be carried into the text.
constexpr ValueField kPointListFields[] = {
    refusedWith(exampleOf(indexedBy(listedInt('H', 0, 1, "HPointLists[h].noPoints", 0, -kNoLimit, MaxHPoints, "",
                                              "the number of points of list h that follow (0 or less: none); "
                                              "list 14 has seven points by default, and points past a new count "
                                              "keep their values; a list number outside 0 to 14 is refused as a "
                                              "data set that does not exist; no computation reads the lists"),
                                    "h"),
                          "1"),
                "\"Input error for H %d in control\" (and \"Data points must not exceed 20\" for a count above 20)"),
    exampleOf(indexedBy(listedReal('H', 0, 2, "HPointLists[h].value[i]", 0, -kNoLimit, kNoLimit, "",
                                   "per point: a value"),
                        "h"),
              "0.5"),
    exampleOf(indexedBy(listedInt('H', 0, 3, "HPointLists[h].int1[i]", 0, 0, 16, "", "per point: a first code"), "h"),
              "2"),
    exampleOf(indexedBy(listedInt('H', 0, 4, "HPointLists[h].int2[i]", 0, 0, 16, "", "per point: a second code"),
                        "h"),
              "2"),
};

constexpr ValueField kValueListFields[] = {
    exampleOf(noneByDefault(intField('L', -1, 1, "NoLValues", LSets.NoLValues, 0, 1, MaxLValues, "",
                                     "the number of values that follow; no computation reads the list")),
              "2"),
    exampleOf(listedReal('L', -1, 2, "LValues[0..NoLValues-1]", 0, -kNoLimit, kNoLimit, "", "the values"),
              "0.5 1.5"),
};

}  // namespace

// The extern declaration in value_table_rows.h gives this constant external linkage; without it a
// constexpr object at namespace scope would be local to this file and other files could not link
// to it. For the same reason the groups stand outside the unnamed namespace that holds their field
// arrays. The last text is empty because the first record of the data set carries its own refusal
// lines.
constexpr ValueGroup kValueGroupS{"S", 'S', kSizeFields, ""};
constexpr ValueGroup kValueGroupN{"N", 'N', kFractionFields, ""};
constexpr ValueGroup kValueGroupI{"I", 'I', kInflowIFields, ""};
constexpr ValueGroup kValueGroupM{"M", 'M', kInflowMFields, ""};
constexpr ValueGroup kValueGroupH{"H", 'H', kPointListFields, ""};
// The records of L carry no refusal line of their own, so the text stands on the group. It has no
// number to fill in, unlike the text of the W group.
constexpr ValueGroup kValueGroupL{"L", 'L', kValueListFields, "Input error for L in control"};

}  // namespace quelm::control
