// Grid, restart and result files.
#pragma once

#include <cstdio>
#include <string>

namespace quelm {

int ReadUnstructure();            // letter U: grid files
int readTimei();                  // letters C, S, W: time series "timei"
void readres();                   // letter R: restart results
// The simulated time (s) the text result file read last was written at,
// from its first line; -1 when no such time was read.
inline double ResultFileTime = -1;
int readFracres();                // letter O: compres, con2res, fracres (below)
int writeCompres();               // letter E (below)
int writeCon2res();               // letter F (below)
int writeUnstruc();               // letter H
int interpolateBedFromGeodata();  // letter V

// Set by writeUnstruc when the grid file or one of its side files was not
// written (logged; a file it was to replace is kept as it was). Its result
// cannot tell: 1 is both a side-file failure and one dry column.
inline bool UnstrucWriteFailed = false;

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

// Side files of the grid, read by ReadUnstructure after the unstruc file.
// koordina, koomin and bedrough carry ".mpi%d" with MpiBlock in block mode
// unless letter A is given; a missing file only sets the status text. A
// line read only in part, or holding a value that is not finite, ends the
// process with -3; a line of which no field can be read ends the reading
// (the log names it when more follows).
// koordina: grid line positions, bed and water levels.
void readKoordina();
// koomink, else koomin: the non-erodible level (without either, the F 41 /
// F 42 rule). Returns 0, or -58 when a point lies off its grid line crossing.
int readKoomin();
// The default roughness from F 16 / W 1 and the bedrough file; ends the
// process with -5 when F 90 = 1 requires the missing file.
void readBedRoughness();
// bedangle (F 274 > 0): slope limits per bed cell; sets F 274 to 2.
void readBedAngle();

}  // namespace quelm

namespace quelm {

// The concentration restart files. compres: the water-quality components of
// every cell; con2res: the header "cells sizes", then the sediment
// concentration of every size (slot 0 the sum) of every cell; fracres: per
// water column "i j" and the thickness and size fractions of its bed layers
// (layers 1 and 0, or with F 37 = 3 and more than two layers all of them,
// top first). Values are written with "%e" and "%lf", so a restart keeps
// about 7 significant digits.
//
// readFracres (letter O) reads compres ("compres.mpiN" in block mode) when
// there are components (F 50),
// con2res ("con2res.mpiN" in block mode) when F 37 is above 0, and fracres
// ("fracres.mpiN") unless F 306 is above 0, numbering the bed cells first
// when that has not been done. A missing file is logged and skipped. A
// short or damaged file, a con2res of another grid and a fracres line
// outside the grid end the process with -1, a fracres layer whose fractions
// do not sum to 1 within 0.001 with -3. Returns 0, or 2 when fracres is
// missing; sets FracresRead after reading fracres.
//
// writeCompres writes "compres" ("compres.mpiN"), or with P 9 the first free
// "compres.NNN" ("compres.mpiN.NNN");
// returns -1 without components, 1 when the file cannot be written, else 0.
// writeCon2res first sets slot 0 of every cell to the sum of the sizes, then
// writes "con2res.new" ("con2res.mpiN.new"), or with P 9 the first free
// "con2res.NNN" ("con2res.mpiN.NNN"); returns 1 when the file cannot be
// written, else 0. writeFracres writes the line of every bed cell to
// "fracres.new" ("fracres.mpiN.new"); returns 2 when it cannot be written,
// else 0. A file that cannot be written is logged.
int writeFracres();

// Set while the divergence report writes its results: the flow field goes
// to "result.diverged" ("result.mpiN.diverged", "resultb.diverged") and the
// bed to "bedres.diverged" ("bedres.mpiN.diverged") instead of the restart
// files the run may have started from.
inline bool WritingDivergedField = false;

// The names of the flow result file and the bed file written last.
inline char LastResultFileName[96] = {0};
inline char LastBedresFileName[96] = {0};

// Writes the flow result file: "result" (text), "resultb" (binary, F 48 15),
// "result.csh" (cell debug dump) or a numbered name (P 10, P 15); in block
// mode (F 308) every name carries ".mpi" and the block number. The argument
// tells who calls and changes nothing.
void writeResultFile(int caller);

// The names under which the flow result file and the bed file are written
// when they are not numbered (P 10, P 15), as the writers give them now;
// empty when they are numbered. The start of a run checks them before it
// computes.
std::string plainResultFileName();
std::string plainBedresFileName();

// Writes the profiles at the points of the "interpol" file: interres, and
// interres14, ParaView2c.vtk and ParaView2cc.vtk when F 48 asks for them. A
// positive argument numbers the interres file even without P 10 or P 15.
void writeInterpolatedResults(int numbered);
// Reads the "interpol" table now when it has not been read: the result
// writer calls it before its first file, so that a refused table leaves
// every earlier output as it was.
void readInterpolPoints();

// The points of the "interpol" file, from index 0 to InterpolLast, and the
// nearest top cell of each that the section files found.
inline constexpr int MaxInterpolPoints = 10000;
inline double InterpolX[MaxInterpolPoints] = {0};
inline double InterpolY[MaxInterpolPoints] = {0};
inline int InterpolTopCell[MaxInterpolPoints] = {0};

}  // namespace quelm
