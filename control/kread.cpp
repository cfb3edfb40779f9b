#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/log.h"
#include "common/stop.h"
#include "control/after_reading.h"
#include "control/control.h"
#include "control/handlers.h"
#include "control/reader.h"
#include "model/params.h"
#include "model/state.h"

namespace quelm {

namespace {

constexpr int ScanByteLimit = 30000;

// Reads the key of a data set; false when no integer follows the letter. Such
// a letter starts no data set and the scan goes on behind it.
bool readKey(int& key) { return control::readInt(key); }

void dispatch(int letter) {
  using namespace control;
  int key = 0, key2 = 0;
  switch (letter) {
    case 'F':
      if (!readKey(key)) return;
      if (key >= 1 && key <= 159)
        handleF1to159(key);
      else if (key >= 160 && key <= 337)
        handleF160to337(key);
      return;
    case 'G':
      if (readKey(key)) handleG(key);
      return;
    case 'H':
      if (!readKey(key)) return;
      skipWhiteSpace();
      handleH(key);
      return;
    case 'I':
      if (readKey(key)) handleI(key);
      return;
    case 'K':
      if (!readKey(key)) return;
      skipWhiteSpace();
      handleK(key);
      return;
    case 'L':
      handleL();
      return;
    case 'M':
      if (readKey(key)) handleM(key);
      return;
    case 'N':
      if (readKey(key) && readKey(key2)) handleN(key, key2);
      return;
    case 'P':
      if (!readKey(key)) return;
      skipWhiteSpace();
      if (key <= 0) refuse(-1, "Error in rezizo file: data set P %d does not exist\n\n", key);
      handleP(key);
      return;
    case 'Q':
      if (readKey(key) && readKey(key2)) handleQ(key, key2);
      return;
    case 'S':
      if (readKey(key)) handleS(key);
      return;
    case 'T':
      handleT();
      return;
    case 'W':
      if (!readKey(key)) return;
      skipWhiteSpace();
      handleW(key);
      return;
    default:
      return;
  }
}

bool isDataSetLetter(int c) { return c != 0 && std::strchr("FGHIKLMNPQSTW", c) != nullptr; }

}  // namespace

void setControlDefaults() {
  setRunStateDefaults();
  setDefaultsF1to159();
  setDefaultsF160to337();
  setDefaultsGKPTW();
  setDefaultsQSNIMHL();
  setDefaultsB();
  setDefaultsPending();
  // Set twice in the defaults block; the later value holds.
  TimeStep = 1e-20;
}

void scanControlFirstPass() {
  for (int counter = 0; counter < ScanByteLimit; ++counter) {
    int c = std::fgetc(control::ControlStream);
    if (c == EOF || c == 255) break;
    if (isDataSetLetter(c)) dispatch(c);
  }
}

void kread() {
  if (!createProcessLog()) {
    const int error = errno;
    std::snprintf(StatusText, sizeof StatusText, "cannot open file 'rezizo' ");
    stopRun(-3, "Error: cannot create the process log '%s' (%s)\n", LogFileName, std::strerror(error));
  }
  control::ControlStream = std::fopen("control", "r");
  if (!control::ControlStream) {
    std::snprintf(StatusText, sizeof StatusText, "cannot open file 'control' ");
    stopRun(-4, "Error, cannot open file 'control'\n");
  }
  std::snprintf(StatusText, sizeof StatusText, " Reading data file    ");
  std::snprintf(StatusText2, sizeof StatusText2, " In kread         ");
  logWrite("QUELM 2 2012 output file. MPI block no. %d\n", MpiRank + 1);
  logWrite("In kread \n\n");

  setControlDefaults();
  scanControlFirstPass();
  std::fclose(control::ControlStream);
  control::ControlStream = nullptr;

  finishControlReading();
}

}  // namespace quelm
