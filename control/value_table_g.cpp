// The value table's records of the G data sets: grid sizes, level table,
// windows and boxes, free surface, discharge groups, initial fields, output
// entries, block groups, process division and thread switches.
#include "control/value_table_rows.h"

#include "model/params.h"
#include "control/values.h"

namespace quelm::control {

namespace {

// Shared by the second to twelfth columns of G 7, seven integers and four reals. Their rows stay
// in the table because a row's third argument is its position in the data set: real4 has to be
// number 12, so dropping an unused column would leave a gap or misnumber the ones behind it. Their
// limits run from -kNoLimit to kNoLimit, which matches the G 7 refusal text, where only the count
// of records is tested. If a computation starts to read one of these columns, give that row its
// own text instead of changing this one, since the other rows would change with it.
constexpr const char* kUnused = "no computation reads it";
// One text for two data sets: the rows of G 3 and G 30 both name VerticalDistribution[1..NoGridK],
// so a change here shows in both. A row holds a single default and a single pair of limits for the
// whole list, here 0 and 0 to kNoLimit. That is why the defaults that differ by level, and the
// rule that no level lies below the one before, are told in words. With the default NoGridK of 11
// the list takes eleven numbers, as in the rows' example 0 to 1 in steps of 0.1; with NoGridK at 4
// it would take four, such as 0 0.2 0.6 1.
constexpr const char* kLevelsWhat =
    "the level of grid level k, from level 1 up, none below the one before; the grid algorithms of F 64 that "
    "build levels from this table place level k of every water column of a block whose z-level flag is 1 at "
    "this elevation; default 0, 0.1, 0.2 ... 1 in levels 1 to 11; written back to \"control.new\"; without an "
    "accepted W 1 levels 1 to 11 come from the geodata file when there is one";
// Used for i1, j1 and k1 of the boxes in G 10, G 11 and G 13, so it names no direction and leaves
// that to the field name. Each of these rows has the default 0 but the lower limit 2, and is
// therefore wrapped in noneByDefault: 0 stands for no value given and would not pass as an entry.
// The G 2 window and the indexes of G 14 follow the same pattern. A row whose default lies below
// its lower limit needs the wrapper as well, or its default would contradict its own range.
constexpr const char* kBoxFirstWhat = "first index of the box in its direction";
// The partner of the text above, for i2, j2 and k2 of the same boxes. The upper bound depends on
// what G 1 gave, so it cannot be a constant in the row; the rows carry -kNoLimit to kNoLimit and
// the real bound stands only in these words. With the G 1 defaults of 300, 300 and 11, the last
// index may reach 301 in i and j and 12 in k. Order is not tested, so i1 = 10 with i2 = 4 is
// accepted, unlike the windows of G 2 and G 5, where a last index below the first is refused.
constexpr const char* kBoxLastWhat =
    "last index, at most the grid size of G 1 in its direction plus 1 (a first index above it is accepted)";
// One text for all ten rows of G 50, which QUELM_OMP_FIELD builds. The macro counts elements from
// 0 but positions from 1: QUELM_OMP_FIELD(8) gives position 9, the name OmpSwitches[8] and the
// switch of the linear equation solvers, so ninth integer 1 and the others 0 runs just those
// solvers without parallel threads. Its argument must be a plain digit, because #n puts it into
// the name as written. Each row takes 0 to 2 with default 0. The numbers in this text are element
// numbers, so a reordered switch has to be changed here too.
constexpr const char* kOmpWhat =
    "1 runs one step of the flow and equation solvers without parallel threads (several also on 2): 0 the k "
    "coefficients, 1 the momentum coefficients, 2 the momentum sources, 3 the fluxes before the pressure "
    "correction, 4 the SIMPLE corrections, 5 the k preparation, 6 the epsilon preparation, 7 the "
    "pressure-correction coefficients and residual, 8 the linear equation solvers, 9 the k and epsilon "
    "completion; printed to the log when the flow solution starts";

// The ten thread switches of G 50, elements 0 to 9.
#define QUELM_OMP_FIELD(n) \
  intField('G', 50, (n) + 1, "OmpSwitches[" #n "]", GSets.OmpSwitches[n], 0, 0, 2, "", kOmpWhat)

// Rules beside the table, in the G handlers (control/gsets.cpp): readG2
// (first not above last, at most G 1's sizes); readLevels (G 3, G 30: one
// level per grid level, none below the one before); inBoxRange and
// readG5's order of first and last indexes; boxFits (G 10, G 11, G 13);
// surfaceRefAccepted (G 6, G 62: the reference cell at most F 65's cells);
// nextRecord (G 7, G 10 to G 14: one record per data set, a table of fixed
// size); readG24's letters; readG27's rising lines, one per process;
// readG40 and readG41's counts of pairs.
constexpr ValueField kFields[] = {
    intField('G', 1, 1, "NoGridI", GSets.NoGridI, 300, 4, kNoLimit, "",
             "the number of i grid lines of the structured grid; the grid arrays are sized from it, and the ranges "
             "of later data sets are tested against it"),
    intField('G', 1, 2, "NoGridJ", GSets.NoGridJ, 300, 4, kNoLimit, "",
             "the number of j grid lines of the structured grid"),
    intField('G', 1, 3, "NoGridK", GSets.NoGridK, 11, 2, kNoLimit, "", "the number of grid levels"),
    intField('G', 1, 4, "NoSizes", GSets.NoSizes, 1, 0, MaxSizes, "",
             "the number of sediment sizes; the per-size arrays are sized from it"),
    refusedWith(noneByDefault(intField('G', 2, 1, "G2Int1", GSets.G2Int1, 0, 2, kNoLimit, "",
                                       "a window of the grid that no computation reads: first i line")),
                "\"Input error for G 2 in control\""),
    noneByDefault(intField('G', 2, 2, "G2Int2", GSets.G2Int2, 0, 2, kNoLimit, "",
                           "last i line, not below the first, at most the i lines of G 1")),
    noneByDefault(intField('G', 2, 3, "G2Int3", GSets.G2Int3, 0, 2, kNoLimit, "", "first j line")),
    noneByDefault(intField('G', 2, 4, "G2Int4", GSets.G2Int4, 0, 2, kNoLimit, "",
                           "last j line, not below the first, at most the j lines of G 1")),
    exampleOf(listedReal('G', 3, 1, "VerticalDistribution[1..NoGridK]", 0, 0, kNoLimit, "", kLevelsWhat),
              "0 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1"),
    // G 4 sets the first indexes of the G 5 box.
    listedInt('G', 4, 1, "G5Int1", 0, 0, kNoLimit, "", "i index, at most the i lines of G 1 plus 4"),
    listedInt('G', 4, 2, "G5Int3", 0, 0, kNoLimit, "", "j index, at most the j lines of G 1 plus 4"),
    listedInt('G', 4, 3, "G5Int5", 0, 0, kNoLimit, "", "k index, at most the levels of G 1 plus 4"),
    exampleOf(listedReal('G', 4, 4, "G5Values[1..NoSizes]", 0, -kNoLimit, kNoLimit, "",
                         "one value per sediment size, read once the indexes have passed; no computation reads "
                         "them"),
              "0.5"),
    refusedWith(intField('G', 5, 1, "G5Int1", GSets.G5Int1, 0, 0, kNoLimit, "",
                         "first i index, at most the i lines of G 1 plus 4"),
                "\"Input error for G 5 in control\" and \"Wrong first indexes\", \"Wrong second indexes\" or \"Wrong "
                "match beween indexes\" (a first index above its last one)"),
    intField('G', 5, 2, "G5Int2", GSets.G5Int2, 0, 0, kNoLimit, "", "last i index, not below the first"),
    intField('G', 5, 3, "G5Int3", GSets.G5Int3, 0, 0, kNoLimit, "",
             "first j index, at most the j lines of G 1 plus 4"),
    intField('G', 5, 4, "G5Int4", GSets.G5Int4, 0, 0, kNoLimit, "", "last j index, not below the first"),
    intField('G', 5, 5, "G5Int5", GSets.G5Int5, 0, 0, kNoLimit, "",
             "first k index, at most the levels of G 1 plus 4"),
    intField('G', 5, 6, "G5Int6", GSets.G5Int6, 0, 0, kNoLimit, "", "last k index, not below the first"),
    exampleOf(listedReal('G', 5, 7, "G5Values[1..NoSizes]", 0, -kNoLimit, kNoLimit, "",
                         "one value per sediment size, read once the indexes have passed; no computation reads "
                         "them"),
              "0.5"),
    refusedWith(intField('G', 6, 1, "SurfaceRefCellGiven", GSets.SurfaceRefCellGiven, 0, 0, kNoLimit, "",
                         "the reference cell of the free-surface update, at most the cells of F 65; above 0 it "
                         "switches the surface update of the flow solvers on (written back to \"control.new\" "
                         "then)"),
                "\"Input error for G 6 in control\""),
    intField('G', 6, 2, "SurfaceRefCell2Given", GSets.SurfaceRefCell2Given, 0, 0, kNoLimit, "",
             "a second reference cell"),
    intField('G', 6, 3, "SurfaceRefGroup1", GSets.SurfaceRefGroup1, 0, 0, kNoLimit, "",
             "the discharge group the first reference cell's water column must lie in"),
    realField('G', 6, 4, "SurfaceRefRelax", GSets.SurfaceRefRelax, 0.1, 1e-5, 10, "",
              "the relaxation factor of the water-level change"),
    realField('G', 6, 5, "SurfaceRefResidual", GSets.SurfaceRefResidual, 0.01, 1e-10, 10, "",
              "the 3D flow solver updates the surface only while its residual is below this"),
    refusedWith(listedInt('G', 7, 1, "G7Record.inOutFlag", 0, -kNoLimit, kNoLimit, "",
                          "record g belongs to discharge group g: when the outflow of one group is computed from "
                          "the discharges of the others, group g counts with one sign when this is 0 and with the "
                          "opposite sign otherwise; all records are written back to \"control.new\""),
                "\"Input error for G 7 in control\" and \"Data sets must not exceed 19\" when more than 19 are given; "
                "nothing else is tested"),
    listedInt('G', 7, 2, "G7Record.int2", 0, -kNoLimit, kNoLimit, "", kUnused),
    listedInt('G', 7, 3, "G7Record.int3", 0, -kNoLimit, kNoLimit, "", kUnused),
    listedInt('G', 7, 4, "G7Record.int4", 0, -kNoLimit, kNoLimit, "", kUnused),
    listedInt('G', 7, 5, "G7Record.int5", 0, -kNoLimit, kNoLimit, "", kUnused),
    listedInt('G', 7, 6, "G7Record.int6", 0, -kNoLimit, kNoLimit, "", kUnused),
    listedInt('G', 7, 7, "G7Record.int7", 0, -kNoLimit, kNoLimit, "", kUnused),
    listedInt('G', 7, 8, "G7Record.int8", 0, -kNoLimit, kNoLimit, "", kUnused),
    listedReal('G', 7, 9, "G7Record.real1", 0, -kNoLimit, kNoLimit, "", kUnused),
    listedReal('G', 7, 10, "G7Record.real2", 0, -kNoLimit, kNoLimit, "", kUnused),
    listedReal('G', 7, 11, "G7Record.real3", 0, -kNoLimit, kNoLimit, "", kUnused),
    listedReal('G', 7, 12, "G7Record.real4", 0, -kNoLimit, kNoLimit, "", kUnused),
    refusedWith(noneByDefault(intField('G', 9, 1, "G9Int1", GSets.G9Int1, 0, 1, kNoLimit, "",
                                       "an i line, at most the i lines of G 1; no computation reads it")),
                "\"Error for G 9 in control\""),
    // G 10 and G 11 fill one table of boxes with two values.
    refusedWith(exampleOf(noneByDefault(listedInt('G', 10, 1, "G10Record.i1", 0, 2, kNoLimit, "", kBoxFirstWhat)),
                          "2"),
                "\"Input error for G 10 in control\" (\"Data sets must not exceed 19\" after it when more than 19 "
                "G 10 and G 11 are given)"),
    exampleOf(listedInt('G', 10, 2, "G10Record.i2", 0, -kNoLimit, kNoLimit, "", kBoxLastWhat), "10"),
    exampleOf(noneByDefault(listedInt('G', 10, 3, "G10Record.j1", 0, 2, kNoLimit, "", kBoxFirstWhat)), "2"),
    exampleOf(listedInt('G', 10, 4, "G10Record.j2", 0, -kNoLimit, kNoLimit, "", kBoxLastWhat), "5"),
    exampleOf(noneByDefault(listedInt('G', 10, 5, "G10Record.k1", 0, 2, kNoLimit, "", kBoxFirstWhat)), "2"),
    exampleOf(listedInt('G', 10, 6, "G10Record.k2", 0, -kNoLimit, kNoLimit, "", kBoxLastWhat), "4"),
    exampleOf(listedReal('G', 10, 7, "G10Record.value1", 0, -kNoLimit, kNoLimit, "",
                         "a value of the box (the second is set to 2); no computation reads the table"),
              "1.5"),
    refusedWith(exampleOf(noneByDefault(listedInt('G', 11, 1, "G10Record.i1", 0, 2, kNoLimit, "", kBoxFirstWhat)),
                          "2"),
                "\"Input error for G 11 in control\" (\"Data sets must not exceed 19\" after it when more than 19 "
                "G 10 and G 11 are given)"),
    exampleOf(listedInt('G', 11, 2, "G10Record.i2", 0, -kNoLimit, kNoLimit, "", kBoxLastWhat), "10"),
    exampleOf(noneByDefault(listedInt('G', 11, 3, "G10Record.j1", 0, 2, kNoLimit, "", kBoxFirstWhat)), "2"),
    exampleOf(listedInt('G', 11, 4, "G10Record.j2", 0, -kNoLimit, kNoLimit, "", kBoxLastWhat), "5"),
    exampleOf(noneByDefault(listedInt('G', 11, 5, "G10Record.k1", 0, 2, kNoLimit, "", kBoxFirstWhat)), "2"),
    exampleOf(listedInt('G', 11, 6, "G10Record.k2", 0, -kNoLimit, kNoLimit, "", kBoxLastWhat), "4"),
    exampleOf(listedReal('G', 11, 7, "G10Record.value1", 0, -kNoLimit, kNoLimit, "",
                         "the two values of the box, in the table G 10 fills; no computation reads the table"),
              "1.5"),
    exampleOf(listedReal('G', 11, 8, "G10Record.value2", 0, -kNoLimit, kNoLimit, "",
                         "the two values of the box, in the table G 10 fills; no computation reads the table"),
              "3"),
    refusedWith(exampleOf(noneByDefault(listedInt('G', 12, 1, "G12Record.int1", 0, 1, 9, "",
                                                  "a number 1 to 9; the records, which no computation reads, are "
                                                  "written back to \"control.new\"")),
                          "1"),
                "\"Input error for G 12, first parameter, in control\" or \"Input error for G 12, concentration, in "
                "control\" (\"Input error for G 12 in control\" and \"Data sets must not exceed 19\" when more "
                "than 19 are given)"),
    exampleOf(listedReal('G', 12, 2, "G12Record.concentration[1..NoSizes]", 0, 0, 1, "",
                         "one concentration per sediment size"),
              "0.001"),
    refusedWith(listedInt('G', 13, 1, "G13Box.type", 0, 0, 4, "",
                          "blocked regions: the water columns i1 to i2, j1 to j2 of every box (both ends included) "
                          "are blocked; the grid generator (every F 64) and the extra groundwater block build no cells in "
                          "them; a box that covers every column across a block away from its ends is refused, as "
                          "no water could pass it, and so are boxes that together leave no path of free columns "
                          "(joined through their sides) along a block, each process checking its own part; in a chain of blocks (F 308) i1 and i2 count the whole grid's "
                          "columns (the parts sharing one column at each join), so G 1 must reach them, and each "
                          "process blocks the part of the box that lies in its own columns; type, k1 and k2 are only "
                          "written back to \"control.new\"; at most 499 boxes"),
                "\"Input error for G 13 in control\" (\"Data sets must not exceed 499\" after it when more than 499 "
                "are given)"),
    exampleOf(noneByDefault(listedInt('G', 13, 2, "G13Box.i1", 0, 2, kNoLimit, "", kBoxFirstWhat)), "2"),
    exampleOf(listedInt('G', 13, 3, "G13Box.i2", 0, -kNoLimit, kNoLimit, "", kBoxLastWhat), "10"),
    exampleOf(noneByDefault(listedInt('G', 13, 4, "G13Box.j1", 0, 2, kNoLimit, "", kBoxFirstWhat)), "2"),
    exampleOf(listedInt('G', 13, 5, "G13Box.j2", 0, -kNoLimit, kNoLimit, "", kBoxLastWhat), "5"),
    exampleOf(noneByDefault(listedInt('G', 13, 6, "G13Box.k1", 0, 2, kNoLimit, "", kBoxFirstWhat)), "2"),
    exampleOf(listedInt('G', 13, 7, "G13Box.k2", 0, -kNoLimit, kNoLimit, "", kBoxLastWhat), "4"),
    refusedWith(exampleOf(noneByDefault(listedInt('G', 14, 1, "G14Record.type", 0, 1, 6, "",
                                                  "a cell record that no computation reads; at most 29")),
                          "1"),
                "\"Input error for G 14 in control\" (\"Data sets must not exceed 29\" after it when more than 29 "
                "are given)"),
    exampleOf(noneByDefault(listedInt('G', 14, 2, "G14Record.i", 0, 2, kNoLimit, "",
                                      "i index, at most the i lines of G 1 plus 1")),
              "5"),
    exampleOf(noneByDefault(listedInt('G', 14, 3, "G14Record.j", 0, 2, kNoLimit, "",
                                      "j index, at most the j lines of G 1 plus 1")),
              "3"),
    exampleOf(noneByDefault(listedInt('G', 14, 4, "G14Record.k", 0, 2, kNoLimit, "",
                                      "k index, at most the levels of G 1 plus 1")),
              "2"),
    refusedWith(exampleOf(listedReal('G', 18, 1, "InitFlowValues.u", 0, -kNoLimit, kNoLimit, "m/s",
                                     "the initial U velocity of every cell, when no flow field exists yet (the "
                                     "last G 18 counts); written back to \"control.new\""),
                          "0.5"),
                "\"Increase array for G 18 and recompile\" with exit status -2 when more than 19 are given; nothing "
                "else is tested"),
    listedReal('G', 18, 2, "InitFlowValues.v", 0, -kNoLimit, kNoLimit, "m/s", "the initial V velocity"),
    listedReal('G', 18, 3, "InitFlowValues.w", 0, -kNoLimit, kNoLimit, "m/s", "the initial W velocity"),
    listedReal('G', 18, 4, "InitFlowValues.pressure", 0, -kNoLimit, kNoLimit, "Pa",
               "the initial pressure, used when above 0"),
    exampleOf(listedReal('G', 18, 5, "InitFlowValues.k", 0, -kNoLimit, kNoLimit, "m2/s2", "the initial k"), "0.001"),
    exampleOf(listedReal('G', 18, 6, "InitFlowValues.eps", 0, -kNoLimit, kNoLimit, "m2/s3",
                         "the initial epsilon; a steady channel whose surface does not move starts best from rest "
                         "with k = 0.0015 U^2 and epsilon = 0.0002 U^3, U its mean velocity in m/s "
                         "(performance.md, \"Recommended settings\")"),
              "0.0001"),
    refusedWith(exampleOf(intField('G', 24, 1, "NoOutputVariablesGiven", GSets.NoOutputVariablesGiven, 0, 0,
                                   MaxOutputVariables, "",
                                   "the number of extra variables of the Tecplot and ParaView files that follow "
                                   "(the divergence report fills its own when none are given)"),
                          "3"),
                "\"The G 24 data set has to include a positive integer first\" (a count above 299: \"Too many "
                "points in G 24 data set\"; a bad entry: \"Error in G 24 data set, variable no. %d\" from 0)"),
    exampleOf(listedChar('G', 24, 2, "OutputVariableGiven.letter",
                         "per entry: the letter of the quantity (see \"G 24 letters\"), the first character that is "
                         "not a blank, at most nine blanks skipped; N only with F 37 at 3 (otherwise logged, kept)"),
              "p"),
    exampleOf(listedInt('G', 24, 3, "OutputVariableGiven.level", 0, 0, kNoLimit, "",
                        "per entry: a level counted from the bed, at most the levels of G 1, that chooses no "
                        "cell: the plan-view files (`ParaView2.vtk`, `tecplot2.dat`) show every cell letter at the "
                        "P 3 plot level and name it by that level, the three-dimensional files every cell (the "
                        "Tecplot file names the entry's level), and the bed letters the bed and its top layer"),
              "2"),
    exampleOf(listedInt('G', 24, 4, "OutputVariableGiven.size", 0, 0, kNoLimit, "",
                        "per entry: the sediment size of c, f and O or the component of q, at most the sizes of G "
                        "1; the entries repeat letter, level and size"),
              "0 k 2 0 y 0 0"),
    refusedWith(exampleOf(noneByDefault(intField('G', 25, 1, "NoBlockGroupEntriesGiven",
                                                 GSets.NoBlockGroupEntriesGiven, 0, 1,
                                                 MaxBlockGroupEntries, "",
                                                 "the number of block groups that follow; at most the blocks of "
                                                 "the grid")),
                          "2"),
                "\"Error first integer on G 25 data set\" (a group: \"Error for integer no. %d on G 25 data set\", "
                "the first group being no. 2)"),
    exampleOf(listedInt('G', 25, 2, "BlockGroupGiven[1..NoBlockGroupEntriesGiven]", 0, 0, 20, "",
                        "the group of block b: the water-flow task computes only the blocks of group 1, the "
                        "sediment loop the groups in turn"),
              "1 2"),
    refusedWith(exampleOf(noneByDefault(intField('G', 26, 1, "NoBlockSurfaceFlag", GSets.NoBlockSurfaceFlag,
                                                 0, 1, MaxBlockSurfaceFlags, "",
                                                 "the number of block flags that follow")),
                          "2"),
                "\"Error first integer on G 26 data set\" (a flag: \"Error after reading %d integer in the G 26 "
                "data set\", the first flag being no. 2)"),
    exampleOf(listedInt('G', 26, 2, "BlockSurfaceFlag[1..NoBlockSurfaceFlag]", 1, 0, 10, "",
                        "the free-surface flag of block b: the surface moves only in blocks whose flag is 1; later "
                        "blocks keep theirs"),
              "1 0"),
    refusedWith(exampleOf(listedInt('G', 27, 1, "divisionMPIGiven[1..MpiBlock]", -1, -kNoLimit, kNoLimit, "",
                                    "one i line per process of the block-mode run (F 308 before it), in rising "
                                    "order: where the koosurf writer divides block 1 among the processes; "
                                    "without G 27 (-1) it is divided evenly; the first process of a block-mode "
                                    "run, and every run without an F 308 before it, refuses G 27"),
                          "2 40 80"),
                "\"Error for G 27 data set in control file. The F 308 data set\" (and the lines that name the "
                "missing integers or their order), exit status -1"),
    // G 30 reads the level table as G 3 does.
    exampleOf(listedReal('G', 30, 1, "VerticalDistribution[1..NoGridK]", 0, 0, kNoLimit, "", kLevelsWhat),
              "0 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1"),
    refusedWith(exampleOf(noneByDefault(intField('G', 40, 1, "NoInitTempPoints", GSets.NoInitTempPoints, 0, 1,
                                                 InitProfileSize - 1, "",
                                                 "the number of (level, temperature) pairs that follow, from the "
                                                 "highest level down")),
                          "2"),
                "\"Input error for G 40 in control\""),
    exampleOf(listedReal('G', 40, 2, "InitTempProfile[n][0..1]", 0, -kNoLimit, kNoLimit, "m, degrees C",
                         "the initial temperature profile: with temperature computed (F 67) and the seventh value "
                         "of F 69 at 0, every cell starts at the temperature interpolated at its level; the "
                         "density source of the W equation is added only while a profile exists"),
              "10 12 0 8"),
    refusedWith(exampleOf(listedInt('G', 41, 1, "InitConcVariable", 0, 0, kNoLimit, "",
                                    "the component whose initial profile follows; at most 10 profiles"),
                          "1"),
                "\"Input error for G 41 in control\" (\"Input error for G 41 in control - too many data sets\" for "
                "the eleventh)"),
    exampleOf(noneByDefault(listedInt('G', 41, 2, "NoInitConcPoints", 0, 1, InitProfileSize - 1, "",
                                      "the number of (level, value) pairs that follow, from the highest level "
                                      "down")),
              "2"),
    exampleOf(listedReal('G', 41, 3, "InitConcProfile[n][0..1]", 0, -kNoLimit, kNoLimit, "",
                         "the initial profile: every cell starts at the value interpolated at its level (also its "
                         "previous time step when F 33's step is above 1e-8)"),
              "10 0.5 0 0.1"),
    refusedWith(exampleOf(listedInt('G', 42, 1, "G42Pair[n][0]", 0, -kNoLimit, kNoLimit, "",
                                    "an integer pair that no computation reads; at most 20"),
                          "1"),
                "\"Too many G 42 data sets\" for the 21st; nothing else is tested"),
    exampleOf(listedInt('G', 42, 2, "G42Pair[n][1]", 0, -kNoLimit, kNoLimit, "",
                        "an integer pair that no computation reads; at most 20"),
              "2"),
    refusedWith(QUELM_OMP_FIELD(0),
                "\"Error for G 50 data set in control file\" and \"Integer no. %d = %d\" in the log, and reading goes "
                "on (the run does not stop)"),
    QUELM_OMP_FIELD(1), QUELM_OMP_FIELD(2), QUELM_OMP_FIELD(3), QUELM_OMP_FIELD(4), QUELM_OMP_FIELD(5),
    QUELM_OMP_FIELD(6), QUELM_OMP_FIELD(7), QUELM_OMP_FIELD(8), QUELM_OMP_FIELD(9),
    refusedWith(listedInt('G', 62, 1, "SurfaceRefCellGiven", 0, 0, kNoLimit, "",
                          "as G 6, with the discharge group of the second reference cell as fourth value"),
                "\"Input error for G 62 in control. Have you provided 6 parameters?\" or \"Input error for one of "
                "the values on the G 62 data set in the in control file\""),
    listedInt('G', 62, 2, "SurfaceRefCell2Given", 0, 0, kNoLimit, "", "a second reference cell"),
    listedInt('G', 62, 3, "SurfaceRefGroup1", 0, 0, kNoLimit, "",
              "the discharge group the first reference cell's water column must lie in"),
    listedInt('G', 62, 4, "SurfaceRefGroup2", 0, 0, kNoLimit, "",
              "the discharge group of the second reference cell, whose surfaces give the water-level reference "
              "of the free-surface computation (also set by F 250); \"control.new\" writes the other five values "
              "as a G 6"),
    listedReal('G', 62, 5, "SurfaceRefRelax", 0.1, 1e-5, 10, "", "the relaxation factor of the water-level change"),
    listedReal('G', 62, 6, "SurfaceRefResidual", 0.01, 1e-10, 10, "",
               "the 3D flow solver updates the surface only while its residual is below this"),
};
#undef QUELM_OMP_FIELD

}  // namespace

// Hands the table out under a name, since kFields itself sits in the unnamed namespace and cannot
// be reached from another source file. The format takes a letter and a number, so G and 3 give
// "Input error for G 3 in control"; the rows of G 1, G 3, G 4 and G 30 carry no refusal text of
// their own, while elsewhere refusedWith wraps the first row of the data set. Some targets appear
// under two data sets and must keep equal limits: SurfaceRefRelax is 1e-5 to 10 both as fourth
// value of G 6 and as fifth of G 62, where SurfaceRefGroup2 comes before it.
constexpr ValueGroup kValueGroupG{"G", 'G', kFields, "Input error for %c %d in control"};

}  // namespace quelm::control
