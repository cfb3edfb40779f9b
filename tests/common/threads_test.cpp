#include "common/ordered_lines.h"
#include "common/threads.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace quelm::test {
namespace {

// The text of writeOrderedLines read back from a temporary file.
std::string orderedLinesText(int first, int last, int parts, int perPart) {
  std::FILE* f = std::tmpfile();
  if (f == nullptr) return "no temporary file";
  std::fputs("head\n", f);
  writeOrderedLines(f, first, last, parts, perPart, [](int item, char* line, std::size_t size) {
    return std::snprintf(line, size, "L %d %.16e\n", item, 1.0 / (item + 0.5));
  });
  std::fputs("tail\n", f);
  std::string text(static_cast<std::size_t>(std::ftell(f)), '\0');
  std::rewind(f);
  const std::size_t got = std::fread(text.data(), 1, text.size(), f);
  std::fclose(f);
  text.resize(got);
  return text;
}

// Whatever the parts, the items per part and the number of passes, the file
// holds every line once, in item order, between what was written before and
// after: the same text as one fprintf per line.
TEST(OrderedLines, AnyPartsGiveTheSerialText) {
  std::string serial = "head\n";
  char line[80];
  for (int item = 3; item <= 40; ++item) {
    std::snprintf(line, sizeof line, "L %d %.16e\n", item, 1.0 / (item + 0.5));
    serial += line;
  }
  serial += "tail\n";
  omp_set_num_threads(3);
  const struct {
    int parts, perPart;
  } cases[] = {{1, 1000}, {3, 1000}, {3, 2}, {4, 5}, {7, 1}, {50, 3}, {0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.parts) + " parts of " + std::to_string(c.perPart));
    EXPECT_EQ(orderedLinesText(3, 40, c.parts, c.perPart), serial);
  }
  EXPECT_EQ(orderedLinesText(5, 4, 3, 2), "head\ntail\n");  // no items
  // A line longer than the formatting buffer is written whole.
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  const std::string wide(700, 'x');
  writeOrderedLines(f, 1, 3, 2, 1, [&wide](int item, char* line, std::size_t size) {
    return std::snprintf(line, size, "%d %s\n", item, wide.c_str());
  });
  EXPECT_EQ(std::ftell(f), static_cast<long>(3 * (wide.size() + 3)));
  std::fclose(f);
  omp_set_num_threads(1);
}

// Every element is cleared once whatever the parts (more parts than
// elements, one element, a count that the parts do not divide), and
// nothing outside the range is touched.
TEST(ThreadClear, ClearsExactlyTheRangeInAnyParts) {
  omp_set_num_threads(3);
  for (const int n : {1, 2, 7, 1000, 8195, 20011})
    for (const int parts : {0, 1, 2, 3, 4, 9}) {
      SCOPED_TRACE(std::to_string(n) + " elements, " + std::to_string(parts) + " parts");
      std::vector<double> a(n + 2, 5.0);
      clearInThreadParts(a.data() + 1, static_cast<std::size_t>(n), parts);
      EXPECT_EQ(a.front(), 5.0);
      EXPECT_EQ(a.back(), 5.0);
      EXPECT_EQ(std::vector<double>(a.begin() + 1, a.end() - 1), std::vector<double>(n, 0.0));
    }
  std::vector<int> none{7};
  clearInThreadParts(none.data(), 0, 4);
  EXPECT_EQ(none[0], 7);
  omp_set_num_threads(1);
}

// The parts of a balance cover first..last once, in order, with no gap.
void expectPartBalanceTiles(const PartBalance& balance, int first, int last, int parts) {
  int next = first;
  for (int part = 0; part < parts; ++part) {
    int lo, hi;
    balance.range(first, last, part, parts, lo, hi);
    if (lo > hi) continue;
    EXPECT_EQ(lo, next) << "part " << part;
    next = hi + 1;
  }
  EXPECT_EQ(next, std::max(last + 1, first)) << first << ".." << last << " in " << parts;
}

// The parts of a balance of first..last are the equal parts of threadPart.
void expectPartBalanceEqual(const PartBalance& balance, int first, int last, int parts) {
  for (int part = 0; part < parts; ++part) {
    int lo, hi, equalLo, equalHi;
    balance.range(first, last, part, parts, lo, hi);
    threadPart(first, last, part, parts, equalLo, equalHi);
    EXPECT_EQ(lo, equalLo) << "part " << part << " of " << parts;
    EXPECT_EQ(hi, equalHi) << "part " << part << " of " << parts;
  }
}

// Cut sizes of four parts of 1..1000.
std::vector<int> partBalanceSizes(const PartBalance& balance) {
  std::vector<int> sizes;
  for (int part = 0; part < 4; ++part) {
    int lo, hi;
    balance.range(1, 1000, part, 4, lo, hi);
    sizes.push_back(hi - lo + 1);
  }
  return sizes;
}

// Equal parts until measured; then a part that took twice the seconds of
// the others moves halfway towards the share its speed gives (1/7 of the
// range: 0.5 x 1/4 + 0.5 x 1/7 = 0.196), the others share the rest, and
// the parts still tile the range. A part without seconds keeps the cuts; a
// part far slower keeps at least about a quarter of an equal share; another
// part count takes the equal parts.
TEST(PartBalance, CutsFollowThePartsSpeedAndTileTheRange) {
  PartBalance balance;
  expectPartBalanceEqual(balance, 1, 1003, 4);
  balance.rebalance(4);
  EXPECT_EQ(partBalanceSizes(balance), (std::vector<int>{250, 250, 250, 250}));
  for (int part = 0; part < 4; ++part) balance.record(part, part == 1 ? 2.0 : 1.0);
  balance.rebalance(4);
  EXPECT_EQ(partBalanceSizes(balance), (std::vector<int>{268, 196, 268, 268}));
  for (const int n : {0, 1, 3, 1000, 20011}) expectPartBalanceTiles(balance, 5, 4 + n, 4);

  balance.record(0, 1.0);  // parts 1 to 3 took no seconds: the cuts stay
  balance.rebalance(4);
  EXPECT_EQ(partBalanceSizes(balance), (std::vector<int>{268, 196, 268, 268}));

  for (int round = 0; round < 30; ++round) {
    const std::vector<int> sizes = partBalanceSizes(balance);
    for (int part = 0; part < 4; ++part) balance.record(part, sizes[part] * (part == 2 ? 100.0 : 1.0));
    balance.rebalance(4);
  }
  const std::vector<int> slow = partBalanceSizes(balance);
  EXPECT_GE(slow[2], 60);
  EXPECT_LE(slow[2], 70);
  expectPartBalanceTiles(balance, 1, 1000, 4);
  expectPartBalanceEqual(balance, 1, 1000, 3);
}

// Balanced parts and two balanced ranges visit every item once, whatever
// the cuts, and record every part's seconds.
TEST(PartBalance, BalancedPartsVisitEveryItemOnce) {
  omp_set_num_threads(3);
  PartBalance balance;
  balance.rebalance(4);
  for (int part = 0; part < 4; ++part) balance.record(part, 1.0 + 3 * part);
  balance.rebalance(4);
  std::vector<int> visits(2001, 0), second(501, 0);
  forBalancedParts(balance, 1, 2000, 4, [&visits](int lo, int hi) {
    for (int i = lo; i <= hi; ++i) ++visits[i];
  });
  forTwoRangesInBalancedParts(
      balance, 1, 2000, [&visits](int lo, int hi) {
        for (int i = lo; i <= hi; ++i) ++visits[i];
      },
      1, 500, [&second](int lo, int hi) {
        for (int i = lo; i <= hi; ++i) ++second[i];
      },
      4);
  EXPECT_EQ(std::vector<int>(visits.begin() + 1, visits.end()), std::vector<int>(2000, 2));
  EXPECT_EQ(std::vector<int>(second.begin() + 1, second.end()), std::vector<int>(500, 1));
  const std::vector<int> before = partBalanceSizes(balance);
  balance.rebalance(4);  // the seconds of both passes were recorded
  EXPECT_NE(partBalanceSizes(balance), before);
  omp_set_num_threads(1);
}

}  // namespace
}  // namespace quelm::test
