#include "control/lookalikes.h"

#include <cctype>
#include <cstring>

#include "common/log.h"

namespace quelm::control {

namespace {

// The capitals that start a data set (B in the second pass).
constexpr const char* DataSetCapitals = "FGHIKLMNPQSTWB";

// Lines are shown up to this length in the warning.
constexpr std::size_t ShownChars = 120;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// A signed integer from `at` up to a blank or the end: its end, or npos.
std::size_t integerEnd(const std::string& s, std::size_t at) {
  std::size_t i = at;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  const std::size_t digits = i;
  while (i < s.size() && isDigit(s[i])) ++i;
  if (i == digits || (i < s.size() && !isBlank(s[i]))) return std::string::npos;
  return i;
}

// A value as a data set would read it: a number, possibly signed, possibly
// starting with a point.
bool beginsWithNumber(const std::string& s, std::size_t at) {
  if (at < s.size() && (s[at] == '+' || s[at] == '-')) ++at;
  if (at < s.size() && s[at] == '.') ++at;
  return at < s.size() && isDigit(s[at]);
}

std::string shown(const std::string& line) {
  std::string out;
  for (char c : line) {
    if (out.size() >= ShownChars) return out + "...";
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '\r') continue;
    out.push_back(c == '\t' ? ' ' : (u < 32 || u == 127) ? '?' : c);
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace

std::string lookalikeReading(const std::string& line) {
  std::size_t p = 0;
  while (p < line.size() && isBlank(line[p])) ++p;
  if (p >= line.size() || !std::isalpha(static_cast<unsigned char>(line[p]))) return {};
  const char letter = line[p];
  // A capital data-set letter before a number is read by the scanner.
  if (std::strchr(DataSetCapitals, letter) != nullptr) return {};
  std::size_t q = p + 1;
  while (q < line.size() && isBlank(line[q])) ++q;
  const std::size_t keyEnd = integerEnd(line, q);
  if (keyEnd == std::string::npos) return {};
  std::size_t r = keyEnd;
  while (r < line.size() && isBlank(line[r])) ++r;
  // Words after the key make it text ("a 3 m wide channel").
  if (r < line.size() && !beginsWithNumber(line, r)) return {};

  const std::string key = line.substr(q, keyEnd - q);
  const char capital = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  char text[200];
  if (std::islower(static_cast<unsigned char>(letter)) && std::strchr(DataSetCapitals, capital) != nullptr)
    std::snprintf(text, sizeof text, "a data set begins with a capital letter (%c %s would be read as one)", capital,
                  key.c_str());
  else
    std::snprintf(text, sizeof text,
                  "%c is no data-set letter (data sets begin with F, G, H, I, K, L, M, N, P, Q, S, T, W or B)",
                  letter);
  return text;
}

void warnSkippedLookalikes(std::FILE* control, const std::vector<ReadSpan>& spans) {
  const long at = std::ftell(control);
  std::rewind(control);
  std::size_t next = 0;  // the first span that does not end before the line
  long offset = 0;
  int number = 1;
  std::string line;
  bool read = false;  // a character of the line that is no blank lies in a span
  for (int c;;) {
    c = std::fgetc(control);
    if (c == EOF || c == '\n') {
      if (!read) {
        // A UTF-8 byte-order mark before the first line is skipped by the reader.
        if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        const std::string reading = lookalikeReading(line);
        if (!reading.empty())
          logWrite("Warning: line %d of control, \"%s\", looks like a data set but was read as a comment: %s; "
                   "its values are not used\n",
                   number, shown(line).c_str(), reading.c_str());
      }
      if (c == EOF) break;
      line.clear();
      read = false;
      ++number;
      ++offset;
      continue;
    }
    while (next < spans.size() && spans[next].end <= offset) ++next;
    if (!std::isspace(c) && next < spans.size() && spans[next].start <= offset) read = true;
    if (line.size() <= ShownChars) line.push_back(static_cast<char>(c));
    ++offset;
  }
  std::fseek(control, at, SEEK_SET);
}

}  // namespace quelm::control
