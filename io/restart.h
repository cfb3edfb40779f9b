// Internal steps of the result and restart files, shared by the result
// dispatcher and letter R.
#pragma once

#include <cstdio>
#include <string>

namespace quelm {

// Reads the flow result file back ("result", "result.mpiN", or the binary
// "resultb" with F 48 15): the second half of letter R.
void readResultFile();

// The cyclic inflow's profile (F 174) beside a result file: "<result>.cyclic",
// written with every result while the run averages its profile, and read
// back with the result. A missing file, or one of another grid or time,
// leaves the profile to be taken afresh (logged); a damaged one ends the
// process with exit code -3.
std::string cyclicProfileName(const char* resultName);
void writeCyclicProfile(const char* resultName);
void readCyclicProfile(const char* resultName);

// The note of a run whose last result (letter M) holds another number of
// cells than the grid file it read or wrote (letters U, H), as when a moving
// surface changed the columns' cell counts: letter R reads that result only
// with the grid it was written with. Empty when the counts agree or either
// is unknown (0).
std::string resultGridNote(int resultCells, int gridFileCells, const char* gridFile);

// Writes the bedres file "bedres.t" ("bedres.mpiN.t", or numbered with
// P 10 and P 15). The caller checks that the bed cells and their arrays exist.
void writeBedres();

// Reads the head of an opened bedres file and the levels of its grid points.
// A size line that does not fit G 1 ends the process with exit code -3.
// Returns the letter of the size line (K, or H for files with the active
// layer alone).
char readBedresLevels(std::FILE* f);

// Reads the bed-cell lines of an opened bedres file after its grid points,
// into the bed cells 1..NoBedCells of the current grid.
void readBedresCells(std::FILE* f, char letter);

// Whether letter R keeps the cells of the grid held (`cellsHeld` cells) under
// the bed levels it reads, in place of regenerating them: a sediment run
// (`sedimentLoopFollows`) that moves its bed by the corners without grid
// update (`bedMovedByCorners`) leaves the cells of its grid in place, so its
// bedres holds bed points the cells never took. A run of the flow alone
// takes its cells on the moved bed.
bool keepsCellsUnderMovedBed(bool bedMovedByCorners, bool sedimentLoopFollows, int cellsHeld);

}  // namespace quelm
