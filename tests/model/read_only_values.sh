#!/bin/sh
# Outside control/ the control values are read only: a file of a physics
# folder that reads them compiles, one that writes a value, an array element,
# a record field or a named value does not, and control/values.h (the
# writable names) and the tests' names that include it refuse to be included
# there. Compiled as control/ and the tests are (QUELM_CONTROL_WRITES), the
# same writes compile.
# Usage: read_only_values.sh CXX SOURCE_DIR
cxx=$1
src=$2
status=0
try() {  # expect(ok|fail) code [prelude] [compiler flag]
  printf '#include "model/params.h"\n%s\nnamespace quelm::flow { void probe() { %s } }\n' "$3" "$2" > "$tmp/probe.cpp"
  if "$cxx" -std=c++20 -fsyntax-only $4 -I "$src" "$tmp/probe.cpp" > "$tmp/out" 2>&1; then got=ok; else got=fail; fi
  if [ "$got" != "$1" ]; then
    echo "expected $1, got $got: $2 $3"
    cat "$tmp/out"
    status=1
  fi
}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
try ok 'volatile double a = ArtViscosity + Relax[1] + G7Record[1].real1 + TriangleVariant; (void)a;'
try fail 'ArtViscosity = 1;'
try fail 'TurbulenceModel++;'
try fail 'Relax[1] = 0.5;'
try fail 'G7Record[1].real1 = 2;'
try fail 'TriangleVariant = 3;'
try fail 'int& r = NoGridI; r = 3;'
try fail 'quelm::ValuesF1to159::ArtViscosity_ = 1;'
try fail 'quelm::ValueAccess::ArtViscosity = 1;'
try fail '' '#include "control/values.h"'
try fail '' '#include "tests/support/control_values.h"'
try ok 'quelm::control::ArtViscosity = 1; quelm::ValueAccess::Relax[1] = 0.5;' '#include "control/values.h"' -DQUELM_CONTROL_WRITES
try ok 'quelm::test::TriangleVariant = 3;' '#include "tests/support/control_values.h"' -DQUELM_CONTROL_WRITES
exit $status
