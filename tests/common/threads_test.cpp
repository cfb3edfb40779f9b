#include "common/ordered_lines.h"
#include "common/threads.h"

#include <gtest/gtest.h>
#include <omp.h>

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

}  // namespace
}  // namespace quelm::test
