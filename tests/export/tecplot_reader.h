// A small reader of the Tecplot ASCII files of the viewer writers: one zone,
// ordered (F=POINT with I and J) or finite-element (F=FEPOINT, ET=BRICK with
// N nodes and E elements). It checks what a Tecplot reader relies on and
// lists every fault it finds, so that a test can show them all.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "support/text_lines.h"

namespace quelm::test {

struct TecplotFile {
  std::string title;                   // between the double quotes
  std::vector<std::string> variables;  // names between the double quotes
  std::string zoneTitle;               // T="..." of a finite-element zone
  std::map<std::string, std::string> zone;  // I, J, N, E, F, ET
  bool hasSolutionTime = false;
  double solutionTime = 0;
  std::vector<std::vector<double>> points;  // one row of numbers per point or node
  std::vector<std::array<int, 8>> elements;
  std::vector<std::string> errors;

  int count(const char* key) const {
    auto it = zone.find(key);
    return it == zone.end() ? -1 : std::atoi(it->second.c_str());
  }
};

namespace tecplot_detail {

// Reads the text between double quotes at `at`; moves `at` past the closing
// quote. False when there is no quoted text there.
inline bool quoted(const std::string& line, size_t& at, std::string& text) {
  if (at >= line.size() || line[at] != '"') return false;
  const size_t end = line.find('"', at + 1);
  if (end == std::string::npos) return false;
  text = line.substr(at + 1, end - at - 1);
  at = end + 1;
  return true;
}

// The numbers of a data line; false when a word is not a whole finite number.
inline bool numbers(const std::string& line, std::vector<double>& out) {
  out.clear();
  for (const std::string& w : lineWords(line)) {
    char* end = nullptr;
    const double v = std::strtod(w.c_str(), &end);
    if (end == w.c_str() || *end != 0 || !std::isfinite(v)) return false;
    out.push_back(v);
  }
  return true;
}

}  // namespace tecplot_detail

inline TecplotFile readTecplot(const std::string& text) {
  using namespace tecplot_detail;
  TecplotFile t;
  const std::vector<std::string> l = textLines(text);
  auto fail = [&](const std::string& what) {
    t.errors.push_back(what);
    return t;
  };
  if (l.size() < 3) return fail("fewer than three header lines");

  size_t at = 8;
  if (l[0].rfind("TITLE = ", 0) != 0 || !quoted(l[0], at, t.title) || at != l[0].size())
    return fail("bad TITLE line: " + l[0]);

  at = 10;
  if (l[1].rfind("VARIABLES=", 0) != 0) return fail("bad VARIABLES line: " + l[1]);
  while (at < l[1].size()) {
    std::string name;
    if (!quoted(l[1], at, name)) return fail("unquoted variable name in: " + l[1]);
    t.variables.push_back(name);
    if (at < l[1].size() && l[1][at++] != ',') return fail("no comma after variable " + name);
  }

  std::string zone = l[2];
  if (zone.rfind("ZONE ", 0) != 0) return fail("bad ZONE line: " + zone);
  zone = zone.substr(5);
  if (zone.rfind("T=", 0) == 0) {
    at = 2;
    if (!quoted(zone, at, t.zoneTitle)) return fail("unquoted zone title: " + l[2]);
    zone = zone.substr(at);
  }
  // A list value (DT=(DOUBLE DOUBLE SINGLE)) keeps its words joined by '/'.
  bool inList = false;
  for (char& c : zone) {
    if (c == '(') inList = true;
    if (c == ')') inList = false;
    if (c == ',' || c == ' ') c = inList ? '/' : ' ';
  }
  for (const std::string& w : lineWords(zone)) {
    const size_t eq = w.find('=');
    if (eq == std::string::npos) return fail("zone word without '=': " + w);
    t.zone[w.substr(0, eq)] = w.substr(eq + 1);
  }
  // The data types, where given, name one type per variable.
  if (auto dt = t.zone.find("DT"); dt != t.zone.end()) {
    const std::string& list = dt->second;
    const size_t types = list.size() < 2 ? 0 : static_cast<size_t>(std::count(list.begin(), list.end(), '/')) + 1;
    if (list.front() != '(' || list.back() != ')' || types != t.variables.size())
      return fail("DT does not name one type per variable: " + l[2]);
  }

  size_t next = 3;
  if (next < l.size() && l[next].rfind("SOLUTIONTIME=", 0) == 0) {
    t.hasSolutionTime = true;
    t.solutionTime = std::atof(l[next].c_str() + 13);
    ++next;
  }

  const bool ordered = t.zone["F"] == "POINT";
  const bool bricks = t.zone["F"] == "FEPOINT" && t.zone["ET"] == "BRICK";
  if (!ordered && !bricks) return fail("neither an ordered nor a brick zone: " + l[2]);
  const long pointCount = ordered ? static_cast<long>(t.count("I")) * t.count("J") : t.count("N");
  const long elementCount = ordered ? 0 : t.count("E");
  if (pointCount < 0 || elementCount < 0) return fail("zone counts missing: " + l[2]);

  const size_t vars = t.variables.size();
  std::vector<double> row;
  for (long n = 0; n < pointCount; ++n, ++next) {
    if (next >= l.size()) return fail("only " + std::to_string(n) + " of " + std::to_string(pointCount) + " point lines");
    if (!numbers(l[next], row) || row.size() != vars)
      t.errors.push_back("point line " + std::to_string(n + 1) + " does not hold " + std::to_string(vars) +
                         " finite numbers: " + l[next]);
    t.points.push_back(row);
  }
  for (long n = 0; n < elementCount; ++n, ++next) {
    if (next >= l.size())
      return fail("only " + std::to_string(n) + " of " + std::to_string(elementCount) + " element lines");
    const std::vector<std::string> w = lineWords(l[next]);
    std::array<int, 8> e{};
    bool good = w.size() == 8;
    for (size_t k = 0; good && k < 8; ++k) {
      char* end = nullptr;
      const long v = std::strtol(w[k].c_str(), &end, 10);
      good = *end == 0 && v >= 1 && v <= pointCount;
      e[k] = static_cast<int>(v);
    }
    if (!good) t.errors.push_back("element line " + std::to_string(n + 1) + " is not 8 nodes in 1.." +
                                  std::to_string(pointCount) + ": " + l[next]);
    t.elements.push_back(e);
  }
  if (next != l.size()) t.errors.push_back(std::to_string(l.size() - next) + " lines after the zone's data");
  return t;
}

}  // namespace quelm::test
