#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engined2/chain_agreement.h"
#include "support/control_stream.h"

namespace quelm {
namespace {

// The values of a control file as one process of a chain would compare them.
std::vector<double> valuesOf(const std::string& control) {
  test::scanControlText(control);
  return flattenChainValues(chainValues());
}

struct DifferenceCase {
  const char* name;
  const char* first;   // control text of process 1
  const char* second;  // of the other process
  const char* dataSet;  // the first difference, or null when they agree
  const char* firstText;
  const char* secondText;
};
void PrintTo(const DifferenceCase& c, std::ostream* os) { *os << c.name; }

class ChainDifference : public ::testing::TestWithParam<DifferenceCase> {};

// The first data set (in the order of the list) whose values differ, as the
// control file writes them; what may differ per block or per process is not
// compared.
TEST_P(ChainDifference, NamesTheFirstDataSetThatDiffers) {
  const DifferenceCase& k = GetParam();
  const std::vector<double> a = valuesOf(k.first), b = valuesOf(k.second);
  const std::vector<ChainValue> list = chainValues();
  const int entry = firstChainDifference(list, a, b);
  if (!k.dataSet) {
    EXPECT_EQ(entry, -1) << (entry >= 0 ? list[entry].dataSet : "");
    return;
  }
  ASSERT_GE(entry, 0);
  EXPECT_STREQ(list[entry].dataSet, k.dataSet);
  EXPECT_EQ(chainValueText(list, entry, a), k.firstText);
  EXPECT_EQ(chainValueText(list, entry, b), k.secondText);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChainDifference,
    ::testing::Values(
        DifferenceCase{"Iterations", "K 1 100\n", "K 1 300\n", "K 1", "100 50000", "300 50000"},
        DifferenceCase{"DefaultAgainstGiven", "F 2 UW\n", "F 2 UW\nF 33 1e-20 5\n", "F 33", "1", "5"},
        DifferenceCase{"LettersBeforeIterations", "F 2 UW\nK 1 100\n", "F 2 UWM\nK 1 300\n", "F 2", "\"UW\"",
                       "\"UWM\""},
        DifferenceCase{"TimeStep", "F 17 0.5\n", "F 17 0.25\n", "F 17 / F 33", "0.5", "0.25"},
        DifferenceCase{"SedimentSizes", "G 1 20 10 11 2\n", "G 1 20 10 11 3\n", "G 1 / F 79", "2", "3"},
        DifferenceCase{"BlockMode", "F 308 1\n", "", "F 308", "1", "0"},
        // Grid sizes, capacities, discharges, roughness, threads, debug
        // letter and title describe one block or one process.
        DifferenceCase{"PerBlockValues", "G 1 20 10 11 1\nF 237 1 0.5\nW 1 50 1 1\nF 206 1\nT one\n",
                       "G 1 40 12 11 1\nF 65 90000 90000 90000 10000 1000\nF 237 1 0.7\nW 1 30 1 1.2\nF 206 4\nF 1 D\n"
                       "T two\n",
                       nullptr, nullptr, nullptr},
        DifferenceCase{"SameValuesWrittenOtherwise", "F 17 0.1\nK 1 100\n", "K 1 100 50000\nF 17 0.10\n", nullptr,
                       nullptr, nullptr}),
    [](const ::testing::TestParamInfo<DifferenceCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quelm
