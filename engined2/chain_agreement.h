// The processes of a chain must run the same course: the same tasks, the
// same number of iterations and time steps, the same equations and the same
// updates, or one of them waits for a message the other never sends. Each
// process may read its own control file (processes started in directories
// of their own); before anything is computed they compare the values that
// fix that course.
#pragma once

#include <string>
#include <vector>

namespace quelm {

// One value the processes of a chain must read alike: the data set it comes
// from, what it sets, and its value (the task letters as their character
// codes).
struct ChainValue {
  const char* dataSet;
  const char* meaning;
  std::vector<double> values;
  bool letters = false;
};

// The values of the control file, as read by this process, that every
// process of a chain must share. What describes one block or one process
// (grid sizes and capacities, groups, discharges and roughness, initial
// values, threads, debug and output settings, the title) may differ.
std::vector<ChainValue> chainValues();

// The values of `list` one after another.
std::vector<double> flattenChainValues(const std::vector<ChainValue>& list);

// The first difference between the flattened values `a` of one process and
// `b` of another: the index of its entry in `list`, or -1 when they agree.
int firstChainDifference(const std::vector<ChainValue>& list, const std::vector<double>& a,
                         const std::vector<double>& b);

// The entry `entry` of `list` in the flattened values `flat`, as the control
// file writes it ("UWM", "100 50000").
std::string chainValueText(const std::vector<ChainValue>& list, int entry, const std::vector<double>& flat);

// In a chain of several processes: gathers every process's values and, when
// any process differs from process 1, logs the first difference in every
// process's log and ends the chain (status -1) before anything is computed.
void checkChainAgreement();

}  // namespace quelm
