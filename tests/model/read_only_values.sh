#!/bin/sh
# Outside control/ the control values are read only: a file of a physics
# folder that reads them compiles, one that writes a value, an array element,
# a record field, a whole record or the store does not, and control/values.h
# (the writer) and the tests' hook that includes it refuse to be included
# there. Compiled as control/ and the tests are (QUELM_CONTROL_WRITES), the
# same writes compile through the writer and the hook, which takes the
# writer's names. No file but the writer defines the store's friend, and no
# source sets the define itself.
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
try ok 'volatile double a = FSets.ArtViscosity + KSets.Relax[1] + GSets.G7Record[1].real1 + FSets.TriangleVariant; (void)a;'
try fail 'FSets.ArtViscosity = 1;'
try fail 'FSets.TurbulenceModel++;'
try fail 'KSets.Relax[1] = 0.5;'
try fail 'GSets.G7Record[1].real1 = 2;'
try fail 'FSets.TriangleVariant = 3;'
try fail 'int& r = GSets.NoGridI; r = 3;'
try fail 'GValues& g = GSets; g.NoGridI = 3;'
try fail 'quelm::ControlValues::F_.ArtViscosity = 1;'
try fail 'quelm::control::ValueWriter::F.ArtViscosity = 1;'
try fail '' '#include "control/values.h"'
try fail '' '#include "tests/support/control_values.h"'
try ok 'quelm::control::FSets.ArtViscosity = 1; quelm::control::KSets.Relax[1] = 0.5;' '#include "control/values.h"' -DQUELM_CONTROL_WRITES
try ok 'quelm::test::FSets.TriangleVariant = 3;' '#include "tests/support/control_values.h"' -DQUELM_CONTROL_WRITES
# The friend is defined once, in the writer; the define comes from the build
# alone.
found=$(grep -rlE "struct[[:space:]]+ValueWriter[[:space:]]*\{" "$src" --include='*.h' --include='*.cpp' --include='*.inc' \
        --exclude-dir='build*' --exclude-dir=.git | sed "s|^$src/||" | grep -v '^control/values.h$')
if [ -n "$found" ]; then
  echo "ValueWriter defined outside the writer: $found"
  status=1
fi
found=$(grep -rlE '#[[:space:]]*define[[:space:]]+QUELM_CONTROL_WRITES' "$src" --include='*.h' --include='*.cpp' \
        --include='*.inc' --exclude-dir='build*' --exclude-dir=.git)
if [ -n "$found" ]; then
  echo "QUELM_CONTROL_WRITES defined in a source: $found"
  status=1
fi
exit $status
