// Side files are read whole or refused: an interpol point beyond the table
// or the characters read, a geodata point cut short, a restart result with
// more than its grid's records. Each refusal names the file, the line and
// the limit, on the standard error and in the log, ends with a negative
// status and changes no file. What the run does read but may not be what the
// user meant (a profile file without profiles, a dry grid point, a restart
// from a field of the other pressure kind) is said in the log.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "support/refusal_case.h"
#include "support/run_case.h"

namespace quelm {
namespace {

using test::CaseDir;
using test::runEngine;

bool hasText(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The result of the channel fixture written by letter M alone
// (test::fixtureChannelResult), and by a flow computed with the weight of
// the water in the W equation (F 181).
std::string flowResult(const std::string& extra) {
  CaseDir dir;
  test::writeFixtureChannel(dir, "UWM", "K 1 30 50000\n" + extra);
  runEngine(dir);
  return dir.read("result");
}
const std::string& hydrostaticResult() {
  static const std::string result = flowResult("F 181 1\n");
  return result;
}
const std::string& dynamicResult() {
  static const std::string result = flowResult("");
  return result;
}

// A channel run that writes its result (letter M), with `interpol` beside it.
void profileRun(const CaseDir& d, const std::string& interpol, const std::string& extra = "") {
  test::writeFixtureChannel(d, "UM", extra);
  d.write("result", test::fixtureChannelResult());
  d.write("interpol", interpol);
}

std::string commentLines(int lines) {
  std::string text;
  for (int n = 0; n < lines; ++n) text += "# survey notes, line " + std::to_string(n) + " of the comment block\n";
  return text;
}

std::string profilePoints(int count) {
  std::string text;
  for (int n = 0; n < count; ++n) text += "M " + std::to_string(1 + n * 0.0017) + " 3.0\n";
  return text;
}

const test::RefusalCase RefusalCases[] = {
    {"interpol_point_beyond_the_characters_read",
     [](const CaseDir& d) { profileRun(d, commentLines(8000) + "M 10.0 3.0\n"); }, -1,
     {"Error in interpol file: M data set 1, line 8001: \"M 10.0 3.0\",\nlies beyond the first 300000 characters "
      "that are read (a record counting as one)"}},
    {"interpol_point_beyond_the_table", [](const CaseDir& d) { profileRun(d, profilePoints(10001)); }, -1,
     {"Error in interpol file: M data set 10001, line 10001: \"M 18.000000 3.0\",\nlies beyond the 10000 points "
      "that the table holds: give at most 10000 points"}},
    {"geodata_last_point_cut",
     [](const CaseDir& d) {
       test::writeFixtureChannel(d, "UV");
       d.write("geodata", "E 0 0 0.1\nE 20.5 0 0.2\nE 204.670 23.91");
     },
     -4,
     {"Error in file geodata: point 3, line 3: \"E 204.670 23.91\",\ndoes not hold three numbers: every capital E "
      "starts a point and must be followed by its x, y and z"}},
    {"geodata_comment_word_taken_for_a_point",
     [](const CaseDir& d) {
       test::writeFixtureChannel(d, "UV");
       d.write("geodata", "E 0 0 0.1\nEast bank surveyed in May\nE 20.5 0 0.2\n");
     },
     -4, {"Error in file geodata: point 2, line 2: \"East bank surveyed in May\",\ndoes not hold three numbers"}},
    {"restart_result_with_a_record_after_the_last_surface",
     [](const CaseDir& d) {
       test::writeFixtureChannel(d, "URM");
       d.write("result", test::fixtureChannelResult() + "C 1 0 0 0 0 0 0\n");
     },
     -1,
     {"Error reading result file 'result': it holds more data after the flux of its last surface 442, line 570: "
      "\"C 1 0 0 0 0 0 0\": the file holds records beyond the 120 cells and 442 surfaces of the grid"}},
    // A record holds its values and nothing more on its line; a value beyond
    // any a file of its kind holds is refused where it is read, naming it.
    {"interpol_point_with_an_extra_column", [](const CaseDir& d) { profileRun(d, "M 10.0 1.5\nM 12.0 1.5 7\n"); },
     -1,
     {"Error in interpol file: M data set 2, line 2: \"M 12.0 1.5 7\",\nholds more than its x and y on its line"}},
    {"geodata_point_with_bytes_that_are_not_text",
     [](const CaseDir& d) {
       test::writeFixtureChannel(d, "UV");
       d.write("geodata", std::string("E 0 0 0.1\nE 20.5 0 0.2\x01\x02\n"));
     },
     -4, {"Error in file geodata: point 2, line 2: \"E 20.5 0 0.2??\", holds more than its x, y and z on its line"}},
    {"timei_record_with_an_extra_column",
     [](const CaseDir& d) {
       test::writeFixtureChannel(d, "UWM", "F 33 1 5\nK 1 3 50000\n");
       d.write("timei", "O 0 1 u 20 7\n");
     },
     -8,
     {"The error is in the O data set no. 1, line 1: \"O 0 1 u 20 7\"\nThe O data set no. 1 holds more than its "
      "values on its line"}},
    {"timeo_item_number_not_an_integer",
     [](const CaseDir& d) {
       test::writeFixtureChannel(d, "UWM", "F 33 1 5\nK 1 3 50000\n");
       d.write("timei", "O 0 2 p 1e300 u 20\n");
     },
     -4, {"item 1 is not a letter followed by a cell number of 0 or more"}},
    {"vegdata_without_a_profile",
     [](const CaseDir& d) {
       test::writeFixtureChannel(d, "UW", "F 115 1\n");
       d.write("vegdata", "vegetation survey of May: none found\n");
     },
     -4, {"Error in vegdata file: it holds no V, A or C record"}},
    {"vegdata_value_beyond_any_vegetation",
     [](const CaseDir& d) {
       test::writeFixtureChannel(d, "UW", "F 115 1\n");
       d.write("vegdata", "V 3 3 0 0.2 0.4 0.6 1e300 1 1 1\n");
     },
     -8, {"A level lies beyond 1e6 m or a vegparam value beyond 1e12 in magnitude"}},
    {"restart_result_with_a_value_beyond_any_flow",
     [](const CaseDir& d) {
       test::writeFixtureChannel(d, "URM");
       std::string result = test::fixtureChannelResult();
       const std::size_t at = result.find("\nC 5 ") + 1;
       result.replace(at, result.find('\n', at) - at, "C 5 1e300 0 0 0 0 0");
       d.write("result", result);
     },
     -1,
     {"Error reading result file 'result': a value of cell 5 is not a finite number within 1e+12, line 12: "
      "\"C 5 1e300 0 0 0 0 0\""}},
    {"timeo_items_a_flow_run_cannot_give",
     [](const CaseDir& d) {
       test::writeFixtureChannel(d, "UWM", "F 33 1 5\nK 1 3 50000\n");
       d.write("timei", "O 0 5 u 20 f 20 t 20 Q 20 k 20\n");
     },
     -5,
     {"Error in the timei file: a flow computation writes no value for O data set no. 1 item 2 (f), O data set "
      "no. 1 item 3 (t), O data set no. 1 item 4 (Q)"}},
};

class SideFileRefusals : public ::testing::TestWithParam<test::RefusalCase> {};

TEST_P(SideFileRefusals, NameFileLineAndLimitAndKeepEveryFile) { test::expectRefusal(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Cases, SideFileRefusals, ::testing::ValuesIn(RefusalCases),
                         [](const ::testing::TestParamInfo<test::RefusalCase>& info) { return std::string(info.param.name); });

// Inputs a run reads whole and goes on with, but that may not be what the
// user meant: the log says what happened and why.
struct SideFileWarning {
  const char* name;
  std::function<void(const CaseDir&)> setUp;
  std::string logLine;  // empty: the run must log no warning of this kind
  std::string absent;   // a warning that must not stand in the log
};

void PrintTo(const SideFileWarning& c, std::ostream* os) { *os << c.name; }

const std::string NoProfilesWarning = "the interres files are written without profiles";
const std::string PressureKindWarning = "Warning: the pressure read from 'result'";

// The channel of 10 x 3 columns of 5 layers (150 cells), its bed at 0 m and
// its water at 1 m, with the bed of the grid line at x 10 m, y 1 m raised to
// 1.2 m.
void writeDryPointChannel(const CaseDir& d) {
  const std::string make = std::string("python3 ") + QUELM_SOURCE_DIR + "/scripts/make-channel.py " +
                           d.path().string() + " 20 3 1 10 3 5 0.5 'F 2 UM' >/dev/null";
  ASSERT_EQ(std::system(make.c_str()), 0);
  std::string grid = d.read("unstruc");
  const std::string point = "\n21 0.000000 1.000000 10.000000 1.000000 \n";
  ASSERT_NE(grid.find(point), std::string::npos);
  d.write("unstruc", grid.replace(grid.find(point), point.size(), "\n21 1.200000 1.000000 10.000000 1.000000 \n"));
}

// An inflow file of uniform velocity over file columns i0..i1 and levels
// k0..k1, with the channel fixture's flow.
void inflowRun(const CaseDir& d, int i0, int i1, int k0, int k1) {
  test::writeFixtureChannel(d, "UWM", "K 1 3 50000\n");
  std::string records;
  for (int i = i0; i <= i1; ++i)
    for (int k = k0; k <= k1; ++k) records += "D " + std::to_string(i) + " " + std::to_string(k) + " 0.17 0 0 0.001 0.0001\n";
  d.write("inflow", records);
}

const std::string InflowGapWarning = "Warning: the inflow file does not match the inlet of discharge group 1";

const SideFileWarning WarningCases[] = {
    {"inflow_indexed_from_one", [](const CaseDir& d) { inflowRun(d, 1, 3, 1, 4); },
     InflowGapWarning + ": its 3 columns, in the order of the group's list, are the file's columns i = 2 to 4, and "
     "its cells from the bed up the file's levels k = 2 to 5 (column i = 1 and level k = 1 stand for no cell).\n"
     "6 inlet cells have no D record, the first i = 2, k = 5: a column beyond the file's last (i = 3) gets no "
     "inflow, a level above its last (k = 4) or without a record no velocity\n"
     "6 D records stand for no inlet cell (i = 1, k = 1, or beyond column 4 or level 5) and are not used",
     ""},
    {"inflow_indexed_as_the_inlet", [](const CaseDir& d) { inflowRun(d, 2, 4, 2, 5); }, "", InflowGapWarning},
    {"interpol_without_a_profile_kind", [](const CaseDir& d) { profileRun(d, "M 10.0 1.5\nM 12.0 1.5\n"); },
     "Warning: no option selects a kind of profile (F 48 2 to 6, F 309 101, or the eleventh F 329 value 2 to 6 or "
     "16): " + NoProfilesWarning,
     ""},
    {"interpol_with_velocity_profiles",
     [](const CaseDir& d) { profileRun(d, "M 10.0 1.5\nM 12.0 1.5\n", "F 48 2\n"); }, "", NoProfilesWarning},
    {"geodata_points_after_the_end_mark",
     [](const CaseDir& d) {
       test::writeFixtureChannel(d, "UV");
       d.write("geodata", "E 0 0 0.1\nE 20.5 0 0.2\nE 0 4 0.1\nE 20.5 4 0.2\nZ\nE 10 2 5.0\n");
     },
     "Warning: the Z of geodata, line 5: \"Z\", ends its points: the E records after it (first line 6: \"E 10 2 "
     "5.0\") are not read",
     ""},
    {"grid_point_dry", writeDryPointChannel,
     "Warning: the grid built from the unstruc file holds 146 cells, the file 150: 1 grid points have their bed at "
     "or above the water surface (dry), the first i=6, j=2, and the water columns around them hold fewer cells or "
     "none",
     ""},
    {"restart_hydrostatic_pressure_without_the_weight",
     [](const CaseDir& d) {
       test::writeFixtureChannel(d, "URM");
       d.write("result", hydrostaticResult());
     },
     PressureKindWarning + " holds its hydrostatic part", ""},
    {"restart_dynamic_pressure_with_the_weight",
     [](const CaseDir& d) {
       test::writeFixtureChannel(d, "URM", "F 181 1\n");
       d.write("result", dynamicResult());
     },
     PressureKindWarning + " does not hold its hydrostatic part", ""},
    {"restart_hydrostatic_pressure_with_the_weight",
     [](const CaseDir& d) {
       test::writeFixtureChannel(d, "URM", "F 181 1\n");
       d.write("result", hydrostaticResult());
     },
     "", PressureKindWarning},
    {"restart_dynamic_pressure_without_the_weight",
     [](const CaseDir& d) {
       test::writeFixtureChannel(d, "URM");
       d.write("result", dynamicResult());
     },
     "", PressureKindWarning},
};

class SideFileWarnings : public ::testing::TestWithParam<SideFileWarning> {};

TEST_P(SideFileWarnings, AreLoggedAndTheRunEndsNormally) {
  const SideFileWarning& c = GetParam();
  CaseDir dir;
  c.setUp(dir);
  const auto run = runEngine(dir, 1, test::separateErrorsWithTimeout());
  EXPECT_EQ(run.exitCode, 1) << run.output << run.errors;
  const std::string log = dir.read("rezizo.mpi1");
  if (!c.logLine.empty()) {
    EXPECT_TRUE(hasText(log, c.logLine)) << log << "\nmissing:\n" << c.logLine;
  }
  if (!c.absent.empty()) {
    EXPECT_FALSE(hasText(log, c.absent)) << log;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SideFileWarnings, ::testing::ValuesIn(WarningCases),
                         [](const ::testing::TestParamInfo<SideFileWarning>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quelm
