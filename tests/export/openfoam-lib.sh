# Shared by the OpenFOAM case tests (sourced): the case directory made from
# the files engined2 wrote, and the installed OpenFOAM's environment.

# foam_case RUN CASE: places the case files of RUN in CASE
# (system/blockMeshDict, a minimal system/controlDict with empty fvSchemes
# and fvSolution, the fields in 0/).
foam_case() {
  local run=$1 case=$2
  rm -rf "$case"
  mkdir -p "$case/system" "$case/0"
  cp "$run/blockMeshDict" "$case/system/"
  cp "$run/alpha1" "$run/U" "$run/k" "$run/epsilon" "$run/nut" "$run/p_rgh" "$case/0/"
  dictHead() { printf 'FoamFile\n{\n    version 2.0;\n    format ascii;\n    class dictionary;\n    object %s;\n}\n' "$1"; }
  { dictHead controlDict; printf 'application interFoam;\nlibs ("libturbulenceModels.so" "libincompressibleTurbulenceModels.so");\nstartFrom startTime;\nstartTime 0;\nstopAt endTime;\nendTime 1;\ndeltaT 1;\nwriteControl timeStep;\nwriteInterval 1;\n'; } >"$case/system/controlDict"
  { dictHead fvSchemes; printf 'ddtSchemes {}\ngradSchemes {}\ndivSchemes {}\nlaplacianSchemes {}\ninterpolationSchemes {}\nsnGradSchemes {}\n'; } >"$case/system/fvSchemes"
  dictHead fvSolution >"$case/system/fvSolution"
}

# foam_environment: the Debian package's environment, or exit 77 (the test
# is skipped) where OpenFOAM is not installed. Its setup complains about
# helper scripts the package leaves out; blockMesh needs only the
# installation directory it sets. It reads variables it may not find set.
foam_environment() {
  if [ ! -f /usr/share/openfoam/etc/bashrc ]; then
    echo "SKIP: OpenFOAM (/usr/share/openfoam/etc/bashrc) is not installed"
    exit 77
  fi
  set +u
  # shellcheck disable=SC1091
  source /usr/share/openfoam/etc/bashrc >/dev/null 2>&1
  set -u
  [ -n "${WM_PROJECT_DIR:-}" ] || { echo "SKIP: the OpenFOAM environment did not set up"; exit 77; }
}
