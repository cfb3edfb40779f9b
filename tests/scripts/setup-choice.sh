#!/usr/bin/env bash
# What scripts/setup.sh installs, with dpkg-query and apt-get replaced by
# stand-ins on PATH, so that the machine's packages are never touched: the
# stand-in dpkg-query reports the packages listed in FAKE_INSTALLED, the
# stand-in apt-get records its arguments. Where python3-paraview is
# installed, python3-vtk9 (which would remove it) is never asked for, and
# every install forbids removals.
# Usage: setup-choice.sh SETUP_SCRIPT WORK_DIR
set -euo pipefail
setup=$1
work=$2
rm -rf "$work"
mkdir -p "$work/bin"
cat >"$work/bin/dpkg-query" <<'STUB'
#!/usr/bin/env bash
for p in $FAKE_INSTALLED; do
  [ "$p" = "${!#}" ] && { printf 'install ok installed'; exit 0; }
done
exit 1
STUB
cat >"$work/bin/apt-get" <<'STUB'
#!/usr/bin/env bash
echo "$*" >>"$APT_LOG"
STUB
cat >"$work/bin/sudo" <<'STUB'
#!/usr/bin/env bash
"$@"
STUB
chmod +x "$work/bin/"*
export APT_LOG="$work/apt.log"
base="g++ cmake ninja-build mpich libmpich-dev libgtest-dev libgmock-dev python3 openfoam clang libclang-rt-14-dev libomp-14-dev valgrind"
failures=0
expect() {  # name, installed packages, what the install line must hold, what it must not
  local name=$1 have=$2 want=$3 never=$4
  rm -f "$APT_LOG"
  FAKE_INSTALLED="$have" PATH="$work/bin:$PATH" "$setup" >"$work/out" 2>&1 || { echo "FAIL $name: setup failed"; cat "$work/out"; failures=$((failures + 1)); return; }
  local line
  line=$(grep '^install' "$APT_LOG" 2>/dev/null || true)
  if [ -n "$want" ] && ! [[ " $line " == *" $want "* && "$line" == *"--no-remove"* ]]; then
    echo "FAIL $name: the install line '$line' lacks $want or --no-remove"; failures=$((failures + 1)); return
  fi
  if [ -z "$want" ] && [ -n "$line" ]; then
    echo "FAIL $name: installs '$line'"; failures=$((failures + 1)); return
  fi
  if [ -n "$never" ] && [[ " $line " == *" $never "* ]]; then
    echo "FAIL $name: installs $never: '$line'"; failures=$((failures + 1)); return
  fi
  echo "ok   $name"
}
expect "a bare machine gets python3-vtk9" "" python3-vtk9 python3-paraview
expect "with python3-paraview, python3-vtk9 is not installed" "python3-paraview" openfoam python3-vtk9
expect "everything there, python3-paraview among it: nothing installed" "$base python3-paraview" "" ""
expect "everything there with python3-vtk9: nothing installed" "$base python3-vtk9" "" ""
# The dry run lists and installs nothing.
rm -f "$APT_LOG"
FAKE_INSTALLED="python3-paraview" PATH="$work/bin:$PATH" "$setup" --dry-run >"$work/out"
if [ -e "$APT_LOG" ] || ! grep -q "^setup: installing .*openfoam" "$work/out" || grep -q python3-vtk9 "$work/out"; then
  echo "FAIL the dry run"; cat "$work/out"; failures=$((failures + 1))
else
  echo "ok   the dry run lists what is missing and calls no apt-get"
fi
[ "$failures" -eq 0 ]
