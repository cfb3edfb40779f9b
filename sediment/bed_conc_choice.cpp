// The choice of the bed-concentration routine (F 111, F 10) and the start
// value of the bed concentration.
#include <cstdio>

#include "common/log.h"
#include "common/stop.h"
#include "model/params.h"
#include "model/state.h"
#include "sediment/sediment.h"

namespace quelm {

namespace {

// F 1 letter that keeps suspinit's log lines out of the log.
constexpr char QuietDebugLetter = 'N';

// Diameters below this are taken as missing.
constexpr double MinDiameter = 1e-30;

// The log line naming the formula of an F 10 letter, null for a letter
// without one. Van Rijn's line goes on with its parameters.
const char* formulaLine(char letter) {
  switch (letter) {
    case 'R': return "Using van Rijn's method ";
    case 'E': return "Using Engelund-Hansen's total load formula\n";
    case 'I': return "Using Einstein's beload formula\n";
    case 'S': return "Using Shen and Hung's formula\n";
    case 'A': return "Using Ackers and White's formula\n";
    case 'Y': return "Using Yang's streampower formula\n";
    case 'M': return "Using Mayer-Peter-Mueller's bedload formula\n";
    default: return nullptr;
  }
}

}  // namespace

void applyBedConcHook() {}

void computeEquilibriumBedConc() {
  if (SedFormulaHookFlag != 0) {
    applyBedConcHook();
    return;
  }
  switch (SedimentFormula) {
    case 'R': concRijn(); break;
    case 'E':
    case 'A':
    case 'S':
    case 'Y':
    case 'I':
    case 'M': computeBedConcFormula(); break;
    default: break;
  }
}

void suspinit() {
  const bool verbose = DebugLetter != QuietDebugLetter;
  if (verbose) {
    std::snprintf(StatusText, sizeof StatusText, " Initializing sediment conc.");
    std::snprintf(StatusText2, sizeof StatusText2, " In suspinit                ");
    updateStatus();
    logWrite(" In suspinit\n\n");
  }

  const char* line = formulaLine(SedimentFormula);
  if (!line) stopRun(-1, "Error in bed concentration calling - suspinit\n");
  if (verbose) {
    if (SedimentFormula == 'R')
      logWrite("%swith parameters: %f %f %f\n", line, BedConcCoef, BedConcExpShear, BedConcExpGrain);
    else
      logWrite("%s", line);
  }

  for (int g = 1; g <= NoSizes; ++g) {
    if (SedDiameter[g] < MinDiameter) {
      logWrite("Error, diameter for size %d = %lf\n", g, SedDiameter[g]);
      return;
    }
  }

  computeEquilibriumBedConc();
  if (verbose) logWrite("Have calculated bed sediment concentration\n");
}

}  // namespace quelm
