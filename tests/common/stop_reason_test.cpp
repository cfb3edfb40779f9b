/*
 * Runs stopReason on sample stop messages and compares each result with the single line expected:
 * text ahead of the error is dropped, line breaks become spaces, and the closing full stop and
 * line ends go.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/stop.h"

namespace quelm {
namespace {

struct ReasonCase {
  const char* name;
  const char* text;
  // Only the final full stop is dropped; one inside the message stays, as in "0.500000 meters. The
  // problem".
  const char* reason;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReasonCase; a failure then shows the case name.
void PrintTo(const ReasonCase& c, std::ostream* os) { *os << c.name; }

class StopReason : public ::testing::TestWithParam<ReasonCase> {};

// The partners of a chain get the whole reason on one line: a message of
// several lines used to reach them cut to its first line.
TEST_P(StopReason, IsTheWholeMessageFromItsErrorOn) {
  EXPECT_EQ(stopReason(GetParam().text), GetParam().reason);
}

// Without an error in the text the whole of it is the reason, and empty text gives an empty one.
// The names become test name suffixes, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, StopReason,
    ::testing::Values(
        ReasonCase{"several_lines",
                   "\nError for cell no. 1, i = 2, j = 2: The sediment thickness computed\nfrom the difference between "
                   "the grid bed level and the koordina file\nis 0.500000 meters.\nThe problem can be solved by using "
                   "F 310 1 or 2 in the control file\n\n",
                   "Error for cell no. 1, i = 2, j = 2: The sediment thickness computed from the difference between "
                   "the grid bed level and the koordina file is 0.500000 meters. The problem can be solved by using "
                   "F 310 1 or 2 in the control file"},
        ReasonCase{"report_after_lines_before_it", "In ReadUnstructure:\nGroup 1, surfaces 0\nError: no cells.\n",
                   "Error: no cells"},
        ReasonCase{"input_error", "Reading the control file\nInput error for K 4 in control\nline 7\n",
                   "Input error for K 4 in control line 7"},
        ReasonCase{"no_error_named", "The run ends\nafter 3 steps.\n", "The run ends after 3 steps"},
        ReasonCase{"empty", "", ""}),
    [](const ::testing::TestParamInfo<ReasonCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quelm
