// The value table's records of the W data sets: friction and water level,
// grid lines, walls, fixed points and attractors.
#include "control/value_table_rows.h"

#include "model/params.h"
#include "control/values.h"

namespace quelm::control {

namespace {

constexpr const char* kAttractorWhat =
    "one attraction point or line of the elliptic grid smoothing per data set, at most 199, written back to "
    "\"control.new\"";

// Rules beside the table, in the W handlers (control/kptw_sets.cpp):
// readW2 (a count and that many grid lines, each at most G 1's i lines and
// not below the one before); readW4 (a wall record: the node within the
// grid size of its direction, each range end not below its start and
// within the grid sizes of the two other directions); readW6 and readW7
// (one record per data set, the point within G 1's i and j lines).
constexpr ValueField kFields[] = {
    realField('W', 1, 1, "StricklerCoef", WSets.StricklerCoef, 50, 1, 180, "m^(1/3)/s",
              "the Manning-Strickler coefficient M: with F 16 negative the bed roughness is (26/M)^6 m, and M "
              "enters the friction of the depth-averaged and free-surface computations"),
    realField('W', 1, 2, "W1Real2", WSets.W1Real2, 1.0, 1e-10, 1e15, "", "no computation reads it"),
    realField('W', 1, 3, "InitWaterLevel", WSets.InitWaterLevel, 1.0, -kNoLimit, 1e4, "m",
              "the water level of the default grid, and the reference level of the initial temperature field "
              "when the seventh value of F 69 is 2; without an accepted W 1 it and the G 3 levels come from the "
              "geodata file when there is one"),
    exampleOf(intField('W', 2, 1, "NoW2Values", WSets.NoW2Values, 0, 0, MaxW2Values, "",
                       "the number of grid lines that follow; the list is written back to \"control.new\" and no "
                       "computation reads it"),
              "3"),
    exampleOf(noneByDefault(listedInt('W', 2, 2, "W2Values[1..NoW2Values]", 0, 1, kNoLimit, "",
                                      "i grid lines, at most the i lines of G 1, none below the one before (lines "
                                      "read before a refused one stay stored)")),
              "1 50 100"),
    // W 4 example: a wall across i at line 10, from j 2 to 5 and k 1 to 3.
    refusedWith(exampleOf(noneByDefault(listedInt('W', 4, 1, "MWall.dir", 0, 1, 3, "",
                                                  "the direction the wall lies across (1 i, 2 j, 3 k); one wall "
                                                  "per data set, at most 29, written back to \"control.new\"; no "
                                                  "computation reads the walls")),
                          "1"),
                "\"Input error for W 4 in control\" and a line naming the record and the value"),
    listedInt('W', 4, 2, "MWall.posneg", 0, -1, 1, "", "the side of the wall: -1, 0 or 1"),
    exampleOf(noneByDefault(listedInt('W', 4, 3, "MWall.node", 0, 1, kNoLimit, "",
                                      "the grid line of the wall in its direction, at most the grid size of that "
                                      "direction")),
              "10"),
    exampleOf(noneByDefault(listedInt('W', 4, 4, "MWall.start1", 0, 1, kNoLimit, "",
                                      "the first line of the range in the first other direction (in the order i, "
                                      "j, k)")),
              "2"),
    exampleOf(noneByDefault(listedInt('W', 4, 5, "MWall.end1", 0, 1, kNoLimit, "",
                                      "the last line of that range, not below its first, at most the grid size of "
                                      "the direction")),
              "5"),
    exampleOf(noneByDefault(listedInt('W', 4, 6, "MWall.start2", 0, 1, kNoLimit, "",
                                      "the first line of the range in the second other direction")),
              "1"),
    exampleOf(noneByDefault(listedInt('W', 4, 7, "MWall.end2", 0, 1, kNoLimit, "",
                                      "the last line of that range, not below its first, at most the grid size of "
                                      "the direction")),
              "3"),
    refusedWith(exampleOf(listedInt('W', 6, 1, "NoMovePointIGiven", 0, 0, kNoLimit, "",
                                    "the i line of a grid point that the grid editing tools keep in place, at most "
                                    "the i lines of G 1; one point per data set, at most 19999"),
                          "12"),
                "\"Input error for W 6 in control: point no. %d outside the grid\" (\"Error, too many W 6 data sets\" "
                "for the 20000th)"),
    exampleOf(listedInt('W', 6, 2, "NoMovePointJGiven", 0, 0, kNoLimit, "",
                        "the j line of the point, at most the j lines of G 1; the points, with those the grid "
                        "reader adds, are written back to \"control.new\""),
              "4"),
    refusedWith(exampleOf(listedInt('W', 7, 1, "Attractor.type", 0, 0, 3, "", kAttractorWhat), "1"),
                "\"Integer error, for data set W 7, %d\" with the record number (\"Error, too many W 7 data sets\" "
                "for the 200th)"),
    exampleOf(listedInt('W', 7, 2, "Attractor.i", 0, 0, kNoLimit, "",
                        "the i line of the attractor, at most the i lines of G 1"),
              "20"),
    exampleOf(listedInt('W', 7, 3, "Attractor.j", 0, 0, kNoLimit, "",
                        "the j line of the attractor, at most the j lines of G 1"),
              "5"),
    exampleOf(listedReal('W', 7, 4, "Attractor.strength", 0, -kNoLimit, kNoLimit, "", "the attraction strength"),
              "0.5"),
    exampleOf(listedReal('W', 7, 5, "Attractor.decay", 0, -kNoLimit, kNoLimit, "",
                         "the decay of the attraction with the distance"),
              "0.1"),
};

}  // namespace

constexpr ValueGroup kValueGroupW{"W", 'W', kFields, "Input error for %c %d in control"};

}  // namespace quelm::control
