// The single values the value table holds start, before any control file is
// read, at the defaults of their records: the parameter headers' initialisers
// and the table say the same. Array elements start at zero and take their
// defaults when the reader starts. Run in a process of its own, since every other
// test program reads control files.
//
// Usage: table_defaults   (exit 0 when every record agrees)
#include <cstdio>
#include <cstring>

#include "control/value_table.h"

int main() {
  using quelm::control::ValueType;
  int faults = 0;
  for (const quelm::control::ValueField& f : quelm::control::valueFields()) {
    if (std::strchr(f.name, '[') != nullptr || f.type == ValueType::Text) continue;
    const double start = f.type == ValueType::Int    ? *f.intValue
                         : f.type == ValueType::Real ? *f.realValue
                                                     : static_cast<double>(*f.charValue);
    if (start != f.defaultValue) {
      std::printf("%c %d value %d (%s): the header starts it at %.10g, the table's default is %.10g\n", f.letter,
                  f.number, f.position, f.name, start, f.defaultValue);
      ++faults;
    }
  }
  return faults == 0 ? 0 : 1;
}
