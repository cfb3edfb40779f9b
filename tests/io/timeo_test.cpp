#include <gtest/gtest.h>

#include <string>

#include "flow/flow.h"
#include "flow/flow_grid.h"
#include "model/records.h"
#include "model/timeo_records.h"
#include "io/timeo.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::BoxBlock;
using test::boxCell;

// A row of three columns of two cells, 1 m apart in x, with cell values that
// tell the cells apart: U = cell number, V = 10 x cell, Pres = 100 x cell.
class TimeSeries : public test::FlowGridTest {
 protected:
  void SetUp() override {
    FlowGridTest::SetUp();
    buildGrid(BoxBlock{.nI = 3, .nJ = 1, .nK = 2});
    for (int c = 1; c <= NoCells; ++c) {
      U[c] = c;
      V[c] = 10 * c;
      Pres[c] = 100 * c;
    }
    for (TimeoRec& r : TimeoRecord) r = TimeoRec{};
    for (CellList& l : CellLists) l = CellList{};
    NoTimeoRecords = 0;
    FSets.FlagTSC = 0;
    FSets.TimeoInterval = 1;
    Iter = 1;
    Time = 0;
  }
  static void addRecord(double start, std::string letters, int cell) {
    TimeoRec& r = TimeoRecord[NoTimeoRecords++];
    r.startTime = start;
    r.itemCount = static_cast<int>(letters.size());
    for (int k = 0; k < r.itemCount; ++k) {
      r.letter[k] = letters[k];
      r.cell[k] = cell;
    }
  }
  std::string lines() const { return dir_.read("timeo"); }
};

// Each record names a different cell: the line shows which record applied.
// A record applies from its start time on, until the next one starts.
TEST_F(TimeSeries, RecordChosenByItsStartTime) {
  addRecord(0, "u", 1);
  addRecord(100, "u", 2);
  for (double t : {0.0, 50.0, 100.0, 150.0}) {
    Time = t;
    writeTimeSeries();
  }
  EXPECT_EQ(lines(),
            "0.0000e+00 1.000000e+00 \n"
            "5.0000e+01 1.000000e+00 \n"
            "1.0000e+02 2.000000e+00 \n"
            "1.5000e+02 2.000000e+00 \n");
}

// Letters without a value of their own (c, f, t, Q) leave no gap; every
// number is followed by one blank.
TEST_F(TimeSeries, LettersAndTheirNumbers) {
  const int c = boxCell(BoxBlock{.nI = 3, .nJ = 1, .nK = 2}, 1, 0, 1);
  addRecord(0, "pcuvfQt", c);
  Ck[c] = 0.25;
  Ceps[c] = 0.5;
  Cgamma[c] = 2;
  writeTimeSeries();
  EXPECT_EQ(lines(), "0.0000e+00 " + std::string("4.000000e+02 4.000000e+00 4.000000e+01 \n"));

  TimeoRec& r = TimeoRecord[0];
  r.itemCount = 5;
  const char letters[] = "kedzh";
  for (int k = 0; k < 5; ++k) r.letter[k] = letters[k];
  r.gridI[3] = r.gridI[4] = 2;
  r.gridJ[3] = r.gridJ[4] = 2;
  GridZ[2][2][1] = -1.5;
  GridZ[2][2][GSets.NoGridK] = 3.25;
  startTimeSeries();
  writeTimeSeries();
  EXPECT_EQ(lines(), "0.0000e+00 2.500000e-01 5.000000e-01 2.000000e+00 -1.500000e+00 3.250000e+00 \n");
}

// Letter m: the column with the highest plain mean of the component, its
// distance from the first cell of the matching cell list, then the mean.
TEST_F(TimeSeries, MostConcentratedColumn) {
  FSets.NoComponents = 2;
  Ccomp.reset();
  ASSERT_TRUE(Ccomp.allocate(FSets.NoComponents, FSets.MaxCeller + 2));
  const BoxBlock b{.nI = 3, .nJ = 1, .nK = 2};
  // Column 0 means 1, column 1 means 3 (1 and 5: the mean is not weighted),
  // column 2 means 3 as well (the first of equal means wins).
  Ccomp[1][boxCell(b, 0, 0, 0)] = 1;
  Ccomp[1][boxCell(b, 0, 0, 1)] = 1;
  Ccomp[1][boxCell(b, 1, 0, 0)] = 1;
  Ccomp[1][boxCell(b, 1, 0, 1)] = 5;
  Ccomp[1][boxCell(b, 2, 0, 0)] = 3;
  Ccomp[1][boxCell(b, 2, 0, 1)] = 3;
  // Lists 2 and 5 match; the last of them, with its first cell in column 2,
  // is the reference point. List 0 lies outside lists 1..7.
  CellLists[0] = CellList{.listId = 1, .cellCount = 1, .listCells = {boxCell(b, 0, 0, 0)}};
  CellLists[2] = CellList{.listId = 1, .cellCount = 1, .listCells = {boxCell(b, 0, 0, 0)}};
  CellLists[5] = CellList{.listId = 1, .cellCount = 1, .listCells = {boxCell(b, 2, 0, 0)}};
  addRecord(0, "mu", 1);
  TimeoRecord[0].cell[1] = 2;
  writeTimeSeries();
  EXPECT_EQ(lines(), "0.0000e+00 1.000000e+00 3.000000e+00 2.000000e+00 \n");

  // Without a concentration no column wins: both numbers are 0.
  for (int c = 1; c <= NoCells; ++c) Ccomp[1][c] = 0;
  startTimeSeries();
  writeTimeSeries();
  EXPECT_EQ(lines(), "0.0000e+00 0.000000e+00 0.000000e+00 2.000000e+00 \n");
}

TEST_F(TimeSeries, WhenALineIsDue) {
  EXPECT_FALSE(timeSeriesDue()) << "no records";
  addRecord(0, "u", 1);
  FSets.TimeoInterval = 10;
  for (int iter : {1, 2, 3, 9, 10, 11, 20, 30}) {
    Iter = iter;
    EXPECT_EQ(timeSeriesDue(), iter == 2 || iter % 10 == 0) << "Iter " << iter;
  }
  Iter = 10;
  FSets.FlagTSC = 1;
  EXPECT_FALSE(timeSeriesDue()) << "inside the sediment loop";
  FSets.FlagTSC = 0;
  TimeoRecord[0].startTime = 5;
  EXPECT_FALSE(timeSeriesDue()) << "before the first record starts";
  Time = 5;
  EXPECT_TRUE(timeSeriesDue());
  FSets.TimeoInterval = 1;
  Iter = 7;
  EXPECT_TRUE(timeSeriesDue());
}

// z and h name grid points: one that lies in no block is refused before
// the first line, with the points the grid has; the edge points are taken.
TEST_F(TimeSeries, GridPointsOffTheGridRefused) {
  addRecord(0, "hzhh", 0);
  TimeoRec& r = TimeoRecord[0];
  const int points[][2] = {{1, 1}, {4, 2}, {5, 2}, {2, 3}};
  for (int k = 0; k < 4; ++k) r.gridI[k] = points[k][0], r.gridJ[k] = points[k][1];
  EXPECT_EXIT(startTimeSeries(), ::testing::ExitedWithCode(-4 & 0xff), "");
  const std::string log = dir_.read("rezizo.mpi1");
  EXPECT_NE(log.find("Error in the timei file: O data set no. 1 item 3 (h 5 2), O data set no. 1 item 4 (h 2 3) "
                       "lies outside the grid, whose points are i 1..4, j 1..2"),
            std::string::npos)
      << log;
  r.itemCount = 2;
  startTimeSeries();
  EXPECT_TRUE(dir_.exists("timeo"));
}

TEST_F(TimeSeries, StartEmptiesTheFile) {
  dir_.write("timeo", "old lines\n");
  startTimeSeries();
  EXPECT_EQ(lines(), "old lines\n") << "no records: the file is left alone";
  addRecord(0, "u", 1);
  startTimeSeries();
  EXPECT_TRUE(dir_.exists("timeo"));
  EXPECT_EQ(lines(), "");
}

}  // namespace
}  // namespace quelm::test
