// Q, S, N, I, M, H and L data sets.
#include "control/handlers.h"
#include "control/reader.h"
#include "model/params.h"

namespace quelm {

void setDefaultsQSNIMHL() { NoGroupInflowConc = 0; }

namespace control {

bool handleH(int key) { return false; }
void handleI(int key) {}
void handleL() {}
void handleM(int key) {}
void handleN(int key1, int key2) {}
void handleQ(int key1, int key2) {}
void handleS(int key) {}

}  // namespace control
}  // namespace quelm
