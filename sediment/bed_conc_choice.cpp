// The choice of the bed-concentration routine (F 111, F 10) and the start
// value of the bed concentration.
#include <cstdio>

#include "common/log.h"
#include "common/stop.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/state.h"
#include "sediment/sediment.h"

namespace quelm {

namespace {

// F 1 letter that keeps suspinit's log lines out of the log.
constexpr char QuietDebugLetter = 'N';

// Diameters below this are taken as missing.
constexpr double MinDiameter = 1e-30;

// The log line naming the formula of F 10, null for none. Van Rijn's line
// goes on with its parameters.
const char* formulaLine(BedConcFormula formula) {
  switch (formula) {
    case BedConcFormula::VanRijn: return "Using van Rijn's method ";
    case BedConcFormula::EngelundHansen: return "Using Engelund-Hansen's total load formula\n";
    case BedConcFormula::Einstein: return "Using Einstein's beload formula\n";
    case BedConcFormula::ShenHung: return "Using Shen and Hung's formula\n";
    case BedConcFormula::AckersWhite: return "Using Ackers and White's formula\n";
    case BedConcFormula::Yang: return "Using Yang's streampower formula\n";
    case BedConcFormula::MeyerPeterMueller: return "Using Mayer-Peter-Mueller's bedload formula\n";
    case BedConcFormula::None: return nullptr;
  }
  return nullptr;
}

}  // namespace

void applyBedConcHook() {}

void computeEquilibriumBedConc() {
  if (FSets.SedFormulaHookFlag == kSedFormulaHook) {
    applyBedConcHook();
    return;
  }
  switch (BedConcFormulaChoice) {
    case BedConcFormula::VanRijn: concRijn(); break;
    case BedConcFormula::EngelundHansen:
    case BedConcFormula::AckersWhite:
    case BedConcFormula::ShenHung:
    case BedConcFormula::Yang:
    case BedConcFormula::Einstein:
    case BedConcFormula::MeyerPeterMueller: computeBedConcFormula(); break;
    case BedConcFormula::None: break;
  }
}

void suspinit() {
  const bool verbose = FSets.DebugLetter != QuietDebugLetter;
  if (verbose) {
    std::snprintf(StatusText, sizeof StatusText, " Initializing sediment conc.");
    std::snprintf(StatusText2, sizeof StatusText2, " In suspinit                ");
    updateStatus();
    logWrite(" In suspinit\n\n");
  }

  const char* line = formulaLine(BedConcFormulaChoice);
  if (!line) stopRun(-1, "Error in bed concentration calling - suspinit\n");
  if (verbose) {
    if (BedConcFormulaChoice == BedConcFormula::VanRijn)
      logWrite("%swith parameters: %f %f %f\n", line, FSets.BedConcCoef, FSets.BedConcExpShear, FSets.BedConcExpGrain);
    else
      logWrite("%s", line);
  }

  for (int g = 1; g <= GSets.NoSizes; ++g) {
    if (SSets.SedDiameter[g] < MinDiameter) {
      logWrite("Error, diameter for size %d = %lf\n", g, SSets.SedDiameter[g]);
      return;
    }
  }

  computeEquilibriumBedConc();
  if (verbose) logWrite("Have calculated bed sediment concentration\n");
}

}  // namespace quelm
