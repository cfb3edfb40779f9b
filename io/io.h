// Grid, restart and result files.
#pragma once

#include <cstdio>

namespace quelm {

int ReadUnstructure();            // letter U: grid files
int readTimei();                  // letters C, S, W: time series "timei"
void readres();                   // letter R: restart results
int readFracres();                // letter O: compres, con2res, fracres
int writeCompres();               // letter E
int writeCon2res();               // letter F
int writeUnstruc();               // letter H
void writeResults();              // letter M
int interpolateBedFromGeodata();  // letter V

// Reads the opened unstruc file `file` (named `fileName` in messages) of any
// version into the grid counts, points, cells, surfaces, block table, joints,
// discharge groups, cell lists, column data and nested-block records, sets
// UnstrucVersion, and closes the file. Returns 0, or -54 (-55) when a block's
// last j (i) line lies outside the G 1 grid. A file that does not fit the
// control values or the tables ends the process with its message and code.
int readUnstrucFile(std::FILE* file, const char* fileName);

// The x and y extent (largest minus smallest) of the grid line crossings that
// readUnstrucFile placed last: of the whole column map, or of the last
// block's column lines. Negative when it placed none.
inline double UnstrucExtentX = 0;
inline double UnstrucExtentY = 0;

// Writes a numbered version-1 snapshot "unstruc.%d" (first free number) of
// the current grid when Iter is a multiple of the F 101 interval.
void writeUnstrucNumbered();

// Writes "koordina.new" and "koordina.si1" from the structured grid.
void writeKoordina();

}  // namespace quelm
