// Internal steps of the result and restart files, shared by the result
// dispatcher and letter R.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace quelm {

// A restart set (result, its cyclic profile, bedres, compres) belongs to
// one grid and one moment. Each file carries a line saying which: the
// distinct plan positions of the grid's points, their levels, the time and
// the iteration it was written at (restartMarkLine, of the grid in memory).
std::string restartMarkLine();

// The checksum of a grid's distinct plan positions: the mean of three
// incommensurate waves across the positions' extents. Grids of the same
// count, extents and means but other points differ in it; a grid written as
// text and read back moves it by no more than planChecksumTolerance of the
// extents' lengths and the largest coordinate.
double planPointsChecksum(const std::vector<std::pair<double, double>>& plan);
double planChecksumTolerance(double lengthX, double lengthY, double scale);
bool isRestartMarkLine(const char* text);

// Checks the mark of a restart file being read (empty: the file has none,
// as files written before the mark; logged as a warning). A damaged mark, a
// grid of other plan positions and a moment other than that of the set's
// first marked file end the process with -3 naming the file and what
// differs; other levels (a surface or bed that moved) are logged.
void checkRestartMark(const char* file, const std::string& line);

// Starts a new restart set: the next marked file read is its first.
void forgetRestartSet();

// The mark standing as the last line of an opened file ("" when none); the
// reading position is kept.
std::string trailingRestartMark(std::FILE* f);

// After a file's last record: true when nothing follows but white space and
// at most the mark line; false, just past the first character of what
// follows, otherwise.
bool onlyRestartMarkFollows(std::FILE* f);

// Reads the flow result file back ("result", "result.mpiN", or the binary
// "resultb" with F 48 15): the second half of letter R.
void readResultFile();

// The cyclic inflow's profile (F 174) beside a result file: "<result>.cyclic",
// written with every result while the run averages its profile, and read
// back with the result. A missing file, or one of another grid or time,
// leaves the profile to be taken afresh (logged); a damaged one ends the
// process with exit code -3.
std::string cyclicProfileName(const char* resultName);
void readCyclicProfile(const char* resultName);

// Opens and writes the profile of the result `resultName` (numbered: the
// family "result.NNNN.cyclic", placed with the result's set), its name to
// `name`; the caller commits it with the result. Null when the run holds no
// profile to write.
std::FILE* writeCyclicProfile(const char* resultName, bool numbered, char* name, std::size_t size);

// Removes "<result>.cyclic" left by an earlier write, when the result just
// written holds no profile: it belongs to the result replaced.
void removeStaleCyclicProfile(const char* resultName);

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
