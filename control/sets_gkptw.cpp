// G, K, P, T and W data sets.
#include "control/handlers.h"
#include "control/reader.h"
#include "model/params.h"

namespace quelm {

void setDefaultsGKPTW() {
  NoGridI = 300;
  NoGridJ = 300;
  NoGridK = 11;
  NoSizes = 1;
  NoBlockGroupEntries = 0;
  for (int& g : BlockGroup) g = 0;
}

namespace control {

bool handleG(int key) { return false; }
bool handleK(int key) { return false; }
bool handleP(int key) { return false; }
void handleT() {}
bool handleW(int key) { return false; }

}  // namespace control
}  // namespace quelm
