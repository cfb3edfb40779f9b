// The line reader of the side files: a field is a number only when the whole
// of it is one, finite and within its range; a line ends at its line end, so
// a record never takes the numbers of the next line; blank lines are passed
// over and counted.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/line_reader.h"

namespace quelm {
namespace {

TEST(LineReaderFields, NumbersAreWholeFiniteAndInRange) {
  struct Case {
    const char* text;
    double lo, hi;
    const char* fault;  // empty: accepted
  } cases[] = {
      {"1.5", 0, 10, ""},          {"-1e3", -1e6, 1e6, ""},  {"1.5x", 0, 10, "'1.5x' is not a number"},
      {"x", 0, 10, "'x' is not a number"}, {"nan", 0, 10, "nan is not a finite number"},
      {"inf", 0, 10, "inf is not a finite number"}, {"1e400", 0, 10, "1e400 is not a finite number"},
      {"1e300", 0, 10, "1e300 lies outside 0..10"}, {"-0.5", 0, 10, "-0.5 lies outside 0..10"},
  };
  for (const Case& c : cases) {
    double v = -7;
    EXPECT_EQ(numberFieldFault(c.text, c.lo, c.hi, v), c.fault) << c.text;
    if (*c.fault == '\0') {
      EXPECT_EQ(v, std::stod(c.text));
    }
  }
  struct IntCase {
    const char* text;
    const char* fault;
  } ints[] = {{"12", ""},
              {"2.5", "'2.5' is not a whole number"},
              {"-4", "-4 lies outside 0..99"},
              {"100", "100 lies outside 0..99"},
              {"99999999999999999999", "99999999999999999999 lies outside 0..99"}};
  for (const IntCase& c : ints) {
    long v = -7;
    EXPECT_EQ(integerFieldFault(c.text, 0, 99, v), c.fault) << c.text;
  }
}

// A short line followed by a long one: each is read as it stands, with its
// own number, and blank lines count.
TEST(LineReaderLines, EachLineWholeAndNumbered) {
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  std::fputs("1 2 3\n\n  \t\r\n4 5 6 7 8\r\nlast", f);
  std::rewind(f);
  LineReader lines(f, "test", -3);
  std::vector<std::pair<long, std::size_t>> seen;
  while (lines.next()) seen.emplace_back(lines.line(), lines.fields());
  const std::vector<std::pair<long, std::size_t>> expected = {{1, 3}, {4, 5}, {5, 1}};
  EXPECT_EQ(seen, expected);
  std::fclose(f);
}

// A line that is too long, or holds a byte that is not text, and a line of
// the wrong length end the run naming the file and the line.
TEST(LineReaderDeathTest, DamageEndsTheRunWithFileAndLine) {
  struct Case {
    std::string text;
    const char* message;
  } cases[] = {
      {"1 2\n" + std::string(1001, '7') + "\n", "Error in test file, line 2: the line is longer than 1000 characters"},
      {"1 2\n3 \x01 4\n", "Error in test file, line 2: the line holds a byte that is not text \\(1\\)"},
      {"1 2\n3\n", "Error in test file, line 2: the line holds 1 values where 2 \\(a b\\) are read"},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          std::FILE* f = std::tmpfile();
          std::fputs(c.text.c_str(), f);
          std::rewind(f);
          LineReader lines(f, "test", -3);
          while (lines.next()) lines.requireFields(2, "a b");
        },
        ::testing::ExitedWithCode(-3 & 0xff), c.message);
  }
}

}  // namespace
}  // namespace quelm
